// Scroll bar and push button: real Qt controls inside the parent's client
// area. A person's input becomes the control's actions (sb_* codes, clicks),
// which notify the parent through its binding at id_First + id.
#include "framework/controls.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

#include "framework/element.h"

namespace {

constexpr std::uint32_t kControlStyle = ws_Child | ws_Visible | ws_Group | ws_TabStop;

WindowElement* ParentClient(TWindow& control) {
    WindowElement* parent = control.Parent != nullptr ? control.Parent->Element() : nullptr;
    return parent != nullptr && parent->client ? parent : nullptr;
}

std::unique_ptr<WindowElement> ControlElement(TWindow& control, QWidget* widget) {
    auto element = std::make_unique<WindowElement>(control, WindowElement::Kind::Control);
    element->frame = widget;
    widget->setFocusPolicy((control.Attr.Style & ws_TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    fw::ApplyOuterGeometry(*element, true, true);
    return element;
}

// The sb_* code of a slider action (-1: none).
int ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return sb_LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return sb_LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return sb_PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return sb_PageDown;
    case QAbstractSlider::SliderToMinimum:
        return sb_Top;
    case QAbstractSlider::SliderToMaximum:
        return sb_Bottom;
    case QAbstractSlider::SliderMove:
        return sb_ThumbTrack;
    default:
        return -1;
    }
}

// The scroll action of a key on a focused scroll bar (-1: none).
int KeyCode(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return sb_LineUp;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return sb_LineDown;
    case Qt::Key_PageUp:
        return sb_PageUp;
    case Qt::Key_PageDown:
        return sb_PageDown;
    case Qt::Key_Home:
        return sb_Top;
    case Qt::Key_End:
        return sb_Bottom;
    default:
        return -1;
    }
}

// A Qt scroll bar whose every action goes to its TScrollBar, which decides
// the new position. Releasing the mouse or a key ends the scroll.
class ScrollBarWidget : public QScrollBar {
public:
    ScrollBarWidget(Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent) {
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            const int code = ScrollCode(action);
            if (code >= 0)
                Act(std::uint16_t(code), std::int16_t(sliderPosition()));
        });
        connect(this, &QAbstractSlider::sliderReleased, this,
                [this] { Act(sb_ThumbPosition, std::int16_t(sliderPosition())); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* ev) override {
        const bool wasScrolling = ev->button() == Qt::LeftButton;
        QScrollBar::mouseReleaseEvent(ev);
        if (wasScrolling)
            Act(sb_EndScroll, std::int16_t(sliderPosition()));
    }
    // Keys act as on the platform's scroll bars: arrows a line, page keys a
    // page, Home and End to the ends; the release ends the scroll.
    void keyPressEvent(QKeyEvent* ev) override {
        const int code = KeyCode(ev->key());
        if (code < 0) {
            QScrollBar::keyPressEvent(ev);
            return;
        }
        Act(std::uint16_t(code), std::int16_t(sliderPosition()));
        ev->accept();
    }
    void keyReleaseEvent(QKeyEvent* ev) override {
        if (KeyCode(ev->key()) >= 0 && !ev->isAutoRepeat()) {
            Act(sb_EndScroll, std::int16_t(sliderPosition()));
            ev->accept();
            return;
        }
        QScrollBar::keyReleaseEvent(ev);
    }
    // Each wheel step is one line.
    void wheelEvent(QWheelEvent* ev) override {
        const int delta = ev->angleDelta().y() != 0 ? ev->angleDelta().y() : ev->angleDelta().x();
        const int steps = delta / 120;
        for (int i = 0; i < std::abs(steps); ++i)
            Act(steps > 0 ? sb_LineUp : sb_LineDown, std::int16_t(sliderPosition()));
        if (steps != 0)
            Act(sb_EndScroll, std::int16_t(sliderPosition()));
        ev->accept();
    }

private:
    void Act(std::uint16_t code, std::int16_t thumb) {
        if (auto* bar = dynamic_cast<TScrollBar*>(fw::WindowOfWidget(this)))
            bar->ScrollAction(code, thumb);
    }
};

QScrollBar* ScrollWidget(const TScrollBar& bar) {
    WindowElement* element = bar.Element();
    return element != nullptr ? dynamic_cast<QScrollBar*>(element->frame.data()) : nullptr;
}

QPushButton* ButtonWidget(const TButton& button) {
    WindowElement* element = button.Element();
    return element != nullptr ? dynamic_cast<QPushButton*>(element->frame.data()) : nullptr;
}

} // namespace

// --- TScrollBar ---------------------------------------------------------------------

TScrollBar::TScrollBar(TWindow* AParent, std::int16_t AnId, std::int16_t X, std::int16_t Y,
                       std::int16_t W, std::int16_t H, bool IsHScrollBar)
    : TWindow(AParent, nullptr), id_(AnId), horizontal_(IsHScrollBar) {
    Attr.Style = kControlStyle;
    Attr.X = X;
    Attr.Y = Y;
    Attr.W = W;
    Attr.H = H;
}

TScrollBar::~TScrollBar() = default;

std::unique_ptr<WindowElement> TScrollBar::MakeElement() {
    WindowElement* parent = ParentClient(*this);
    if (parent == nullptr)
        return nullptr;
    auto* widget = new ScrollBarWidget(horizontal_ ? Qt::Horizontal : Qt::Vertical, parent->client);
    const QSignalBlocker block(widget);
    widget->setRange(lo_, hi_);
    widget->setSingleStep(std::max<int>(LineMagnitude, 1));
    widget->setPageStep(std::max<int>(PageMagnitude, 1));
    widget->setValue(pos_);
    return ControlElement(*this, widget);
}

void TScrollBar::SetRange(std::int16_t LoVal, std::int16_t HiVal) {
    lo_ = std::min(LoVal, HiVal);
    hi_ = std::max(LoVal, HiVal);
    pos_ = std::clamp(pos_, lo_, hi_);
    SyncWidget();
}

void TScrollBar::GetRange(std::int16_t& LoVal, std::int16_t& HiVal) const {
    LoVal = lo_;
    HiVal = hi_;
}

void TScrollBar::SetPosition(std::int16_t ThumbPos) {
    const std::int16_t pos = std::clamp(ThumbPos, lo_, hi_);
    if (pos == pos_)
        return;
    pos_ = pos;
    SyncWidget();
}

std::int16_t TScrollBar::GetPosition() const {
    return pos_;
}

void TScrollBar::ScrollAction(std::uint16_t code, std::int16_t thumbPos) {
    int pos = pos_;
    switch (code) {
    case sb_LineUp:
        pos -= LineMagnitude;
        break;
    case sb_LineDown:
        pos += LineMagnitude;
        break;
    case sb_PageUp:
        pos -= PageMagnitude;
        break;
    case sb_PageDown:
        pos += PageMagnitude;
        break;
    case sb_ThumbPosition:
    case sb_ThumbTrack:
        pos = thumbPos;
        break;
    case sb_Top:
        pos = lo_;
        break;
    case sb_Bottom:
        pos = hi_;
        break;
    default: // sb_EndScroll and unknown codes change nothing
        break;
    }
    SetPosition(std::int16_t(std::clamp(pos, int(lo_), int(hi_))));
    SyncWidget(); // Qt may have moved the thumb its own way meanwhile
    if (Parent == nullptr)
        return;
    TMessage msg;
    msg.Receiver = Parent->HWindow;
    msg.Message = horizontal_ ? wm_HScroll : wm_VScroll;
    msg.WParam = code;
    msg.LParamLo = std::uint16_t(thumbPos);
    msg.LParamHi = HWindow;
    Parent->Dispatch(std::uint16_t(id_First + id_), msg);
}

void TScrollBar::SyncWidget() {
    QScrollBar* widget = ScrollWidget(*this);
    if (widget == nullptr)
        return;
    const QSignalBlocker block(widget);
    widget->setRange(lo_, hi_);
    widget->setSingleStep(std::max<int>(LineMagnitude, 1));
    widget->setPageStep(std::max<int>(PageMagnitude, 1));
    if (widget->value() != pos_ || widget->sliderPosition() != pos_)
        widget->setValue(pos_);
    if (widget->sliderPosition() != pos_)
        widget->setSliderPosition(pos_);
}

// --- TButton ----------------------------------------------------------------------------

TButton::TButton(TWindow* AParent, std::int16_t AnId, const char* AText, std::int16_t X,
                 std::int16_t Y, std::int16_t W, std::int16_t H, bool IsDefault)
    : TWindow(AParent, AText), id_(AnId), default_(IsDefault) {
    Attr.Style = kControlStyle;
    Attr.X = X;
    Attr.Y = Y;
    Attr.W = W;
    Attr.H = H;
}

TButton::~TButton() = default;

std::unique_ptr<WindowElement> TButton::MakeElement() {
    WindowElement* parent = ParentClient(*this);
    if (parent == nullptr)
        return nullptr;
    auto* widget = new QPushButton(fw::FromAnsi(Attr.Title), parent->client);
    widget->setAutoDefault(false);
    widget->setDefault(default_);
    QObject::connect(widget, &QPushButton::clicked, widget, [widget] {
        if (auto* button = dynamic_cast<TButton*>(fw::WindowOfWidget(widget)))
            button->Notify();
    });
    return ControlElement(*this, widget);
}

void TButton::Click() {
    if (QPushButton* widget = ButtonWidget(*this))
        widget->click();
}

void TButton::Notify() {
    if (Parent == nullptr)
        return;
    TMessage msg;
    msg.Receiver = Parent->HWindow;
    msg.Message = wm_Command;
    msg.WParam = std::uint16_t(id_);
    msg.LParamLo = HWindow;
    msg.LParamHi = bn_Clicked;
    Parent->Dispatch(std::uint16_t(id_First + id_), msg);
}
