// Scroll bar and push button: the control's model (range, steps, position)
// and its actions. The backend shows each as a control inside the parent's
// client area and turns a person's input into ScrollAction or Notify, which
// notify the parent through its binding at id_First + id.
#include "framework/controls.h"

#include <algorithm>

#include "framework/element.h"

namespace {

constexpr std::uint32_t kControlStyle = ws_Child | ws_Visible | ws_Group | ws_TabStop;

// A control sits inside its parent's client area, so the parent's element must exist first; until
// then no control element can be made.
bool ParentHasClient(TWindow& control) {
    WindowElement* parent = control.Parent != nullptr ? control.Parent->Element() : nullptr;
    return parent != nullptr && parent->HasClient();
}

// A control's element with the native part `make` gives, placed at Attr.
template <class Make> std::unique_ptr<WindowElement> ControlElement(TWindow& control, Make make) {
    if (!ParentHasClient(control))
        return nullptr;
    auto element = std::make_unique<WindowElement>(control, WindowElement::Kind::Control);
    // The native part is stored in the element before it is placed. If the backend gives none, the
    // element is released here and the caller gets null.
    element->native = make(*element);
    if (!element->native)
        return nullptr;
    element->native->ApplyOuterGeometry(true, true);
    return element;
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
    return ControlElement(*this, [this](WindowElement& element) {
        return fw::CurrentBackend().MakeScrollBar(element, *this);
    });
}

void TScrollBar::SetRange(std::int16_t LoVal, std::int16_t HiVal) {
    // The bounds may come in either order: SetRange(100, 0) gives 0 to 100. A position of 150 is
    // then pulled to 100, without a message to the parent. Ordering them first matters, as
    // std::clamp needs lo_ <= hi_.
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
    // An unchanged position leaves the control alone, which is why ScrollAction syncs once more
    // itself. The parent is not told of a position set here; only ScrollAction notifies it.
    if (pos == pos_)
        return;
    pos_ = pos;
    SyncWidget();
}

std::int16_t TScrollBar::GetPosition() const {
    return pos_;
}

void TScrollBar::ScrollAction(std::uint16_t code, std::int16_t thumbPos) {
    // Computed as int so that a step near the end of the 16-bit range does not wrap: 32760 plus a
    // page of 10 is 32770, which the clamp below brings back to hi_.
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
    SyncWidget(); // the backend may have moved the thumb its own way meanwhile
    if (Parent == nullptr)
        return;
    // The model is already up to date, so a parent that calls GetPosition in its handler reads the
    // new position. LParamLo carries `thumbPos` as the backend passed it, not the resulting
    // position, also for line and page steps.
    TMessage msg;
    msg.Receiver = Parent->HWindow;
    msg.Message = horizontal_ ? wm_HScroll : wm_VScroll;
    msg.WParam = code;
    msg.LParamLo = std::uint16_t(thumbPos);
    msg.LParamHi = HWindow;
    Parent->Dispatch(std::uint16_t(id_First + id_), msg);
}

void TScrollBar::SyncWidget() {
    // Without an element only the model changes, so range and position can be set before the
    // control is created.
    if (WindowElement* element = Element())
        element->native->ControlChanged();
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
    return ControlElement(*this, [this](WindowElement& element) {
        return fw::CurrentBackend().MakeButton(element, *this);
    });
}

// Goes through the native control and does not call Notify itself; the notification comes back
// from the backend. Without an element nothing happens.
void TButton::Click() {
    if (WindowElement* element = Element())
        element->native->Click();
}

void TButton::Notify() {
    if (Parent == nullptr)
        return;
    TMessage msg;
    msg.Receiver = Parent->HWindow;
    msg.Message = wm_Command;
    msg.WParam = std::uint16_t(id_);
    // The sender's handle is in the low word and the notification code in the high word, the
    // reverse of a scroll message, which has the handle in the high word.
    msg.LParamLo = HWindow;
    msg.LParamHi = bn_Clicked;
    // Dispatch comes last: the parent's handler can run arbitrary window code, and no member is
    // touched after it.
    Parent->Dispatch(std::uint16_t(id_First + id_), msg);
}
