// Dialogs as QDialogs: the template's caption and font, one Qt control per
// control of the dialog model placed in dialog units of that font, and the
// keyboard handed to the core's dialog rules (Tab, arrows, Enter, Escape).
// Radio buttons show the check state the model holds; a click chooses
// through the core.
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <optional>

#include "framework/qt/native.h"
#include "framework/qt/x11_window_type.h"

namespace fw::qt {

namespace {

WindowElement* DialogElement(const QWidget* widget) {
    return DialogElementOf(WindowOfWidget(widget));
}

// Radio buttons and push buttons hand the arrow keys to the dialog.
bool IsArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Radio buttons and check boxes measured as the classic platform's: a box
// of 13 pixels at 96 dpi and a small gap before the text, so that a text
// that fitted its control there fits here.
class ClassicIndicatorStyle : public QProxyStyle {
public:
    explicit ClassicIndicatorStyle(const QString& base) : QProxyStyle(base) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const qreal dpi = widget != nullptr ? widget->logicalDpiX() : 96.0;
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return qRound(13 * dpi / 96);
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing:
            return qRound(4 * dpi / 96);
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// The style of every dialog's radio buttons, made once from the
// application's style and kept until the application ends.
QStyle* IndicatorStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ClassicIndicatorStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

// An automatic radio button: a click checks it and clears its group only.
class DialogRadio : public QRadioButton {
public:
    DialogRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
        // The core keeps each group exclusive (a check message sets exactly
        // the button it is sent to); the screen reader still hears a radio
        // button (accessible.cpp).
        setAutoExclusive(false);
        setStyle(IndicatorStyle());
    }

protected:
    void nextCheckState() override {
        WindowElement* element = DialogElement(this);
        const std::ptrdiff_t index =
            element != nullptr ? DialogWidgets(*element).IndexOf(this) : -1;
        if (index >= 0)
            ChooseRadio(*element, std::size_t(index));
        else
            setChecked(true);
    }
    void keyPressEvent(QKeyEvent* ev) override {
        if (IsArrow(ev->key()))
            ev->ignore();
        else
            QRadioButton::keyPressEvent(ev);
    }
};

class DialogPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* ev) override {
        if (IsArrow(ev->key()))
            ev->ignore();
        else
            QPushButton::keyPressEvent(ev);
    }
};

// The dialog rule for a key, if it is one of the dialog's keys.
std::optional<DialogKey> DialogKeyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DialogKey::Enter;
    case Qt::Key_Escape:
        return DialogKey::Escape;
    case Qt::Key_Down:
        return DialogKey::Down;
    case Qt::Key_Right:
        return DialogKey::Right;
    case Qt::Key_Up:
        return DialogKey::Up;
    case Qt::Key_Left:
        return DialogKey::Left;
    default:
        return std::nullopt;
    }
}

class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

    // Escape, closing the window and Qt's own rejections: the Cancel command.
    void reject() override {
        if (WindowElement* element = DialogElement(this))
            NotifyDialog(*element, id_Cancel);
        else
            QDialog::reject();
    }

protected:
    void keyPressEvent(QKeyEvent* ev) override {
        WindowElement* element = DialogElement(this);
        const std::optional<DialogKey> key = DialogKeyOf(ev->key());
        if (element == nullptr || !key || !HandleDialogKey(*element, *key))
            QDialog::keyPressEvent(ev);
    }
    bool focusNextPrevChild(bool next) override {
        WindowElement* element = DialogElement(this);
        if (element == nullptr)
            return QDialog::focusNextPrevChild(next);
        HandleDialogKey(*element, next ? DialogKey::Tab : DialogKey::BackTab);
        return true;
    }
    // A dialog has no minimise box. Where a window manager minimises it all
    // the same (and its owner with it), both come back at once: a modal
    // dialog that cannot be seen would leave the program unusable.
    void changeEvent(QEvent* ev) override {
        QDialog::changeEvent(ev);
        if (ev->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
            QTimer::singleShot(0, this, [this] { RestoreWithOwner(); });
    }

private:
    void RestoreWithOwner() {
        if (QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
            owner != nullptr && owner->isMinimized())
            owner->showNormal();
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
};

QWidget* MakeControl(const TDialogItemTemplate& item, QWidget* dialog) {
    const QString text = FromAnsi(item.text);
    switch (item.kind) {
    case TControlKind::PushButton:
    case TControlKind::DefPushButton: {
        auto* button = new DialogPushButton(text, dialog);
        button->setAutoDefault(false);
        button->setDefault(item.kind == TControlKind::DefPushButton);
        return button;
    }
    case TControlKind::AutoRadioButton:
        return new DialogRadio(text, dialog);
    case TControlKind::GroupBox: {
        auto* box = new QGroupBox(text, dialog);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    }
    return nullptr;
}

QRect ToPixels(const DialogUnits& units, std::int16_t x, std::int16_t y, std::int16_t cx,
               std::int16_t cy) {
    return {units.X(x), units.Y(y), units.X(cx), units.Y(cy)};
}

QAbstractButton* ButtonAt(const QtDialog& dialog, std::size_t index) {
    return index < dialog.widgets.size()
               ? dynamic_cast<QAbstractButton*>(dialog.widgets[index].data())
               : nullptr;
}

} // namespace

DialogUnits DialogUnitsOf(const char* face, const QFont& font) {
    return DialogUnits::OfFace(face, QFontInfo(font).pixelSize());
}

// --- QtDialog -----------------------------------------------------------------------

QtDialog::~QtDialog() {
    if (frame) {
        TagWidget(frame, 0);
        frame->hide();
        frame->deleteLater();
    }
}

void QtDialog::SetHandle(HWND handle) {
    if (frame)
        TagWidget(frame, handle);
}

void QtDialog::RunModal() {
    if (auto* dialog = dynamic_cast<QDialog*>(frame.data()))
        dialog->exec();
}

void QtDialog::EndModal() {
    if (auto* dialog = dynamic_cast<QDialog*>(frame.data()))
        dialog->done(element_.dialogResult);
}

bool QtDialog::CanFocusControl(std::size_t index) const {
    const QWidget* widget = index < widgets.size() ? widgets[index].data() : nullptr;
    return widget != nullptr && element_.controls[index].item->kind != TControlKind::GroupBox &&
           widget->isEnabled() && !widget->isHidden();
}

std::ptrdiff_t QtDialog::FocusedControl() const {
    // The focused control as the dialog keeps it (also while another window
    // is active).
    return frame ? IndexOf(frame->focusWidget()) : -1;
}

void QtDialog::FocusControl(std::size_t index, bool byKeyboard) {
    if (index < widgets.size() && widgets[index])
        widgets[index]->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void QtDialog::ClickControl(std::size_t index) {
    if (QAbstractButton* button = ButtonAt(*this, index))
        button->click();
}

void QtDialog::ShowChecked(std::size_t index, bool checked) {
    if (QAbstractButton* button = ButtonAt(*this, index))
        button->setChecked(checked);
}

std::ptrdiff_t QtDialog::IndexOf(const QWidget* widget) const {
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (widget != nullptr && widgets[i] == widget)
            return std::ptrdiff_t(i);
    return -1;
}

QtDialog& DialogWidgets(const WindowElement& element) {
    return static_cast<QtDialog&>(element.Dialog());
}

std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element, const TDialogTemplate& tmpl) {
    TDialog& owner = static_cast<TDialog&>(element.owner);
    WindowElement* parent = owner.Parent != nullptr ? owner.Parent->Element() : nullptr;
    auto widgets = std::make_unique<QtDialog>(element);
    auto* dialog = new DialogWidget(TopLevelWidget(owner.Parent),
                                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    widgets->frame = dialog;
    dialog->setWindowTitle(FromAnsi(owner.Attr.Title));
    dialog->setModal(true);

    QFont font(FromAnsi(tmpl.fontFace));
    font.setPointSize(tmpl.pointSize > 0 ? tmpl.pointSize : 8);
    dialog->setFont(font);
    const DialogUnits units = DialogUnitsOf(tmpl.fontFace, font);

    for (const DialogControl& control : element.controls) {
        const TDialogItemTemplate& item = *control.item;
        QWidget* widget = MakeControl(item, dialog);
        widgets->widgets.emplace_back(widget);
        if (widget == nullptr)
            continue;
        widget->setGeometry(ToPixels(units, item.x, item.y, item.cx, item.cy));
        if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
            const std::int16_t id = item.id;
            QObject::connect(button, &QAbstractButton::clicked, button, [button, id] {
                if (WindowElement* e = DialogElement(button))
                    NotifyDialog(*e, id);
            });
        }
    }

    const QRect outer = ToPixels(units, tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
    dialog->setFixedSize(outer.size());
    // The template's position counts from the owner's client area.
    if (parent != nullptr && parent->HasClient()) {
        dialog->move(Widgets(*parent).client->mapToGlobal(outer.topLeft()));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), outer.size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->winId();
    MarkWithoutMinimise(*dialog, OwnedKind::Dialog);
    return widgets;
}

} // namespace fw::qt
