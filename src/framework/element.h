// The Qt side of a window object, private to the framework: the widgets of
// one window, its client framebuffer and its pending paint. A window object
// owns its element; the element's widgets only know the window's handle, so
// a widget that outlives its window (Qt deletes it later) does nothing.
#pragma once

#include <QDialog>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource.h"
#include "framework/window.h"
#include "surface/framebuffer.h"

class QAction;
class QMenuBar;
class QAbstractButton;
class OutputFile;
class Recorder;

class TDialog;

namespace fw {

// The client area: shows the framebuffer and turns paint, size and mouse
// events into the window's messages.
class ClientView : public QWidget {
public:
    explicit ClientView(QWidget* parent);
    HWND window = 0; // the window it belongs to (0 once that is gone)

protected:
    void paintEvent(QPaintEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;

private:
    void Mouse(std::uint16_t message, const QMouseEvent& ev);
};

// One control of a dialog built from a template.
struct DialogControl {
    const TDialogItemTemplate* item;
    std::size_t group; // controls with the same number form one group
    QPointer<QWidget> widget;
};

} // namespace fw

struct WindowElement {
    enum class Kind {
        TopLevel, // a window of its own: frame, optional menu bar, client area
        Owned,    // a window of its own that stays over its owner
        Child,    // a client area inside the parent's client area
        Control,  // a Qt control inside the parent's client area
        Dialog,   // a modal dialog built from a template
    };

    WindowElement(TWindow& window, Kind kind);
    // Hides the widgets, cuts them off from the window and lets Qt delete
    // them once control has returned to the event loop.
    ~WindowElement();
    WindowElement(const WindowElement&) = delete;
    WindowElement& operator=(const WindowElement&) = delete;

    TWindow& owner;
    Kind kind;
    QPointer<QWidget> frame;         // what is shown, moved and sized
    QPointer<fw::ClientView> client; // shows `fb` (null for controls and dialogs)
    QPointer<QMenuBar> menuBar;
    QMargins margins; // window frame around frame->geometry(), screen pixels

    // Client area: the framebuffer the screen shows and the class record.
    Framebuffer fb;
    std::uint16_t classStyle = 0;
    bool hasBackground = false;
    COLORREF background = RGB(255, 255, 255);
    Recorder* recorder = nullptr;

    // Device contexts for GetDC: in use, and released ones kept for reuse
    // (put back into the default state) so that the path allocates nothing.
    std::vector<HDC> usedDCs;
    std::vector<HDC> freeDCs;

    // Pending paint.
    bool invalid = false;
    bool erase = false;
    TRect invalidRect{};
    bool inPaintEvent = false;   // Qt is painting the client widget now
    bool paintsOnDemand = false; // paints wait until the pixels are read; none shown
    bool sizeSent = false;       // the first wm_Size has gone out

    // An owned window shown before its owner is on the screen waits for it:
    // a window manager reads the owner link only when the owned window is
    // mapped, and ignores it while the owner is not yet managed.
    bool showPending = false;
    std::int16_t pendingShowCmd = 0;
    bool positionHintSent = false; // the window manager has been given a position
    bool geometryPending = false;  // Attr's place waits for the end of minimised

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

// Outer rectangle of the element in screen pixels (frame included) for a
// window, in parent client pixels for a child or control.
QRect OuterRect(const WindowElement& element);

// The frame that a window's outer size in Attr is measured with. A resizable
// window's outer size includes the window manager's real frame; a fixed-size
// window keeps the client area that its outer size gave on the classic
// platform (a 20-pixel caption, 1-pixel borders), and the real frame grows
// around it, whatever the size of today's title bars.
QMargins SizingFrame(const WindowElement& element);

// Puts Attr.X and Attr.Y of a window in the normal state to its outer
// position now on the screen.
void NotePosition(WindowElement& element);

// Shows the owned windows of `owner` that were waiting for it.
void ShowPendingOwnedWindows(TWindow& owner);

// The window, or the window that owns it, is minimised.
bool IsMinimisedWithOwner(const WindowElement& element);

// Moves and sizes the widgets to the window's Attr (outer rectangle).
void ApplyOuterGeometry(WindowElement& element, bool move, bool size);

// Places menu bar and client area inside the frame, then follows the client
// size (framebuffer, invalidation, wm_Size).
void LayoutFrame(WindowElement& element);
// If the client widget's size or the window state has changed: resizes the
// framebuffer, invalidates per class style and dispatches wm_Size.
void SyncClientSize(WindowElement& element, bool stateChanged = false);
// Height of the menu bar at frame width `width` (0 without one).
int MenuBarHeight(const WindowElement& element, int width);

// Adds `rect` (client pixels, null = all) to the pending paint.
void Invalidate(WindowElement& element, const TRect* rect, bool erase);
// Runs the pending paint, if any, through the window's wm_Paint binding.
void RunPendingPaint(WindowElement& element);
// The framework's begin and end of a paint: erase, a fresh context, and
// handing the changed pixels to the screen afterwards.
void BeginPaint(WindowElement& element, TPaintStruct& ps);
void EndPaint(WindowElement& element, TPaintStruct& ps);
// Hands the pixels in `rect` (client pixels) to the screen.
void ShowPixels(WindowElement& element, const TRect& rect);
// Hands the pixels in each of the rectangles to the screen.
void ShowPixels(WindowElement& element, const Framebuffer::DirtyRects& dirty);

// A device context on the client framebuffer in the default state, and its
// release (the changed pixels go to the screen).
HDC AcquireDC(WindowElement& element);
bool ReleaseClientDC(WindowElement& element, HDC dc);

// Fills `rect` of `fb`, clipped, with `colour`.
void FillRect(Framebuffer& fb, const TRect& rect, COLORREF colour);

// Builds the top-level, owned or child element of a plain window.
std::unique_ptr<WindowElement> MakeWindowElement(TWindow& window);

// The window whose handle a widget carries, or null.
TWindow* WindowOfWidget(const QWidget* widget);
// Marks a widget as (part of) the window with this handle; 0 unmarks it.
void TagWidget(QWidget* widget, HWND window);

// Windows-1252 text as a Qt string.
QString FromAnsi(const char* text);
QString FromAnsi(const std::string& text);

// A menu bar for the registered menu inside `frame`; its items deliver
// their commands to the window the frame belongs to.
QMenuBar* BuildMenuBar(const TMenuTemplate& menu, QWidget* frame);
// The menu item with command `id` in the element's menu bar, or null.
QAction* FindMenuAction(const WindowElement& element, std::uint16_t id);
// Delivers menu command `id` as a menu choice of `menuOwner`: to the focused
// window inside it first, then up the chain of parents.
void DeliverMenuCommand(TWindow& menuOwner, std::uint16_t id);

// The capture window (0 if none).
HWND CaptureWindow();

// A message box through the hook, or a real box.
void ShowMessage(HWND parent, const std::string& utf8Text, const std::string& utf8Caption,
                 bool warning);

// Dialog units of a font: four horizontal units are one average character
// width, eight vertical units one character height.
struct DialogUnits {
    int baseX; // (width of "A..Za..z" / 26 + 1) / 2
    int baseY; // cell height
    static DialogUnits ForFont(const QFont& font);
    int X(int units) const; // pixels, rounded to nearest (halves to even)
    int Y(int units) const;
};

// Automation state taken by dialogs and the printer.
bool TakeDialogScript(std::function<void(TDialog&)>& script);
// A print target set for the next print: an open file to print into, or
// else the name of a PDF file.
bool TakePrintTarget(std::string& pdfPath, OutputFile*& file);
bool TakeCancelPrintDialog();

} // namespace fw
