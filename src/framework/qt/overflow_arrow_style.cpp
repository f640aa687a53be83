// The application's style with one change: the menu bar's overflow-arrow
// icon is read from Qt's own PNG files directly and only when it is drawn,
// so that building a menu bar loads no image-format plugins.
#include "framework/qt/overflow_arrow_style.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <QWidget>

namespace fw::qt {

namespace {

// Qt's files of the menu bar's overflow-arrow icon, 8, 16 and 32 pixels.
QStringList OverflowArrowFiles(bool rtl) {
    const QString stem =
        rtl ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
    QStringList files;
    for (const int size : {8, 16, 32})
        files << QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1%2.png")
                     .arg(stem)
                     .arg(size);
    return files;
}

// The overflow-arrow icon read from Qt's PNG files as PNG directly (Qt's own
// style loads it through an image reader that first probes, and loads,
// every image-format plugin); null if a file cannot be read.
QIcon ReadOverflowArrow(bool rtl) {
    QIcon icon;
    for (const QString& file : OverflowArrowFiles(rtl)) {
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false); // no probing of plugins
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The overflow arrow, read when it is first drawn or measured: a menu bar
// asks for the icon when it is built, but shows it only when its items do
// not fit. Every question is answered by the icon itself.
class OverflowArrowEngine : public QIconEngine {
public:
    explicit OverflowArrowEngine(bool rtl) : rtl_(rtl) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return read_ && icon_.isNull(); } // the files are there
    QString key() const override { return QStringLiteral("lumvexOverflowArrow"); }
    QIconEngine* clone() const override { return new OverflowArrowEngine(*this); }

private:
    const QIcon& Icon() {
        if (!read_) {
            icon_ = ReadOverflowArrow(rtl_);
            read_ = true;
        }
        return icon_;
    }

    bool rtl_;
    bool read_ = false;
    QIcon icon_;
};

// The application's style, unchanged but for the menu bar's overflow arrow:
// the same icon, without image-format plugins and read only when needed.
class MenuBarStyle : public QProxyStyle {
public:
    explicit MenuBarStyle(const QString& base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const bool rtl =
            widget != nullptr ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        for (const QString& file : OverflowArrowFiles(rtl))
            if (!QFile::exists(file)) // not where Qt keeps it: Qt's own way
                return QProxyStyle::standardIcon(which, option, widget);
        return QIcon(new OverflowArrowEngine(rtl));
    }
};

} // namespace

QStyle* MakeMenuBarStyle(const QString& baseStyle) {
    return new MenuBarStyle(baseStyle);
}

} // namespace fw::qt
