// The client area widget: it shows the window's framebuffer (running a
// pending paint first), follows its own size, and turns the left mouse
// button and mouse moves into the window's messages, sent to the capture
// window while one is set.
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "framework/qt/backing_store.h"
#include "framework/qt/native.h"

namespace fw::qt {

namespace {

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

void DispatchMouse(WindowElement& element, std::uint16_t message, const QMouseEvent& ev) {
    WindowElement& receiver = MouseReceiver(element);
    QPointF position = ev.position();
    if (&receiver != &element)
        position = Widgets(receiver).client->mapFromGlobal(ev.globalPosition());
    DeliverMouse(receiver, message, KeyState(ev), std::int16_t(MouseCoordinate(position.x())),
                 std::int16_t(MouseCoordinate(position.y())));
}

} // namespace

ClientView::ClientView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    MarkAccessible(this, AccessibleKind::Client);
}

void ClientView::paintEvent(QPaintEvent* ev) {
    // Moved to a screen of another scale: the framebuffer follows first.
    if (WindowElement* element = ElementOf(window);
        element != nullptr && devicePixelRatioF() != element->scale)
        SyncClientSize(*element);
    if (!PaintForScreen(window))
        return;
    const WindowElement& element = *ElementOf(window);
    const Framebuffer& fb = element.fb;
    QPainter painter(this);
    // Beyond the framebuffer (a client wider or higher than 16-bit
    // coordinates reach, or no pixels for lack of memory): background.
    const TRect device{0, 0, std::int16_t(fb.width()), std::int16_t(fb.height())};
    const TRect logical = ToLogical(device, element.scale);
    const QRect shown(logical.left, logical.top, logical.right - logical.left,
                      logical.bottom - logical.top);
    if (!shown.contains(ev->region().boundingRect()))
        for (const QRect& r : ev->region() - shown)
            painter.fillRect(r, Qt::white);
    if (fb.width() == 0 || fb.height() == 0)
        return;
    if (CopyToBackingStore(painter, fb, ev->region(), element.scale))
        return;
    // The framebuffer's words 0xFFBBGGRR are RGBX bytes: shown without a
    // copy, one framebuffer pixel on one device pixel.
    QImage image(reinterpret_cast<const uchar*>(fb.data()), fb.width(), fb.height(),
                 fb.bytesPerLine(), QImage::Format_RGBX8888);
    image.setDevicePixelRatio(element.scale);
    if (element.scale == 1) {
        const QRect area = ev->rect();
        painter.drawImage(area.topLeft(), image, area);
    } else {
        painter.drawImage(QPointF(0, 0), image);
    }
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

} // namespace fw::qt
