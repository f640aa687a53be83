// The widgets of a plain window: a frame (a top-level or owned window with
// an optional menu bar) and a client area that shows the window's
// framebuffer. Qt events become the window's messages here: size, move,
// paint, close and the left mouse button.
#include "framework/element.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/controls.h"
#include "framework/x11_window_type.h"
#include "surface/codepage.h"
#include "surface/recorder.h"

namespace fw {

namespace {

constexpr const char* kHandleProperty = "lumvexWindow";

// Size of a top-level window whose Attr gives none.
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

bool IsEmpty(const TRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

TRect Union(const TRect& a, const TRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

TRect ClientRect(const WindowElement& element) {
    return {0, 0, std::int16_t(element.fb.width()), std::int16_t(element.fb.height())};
}

TRect Clip(const TRect& r, const TRect& bounds) {
    return {std::max(r.left, bounds.left), std::max(r.top, bounds.top),
            std::min(r.right, bounds.right), std::min(r.bottom, bounds.bottom)};
}

QRect ToQRect(const TRect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A mouse coordinate as the low 16 bits of its clamped signed value.
std::uint16_t MouseCoordinate(qreal value) {
    const qreal clamped = std::clamp<qreal>(std::floor(value), -32768, 32767);
    return std::uint16_t(std::int16_t(clamped));
}

std::uint16_t KeyState(const QMouseEvent& ev) {
    std::uint16_t state = 0;
    if (ev.buttons() & Qt::LeftButton)
        state |= mk_LButton;
    if (ev.buttons() & Qt::RightButton)
        state |= mk_RButton;
    if (ev.buttons() & Qt::MiddleButton)
        state |= mk_MButton;
    if (ev.modifiers() & Qt::ShiftModifier)
        state |= mk_Shift;
    if (ev.modifiers() & Qt::ControlModifier)
        state |= mk_Control;
    return state;
}

std::uint16_t SizeKind(const WindowElement& element) {
    const Qt::WindowStates state =
        element.frame ? element.frame->window()->windowState() : Qt::WindowNoState;
    if (state & Qt::WindowMinimized)
        return sizeIconic;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return sizeFullScreen;
    return sizeNormal;
}

// The framebuffer follows a new client size. With the class's redraw style
// for a changed direction the whole area is repainted; otherwise the old
// pixels stay and only the uncovered strips are painted.
void ResizeFramebuffer(WindowElement& element, int width, int height) {
    Framebuffer& fb = element.fb;
    const int oldW = fb.width();
    const int oldH = fb.height();
    const COLORREF fill = element.hasBackground ? element.background : RGB(255, 255, 255);
    const bool whole = oldW == 0 || oldH == 0 ||
                       (width != oldW && (element.classStyle & cs_HRedraw)) ||
                       (height != oldH && (element.classStyle & cs_VRedraw));
    if (whole) {
        fb.resize(width, height, fill);
        Invalidate(element, nullptr, true);
        return;
    }
    std::vector<std::uint32_t> old(fb.data(), fb.data() + std::size_t(oldW) * oldH);
    fb.resize(width, height, fill);
    const int w = std::min(oldW, width);
    for (int y = 0; y < std::min(oldH, height); ++y)
        std::copy_n(old.data() + std::size_t(y) * oldW, w, fb.data() + std::size_t(y) * width);
    (void)fb.takeDirty();
    if (width > oldW) {
        const TRect strip{std::int16_t(oldW), 0, std::int16_t(width), std::int16_t(height)};
        Invalidate(element, &strip, true);
    }
    if (height > oldH) {
        const TRect strip{0, std::int16_t(oldH), std::int16_t(width), std::int16_t(height)};
        Invalidate(element, &strip, true);
    }
}

void DispatchMouse(WindowElement& element, std::uint16_t message, const QMouseEvent& ev) {
    WindowElement* target = &element;
    QPointF position = ev.position();
    if (const HWND capture = CaptureWindow(); capture != 0) {
        WindowElement* captured = ElementOf(capture);
        if (captured != nullptr && captured->client && captured != &element) {
            target = captured;
            position = captured->client->mapFromGlobal(ev.globalPosition());
        }
    }
    // A handler of the mouse may draw at once and change what a paint draws:
    // a paint still waiting for demand comes first, as it would have.
    if (target->paintsOnDemand) {
        const HWND handle = target->owner.HWindow;
        RunPendingPaint(*target);
        target = ElementOf(handle);
        if (target == nullptr)
            return;
    }
    TMessage msg;
    msg.Receiver = target->owner.HWindow;
    msg.Message = message;
    msg.WParam = KeyState(ev);
    msg.LParamLo = MouseCoordinate(position.x());
    msg.LParamHi = MouseCoordinate(position.y());
    target->owner.Dispatch(wm_First + message, msg);
}

// The visible, enabled default push button among the window's controls.
TButton* DefaultButton(TWindow& window) {
    for (const auto& child : window.Children()) {
        auto* button = dynamic_cast<TButton*>(child.get());
        if (button != nullptr && button->IsDefault() && IsWindowVisible(button->HWindow))
            return button;
    }
    return nullptr;
}

// Writes `count` words of `from` to `to` with their lowest and third bytes
// exchanged (0xAABBGGRR <-> 0xAARRGGBB); four at a time where SSE2 is there.
void SwapRedBlue(const std::uint32_t* from, std::uint32_t* to, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i green = _mm_set1_epi32(int(0xFF00FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_or_si128(_mm_and_si128(p, green), swapped));
    }
#endif
    for (; x < count; ++x) {
        const std::uint32_t p = from[x];
        to[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
}

// Copies `region` (client pixels) of `fb` straight into the image Qt's
// raster engine paints, swapping red and blue (our words 0xFFBBGGRR become
// Qt's 0xFFRRGGBB): pixel for pixel what drawing the framebuffer as an
// RGBX8888 image gives, without Qt's generic blend (which spreads a large
// area over a pool of threads). False, having drawn nothing, where the
// target is not a plain unscaled 32-bit image; the caller then draws.
bool CopyToBackingStore(QPainter& painter, const Framebuffer& fb, const QRegion& region) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !target->isDetached() || target->devicePixelRatio() != 1.0)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() != QTransform::TxNone && toDevice.type() != QTransform::TxTranslate)
        return false;
    const QPoint offset(int(toDevice.dx()), int(toDevice.dy()));
    if (offset.x() != toDevice.dx() || offset.y() != toDevice.dy())
        return false;
    QRegion area = (region & QRect(0, 0, fb.width(), fb.height())).translated(offset);
    area &= target->rect();
    if (const QRegion clip = engine->systemClip(); !clip.isEmpty())
        area &= clip;
    const std::size_t stride = std::size_t(target->bytesPerLine());
    uchar* bits = target->bits(); // detached: writes where the engine paints
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::uint32_t* from =
                fb.data() + std::size_t(y - offset.y()) * fb.width() + (r.left() - offset.x());
            auto* to = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride) + r.left();
            SwapRedBlue(from, to, r.width());
        }
    }
    return true;
}

} // namespace

// --- Widgets ----------------------------------------------------------------------

ClientView::ClientView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void ClientView::paintEvent(QPaintEvent* ev) {
    WindowElement* element = ElementOf(window);
    if (element == nullptr || element->paintsOnDemand)
        return;
    if (element->invalid) {
        element->inPaintEvent = true;
        RunPendingPaint(*element);
        element = ElementOf(window);
        if (element == nullptr)
            return;
        element->inPaintEvent = false;
    }
    const Framebuffer& fb = element->fb;
    if (fb.width() == 0 || fb.height() == 0)
        return;
    QPainter painter(this);
    if (CopyToBackingStore(painter, fb, ev->region()))
        return;
    // The framebuffer's words 0xFFBBGGRR are RGBX bytes: shown without a copy.
    const QImage image(reinterpret_cast<const uchar*>(fb.data()), fb.width(), fb.height(),
                       fb.bytesPerLine(), QImage::Format_RGBX8888);
    const QRect area = ev->rect();
    painter.drawImage(area.topLeft(), image, area);
}

void ClientView::resizeEvent(QResizeEvent*) {
    if (WindowElement* element = ElementOf(window))
        SyncClientSize(*element);
}

void ClientView::mousePressEvent(QMouseEvent* ev) {
    if (ev->button() == Qt::LeftButton)
        Mouse(wm_LButtonDown, *ev);
}

// A class without double-click style gets a second press.
void ClientView::mouseDoubleClickEvent(QMouseEvent* ev) {
    if (ev->button() == Qt::LeftButton)
        Mouse(wm_LButtonDown, *ev);
}

void ClientView::mouseReleaseEvent(QMouseEvent* ev) {
    if (ev->button() == Qt::LeftButton)
        Mouse(wm_LButtonUp, *ev);
}

void ClientView::mouseMoveEvent(QMouseEvent* ev) {
    Mouse(wm_MouseMove, *ev);
}

void ClientView::Mouse(std::uint16_t message, const QMouseEvent& ev) {
    if (WindowElement* element = ElementOf(window))
        DispatchMouse(*element, message, ev);
}

namespace {

// A window of its own: frame, menu bar and client area. Closing asks the
// window object; moves and state changes become messages.
class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {}
    HWND window = 0;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (WindowElement* element = ElementOf(window)) {
            NoteMargins(*element);
            LayoutFrame(*element);
        }
    }
    void moveEvent(QMoveEvent*) override {
        WindowElement* element = ElementOf(window);
        if (element == nullptr)
            return;
        NoteMargins(*element);
        TMessage msg;
        msg.Receiver = window;
        msg.Message = wm_Move;
        const QPoint origin = element->client ? element->client->mapToGlobal(QPoint(0, 0))
                                              : mapToGlobal(QPoint(0, 0));
        msg.LParamLo = std::uint16_t(std::int16_t(origin.x()));
        msg.LParamHi = std::uint16_t(std::int16_t(origin.y()));
        element->owner.Dispatch(wm_First + wm_Move, msg);
    }
    void showEvent(QShowEvent*) override {
        WindowElement* element = ElementOf(window);
        if (element == nullptr)
            return;
        NoteMargins(*element);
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
        SyncClientSize(*element, true);
        if (isMinimized() || !(element = ElementOf(window)))
            return;
        // Back from minimised: the places asked for meanwhile, here and in
        // the owned windows.
        if (element->geometryPending)
            ApplyOuterGeometry(*element, true, true);
        for (const auto& child : element->owner.Children())
            if (WindowElement* owned = child->Element(); owned != nullptr && owned->geometryPending)
                ApplyOuterGeometry(*owned, true, true);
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
        if (element != nullptr && (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter))
            if (TButton* button = DefaultButton(element->owner)) {
                button->Click();
                return;
            }
        QWidget::keyPressEvent(ev);
    }

private:
    // The frame's size is known only once the window manager has framed the
    // window (_NET_FRAME_EXTENTS); a resizable window is then sized again so
    // that its outer size is the one in Attr.
    void NoteMargins(WindowElement& element) {
        QWindow* handle = windowHandle();
        if (handle == nullptr)
            return;
        const QMargins margins = handle->frameMargins();
        if (margins == element.margins)
            return;
        element.margins = margins;
        if (!IsFixedSize(element.owner) && InNormalState(element))
            ApplyOuterGeometry(element, false, true);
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

void ApplyClass(TWindow& window, WindowElement& element) {
    TWndClass wc;
    window.GetWindowClass(wc);
    element.classStyle = wc.style;
    element.hasBackground = wc.hbrBackground > 0;
    if (element.hasBackground)
        element.background = GetSysColor(std::int16_t(wc.hbrBackground - 1));
}

} // namespace

// --- Element --------------------------------------------------------------------------

std::unique_ptr<WindowElement> MakeWindowElement(TWindow& window) {
    const bool child = (window.Attr.Style & ws_Child) && window.Parent != nullptr;
    WindowElement* parentElement = window.Parent != nullptr ? window.Parent->Element() : nullptr;
    if (child && (parentElement == nullptr || !parentElement->client))
        return nullptr;
    const auto kind = child                      ? WindowElement::Kind::Child
                      : parentElement != nullptr ? WindowElement::Kind::Owned
                                                 : WindowElement::Kind::TopLevel;
    auto element = std::make_unique<WindowElement>(window, kind);
    ApplyClass(window, *element);

    if (child) {
        auto* view = new ClientView(parentElement->client);
        element->frame = view;
        element->client = view;
        ApplyOuterGeometry(*element, true, true);
        return element;
    }
    QWidget* owner =
        parentElement != nullptr && parentElement->frame ? parentElement->frame->window() : nullptr;
    auto* frame = new FrameWidget(owner, FlagsFor(window, owner != nullptr));
    frame->setWindowTitle(FromAnsi(window.Attr.Title));
    element->frame = frame;
    if (const TMenuTemplate* menu = MenuFromHandle(window.Attr.Menu); menu != nullptr)
        element->menuBar = BuildMenuBar(*menu, frame);
    element->client = new ClientView(frame);
    frame->winId(); // the native window now, so that the frame's margins are known
    if (owner != nullptr && IsFixedSize(window))
        MarkAsOwnedToolWindow(*frame);
    if (QWindow* handle = frame->windowHandle())
        element->margins = handle->frameMargins();
    ApplyOuterGeometry(*element, true, true);
    return element;
}

bool IsFixedSize(const TWindow& window) {
    return !(window.Attr.Style & ws_ThickFrame);
}

bool InNormalState(const WindowElement& element) {
    if (!element.frame)
        return false;
    const Qt::WindowStates state = element.frame->window()->windowState();
    return !(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

QRect OuterRect(const WindowElement& element) {
    if (!element.frame)
        return {};
    if (!element.frame->isWindow())
        return element.frame->geometry();
    return element.frame->geometry().marginsAdded(element.margins);
}

bool IsMinimisedWithOwner(const WindowElement& element) {
    for (const QWidget* w = element.frame; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr)
        if (w->isWindow() && w->isMinimized())
            return true;
    return false;
}

QMargins SizingFrame(const WindowElement& element) {
    // The classic platform's caption and thin fixed border.
    static const QMargins kClassicFixedFrame(1, 20, 1, 1);
    if (!element.frame || !element.frame->isWindow())
        return {};
    return IsFixedSize(element.owner) ? kClassicFixedFrame : element.margins;
}

void NotePosition(WindowElement& element) {
    if (!element.frame || !element.frame->isWindow() || !InNormalState(element))
        return;
    const QRect outer = OuterRect(element);
    element.owner.Attr.X = std::int16_t(outer.x());
    element.owner.Attr.Y = std::int16_t(outer.y());
}

void ShowPendingOwnedWindows(TWindow& owner) {
    std::vector<HWND> pending;
    for (const auto& child : owner.Children())
        if (const WindowElement* e = child->Element(); e != nullptr && e->showPending)
            pending.push_back(child->HWindow);
    for (const HWND handle : pending)
        if (TWindow* window = WindowFromHandle(handle); window != nullptr && window->Element()) {
            window->Element()->showPending = false;
            window->Show(window->Element()->pendingShowCmd);
        }
}

void ApplyOuterGeometry(WindowElement& element, bool move, bool size) {
    QWidget* frame = element.frame;
    if (frame == nullptr)
        return;
    const TWindowAttr& attr = element.owner.Attr;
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
    if (IsMinimisedWithOwner(element)) {
        element.geometryPending = true;
        return;
    }
    element.geometryPending = false;
    if (move) {
        const QPoint target(attr.X, attr.Y);
        // Also where Qt's widget already stands there (its default is 0, 0):
        // only an explicit position sends the window manager a position hint,
        // and the frame, not the client area, goes to that point.
        if (!element.positionHintSent || OuterRect(element).topLeft() != target) {
            frame->move(target);
            if (QWindow* handle = frame->windowHandle())
                handle->setFramePosition(target);
            element.positionHintSent = true;
        }
    }
    if (size) {
        const QMargins m = SizingFrame(element);
        const int w = attr.W > 0 ? std::max(attr.W - m.left() - m.right(), 1) : kDefaultWidth;
        const int h = attr.H > 0 ? std::max(attr.H - m.top() - m.bottom(), 1) : kDefaultHeight;
        if (IsFixedSize(element.owner))
            frame->setFixedSize(w, h);
        else
            frame->resize(w, h);
    }
    LayoutFrame(element);
}

int MenuBarHeight(const WindowElement& element, int width) {
    if (!element.menuBar)
        return 0;
    const int h = element.menuBar->heightForWidth(width);
    return h >= 0 ? h : element.menuBar->sizeHint().height();
}

void LayoutFrame(WindowElement& element) {
    if (!element.frame || !element.client || element.frame == element.client)
        return;
    const int w = element.frame->width();
    const int h = element.frame->height();
    const int mh = MenuBarHeight(element, w);
    if (element.menuBar)
        element.menuBar->setGeometry(0, 0, w, mh);
    element.client->setGeometry(0, mh, w, std::max(h - mh, 0));
    SyncClientSize(element);
}

void SyncClientSize(WindowElement& element, bool stateChanged) {
    if (!element.client)
        return;
    const QSize size = element.client->size();
    const bool resized = size.width() != element.fb.width() || size.height() != element.fb.height();
    if (resized)
        ResizeFramebuffer(element, size.width(), size.height());
    // Size messages start once the window exists with its children.
    if (element.owner.HWindow == 0 || (!resized && !stateChanged && element.sizeSent))
        return;
    element.sizeSent = true;
    // A drag of the left or top edge brings the resize before the move: the
    // size handler already sees the new position.
    NotePosition(element);
    TMessage msg;
    msg.Receiver = element.owner.HWindow;
    msg.Message = wm_Size;
    msg.WParam = SizeKind(element);
    msg.LParamLo = std::uint16_t(size.width());
    msg.LParamHi = std::uint16_t(size.height());
    element.owner.Dispatch(wm_First + wm_Size, msg);
}

// --- Painting -----------------------------------------------------------------------

void Invalidate(WindowElement& element, const TRect* rect, bool erase) {
    if (!element.client)
        return;
    const TRect whole = ClientRect(element);
    const TRect r = rect != nullptr ? Clip(*rect, whole) : whole;
    if (IsEmpty(r)) {
        // A window without area still owes its first paint.
        if (rect == nullptr && !element.invalid) {
            element.invalid = true;
            element.invalidRect = r;
            element.erase = element.erase || erase;
        }
        return;
    }
    element.invalidRect =
        element.invalid && !IsEmpty(element.invalidRect) ? Union(element.invalidRect, r) : r;
    element.invalid = true;
    element.erase = element.erase || erase;
    if (element.client->isVisible() && !element.paintsOnDemand)
        element.client->update(ToQRect(r));
}

void RunPendingPaint(WindowElement& element) {
    if (!element.invalid || !element.client)
        return;
    TWindow& owner = element.owner;
    const HWND handle = owner.HWindow;
    TMessage msg;
    msg.Receiver = handle;
    msg.Message = wm_Paint;
    owner.Dispatch(wm_First + wm_Paint, msg);
    // Whatever the handler did, the area counts as painted now.
    if (WindowElement* still = ElementOf(handle); still == &element)
        element.invalid = false;
}

void BeginPaint(WindowElement& element, TPaintStruct& ps) {
    ps.rcPaint = element.invalid ? element.invalidRect : ClientRect(element);
    ps.fErase = element.erase && !element.hasBackground;
    if (element.erase && element.hasBackground)
        FillRect(element.fb, ps.rcPaint, element.background);
    element.invalid = false;
    element.erase = false;
    if (element.recorder != nullptr)
        element.recorder->clear();
    ps.hdc = CreateDC(&element.fb, element.recorder, 1.0L);
}

void EndPaint(WindowElement& element, TPaintStruct& ps) {
    DeleteDC(ps.hdc);
    ps.hdc = 0;
    TRect changed = element.fb.takeDirty();
    if (!IsEmpty(ps.rcPaint))
        changed = IsEmpty(changed) ? ps.rcPaint : Union(changed, ps.rcPaint);
    // While Qt paints the client widget, it shows the area it asked for.
    if (!element.inPaintEvent)
        ShowPixels(element, changed);
}

void ShowPixels(WindowElement& element, const TRect& rect) {
    if (IsEmpty(rect) || !element.client || !element.client->isVisible() || element.paintsOnDemand)
        return;
    element.client->update(ToQRect(rect));
}

void ShowPixels(WindowElement& element, const Framebuffer::DirtyRects& dirty) {
    if (dirty.count == 0 || !element.client || !element.client->isVisible() ||
        element.paintsOnDemand)
        return;
    if (dirty.count == 1) {
        element.client->update(ToQRect(dirty.rects[0]));
        return;
    }
    QRegion region;
    for (int i = 0; i < dirty.count; ++i)
        region += ToQRect(dirty.rects[i]);
    element.client->update(region);
}

// --- Device contexts of GetDC ----------------------------------------------------------

namespace {

struct StockObjects {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
};

// The objects a fresh context starts with, learnt once from a fresh context.
const StockObjects& Stock() {
    static const StockObjects stock = [] {
        StockObjects s;
        const HDC probe = CreateDC(nullptr, nullptr, 1.0L);
        const HPEN pen = CreatePen(ps_Solid, 1, 0);
        const HBRUSH brush = CreateSolidBrush(0);
        const HFONT font = CreateFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
        s.pen = SelectObject(probe, pen);
        s.brush = SelectObject(probe, brush);
        s.font = SelectObject(probe, font);
        DeleteDC(probe);
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteObject(font);
        return s;
    }();
    return stock;
}

// Puts a context back into the state of a fresh one, without recording it.
void ResetToDefaults(HDC dc) {
    const StockObjects& stock = Stock();
    SetDCRecorder(dc, nullptr);
    SelectObject(dc, stock.pen);
    SelectObject(dc, stock.brush);
    SelectObject(dc, stock.font);
    SetROP2(dc, r2_CopyPen);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, Opaque);
    MoveTo(dc, 0, 0);
}

} // namespace

HDC AcquireDC(WindowElement& element) {
    HDC dc = 0;
    if (!element.freeDCs.empty()) {
        dc = element.freeDCs.back();
        element.freeDCs.pop_back();
    } else {
        dc = CreateDC(&element.fb, nullptr, 1.0L);
        if (dc == 0)
            return 0;
        (void)Stock();
        element.usedDCs.reserve(element.usedDCs.size() + 1);
        element.freeDCs.reserve(element.usedDCs.capacity());
    }
    SetDCRecorder(dc, element.recorder);
    element.usedDCs.push_back(dc);
    return dc;
}

bool ReleaseClientDC(WindowElement& element, HDC dc) {
    auto& used = element.usedDCs;
    const auto it = std::find(used.begin(), used.end(), dc);
    if (dc == 0 || it == used.end())
        return false;
    *it = used.back();
    used.pop_back();
    ResetToDefaults(dc);
    element.freeDCs.push_back(dc);
    // Only what was drawn goes to the screen: a few thin rectangles for the
    // lines of a cross-hair, not one box around them.
    ShowPixels(element, element.fb.takeDirtyRects());
    return true;
}

void FillRect(Framebuffer& fb, const TRect& rect, COLORREF colour) {
    const int left = std::max<int>(rect.left, 0);
    const int top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, fb.width());
    const int bottom = std::min<int>(rect.bottom, fb.height());
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t word = 0xFF000000u | (colour & 0xFFFFFFu);
    // Whole rows are one run of words; FillWords fills at memory speed.
    if (left == 0 && right == fb.width())
        FillWords(fb.data() + std::size_t(top) * fb.width(), std::size_t(bottom - top) * fb.width(),
                  word);
    else
        for (int y = top; y < bottom; ++y)
            FillWords(fb.data() + std::size_t(y) * fb.width() + left, std::size_t(right - left),
                      word);
    fb.markDirty(left, top, right, bottom);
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

QString FromAnsi(const char* text) {
    return QString::fromStdString(Cp1252ToUtf8(text != nullptr ? text : ""));
}

QString FromAnsi(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace fw

WindowElement::WindowElement(TWindow& window, Kind k) : owner(window), kind(k) {}

WindowElement::~WindowElement() {
    for (const auto* list : {&usedDCs, &freeDCs})
        for (HDC dc : *list)
            DeleteDC(dc);
    for (QWidget* widget : {frame.data(), static_cast<QWidget*>(client.data())})
        if (widget != nullptr)
            fw::TagWidget(widget, 0);
    if (frame) {
        frame->hide();
        frame->deleteLater();
    }
}
