// The Qt side of window elements, private to the Qt backend and to whatever
// drives the real widgets (the automation library, tests): the widgets of
// each element, and the helpers that map between widgets and windows.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/backend.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/printer.h"
#include "framework/qt/backend.h"

class QAction;
class QFont;
class QMenuBar;

namespace fw::qt {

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

// What the window manager knows of a window of its own: the frame around
// frame->geometry() (screen pixels, known once it is framed), whether it has
// been given a position, the size it was last asked for, and a place asked
// for while it was minimised.
struct FrameGeometry {
    QMargins margins;
    QSize askedSize; // the widget size last asked of the window manager
    bool positionHintSent = false;
    bool geometryPending = false;
};

// A rectangle between Qt's (left, top, width, height) and ours (left, top,
// right, bottom); ours holds 16-bit coordinates.
QRect ToQRect(const TRect& r);
TRect ToTRect(const QRect& r);

// The state, outer rectangle and geometry rules shared by windows and
// dialogs, on the widget that is shown (`frame`) and its window frame.
void ShowFrame(QWidget* frame, std::int16_t showCmd);
std::uint16_t FrameState(const QWidget* frame);
QRect OuterRect(const QWidget* frame, const QMargins& margins);
// The outer size as Attr counts it (geometry.h).
TPoint OuterSize(const QWidget* frame, const FrameGeometry& geometry, const TWindow& window);
// The window, or the window that owns it, is minimised.
bool IsMinimisedWithOwner(const QWidget* frame);
// Moves and sizes `frame` to the window's Attr (outer rectangle); a
// fixed-size window gets a fixed size. A minimised window, or one minimised
// with its owner, is placed when it comes back.
void ApplyFrameGeometry(QWidget* frame, FrameGeometry& geometry, const TWindow& window, bool move,
                        bool size);
// Whether `frame` is a native window on X11.
bool OnX11(const QWidget* frame);
// Puts the frame's top-left corner (window frame included) at `target`.
void PlaceFrame(QWidget* frame, const QPoint& target);

// The part of a native window shown through one widget of its own
// (`frame`), the same for windows and dialogs: showing, state, outer
// geometry and raising, by the frame rules above.
template <class Native> class FramedNative : public Native {
public:
    explicit FramedNative(WindowElement& element) : element_(element) {}

    void Show(std::int16_t showCmd) override { ShowFrame(frame, showCmd); }
    bool IsVisible() const override { return frame && frame->isVisible(); }
    std::uint16_t State() const override { return FrameState(frame); }
    TRect OuterRect() const override { return ToTRect(qt::OuterRect(frame, geometry.margins)); }
    TPoint OuterSize() const override { return qt::OuterSize(frame, geometry, element_.owner); }
    void ApplyOuterGeometry(bool move, bool size) override {
        ApplyFrameGeometry(frame, geometry, element_.owner, move, size);
    }
    void Raise() override {
        if (frame)
            frame->raise();
    }

    WindowElement& Element() const { return element_; }

    QPointer<QWidget> frame;
    FrameGeometry geometry;

protected:
    WindowElement& element_;
};

// The widgets of one element: `frame` is what is shown, moved and sized;
// `client` shows the framebuffer (null for controls and dialogs).
class QtWindow : public FramedNative<NativeWindow> {
public:
    using FramedNative::FramedNative;
    // Hides the widgets, cuts them off from the window and lets Qt delete
    // them once control has returned to the event loop.
    ~QtWindow() override;

    void SetHandle(HWND handle) override;
    // Shows or hides the frame; a hidden window shown again keeps its place.
    void Show(std::int16_t showCmd) override;
    // The frame's geometry, then the menu bar and client inside it.
    void ApplyOuterGeometry(bool move, bool size) override;
    TPoint ClientSize() const override;
    double DeviceScale() const override;
    void UpdateClient(std::span<const TRect> rects) override;
    // The screen reader's texts, the menu's on/off items and the pointer
    // read-out (accessible.cpp).
    void SetAccessibleText(const std::string& utf8Name,
                           const std::string& utf8Description) override;
    void CheckMenuItem(std::uint16_t id, bool checked) override;
    void ShowPointerNote(TPoint client, std::span<const PointerNoteLine> lines) override;
    void HidePointerNote() override;

    QPointer<ClientView> client;
    QPointer<QMenuBar> menuBar;
    QPointer<QWidget> pointerNote; // made on the first read-out
};

// The widgets of an element (its native part is always a QtWindow here).
QtWindow& Widgets(const WindowElement& element);
// The widgets of the window with this handle, or null.
QtWindow* WidgetsOf(HWND window);

// A dialog: its QDialog (`frame`) and one widget per control of the
// dialog model.
class QtDialog : public FramedNative<NativeDialog> {
public:
    using FramedNative::FramedNative;
    ~QtDialog() override;

    void SetHandle(HWND handle) override;
    TPoint ClientSize() const override { return {0, 0}; }
    void UpdateClient(std::span<const TRect>) override {}

    void RunModal() override;
    void EndModal() override;
    bool CanFocusControl(std::size_t index) const override;
    std::ptrdiff_t FocusedControl() const override;
    void FocusControl(std::size_t index, bool byKeyboard) override;
    void ClickControl(std::size_t index) override;
    void ShowChecked(std::size_t index, bool checked) override;

    // The index of `widget` among the controls, or -1.
    std::ptrdiff_t IndexOf(const QWidget* widget) const;

    std::vector<QPointer<QWidget>> widgets; // parallel to the element's controls
};

// The dialog widgets of a dialog element.
QtDialog& DialogWidgets(const WindowElement& element);

// Places menu bar and client area inside the frame, then follows the client
// size (framebuffer, invalidation, wm_Size).
void LayoutFrame(QtWindow& widgets);
// Height of the menu bar at frame width `width` (0 without one).
int MenuBarHeight(const QtWindow& widgets, int width);

// A window of its own (top-level or owned) or a child client area.
std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element);
std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar& bar);
std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button);
std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element, const TDialogTemplate& dialog);

// The window whose handle a widget carries, or null.
TWindow* WindowOfWidget(const QWidget* widget);
// Marks a widget as (part of) the window with this handle; 0 unmarks it.
void TagWidget(QWidget* widget, HWND window);
// The top-level widget of a window's element (owner of its dialogs), or null.
QWidget* TopLevelWidget(TWindow* window);

// What a widget is to a screen reader where Qt's own guess is wrong: a
// window of its own, a client area (a graphic once it is named). Marked
// widgets, and every radio button, get their interface from the factory
// that InstallAccessibleFactory installs (once, after the QApplication
// exists).
enum class AccessibleKind { Frame, Client };
inline constexpr const char* kAccessibleKindProperty = "lumvexAccessibleKind";
void MarkAccessible(QWidget* widget, AccessibleKind kind);
void InstallAccessibleFactory();

// Windows-1252 text as a Qt string.
QString FromAnsi(const char* text);
QString FromAnsi(const std::string& text);

// Dialog units of the face `face` (Windows-1252) at the pixel size of `font`.
DialogUnits DialogUnitsOf(const char* face, const QFont& font);

// A menu bar for the registered menu inside `frame`; its items deliver
// their commands to the window the frame belongs to.
QMenuBar* BuildMenuBar(const TMenuTemplate& menu, QWidget* frame);
// The menu item with command `id` in the window's menu bar, or null.
QAction* FindMenuAction(const QtWindow& widgets, std::uint16_t id);
// The command id a menu item delivers (0 for pop-ups and separators).
std::uint16_t MenuCommandOf(const QAction& action);

// The print module is loaded from `file` instead of the one beside the
// program; an empty name restores that one.
void SetPrintModuleFile(const std::string& file);
// The standard print destination: the print module's dialogs and printer.
std::unique_ptr<PrintDestination> MakePrintDestination();

} // namespace fw::qt
