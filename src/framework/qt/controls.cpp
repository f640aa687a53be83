// Scroll bar and push button as real Qt controls inside the parent's client
// area. A person's input becomes the control's actions (sb_* codes, clicks);
// the control's model in the core decides the new position and notifies the
// parent.
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>

#include "framework/controls.h"
#include "framework/qt/native.h"

namespace fw::qt {

namespace {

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

// The focus mark of the classic platform's controls: a dotted rectangle
// inside the focused control (around the thumb of a scroll bar), shown
// whenever the control has the keyboard focus, also after a click.
void DrawFocusMark(QWidget& widget, const QRect& around) {
    if (!widget.hasFocus() || around.isEmpty())
        return;
    QPainter painter(&widget);
    QPen pen(widget.palette().color(QPalette::WindowText), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(around.adjusted(0, 0, -1, -1));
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
    void paintEvent(QPaintEvent* ev) override {
        QScrollBar::paintEvent(ev);
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, this);
        DrawFocusMark(*this, thumb.adjusted(2, 2, -2, -2));
    }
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
        if (auto* bar = dynamic_cast<TScrollBar*>(WindowOfWidget(this)))
            bar->ScrollAction(code, thumb);
    }
};

class FocusMarkedButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* ev) override {
        QPushButton::paintEvent(ev);
        DrawFocusMark(*this, rect().adjusted(4, 4, -4, -4));
    }
};

// The Qt control of a scroll bar or push button.
class QtControl : public QtWindow {
public:
    QtControl(WindowElement& element, QWidget* widget) : QtWindow(element) {
        frame = widget;
        widget->setFocusPolicy((element.owner.Attr.Style & ws_TabStop) ? Qt::StrongFocus
                                                                       : Qt::ClickFocus);
    }
};

// Shows range, steps and position of `bar` on `widget`.
void ShowScrollModel(const TScrollBar& bar, QScrollBar& widget) {
    std::int16_t lo = 0;
    std::int16_t hi = 0;
    bar.GetRange(lo, hi);
    const std::int16_t pos = bar.GetPosition();
    const QSignalBlocker block(&widget);
    widget.setRange(lo, hi);
    widget.setSingleStep(std::max<int>(bar.LineMagnitude, 1));
    widget.setPageStep(std::max<int>(bar.PageMagnitude, 1));
    if (widget.value() != pos || widget.sliderPosition() != pos)
        widget.setValue(pos);
    if (widget.sliderPosition() != pos)
        widget.setSliderPosition(pos);
}

class QtScrollBar final : public QtControl {
public:
    QtScrollBar(WindowElement& element, TScrollBar& bar, ScrollBarWidget* widget)
        : QtControl(element, widget), bar_(bar), widget_(widget) {}
    void ControlChanged() override {
        if (widget_)
            ShowScrollModel(bar_, *widget_);
    }

private:
    TScrollBar& bar_;
    QPointer<ScrollBarWidget> widget_;
};

class QtButton final : public QtControl {
public:
    QtButton(WindowElement& element, QPushButton* widget)
        : QtControl(element, widget), widget_(widget) {}
    void Click() override {
        if (widget_)
            widget_->click();
    }

private:
    QPointer<QPushButton> widget_;
};

} // namespace

std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar& bar) {
    QWidget* parent = Widgets(*bar.Parent->Element()).client;
    auto* widget = new ScrollBarWidget(bar.IsHorizontal() ? Qt::Horizontal : Qt::Vertical, parent);
    {
        const QSignalBlocker block(widget);
        std::int16_t lo = 0;
        std::int16_t hi = 0;
        bar.GetRange(lo, hi);
        widget->setRange(lo, hi);
        widget->setSingleStep(std::max<int>(bar.LineMagnitude, 1));
        widget->setPageStep(std::max<int>(bar.PageMagnitude, 1));
        widget->setValue(bar.GetPosition());
    }
    return std::make_unique<QtScrollBar>(element, bar, widget);
}

std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) {
    QWidget* parent = Widgets(*button.Parent->Element()).client;
    auto* widget = new FocusMarkedButton(FromAnsi(button.Attr.Title), parent);
    widget->setAutoDefault(false);
    widget->setDefault(button.IsDefault());
    QObject::connect(widget, &QPushButton::clicked, widget, [widget] {
        if (auto* b = dynamic_cast<TButton*>(WindowOfWidget(widget)))
            b->Notify();
    });
    return std::make_unique<QtButton>(element, widget);
}

} // namespace fw::qt
