// The widgets of a plain window: a frame (a top-level or owned window with
// an optional menu bar) and a client area that shows the window's
// framebuffer, or a client area inside the parent's. The frame's geometry
// follows the window's Attr (outer size, frame included); frame events
// become the window's messages: size, move, state, close, and Enter for the
// default push button.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRegion>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include "framework/geometry.h"
#include "framework/qt/native.h"
#include "framework/qt/x11_window_type.h"
#include "surface/codepage.h"

namespace fw::qt {

namespace {

constexpr const char* kHandleProperty = "lumvexWindow";

// The frame around `frame` in logical pixels. At a fractional scale Qt
// rounds each side of the window manager's frame by itself (1.5: 1 + 1
// device pixels become 1 + 1 logical ones, two device pixels too many);
// here the two sides of an axis together are rounded, so that the client
// size plus the frame gives the outer size as closely as whole logical
// pixels can.
QMargins LogicalFrameMargins(const QWidget& frame) {
    QWindow* handle = frame.windowHandle();
    if (handle == nullptr)
        return {};
    const std::optional<QMargins> device = FrameExtents(frame);
    const qreal scale = handle->devicePixelRatio();
    if (!device || scale == 1.0)
        return handle->frameMargins();
    const int left = qRound(device->left() / scale);
    const int top = qRound(device->top() / scale);
    return {left, top, qRound((device->left() + device->right()) / scale) - left,
            qRound((device->top() + device->bottom()) / scale) - top};
}

// A window of its own: frame, menu bar and client area. Closing asks the
// window object; moves and state changes become messages.
class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {
        MarkAccessible(this, AccessibleKind::Frame);
    }
    HWND window = 0;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (QtWindow* widgets = WidgetsOf(window)) {
            NoteMargins(*widgets);
            LayoutFrame(*widgets);
        }
    }
    void moveEvent(QMoveEvent*) override {
        QtWindow* widgets = WidgetsOf(window);
        // A window manager that gives a hidden window back puts its client
        // area where the frame was: not a move of the window.
        if (widgets == nullptr || !isVisible())
            return;
        NoteMargins(*widgets);
        // The window hears of the move; its place is kept where Qt's is not
        // the frame's on the screen.
        const bool keepPlace = !QtSeesFrameOnScreen(*widgets);
        TWindowAttr& attr = widgets->Element().owner.Attr;
        const std::int16_t keptX = attr.X;
        const std::int16_t keptY = attr.Y;
        TMessage msg;
        msg.Receiver = window;
        msg.Message = wm_Move;
        const QPoint origin = widgets->client ? widgets->client->mapToGlobal(QPoint(0, 0))
                                              : mapToGlobal(QPoint(0, 0));
        msg.LParamLo = std::uint16_t(std::int16_t(origin.x()));
        msg.LParamHi = std::uint16_t(std::int16_t(origin.y()));
        widgets->Element().owner.Dispatch(wm_First + wm_Move, msg);
        if (keepPlace && WidgetsOf(window) == widgets) {
            attr.X = keptX;
            attr.Y = keptY;
        }
    }
    void showEvent(QShowEvent*) override {
        QtWindow* widgets = WidgetsOf(window);
        if (widgets == nullptr)
            return;
        NoteMargins(*widgets);
        // Owned windows follow once this window's map request has gone out.
        const HWND handle = window;
        QTimer::singleShot(0, this, [handle] {
            if (TWindow* owner = WindowFromHandle(handle))
                ShowPendingOwnedWindows(*owner);
        });
    }
    void changeEvent(QEvent* ev) override {
        QWidget::changeEvent(ev);
        if (ev->type() != QEvent::WindowStateChange)
            return;
        WindowElement* element = ElementOf(window);
        if (element == nullptr)
            return;
        // Back from minimised, the window keeps the place it had: Qt's
        // geometry may not yet know where the window manager has put it.
        const bool back = !isMinimized() && (static_cast<QWindowStateChangeEvent*>(ev)->oldState() &
                                             Qt::WindowMinimized);
        const std::int16_t keptX = element->owner.Attr.X;
        const std::int16_t keptY = element->owner.Attr.Y;
        SyncClientSize(*element, true);
        if (back) {
            element->owner.Attr.X = keptX;
            element->owner.Attr.Y = keptY;
        }
        QtWindow* widgets = WidgetsOf(window);
        if (isMinimized() || widgets == nullptr)
            return;
        // Back from minimised: the places asked for meanwhile, here and in
        // the owned windows.
        if (widgets->geometry.geometryPending)
            widgets->ApplyOuterGeometry(true, true);
        for (const auto& child : widgets->Element().owner.Children())
            if (QtWindow* owned = WidgetsOf(child->HWindow);
                owned != nullptr && owned->geometry.geometryPending)
                owned->ApplyOuterGeometry(true, true);
    }
    void closeEvent(QCloseEvent* ev) override {
        ev->ignore();
        WindowElement* element = ElementOf(window);
        if (element == nullptr)
            return;
        TMessage msg;
        msg.Receiver = window;
        msg.Message = wm_Close;
        element->owner.Dispatch(wm_First + wm_Close, msg);
    }
    // Enter presses the window's default push button.
    void keyPressEvent(QKeyEvent* ev) override {
        WindowElement* element = ElementOf(window);
        if (element != nullptr && (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) &&
            PressDefaultButton(element->owner))
            return;
        QWidget::keyPressEvent(ev);
    }

private:
    // Where the X server has the frame now, in logical pixels; Qt's notion
    // where the server does not say.
    QPoint FrameOnScreen(const QtWindow& widgets) const {
        const std::optional<QPoint> origin = FrameOrigin(*this);
        if (!origin)
            return OuterRect(this, widgets.geometry.margins).topLeft();
        const qreal scale = windowHandle()->devicePixelRatio();
        return {qRound(origin->x() / scale), qRound(origin->y() / scale)};
    }
    // Qt's place of the window may lag behind the window manager's (a
    // configuration from before the window was framed, handled late, with
    // the frame known now: a title bar too high), and a window manager may
    // move the frame about as it minimises or restores the window. A place
    // is kept only where the X server has the frame as well.
    bool QtSeesFrameOnScreen(const QtWindow& widgets) const {
        const QPoint qt = OuterRect(this, widgets.geometry.margins).topLeft();
        const int slack = windowHandle()->devicePixelRatio() == 1.0 ? 0 : 1;
        const QPoint off = FrameOnScreen(widgets) - qt;
        return std::abs(off.x()) <= slack && std::abs(off.y()) <= slack;
    }
    // The frame's size is known only once the window manager has framed the
    // window (_NET_FRAME_EXTENTS); a resizable window is then sized again so
    // that its outer size is the one in Attr.
    void NoteMargins(QtWindow& widgets) {
        QWindow* handle = windowHandle();
        if (handle == nullptr)
            return;
        const QMargins margins = LogicalFrameMargins(*this);
        if (margins == widgets.geometry.margins)
            return;
        widgets.geometry.margins = margins;
        // A window manager that sized the window itself as it mapped it
        // (a tiling one) keeps its size: the client shows what it has.
        if (!IsFixedSize(widgets.Element().owner) && InNormalState(widgets.Element()) &&
            size() == widgets.geometry.askedSize)
            widgets.ApplyOuterGeometry(false, true);
    }
};

Qt::WindowFlags FlagsFor(const TWindow& window, bool owned) {
    const std::uint32_t style = window.Attr.Style;
    Qt::WindowFlags flags = owned ? Qt::Tool : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & ws_SysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & ws_MinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & ws_MaximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

QRect ToQRect(const TRect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TRect ToTRect(const QRect& r) {
    return {std::int16_t(r.left()), std::int16_t(r.top()), std::int16_t(r.left() + r.width()),
            std::int16_t(r.top() + r.height())};
}

// --- Frame rules shared with dialogs ------------------------------------------------

void ShowFrame(QWidget* frame, std::int16_t showCmd) {
    if (frame == nullptr)
        return;
    const bool window = frame->isWindow();
    switch (showCmd) {
    case sw_Hide:
        frame->hide();
        break;
    case sw_ShowMinimized:
        window ? frame->showMinimized() : frame->show();
        break;
    case sw_ShowMaximized:
        window ? frame->showMaximized() : frame->show();
        break;
    case sw_ShowNormal:
        window ? frame->showNormal() : frame->show();
        break;
    default:
        frame->show();
        break;
    }
}

std::uint16_t FrameState(const QWidget* frame) {
    const Qt::WindowStates state = frame ? frame->window()->windowState() : Qt::WindowNoState;
    if (state & Qt::WindowMinimized)
        return sizeIconic;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return sizeFullScreen;
    return sizeNormal;
}

QRect OuterRect(const QWidget* frame, const QMargins& margins) {
    if (frame == nullptr)
        return {};
    if (!frame->isWindow())
        return frame->geometry();
    return frame->geometry().marginsAdded(margins);
}

FrameMargins ToFrameMargins(const QMargins& m) {
    return {m.left(), m.top(), m.right(), m.bottom()};
}

TPoint OuterSize(const QWidget* frame, const FrameGeometry& geometry, const TWindow& window) {
    if (frame == nullptr)
        return {0, 0};
    const TPoint inner{std::int16_t(frame->width()), std::int16_t(frame->height())};
    if (!frame->isWindow())
        return inner;
    return OuterSizeFor(window, inner, ToFrameMargins(geometry.margins));
}

bool IsMinimisedWithOwner(const QWidget* frame) {
    for (const QWidget* w = frame; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr)
        if (w->isWindow() && w->isMinimized())
            return true;
    return false;
}

void ApplyFrameGeometry(QWidget* frame, FrameGeometry& geometry, const TWindow& window, bool move,
                        bool size) {
    if (frame == nullptr)
        return;
    const TWindowAttr& attr = window.Attr;
    if (!frame->isWindow()) {
        const QRect r(move ? attr.X : frame->x(), move ? attr.Y : frame->y(),
                      size ? std::max<int>(attr.W, 0) : frame->width(),
                      size ? std::max<int>(attr.H, 0) : frame->height());
        frame->setGeometry(r);
        return;
    }
    // A minimised window, or one minimised with its owner, is placed when it
    // comes back: a window manager may restore a window that is configured
    // while it is minimised.
    if (IsMinimisedWithOwner(frame)) {
        geometry.geometryPending = true;
        return;
    }
    geometry.geometryPending = false;
    // The size first: Qt sizes the native window from the widget, and the
    // frame position below keeps that size. The size message of the resize
    // notes the window's present place in Attr: the place asked for is taken
    // before.
    const QPoint target(attr.X, attr.Y);
    if (size) {
        const TPoint inner = InnerSizeFor(window, ToFrameMargins(geometry.margins));
        if (IsFixedSize(window))
            frame->setFixedSize(inner.x, inner.y);
        else
            frame->resize(inner.x, inner.y);
        geometry.askedSize = QSize(inner.x, inner.y);
    }
    if (move) {
        // Also where Qt's widget already stands there (its default is 0, 0):
        // only an explicit position sends the window manager a position hint.
        // The frame, not the client area, goes to that point: the window
        // manager places it (north-west gravity), also while Qt does not yet
        // know the frame's size, which a widget's move would need.
        if (!geometry.positionHintSent || OuterRect(frame, geometry.margins).topLeft() != target) {
            PlaceFrame(frame, target);
            geometry.positionHintSent = true;
            return;
        }
    }
    // Qt counts a resized window's place as its client area's from then on
    // (static gravity for the window manager); the frame's place is given
    // again so that the next configuration keeps counting the frame. The
    // place is Attr's: Qt's own may lag behind the window manager's.
    if (size && geometry.positionHintSent && OnX11(frame))
        PlaceFrame(frame, target);
}

bool OnX11(const QWidget* frame) {
    return frame != nullptr && frame->windowHandle() != nullptr &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

void PlaceFrame(QWidget* frame, const QPoint& target) {
    // On X11 a widget's move would configure the client area from the frame
    // size Qt knows so far (none, just after mapping).
    QWindow* handle = frame->windowHandle();
    if (!OnX11(frame))
        frame->move(target);
    if (handle == nullptr)
        return;
    // A native resize is a request by the client area's place, from Qt's
    // latest notion of it, and turns the window's gravity to static until
    // the frame's place follows: a window manager that takes up the window
    // (mapping or restoring it) between the two may place the frame by that
    // stale place, a title bar off. Only a size that changed is asked for.
    if (handle->size() != frame->size())
        handle->resize(frame->size());
    handle->setFramePosition(target);
}

// --- QtWindow -----------------------------------------------------------------------

QtWindow::~QtWindow() {
    for (QWidget* widget : {frame.data(), static_cast<QWidget*>(client.data())})
        if (widget != nullptr)
            TagWidget(widget, 0);
    if (frame) {
        frame->hide();
        frame->deleteLater();
    }
}

void QtWindow::SetHandle(HWND handle) {
    for (QWidget* widget : {frame.data(), static_cast<QWidget*>(client.data())})
        if (widget != nullptr)
            TagWidget(widget, handle);
}

void QtWindow::Show(std::int16_t showCmd) {
    // A hidden window comes back with its frame where it was (Attr): Qt
    // would otherwise place it by its client area, as it may as it shows
    // the window; an owned window gets its frame's place before and after.
    const bool comingBack = showCmd != sw_Hide && frame && frame->isWindow() &&
                            !frame->isVisible() && geometry.positionHintSent && OnX11(frame) &&
                            !IsMinimisedWithOwner(frame);
    const QPoint place(element_.owner.Attr.X, element_.owner.Attr.Y);
    if (comingBack)
        PlaceFrame(frame, place);
    FramedNative::Show(showCmd);
    if (comingBack && element_.kind == WindowElement::Kind::Owned && frame && frame->isVisible())
        PlaceFrame(frame, place);
}

void QtWindow::ApplyOuterGeometry(bool move, bool size) {
    FramedNative::ApplyOuterGeometry(move, size);
    if (frame)
        LayoutFrame(*this);
}

TPoint QtWindow::ClientSize() const {
    if (!client)
        return {0, 0};
    // A client larger than the largest window (under a window manager that
    // ignores the frame's maximum size) is seen at the largest; the client
    // view paints the rest as background.
    return {std::int16_t(std::min(client->width(), kLargestWindowSide)),
            std::int16_t(std::min(client->height(), kLargestWindowSide))};
}

double QtWindow::DeviceScale() const {
    return client ? client->devicePixelRatioF() : 1.0;
}

void QtWindow::UpdateClient(std::span<const TRect> rects) {
    if (!client || !client->isVisible() || rects.empty())
        return;
    if (rects.size() == 1) {
        client->update(ToQRect(rects[0]));
        return;
    }
    QRegion region;
    for (const TRect& r : rects)
        region += ToQRect(r);
    client->update(region);
}

QtWindow& Widgets(const WindowElement& element) {
    return static_cast<QtWindow&>(*element.native);
}

QtWindow* WidgetsOf(HWND window) {
    WindowElement* element = ElementOf(window);
    return element != nullptr && element->kind != WindowElement::Kind::Dialog ? &Widgets(*element)
                                                                              : nullptr;
}

int MenuBarHeight(const QtWindow& widgets, int width) {
    if (!widgets.menuBar)
        return 0;
    const int h = widgets.menuBar->heightForWidth(width);
    return h >= 0 ? h : widgets.menuBar->sizeHint().height();
}

void LayoutFrame(QtWindow& widgets) {
    if (!widgets.frame || !widgets.client || widgets.frame == widgets.client)
        return;
    const int w = widgets.frame->width();
    const int h = widgets.frame->height();
    const int mh = MenuBarHeight(widgets, w);
    if (widgets.menuBar)
        widgets.menuBar->setGeometry(0, 0, w, mh);
    widgets.client->setGeometry(0, mh, w, std::max(h - mh, 0));
    SyncClientSize(widgets.Element());
}

std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) {
    TWindow& window = element.owner;
    auto widgets = std::make_unique<QtWindow>(element);
    WindowElement* parentElement = window.Parent != nullptr ? window.Parent->Element() : nullptr;
    if (element.kind == WindowElement::Kind::Child) {
        auto* view = new ClientView(Widgets(*parentElement).client);
        widgets->frame = view;
        widgets->client = view;
        return widgets;
    }
    QWidget* owner =
        element.kind == WindowElement::Kind::Owned ? TopLevelWidget(window.Parent) : nullptr;
    auto* frame = new FrameWidget(owner, FlagsFor(window, owner != nullptr));
    frame->setWindowTitle(FromAnsi(window.Attr.Title));
    // Neither the framebuffer nor Qt's backing store grows past this, also
    // when a window manager asks for 60000 x 60000.
    frame->setMaximumSize(kLargestWindowSide, kLargestWindowSide);
    widgets->frame = frame;
    if (const TMenuTemplate* menu = MenuFromHandle(window.Attr.Menu); menu != nullptr)
        widgets->menuBar = BuildMenuBar(*menu, frame);
    widgets->client = new ClientView(frame);
    // A place given before the native window exists counts for the frame:
    // the window manager gets north-west gravity, so the frame goes there
    // also before the program knows the frame's size.
    frame->move(window.Attr.X, window.Attr.Y);
    frame->winId(); // the native window now, so that the frame's margins are known
    if (owner != nullptr && IsFixedSize(window))
        MarkWithoutMinimise(*frame, OwnedKind::ToolWindow);
    widgets->geometry.margins = LogicalFrameMargins(*frame);
    return widgets;
}

// --- Helpers --------------------------------------------------------------------------

void TagWidget(QWidget* widget, HWND window) {
    widget->setProperty(kHandleProperty,
                        window != 0 ? QVariant::fromValue<uint>(window) : QVariant());
    if (auto* view = dynamic_cast<ClientView*>(widget))
        view->window = window;
    if (auto* frame = dynamic_cast<FrameWidget*>(widget))
        frame->window = window;
}

TWindow* WindowOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant handle = w->property(kHandleProperty);
        if (handle.isValid())
            return WindowFromHandle(HWND(handle.toUInt()));
    }
    return nullptr;
}

QWidget* TopLevelWidget(TWindow* window) {
    WindowElement* element = window != nullptr ? window->Element() : nullptr;
    if (element == nullptr)
        return nullptr;
    QWidget* frame = element->kind == WindowElement::Kind::Dialog ? DialogWidgets(*element).frame
                                                                  : Widgets(*element).frame;
    return frame != nullptr ? frame->window() : nullptr;
}

QString FromAnsi(const char* text) {
    return QString::fromStdString(Cp1252ToUtf8(text != nullptr ? text : ""));
}

QString FromAnsi(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace fw::qt
