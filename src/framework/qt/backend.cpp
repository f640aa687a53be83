// The Qt backend: the process's QApplication (with a clear message instead
// of Qt's abort when there is no display), the application style and
// German texts of Qt's own dialogs, the event loop, posted tasks, message
// boxes, and the native parts of windows, controls and dialogs.
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/output_file.h"
#include "framework/qt/native.h"
#include "framework/qt/overflow_arrow_style.h"

namespace fw::qt {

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
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform != nullptr && std::strcmp(platform, "offscreen") == 0;
    std::fputs(offscreen
                   ? "Qt kann nicht gestartet werden; das Programm wird beendet.\n"
                   : "Die grafische Sitzung ist nicht erreichbar; das Programm wird beendet.\n",
               stderr);
    OutputFile::RemoveTemporaries();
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
    QApplication::setStyle(MakeMenuBarStyle(QApplication::style()->name()));
    LoadGermanQtTexts();
}

class Backend final : public fw::Backend {
public:
    void Start(int& argc, char** argv) override { EnsureQtApplication(argc, argv); }

    void SetApplicationName(const std::string& utf8Name) override {
        QCoreApplication::setApplicationName(QString::fromStdString(utf8Name));
    }

    std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) override {
        return qt::MakeWindow(element);
    }
    std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar& bar) override {
        return qt::MakeScrollBar(element, bar);
    }
    std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) override {
        return qt::MakeButton(element, button);
    }
    std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element,
                                             const TDialogTemplate& dialog) override {
        return qt::MakeDialog(element, dialog);
    }

    int RunEventLoop() override { return QApplication::exec(); }
    void QuitEventLoop(int code) override { QCoreApplication::exit(code); }
    void Post(std::function<void()> task) override {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(task));
    }
    void DeletePending() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TWindow* FocusedWindow() override { return WindowOfWidget(QApplication::focusWidget()); }

    void MessageBox(HWND parent, const std::string& utf8Text, const std::string& utf8Caption,
                    bool warning) override {
        TWindow* owner = WindowFromHandle(parent);
        QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                        QString::fromStdString(utf8Caption), QString::fromStdString(utf8Text),
                        QMessageBox::Ok, TopLevelWidget(owner));
        box.exec();
    }

    std::unique_ptr<PrintDestination> MakePrintDestination() override {
        return qt::MakePrintDestination();
    }
};

} // namespace

fw::Backend& QtBackend() {
    static Backend backend;
    return backend;
}

} // namespace fw::qt
