// The application object: the Qt application of the process, the creation of
// the main window, the message loop and modal dialogs.
#include "framework/application.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QProxyStyle>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/window.h"

TApplication* Application = nullptr;

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without a graphical session Qt would abort; the program says so and ends.
void RequireGraphicalSession(const char* program) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool chosen = platform != nullptr && *platform != '\0';
    const bool needsX = !chosen || std::strncmp(platform, "xcb", 3) == 0;
    const bool needsWayland = chosen && std::strncmp(platform, "wayland", 7) == 0;
    const bool missing = (!chosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) ||
                         (chosen && needsX && !IsSet("DISPLAY")) ||
                         (needsWayland && !IsSet("WAYLAND_DISPLAY"));
    if (!missing)
        return;
    const char* name = program != nullptr ? std::strrchr(program, '/') : nullptr;
    name = name != nullptr ? name + 1 : (program != nullptr ? program : "lumvex");
    std::fprintf(stderr,
                 "%s: Keine grafische Sitzung gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist "
                 "gesetzt); das Programm braucht einen Bildschirm.\n",
                 name);
    std::exit(1);
}

// While Qt connects to the display: a connection that fails ends the
// program with a clear line instead of Qt's abort.
void ReportFatalStart(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type != QtFatalMsg)
        return;
    std::fprintf(stderr,
                 "Die grafische Sitzung ist nicht erreichbar; das Programm wird beendet.\n");
    std::_Exit(1);
}

// Qt's own dialogs (print dialog, message box buttons) in German, where the
// translations are installed.
void LoadGermanQtTexts() {
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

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

// The process's Qt application. It lives until the process ends, so that
// several application objects in a row (tests) share it.
void EnsureQtApplication(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr)
        return;
    RequireGraphicalSession(argc > 0 ? argv[0] : nullptr);
    // Kept in a static so that it stays reachable (and alive) to the end.
    static QApplication* qtApplication = nullptr;
    const QtMessageHandler previous = qInstallMessageHandler(ReportFatalStart);
    qtApplication = new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    (void)qtApplication;
    QApplication::setQuitOnLastWindowClosed(false);
    // Based on the style Qt chose (platform default, -style, QT_STYLE_OVERRIDE).
    QApplication::setStyle(new MenuBarStyle(QApplication::style()->name()));
    LoadGermanQtTexts();
}

} // namespace

TApplication::TApplication(int& argc, char** argv) {
    EnsureQtApplication(argc, argv);
    Application = this;
}

TApplication::~TApplication() {
    delete MainWindow; // clears MainWindow
    // The widgets of destroyed windows go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Init(const char* AName) {
    Name = AName != nullptr ? AName : "";
    QCoreApplication::setApplicationName(QString::fromStdString(Name));
    // Every run is the only one: the program keeps nothing shared between runs.
    InitApplication();
    if (Status == 0)
        InitInstance();
}

void TApplication::InitApplication() {}

void TApplication::InitInstance() {
    InitMainWindow();
    if (MainWindow == nullptr || !MainWindow->Create()) {
        Status = -1;
        return;
    }
    MainWindow->Show(CmdShow);
}

void TApplication::InitMainWindow() {}

int TApplication::Run() {
    if (Status != 0) {
        fw::ShowMessage(0, "Das Hauptfenster kann nicht erzeugt werden.", Name, true);
        return Status;
    }
    if (MainWindow == nullptr)
        return 0;
    running_ = true;
    const int code = QApplication::exec();
    running_ = false;
    return code;
}

bool TApplication::CanClose() {
    return MainWindow == nullptr || MainWindow->CanClose();
}

std::int16_t TApplication::ExecDialog(TDialog* dialog) {
    if (dialog == nullptr)
        return id_Cancel;
    const std::int16_t result = dialog->Execute();
    delete dialog;
    return result;
}

void TApplication::MainWindowDestroyed() {
    MainWindow = nullptr;
    // Only a running loop is ended: an exit request without one would end
    // the next modal loop at once.
    if (running_)
        QCoreApplication::exit(0);
}
