// The application object: makes the main window, runs the message loop and
// runs modal dialogs. One exists per run; `Application` points to it.
#pragma once

#include <cstdint>
#include <string>

class TWindow;
class TDialog;

class TApplication {
public:
    // Starts the process's backend (fw::SetBackend) if it has not started
    // yet; it lives until the process ends, shared by later application
    // objects. The desktop backend, without a graphical session, says so on
    // stderr and ends the process with status 1. `argc`/`argv` must outlive
    // the object (the toolkit keeps them).
    TApplication(int& argc, char** argv);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // Destruction (Done): destroys the main window object if it still exists.
    virtual ~TApplication();

    // The framework's application construction: InitApplication, then
    // InitInstance (InitMainWindow, create the main window's element, show it
    // with CmdShow). A failure is recorded in Status (non-zero).
    void Init(const char* AName);
    virtual void InitApplication();
    virtual void InitInstance();
    virtual void InitMainWindow();

    // The message loop, until the main window is destroyed. If Init failed,
    // reports the failure in a message box instead. Returns the exit code.
    int Run();

    // The application's close check: asks the main window.
    virtual bool CanClose();

    // Runs `dialog` modally over its parent, destroys it, and returns the
    // id of the button that ended it (id_Ok, id_Cancel for cancel or
    // closing, or id_Cancel when the dialog cannot be made).
    std::int16_t ExecDialog(TDialog* dialog);

    std::string Name;
    TWindow* MainWindow = nullptr;
    std::int16_t Status = 0;
    std::int16_t CmdShow = 1; // sw_ShowNormal

private:
    friend class TWindow;
    // The main window object is gone: MainWindow is cleared and Run ends.
    void MainWindowDestroyed();
    bool running_ = false;
};

// The running application object, or nullptr.
extern TApplication* Application;
