// The element of a window object, private to the framework and its
// backends: the client framebuffer with its class record, the pending paint,
// the device contexts of GetDC, the dialog model, and the backend's native
// part that shows all this. A window object owns its element; the native
// part only knows the window's handle, so input that arrives after the
// window is gone reaches nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/backend.h"
#include "framework/resource.h"
#include "framework/window.h"
#include <functional>

#include "surface/framebuffer.h"
#include "surface/recorder.h"

class Recorder;
class TButton;

namespace fw {

// One control of a dialog built from a template: its template entry, its
// group (controls with the same number form one group) and, for an
// automatic radio button, whether it is checked.
struct DialogControl {
    const TDialogItemTemplate* item;
    std::size_t group;
    bool checked = false;
};

} // namespace fw

struct WindowElement {
    enum class Kind {
        TopLevel, // a window of its own: frame, optional menu bar, client area
        Owned,    // a window of its own that stays over its owner
        Child,    // a client area inside the parent's client area
        Control,  // a control inside the parent's client area
        Dialog,   // a modal dialog built from a template
    };

    WindowElement(TWindow& window, Kind kind);
    // Deletes the device contexts; the native part goes with the element.
    ~WindowElement();
    WindowElement(const WindowElement&) = delete;
    WindowElement& operator=(const WindowElement&) = delete;

    // Whether the element has a client area showing `fb`.
    bool HasClient() const {
        return kind == Kind::TopLevel || kind == Kind::Owned || kind == Kind::Child;
    }
    // The native part as a dialog (kind Dialog only).
    fw::NativeDialog& Dialog() const;

    TWindow& owner;
    Kind kind;
    std::unique_ptr<fw::NativeWindow> native; // set once the backend has made it

    // Client area: the framebuffer the screen shows (in device pixels: the
    // client size in logical pixels times `scale`) and the class record.
    Framebuffer fb;
    int clientWidth = 0; // logical pixels, what the window's messages say
    int clientHeight = 0;
    double scale = 1;   // device pixels per logical pixel of the framebuffer
    double dcScale = 1; // the scale of the contexts kept in freeDCs
    std::uint16_t classStyle = 0;
    bool hasBackground = false;
    COLORREF background = RGB(255, 255, 255);
    Recorder* recorder = nullptr;
    // A banded client: what GetDC contexts drew since the last paint, each
    // context's calls after a line "GetDC", replayed into every band.
    Recorder outsidePaint;
    bool paintingBands = false;

    // Device contexts for GetDC: in use, and released ones kept for reuse
    // (put back into the default state) so that the path allocates nothing.
    std::vector<HDC> usedDCs;
    std::vector<HDC> freeDCs;

    // Pending paint.
    bool invalid = false;
    bool erase = false;
    TRect invalidRect{};
    bool inPaintEvent = false;   // the backend is putting the client on the screen now
    bool paintsOnDemand = false; // paints wait until the pixels are read; none shown
    bool sizeSent = false;       // the first wm_Size has gone out

    // An owned window shown before its owner is on the screen waits for it:
    // a window manager reads the owner link only when the owned window is
    // mapped, and ignores it while the owner is not yet managed.
    bool showPending = false;
    std::int16_t pendingShowCmd = 0;

    // Dialogs.
    std::vector<fw::DialogControl> controls;
    bool dialogRunning = false;
    bool dialogEnded = false;
    std::int16_t dialogResult = id_Cancel;
};

namespace fw {

// The element of the window with this handle, or null.
WindowElement* ElementOf(HWND window);

// The window frame is resizable by the person (ws_ThickFrame) or fixed.
bool IsFixedSize(const TWindow& window);
// A window (or a child's window) that is neither minimised, maximised nor
// full screen.
bool InNormalState(const WindowElement& element);

// Puts Attr.X and Attr.Y of a window in the normal state to its outer
// position now on the screen.
void NotePosition(WindowElement& element);

// Shows the owned windows of `owner` that were waiting for it. The backend
// calls it once the owner's map request has gone out.
void ShowPendingOwnedWindows(TWindow& owner);

// If the client size or the window state has changed: resizes the
// framebuffer, invalidates per class style and dispatches wm_Size. The
// backend calls it whenever its client area may have changed size.
void SyncClientSize(WindowElement& element, bool stateChanged = false);

// Adds `rect` (client pixels, null = all) to the pending paint.
void Invalidate(WindowElement& element, const TRect* rect, bool erase);
// Runs the pending paint, if any, through the window's wm_Paint binding.
void RunPendingPaint(WindowElement& element);
// Input is about to reach `element`, whose handler may draw at once: a
// paint still waiting for demand comes first, as it would have. Returns the
// element, or null if it is gone after that paint.
WindowElement* BeforeInput(WindowElement& element);
// The backend is about to copy the client framebuffer of `window` to the
// screen: a pending paint runs first. False if nothing is to be shown: the
// window is gone after it, or its paints wait for demand.
bool PaintForScreen(HWND window);
// The framework's begin and end of a paint: erase, a fresh context, and
// handing the changed pixels to the screen afterwards.
void BeginPaint(WindowElement& element, TPaintStruct& ps);
void EndPaint(WindowElement& element, TPaintStruct& ps);
// Hands the pixels in `rect` (client pixels) to the screen.
void ShowPixels(WindowElement& element, const TRect& rect);
// Hands the pixels of every rectangle in `dirty` to the screen.
void ShowPixels(WindowElement& element, const Framebuffer::DirtyRects& dirty);

// A device context on the client framebuffer in the default state, and its
// release (the changed pixels go to the screen).
HDC AcquireDC(WindowElement& element);
bool ReleaseClientDC(WindowElement& element, HDC dc);

// Fills `rect` of `fb`, clipped, with `colour`.
void FillRect(Framebuffer& fb, const TRect& rect, COLORREF colour);

// Paints the whole client area of `element`, whose framebuffer is banded,
// once per band of `bandRows` rows from the top, each into the framebuffer
// holding just that band, and hands each band to `take` (false stops).
// The recorder hears none of these paints. Afterwards the framebuffer holds
// no rows. False if `take` stopped or the window went away.
bool PaintInBands(WindowElement& element, int bandRows,
                  const std::function<bool(const Framebuffer&)>& take);

// The client rectangle {0, 0, width, height} in logical pixels.
TRect ClientRect(const WindowElement& element);
// A logical client rectangle in the framebuffer's device pixels, covering
// every device pixel it touches, and back.
TRect ToDevice(const TRect& logical, double scale);
TRect ToLogical(const TRect& device, double scale);

// Builds the top-level, owned or child element of a plain window through
// the backend; null if it cannot be made.
std::unique_ptr<WindowElement> MakeWindowElement(TWindow& window);

// Enter in a window that is not a dialog: clicks the visible, enabled
// default push button among its controls. False if there is none.
bool PressDefaultButton(TWindow& window);

// The capture window (0 if none).
HWND CaptureWindow();
// The element that takes a mouse message over `element`: the capture
// window's while one with a client area is set, else `element`. A backend
// gives the point in the client coordinates of the element returned.
WindowElement& MouseReceiver(WindowElement& element);
// Sends mouse `message` with key state `keys` at client point (x, y) of
// `receiver` through its window's binding, after a paint still waiting for
// demand (BeforeInput); nothing if the window is gone after that paint.
void DeliverMouse(WindowElement& receiver, std::uint16_t message, std::uint16_t keys,
                  std::int16_t x, std::int16_t y);

// What the person is told when a step ran out of memory.
inline constexpr const char* kOutOfMemoryText =
    "Zu wenig Speicher: der letzte Schritt wurde abgebrochen. Ein kleineres Fenster braucht "
    "weniger Speicher.";
// Tells the person, once the event loop runs again, that a step was
// abandoned for lack of memory; several reports before then are one message.
void ReportOutOfMemory(HWND window);

// A message box through the message sink, or a real box.
void ShowMessage(HWND parent, const std::string& utf8Text, const std::string& utf8Caption,
                 bool warning);

} // namespace fw
