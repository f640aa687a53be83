// The backend interface: what a toolkit provides so that the framework's
// core (window objects, message binding, paint cycle, dialog keyboard rules,
// geometry rules, printing logic) appears on a screen. The core owns every
// rule; a backend only makes and shows things and turns a person's input
// into calls of the core. The desktop backend (framework/qt/) uses Qt
// Widgets; other backends live in folders of their own beside it.
//
// A backend implements three classes:
//  - Backend: started once per process (Start); makes the native part of
//    each window element (a plain window with its menu bar, a scroll bar,
//    a push button, a dialog with its controls); runs the event loop,
//    posted tasks and deferred deletion; tells which window has the
//    keyboard focus; shows a message box; makes the standard print
//    destination (print dialog and the chosen printer, see printer.h).
//  - NativeWindow: one element on the screen: show/hide, state (normal,
//    minimised, maximised), outer rectangle and size, geometry from the window's
//    Attr, raise, client size, and showing changed client pixels of the
//    element's framebuffer; for controls, showing a changed control model
//    and a person's click.
//  - NativeDialog: a NativeWindow that also runs modally and gives access
//    to the controls of the element's dialog model by index: focus, click,
//    shown check state, whether a control can take the focus.
// What a backend calls back into the core (declared in element.h, dialog.h,
// controls.h, resource.h): SyncClientSize when the client area changed
// size or the window state changed, PaintForScreen before it copies the
// framebuffer to the screen, TWindow::Dispatch for input messages (mouse,
// move, close), HandleDialogKey / ChooseRadio / NotifyDialog for dialogs,
// TScrollBar::ScrollAction and TButton::Notify for controls,
// BeforeInput before a mouse message reaches a window, DeliverMenuCommand
// for menu choices, PressDefaultButton for Enter,
// ShowPendingOwnedWindows once a window's map request has gone out.
//
// Each program chooses its backend with SetBackend before it makes the
// application object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "framework/message.h"
#include "surface/gdi.h"

class TWindow;
class TScrollBar;
class TButton;
struct TDialogTemplate;
struct WindowElement;

namespace fw {

class PrintDestination;
struct PointerNoteLine;

// What a backend shows for one window element. The element owns it; it is
// destroyed before the element's window object is gone.
class NativeWindow {
public:
    NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    virtual ~NativeWindow() = default;

    // The window's handle has been issued; input the element delivers names
    // it. 0: the window is going, input must no longer reach it.
    virtual void SetHandle(HWND handle) = 0;
    // sw_* show commands; a child element shows or hides only.
    virtual void Show(std::int16_t showCmd) = 0;
    virtual bool IsVisible() const = 0;
    // sizeNormal, sizeIconic or sizeFullScreen (maximised or full screen).
    virtual std::uint16_t State() const = 0;
    // Outer rectangle: screen pixels, frame included, for a window of its
    // own; parent client pixels for a child or control.
    virtual TRect OuterRect() const = 0;
    // The outer size as Attr.W and Attr.H measure it: for a window of its
    // own, OuterSizeFor (geometry.h) of what is shown inside the frame; the
    // backend places it with InnerSizeFor.
    virtual TPoint OuterSize() const = 0;
    // Moves and/or sizes the element to its window's Attr (outer rectangle).
    virtual void ApplyOuterGeometry(bool move, bool size) = 0;
    // Brings a shown window to the top of its siblings.
    virtual void Raise() = 0;
    // Size of the client area in logical pixels ({0, 0} without one), each
    // side at most 32767 (the rest of a larger area lies beyond 16-bit
    // coordinates).
    virtual TPoint ClientSize() const = 0;
    // Device pixels per logical pixel of the client area (the screen's
    // scale factor): the framebuffer is that much larger than the client
    // size, and the screen shows it pixel for pixel.
    virtual double DeviceScale() const { return 1; }
    // The client pixels in `rects` (not empty) have changed or need
    // painting: the screen shows them soon (nothing while hidden). Before
    // the backend copies the framebuffer to the screen it calls
    // PaintForScreen.
    virtual void UpdateClient(std::span<const TRect> rects) = 0;
    // A control's model (range, position, steps) has changed: show it.
    virtual void ControlChanged() {}
    // A person's click on a push button control; its notification follows.
    virtual void Click() {}
    // What accessible.h asks of the element (a backend without screen
    // readers or pop-ups leaves these out).
    virtual void SetAccessibleText(const std::string& /*utf8Name*/,
                                   const std::string& /*utf8Description*/) {}
    virtual void CheckMenuItem(std::uint16_t /*id*/, bool /*checked*/) {}
    virtual void ShowPointerNote(TPoint /*client*/, std::span<const PointerNoteLine> /*lines*/) {}
    virtual void HidePointerNote() {}
};

// A modal dialog built from a template. Controls are addressed by their
// index in the element's dialog model (WindowElement::controls).
class NativeDialog : public NativeWindow {
public:
    // Shows the dialog and returns once EndModal has been called.
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
    // Enabled, shown and not a group box.
    virtual bool CanFocusControl(std::size_t index) const = 0;
    // The control that has the dialog's focus, or -1.
    virtual std::ptrdiff_t FocusedControl() const = 0;
    // `byKeyboard`: as Tab or an arrow gives the focus, else as set-up does.
    virtual void FocusControl(std::size_t index, bool byKeyboard) = 0;
    // A person's click on the control: a radio button is chosen
    // (ChooseRadio), then every button notifies the dialog (NotifyDialog).
    virtual void ClickControl(std::size_t index) = 0;
    // Shows the check state the model holds for a radio button.
    virtual void ShowChecked(std::size_t index, bool checked) = 0;
};

class Backend {
public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;

    // Called by every application object; the first call starts the
    // toolkit, later ones do nothing. `argc`/`argv` must outlive the process.
    virtual void Start(int& argc, char** argv) = 0;
    virtual void SetApplicationName(const std::string& utf8Name) = 0;

    // The native part of a plain window (kind TopLevel, Owned or Child),
    // with a menu bar from MenuFromHandle(Attr.Menu) when it has one. Null
    // if it cannot be made. The core then places it (ApplyOuterGeometry).
    virtual std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) = 0;
    // A scroll bar or push button inside the parent's client area; placed
    // by the core as above.
    virtual std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element,
                                                        TScrollBar& bar) = 0;
    virtual std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) = 0;
    // A dialog with one control per entry of element.controls, placed in
    // dialog units of the template's font (DialogUnits), over its owner.
    virtual std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element,
                                                     const TDialogTemplate& dialog) = 0;

    // Runs the event loop until QuitEventLoop; returns its exit code.
    virtual int RunEventLoop() = 0;
    virtual void QuitEventLoop(int code) = 0;
    // Runs `task` from the event loop (also inside a modal run), soon.
    virtual void Post(std::function<void()> task) = 0;
    // Deletes what destroyed elements left for deferred deletion.
    virtual void DeletePending() = 0;
    // The window whose element has the keyboard focus, or null.
    virtual TWindow* FocusedWindow() = 0;

    // A message box over `parent` (0: none); returns when it is closed.
    virtual void MessageBox(HWND parent, const std::string& utf8Text,
                            const std::string& utf8Caption, bool warning) = 0;
    // The standard print destination: the print dialog and the chosen printer.
    virtual std::unique_ptr<PrintDestination> MakePrintDestination() = 0;
};

// Chooses the backend of the process; it must outlive every window.
void SetBackend(Backend& backend);
// The chosen backend; one must have been chosen.
Backend& CurrentBackend();

// The posted tasks of a backend that keeps them itself, without a toolkit's
// queue: they run in the order posted, those posted while they run included.
class TaskQueue {
public:
    void Post(std::function<void()> task);
    // Runs tasks until none is left; false if there was none.
    bool RunAll();
    bool Empty() const { return tasks_.empty(); }

private:
    std::deque<std::function<void()>> tasks_;
};

} // namespace fw
