// The browser backend. Every element is a part of the page that page.js
// makes and shows, addressed by the window's handle (window.cpp,
// dialog.cpp); the event loop (loop.cpp) waits for the page's events and
// hands each to the core; printing goes to the browser's print dialog
// (print_destination.cpp).
#include "framework/web/backend.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/element.h"
#include "framework/web/loop.h"
#include "framework/web/native.h"
#include "framework/web/page.h"

namespace fw::web {

namespace {

// The factories give each window element its native part on the page. The class has no fields: the
// event queue, the quit flag, the exit code and the message box flag live in TheLoop(), which the
// free functions below and the dialogs' modal loops share. Waiting is done by calling Turn again
// until one of those flags changes, so loops can nest inside each other.
class Backend final : public fw::Backend {
public:
    void Start(int&, char**) override {}
    void SetApplicationName(const std::string&) override {}

    std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) override {
        return MakeWebWindow(element);
    }
    std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar& bar) override {
        return MakeWebScrollBar(element, bar);
    }
    std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) override {
        return MakeWebButton(element, button);
    }
    std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element,
                                             const TDialogTemplate& dialog) override {
        return MakeWebDialog(element, dialog);
    }

    // Turn paints before it takes an event, so what the last event changed is not yet on the
    // canvases when the loop ends. The flush must therefore come before lv_ended.
    int RunEventLoop() override {
        Loop& loop = TheLoop();
        while (!loop.quit)
            Turn(true);
        FlushScreens();
        lv_ended();
        return loop.exitCode;
    }
    // Only sets flags: the current turn finishes first, then nested message box and dialog loops
    // end too, since they test quit as well.
    void QuitEventLoop(int code) override {
        TheLoop().quit = true;
        TheLoop().exitCode = code;
    }
    void Post(std::function<void()> task) override { TheLoop().tasks.Post(std::move(task)); }
    void DeletePending() override {}
    TWindow* FocusedWindow() override { return WindowFromHandle(HWND(lv_focused_window())); }

    void MessageBox(HWND, const std::string& utf8Text, const std::string& utf8Caption,
                    bool warning) override {
        Loop& loop = TheLoop();
        // Set before the box is shown; HandleEvent clears it on kBoxClosed. Tasks, paints and
        // other events go on running meanwhile.
        loop.boxOpen = true;
        lv_message_box(utf8Text.c_str(), utf8Caption.c_str(), warning);
        while (loop.boxOpen && !loop.quit)
            Turn(true);
    }
    std::unique_ptr<PrintDestination> MakePrintDestination() override {
        return MakeWebPrintDestination();
    }
};

} // namespace

fw::Backend& WebBackend() {
    static Backend backend;
    return backend;
}

void SetClientSize(TWindow& window, std::int16_t w, std::int16_t h) {
    WindowElement* element = window.Element();
    if (element == nullptr || window.HWindow == 0)
        return;
    lv_set_client_size(int(window.HWindow), w, h);
    SyncClientSize(*element);
}

// The body runs at least once, so pending paints are shown even with an empty queue. With one
// event waiting and no tasks, the single turn handles it and the last flush shows its result.
void ProcessPendingEvents() {
    Loop& loop = TheLoop();
    do {
        Turn(false);
    } while (!loop.quit && (!loop.tasks.Empty() || lv_has_event() != 0));
    FlushScreens();
}

} // namespace fw::web
