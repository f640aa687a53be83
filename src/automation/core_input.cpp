// The driver calls of a backend with no toolkit between the person and the
// framework's core (the headless and the browser backend): menu choices,
// the mouse and clicks in a dialog delivered straight to the core, as such a
// backend delivers a person's input. Neither has a print system to aim: a
// print goes to the backend's standard destination.
#include "automation/automation.h"

#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/extension.h"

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

// A print goes to the backend's standard destination (the headless one
// refuses every job with its message); there is no file to choose.
void PrintNextTo(const std::string&) {}

void PrintNextInto(OutputFile&) {}
