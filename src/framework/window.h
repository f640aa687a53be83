// Window objects. A TWindow is the program's object for one window; its
// element (the on-screen window, made by the backend) exists from Create()
// until the object is destroyed. The element's client area shows the window's
// framebuffer; a paint erases it in the class background colour and runs
// Paint() with a fresh device context in its default state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/message.h"
#include "surface/gdi.h"

class Framebuffer;
class Recorder;

// Window styles.
constexpr std::uint32_t ws_Overlapped = 0x00000000;
constexpr std::uint32_t ws_Popup = 0x80000000;
constexpr std::uint32_t ws_Child = 0x40000000;
constexpr std::uint32_t ws_Visible = 0x10000000;
constexpr std::uint32_t ws_Caption = 0x00C00000;
constexpr std::uint32_t ws_Border = 0x00800000;
constexpr std::uint32_t ws_SysMenu = 0x00080000;
constexpr std::uint32_t ws_ThickFrame = 0x00040000;
constexpr std::uint32_t ws_Group = 0x00020000;
constexpr std::uint32_t ws_TabStop = 0x00010000;
constexpr std::uint32_t ws_MinimizeBox = 0x00020000;
constexpr std::uint32_t ws_MaximizeBox = 0x00010000;
constexpr std::uint32_t ws_OverlappedWindow =
    ws_Overlapped | ws_Caption | ws_SysMenu | ws_ThickFrame | ws_MinimizeBox | ws_MaximizeBox;

// Show commands.
constexpr std::int16_t sw_Hide = 0;
constexpr std::int16_t sw_ShowNormal = 1;
constexpr std::int16_t sw_ShowMinimized = 2;
constexpr std::int16_t sw_ShowMaximized = 3;
constexpr std::int16_t sw_Show = 5;

// Window class styles.
constexpr std::uint16_t cs_VRedraw = 0x0001;
constexpr std::uint16_t cs_HRedraw = 0x0002;

// System colour indices; a class background is given as index + 1.
constexpr std::int16_t color_Window = 5;
constexpr std::int16_t color_ActiveBorder = 10;
constexpr std::int16_t color_BtnFace = 15;

// The colour the system shows for a system colour index.
COLORREF GetSysColor(std::int16_t index);

// Creation attributes: caption, style, outer position and size in screen
// pixels, menu. Once the element exists, X/Y/W/H follow the window's last
// position and outer size in the normal (neither minimised nor maximised) state.
struct TWindowAttr {
    std::string Title;
    std::uint32_t Style = 0;
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t W = 0;
    std::int16_t H = 0;
    HMENU Menu = 0;
};

// The class record a window's class is registered with.
struct TWndClass {
    std::uint16_t style = 0;
    std::int16_t hbrBackground = 0; // system colour index + 1
    const char* lpszClassName = nullptr;
};

struct TPaintStruct {
    HDC hdc = 0;
    bool fErase = false;
    TRect rcPaint{};
};

struct WindowElement; // the framework's side of a window (element.h); private to it

class TWindow {
public:
    // Construction (the framework's Init): caption copied into Attr.Title; a
    // window without parent gets ws_OverlappedWindow. A parent takes
    // ownership: it destroys its child objects when it is destroyed.
    TWindow(TWindow* AParent, const char* ATitle);
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Destruction (the framework's Done): destroys the element and every child.
    virtual ~TWindow();

    TWindowAttr Attr;
    HWND HWindow = 0;
    TWindow* Parent = nullptr;

    // Creates the element from Attr (and, through SetupWindow, the elements of
    // the children). Returns false if it could not be made.
    bool Create();

    virtual const char* GetClassName();
    // The framework's default class: redraw on width and height changes,
    // arrow cursor, background in the system window colour.
    virtual void GetWindowClass(TWndClass& WndClass);
    // Called once the element exists; creates the children's elements.
    virtual void SetupWindow();
    // Draws the client area. The default draws nothing.
    virtual void Paint(HDC PaintDC, TPaintStruct& PaintInfo);
    // Asked before the window closes; the default asks every child.
    virtual bool CanClose();
    // The framework's size handling: in the normal state records the outer
    // size in Attr.W and Attr.H.
    virtual void WMSize(TMessage& Msg);

    // Shows or hides the element; does nothing while there is none.
    void Show(std::int16_t ShowCmd);
    // Asks CanClose (for the main window: the application's) and destroys
    // the object if it agrees; the object must have been made with new (the
    // main window, or a child owned by its parent).
    void CloseWindow();

    // Delivers a message to the handler bound to `index` in this class's
    // table or its bases; unbound messages get DefaultProcessing.
    void Dispatch(std::uint16_t index, TMessage& Msg);
    virtual void DefaultProcessing(TMessage& Msg);

    virtual const TResponseTable& ResponseTable() const;

    const std::vector<std::unique_ptr<TWindow>>& Children() const { return children_; }

    // The element, for the framework's own use (null while there is none).
    WindowElement* Element() const { return element_.get(); }

    static const TResponseTable Table;

    // Bound to cm_Exit: closes the main window (from another window the
    // command goes on to its parent).
    void CMExit(TMessage& Msg);
    // Bound to wm_Paint: begins painting (erase, fresh context), calls Paint,
    // ends painting.
    void WMPaint(TMessage& Msg);
    // Bound to wm_Move: in the normal state records the outer position in
    // Attr.X and Attr.Y.
    void WMMove(TMessage& Msg);
    // Bound to wm_Close: CloseWindow.
    void WMClose(TMessage& Msg);

protected:
    // Makes the element (the widgets) of this window from Attr; controls and
    // dialogs make their own kinds. Null if it cannot be made.
    virtual std::unique_ptr<WindowElement> MakeElement();
    // Whether the parent's SetupWindow creates this child's element (dialogs
    // are created when they run).
    virtual bool CreatedWithParent() const { return true; }

private:
    friend struct WindowElement;
    std::vector<std::unique_ptr<TWindow>> children_;
    std::unique_ptr<WindowElement> element_;
};

// The window object with the given handle, or nullptr.
TWindow* WindowFromHandle(HWND window);

// --- Window manager ---------------------------------------------------------

// Marks the client area (or `rect` of it) for repainting; `erase` asks for the
// background to be erased first.
void InvalidateRect(HWND window, const TRect* rect, bool erase);
// Runs the pending paint now: when it returns, Paint has run and the screen
// shows the result.
void UpdateWindow(HWND window);
constexpr std::uint16_t swp_NoSize = 0x0001;
constexpr std::uint16_t swp_NoMove = 0x0002;
constexpr std::uint16_t swp_NoZOrder = 0x0004;
constexpr std::uint16_t swp_NoActivate = 0x0010;
// Moves and sizes a window (outer rectangle, screen pixels), keeping it shown
// or hidden as it is.
bool SetWindowPos(HWND window, HWND insertAfter, std::int16_t x, std::int16_t y, std::int16_t cx,
                  std::int16_t cy, std::uint16_t flags);
bool ShowWindow(HWND window, std::int16_t cmdShow);
bool IsWindowVisible(HWND window);
// The window is minimised (by the person, the window manager or its owner).
bool IsIconic(HWND window);
// A device context on the window's client area outside a paint. What is drawn
// reaches the screen when the context is released; only the changed
// rectangle is handed to the screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// All mouse messages go to `window` until ReleaseCapture. Returns the
// previous capture window.
HWND SetCapture(HWND window);
void ReleaseCapture();

// The client area in logical client pixels: (0, 0) to its width and
// height; empty for a window without one.
TRect GetClientRect(HWND window);
// The client area's framebuffer (what the screen shows, in device pixels:
// the logical size times the screen's device scale), or nullptr. While the
// window's paints wait for demand, its pending paint runs first.
Framebuffer* ClientFramebuffer(HWND window);

// The largest side of a window in logical pixels: a window on the desktop
// grows no larger, whatever a window manager asks, and the render tool
// draws no larger a picture.
constexpr int kLargestWindowSide = 8192;

// For a program that sizes its windows before it paints them (the render
// tool): from now on a client area larger than `maxSide` device pixels a
// side or `maxPixels` in all holds no framebuffer (and no memory) until its
// window has a size within the limit; nothing of it is drawn meanwhile.
void SetFramebufferLimit(int maxSide, long long maxPixels);

// For a program that reads a window's pixels but never shows them (the
// render tool): with `on`, UpdateWindow and the backend's paints leave the
// window's pending paint pending until its pixels are needed (a mouse
// message to it, GetDC on it, its ClientFramebuffer, PaintNow), so
// invalidations in between end in one
// paint of the final state, and none of its pixels are handed to the backend. Only
// for a window whose paint changes nothing but its pixels. Turned off, the
// whole client area goes to the screen, after the pending paint if any.
void SetPaintsOnDemand(HWND window, bool on);
// Runs the window's pending paint now, if it has one.
void PaintNow(HWND window);
// For a window whose paints wait for demand (nothing otherwise): with
// `on`, its framebuffer holds no pixels until PaintClientInBands. Paints
// still run and are recorded but draw nothing; what GetDC contexts draw
// (lines, rectangles, pens and brushes, not text) is recorded and kept for
// the bands.
void SetClientBanded(HWND window, bool on);
// Paints the client area of such a window once per band of `bandRows`
// rows, top to bottom, into a framebuffer of just that band (the area's
// coordinates, the band's rows), and hands each band to `take` (false
// stops), each after its paint with what GetDC contexts drew since the
// last paint drawn into it again; the recorder hears none of this. So the
// pixels of the whole area never exist at once. False if `take` stopped,
// a drawing call could not be drawn again or the window is not banded.
bool PaintClientInBands(HWND window, int bandRows,
                        const std::function<bool(const Framebuffer&)>& take);
// Every drawing call on the window's client area is also written to
// `recorder` (nullptr stops it); each paint clears the recorder first.
void SetWindowRecorder(HWND window, Recorder* recorder);

// Shows a message box with the given caption and text (German, Windows-1252)
// over `parent`.
void MessageBox(HWND parent, const char* text, const char* caption);
