// The Qt backend: the process's QApplication (with a clear message instead
// of Qt's abort when there is no display), the application style and
// German texts of Qt's own dialogs, the event loop, posted tasks, message
// boxes, and the native parts of windows, controls and dialogs.
#include <QApplication>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "framework/output_file.h"
#include "framework/qt/native.h"
#include "framework/qt/overflow_arrow_style.h"
#include "framework/qt/platform_choice.h"
#include "framework/qt/room_to_run.h"
#include "framework/qt/toolkit_messages.h"
#include "surface/text.h"

namespace fw::qt {

namespace {

std::optional<std::string> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

// Whether Qt's Wayland platform plugin is there, in Qt's own plugin folder
// or one of QT_PLUGIN_PATH.
bool WaylandPluginInstalled() {
    std::vector<std::string> folders;
    if (const auto extra = FromEnvironment("QT_PLUGIN_PATH")) {
        std::size_t from = 0;
        while (from <= extra->size()) {
            const std::size_t colon = std::min(extra->find(':', from), extra->size());
            folders.push_back(extra->substr(from, colon - from));
            from = colon + 1;
        }
    }
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
    for (const std::string& folder : folders)
        if (!folder.empty() &&
            access((folder + "/platforms/libqwayland-generic.so").c_str(), R_OK) == 0)
            return true;
    return false;
}

// The platform Qt starts on (see ChoosePlatform); without one the program
// says what is missing and ends.
void ChooseQtPlatform(const char* program) {
    const PlatformChoice choice = ChoosePlatform(FromEnvironment, WaylandPluginInstalled());
    switch (choice.kind) {
    case PlatformChoice::Kind::AsChosen:
        return;
    case PlatformChoice::Kind::Xcb:
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return;
    case PlatformChoice::Kind::Wayland:
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        return;
    case PlatformChoice::Kind::None:
        break;
    }
    std::fprintf(stderr, "%s: %s\n", ProgramName(program).c_str(), choice.message.c_str());
    std::exit(1);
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
    const char* program = argc > 0 ? argv[0] : nullptr;
    ChooseQtPlatform(program);
    // Kept in a static so that it stays reachable (and alive) to the end.
    static QApplication* qtApplication = nullptr;
    LimitThreadStacks();
    TakeToolkitMessages(program);
    qtApplication = new QApplication(argc, argv);
    ToolkitStarted();
    (void)qtApplication;
    if (!PrepareRoomToRun()) {
        std::fputs(kOutOfMemoryAtStart, stderr);
        std::_Exit(1);
    }
    // Without a font Qt's dialogs shrink to their frames and the plot's
    // labels are boxes: said once, at the start.
    if (QFontInfo(QApplication::font()).family().isEmpty())
        surface::TellNoUsableFont("");
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleFactory();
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
