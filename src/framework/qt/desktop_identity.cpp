#include "framework/qt/desktop_identity.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>

namespace fw::qt {

namespace {

// The installed icon, found from the program's own folder, else the
// built-in one.
QByteArray IconSvg(const char* installedIcon, std::string_view builtInSvg) {
    QFile installed(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(installedIcon)));
    if (installed.open(QIODevice::ReadOnly))
        if (const QByteArray svg = installed.readAll(); !svg.isEmpty())
            return svg;
    return QByteArray(builtInSvg.data(), qsizetype(builtInSvg.size()));
}

// The icon at the sizes window managers and task bars ask for; empty
// where Qt cannot read SVG.
QIcon ProgramIcon(const QByteArray& svg) {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QBuffer buffer;
        buffer.setData(svg);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(side, side));
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

void SetDesktopIdentity(const char* desktopFileName, const char* installedIcon,
                        std::string_view builtInSvg) {
    QGuiApplication::setDesktopFileName(QString::fromUtf8(desktopFileName));
    if (const QIcon icon = ProgramIcon(IconSvg(installedIcon, builtInSvg)); !icon.isNull())
        QApplication::setWindowIcon(icon);
}

} // namespace fw::qt
