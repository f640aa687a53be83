// The application object: starts the backend, makes and shows the main
// window, runs the message loop, reports a failed start, and runs modal
// dialogs. The toolkit's own start (display, style, translations) is the
// backend's.
#include "framework/application.h"

#include "framework/backend.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/window.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) {
    fw::CurrentBackend().Start(argc, argv);
    Application = this;
}

TApplication::~TApplication() {
    delete MainWindow; // clears MainWindow
    // What the destroyed windows left behind goes now.
    fw::CurrentBackend().DeletePending();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Init(const char* AName) {
    Name = AName != nullptr ? AName : "";
    fw::CurrentBackend().SetApplicationName(Name);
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
    const int code = fw::CurrentBackend().RunEventLoop();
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
        fw::CurrentBackend().QuitEventLoop(0);
}
