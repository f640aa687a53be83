// The driver calls of the render tool on the headless backend: the same
// calls as on the Qt backend, delivered straight to the framework's core
// as the Qt backend delivers a person's input (menu choices, clicks, the
// mouse, the client size). There is no print system here: a print job
// fails with the backend's message, wherever it was to go.
#include "automation/automation.h"

#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/extension.h"
#include "framework/headless/backend.h"

namespace {

// Whether the driven left button is held (a move then carries it).
bool gButtonHeld = false;

void SendMouse(HWND window, std::uint16_t message, std::int16_t x, std::int16_t y) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr)
        return;
    WindowElement& receiver = fw::MouseReceiver(*element);
    if (receiver.HasClient())
        fw::DeliverMouse(receiver, message, gButtonHeld ? mk_LButton : 0, x, y);
}

} // namespace

void ProcessPendingEvents() {
    while (fw::headless::RunPostedTasks()) {
    }
}

void SetClientSize(HWND window, std::int16_t w, std::int16_t h) {
    if (WindowElement* element = fw::ElementOf(window); element != nullptr && element->HasClient())
        fw::headless::SetClientSize(*element, w, h);
}

void ChooseMenuCommand(HWND window, std::uint16_t id) {
    if (TWindow* object = WindowFromHandle(window))
        fw::DeliverMenuCommand(*object, id);
}

void MousePress(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = true;
    SendMouse(window, wm_LButtonDown, x, y);
}

void MouseMove(HWND window, std::int16_t x, std::int16_t y) {
    SendMouse(window, wm_MouseMove, x, y);
}

void MouseRelease(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = false;
    SendMouse(window, wm_LButtonUp, x, y);
}

void ClickDlgItem(TDialog& dialog, std::int16_t id) {
    WindowElement* element = fw::DialogElementOf(&dialog);
    const std::ptrdiff_t index = element != nullptr ? fw::ControlIndex(*element, id) : -1;
    if (index >= 0)
        element->Dialog().ClickControl(std::size_t(index));
}

// A print goes to the standard destination, which on this backend refuses
// every job with its message; there is no file to choose.
void PrintNextTo(const std::string&) {}

void PrintNextInto(OutputFile&) {}
