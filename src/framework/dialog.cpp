// Modal dialogs from templates: a QDialog with the template's caption, font
// and controls, placed in dialog units. The keyboard works as in a dialog:
// Tab between tab stops, arrows within a group, Enter for the default
// button, Escape and closing for Cancel.
#include "framework/dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

#include "framework/automation.h"
#include "framework/element.h"
#include "framework/resource.h"

namespace {

const TResponseEntry kDialogBindings[] = {
    {id_First + id_Ok, &Handler<TDialog, &TDialog::Ok>},
    {id_First + id_Cancel, &Handler<TDialog, &TDialog::Cancel>},
};

using fw::DialogControl;

bool IsRadio(const DialogControl& c) {
    return c.item->kind == TControlKind::AutoRadioButton;
}
bool IsPushButton(const DialogControl& c) {
    return c.item->kind == TControlKind::PushButton || c.item->kind == TControlKind::DefPushButton;
}
bool CanFocus(const DialogControl& c) {
    return c.widget && c.item->kind != TControlKind::GroupBox && c.widget->isEnabled() &&
           !c.widget->isHidden();
}

WindowElement* DialogElement(const QWidget* widget) {
    TWindow* window = fw::WindowOfWidget(widget);
    WindowElement* element = window != nullptr ? window->Element() : nullptr;
    return element != nullptr && element->kind == WindowElement::Kind::Dialog ? element : nullptr;
}

DialogControl* ControlById(WindowElement& element, std::int16_t id) {
    for (auto& control : element.controls)
        if (control.item->id == id)
            return &control;
    return nullptr;
}

std::ptrdiff_t IndexOfWidget(const WindowElement& element, const QWidget* widget) {
    for (std::size_t i = 0; i < element.controls.size(); ++i)
        if (widget != nullptr && element.controls[i].widget == widget)
            return std::ptrdiff_t(i);
    return -1;
}

// A control's notification to its dialog: id_First + id, bn_Clicked.
void Notify(WindowElement& element, std::int16_t id) {
    TMessage msg;
    msg.Receiver = element.owner.HWindow;
    msg.Message = wm_Command;
    msg.WParam = std::uint16_t(id);
    msg.LParamHi = bn_Clicked;
    element.owner.Dispatch(std::uint16_t(id_First + id), msg);
}

// A person's choice of an automatic radio button: it is checked and the
// other radio buttons of its group are cleared.
void CheckInGroup(WindowElement& element, const QWidget* chosen) {
    const std::ptrdiff_t index = IndexOfWidget(element, chosen);
    if (index < 0)
        return;
    const std::size_t group = element.controls[std::size_t(index)].group;
    for (auto& control : element.controls)
        if (IsRadio(control) && control.group == group && control.widget)
            static_cast<QAbstractButton*>(control.widget.data())
                ->setChecked(control.widget == chosen);
}

// Radio buttons and push buttons hand the arrow keys to the dialog.
bool IsArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// An automatic radio button: a click checks it and clears its group only.
class DialogRadio : public QRadioButton {
public:
    DialogRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {
        if (WindowElement* element = DialogElement(this))
            CheckInGroup(*element, this);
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

// The dialog's focused control as the dialog keeps it (also while another
// window is active).
QWidget* FocusedIn(const WindowElement& element) {
    return element.frame ? element.frame->focusWidget() : nullptr;
}

bool IsChecked(const DialogControl& c) {
    auto* button = dynamic_cast<QAbstractButton*>(c.widget.data());
    return button != nullptr && button->isChecked();
}

// The control that stands for a radio group without tab stops: its checked
// radio button, else its first one (-1 if the group has a tab stop).
std::ptrdiff_t GroupStop(const WindowElement& element, std::size_t group) {
    std::ptrdiff_t first = -1;
    for (std::size_t j = 0; j < element.controls.size(); ++j) {
        const DialogControl& o = element.controls[j];
        if (o.group != group || !CanFocus(o))
            continue;
        if (o.item->tabStop)
            return -1;
        if (IsRadio(o) && IsChecked(o))
            return std::ptrdiff_t(j);
        if (IsRadio(o) && first < 0)
            first = std::ptrdiff_t(j);
    }
    return first;
}

// The tab stops in template order: every focusable control with the
// tab-stop style, and each radio group without any tab stop as one stop.
std::vector<std::size_t> TabStops(const WindowElement& element) {
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < element.controls.size(); ++i) {
        const DialogControl& c = element.controls[i];
        if (!CanFocus(c))
            continue;
        if (c.item->tabStop || (IsRadio(c) && GroupStop(element, c.group) == std::ptrdiff_t(i)))
            stops.push_back(i);
    }
    return stops;
}

void FocusControl(DialogControl& control) {
    if (control.widget)
        control.widget->setFocus(Qt::TabFocusReason);
}

// Tab / Shift+Tab: the next or previous tab stop after the focused control.
void MoveTab(WindowElement& element, bool forward) {
    const std::vector<std::size_t> stops = TabStops(element);
    if (stops.empty())
        return;
    const std::ptrdiff_t current = IndexOfWidget(element, FocusedIn(element));
    std::size_t pick = forward ? 0 : stops.size() - 1;
    if (current >= 0) {
        const std::size_t at = std::size_t(current);
        if (forward) {
            pick = 0;
            for (std::size_t k = 0; k < stops.size(); ++k)
                if (stops[k] > at) {
                    pick = k;
                    break;
                }
        } else {
            pick = stops.size() - 1;
            for (std::size_t k = stops.size(); k-- > 0;)
                if (stops[k] < at) {
                    pick = k;
                    break;
                }
        }
    }
    FocusControl(element.controls[stops[pick]]);
}

// Arrow keys: the next or previous focusable control of the focused
// control's group, wrapping around; an automatic radio button reached this
// way is chosen.
bool MoveInGroup(WindowElement& element, bool forward) {
    const std::ptrdiff_t current = IndexOfWidget(element, FocusedIn(element));
    if (current < 0)
        return false;
    const auto& controls = element.controls;
    const std::size_t group = controls[std::size_t(current)].group;
    const std::size_t n = controls.size();
    for (std::size_t step = 1; step < n; ++step) {
        const std::size_t i =
            forward ? (std::size_t(current) + step) % n : (std::size_t(current) + n - step) % n;
        DialogControl& c = element.controls[i];
        if (c.group != group || !CanFocus(c))
            continue;
        FocusControl(c);
        if (IsRadio(c))
            static_cast<QAbstractButton*>(c.widget.data())->click();
        return true;
    }
    return true;
}

// Enter: the focused push button, else the default push button, else Ok.
void PressEnter(WindowElement& element) {
    const std::ptrdiff_t current = IndexOfWidget(element, FocusedIn(element));
    if (current >= 0 && IsPushButton(element.controls[std::size_t(current)])) {
        static_cast<QAbstractButton*>(element.controls[std::size_t(current)].widget.data())
            ->click();
        return;
    }
    for (auto& control : element.controls)
        if (control.item->kind == TControlKind::DefPushButton && CanFocus(control)) {
            static_cast<QAbstractButton*>(control.widget.data())->click();
            return;
        }
    Notify(element, id_Ok);
}

class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

    // Escape, closing the window and Qt's own rejections: the Cancel command.
    void reject() override {
        if (WindowElement* element = DialogElement(this))
            Notify(*element, id_Cancel);
        else
            QDialog::reject();
    }

protected:
    void keyPressEvent(QKeyEvent* ev) override {
        WindowElement* element = DialogElement(this);
        if (element == nullptr) {
            QDialog::keyPressEvent(ev);
            return;
        }
        switch (ev->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PressEnter(*element);
            return;
        case Qt::Key_Escape:
            Notify(*element, id_Cancel);
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (MoveInGroup(*element, true))
                return;
            break;
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (MoveInGroup(*element, false))
                return;
            break;
        default:
            break;
        }
        QDialog::keyPressEvent(ev);
    }
    bool focusNextPrevChild(bool next) override {
        WindowElement* element = DialogElement(this);
        if (element == nullptr)
            return QDialog::focusNextPrevChild(next);
        MoveTab(*element, next);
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

QWidget* MakeControl(const TDialogItemTemplate& item, QWidget* dialog) {
    const QString text = fw::FromAnsi(item.text);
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

QRect ToPixels(const fw::DialogUnits& units, std::int16_t x, std::int16_t y, std::int16_t cx,
               std::int16_t cy) {
    return {units.X(x), units.Y(y), units.X(cx), units.Y(cy)};
}

} // namespace

namespace fw {

DialogUnits DialogUnits::ForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::X(int units) const {
    return int(std::nearbyint(units * baseX / 4.0L));
}
int DialogUnits::Y(int units) const {
    return int(std::nearbyint(units * baseY / 8.0L));
}

} // namespace fw

// --- TDialog ----------------------------------------------------------------------------

const TResponseTable TDialog::Table = {&TWindow::Table, kDialogBindings,
                                       std::size(kDialogBindings)};

const TResponseTable& TDialog::ResponseTable() const {
    return Table;
}

TDialog::TDialog(TWindow* AParent, const char* AName) : TWindow(AParent, nullptr), name_(AName) {
    Attr.Style = ws_Popup | ws_Caption | ws_SysMenu;
}

TDialog::~TDialog() = default;

std::unique_ptr<WindowElement> TDialog::MakeElement() {
    const TDialogTemplate* tmpl = FindDialogResource(name_);
    if (tmpl == nullptr)
        return nullptr;
    WindowElement* parent = Parent != nullptr ? Parent->Element() : nullptr;
    QWidget* owner = parent != nullptr && parent->frame ? parent->frame->window() : nullptr;
    auto element = std::make_unique<WindowElement>(*this, WindowElement::Kind::Dialog);
    auto* dialog =
        new DialogWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    element->frame = dialog;
    Attr.Title = tmpl->caption != nullptr ? tmpl->caption : "";
    dialog->setWindowTitle(fw::FromAnsi(Attr.Title));
    dialog->setModal(true);

    QFont font(fw::FromAnsi(tmpl->fontFace));
    font.setPointSize(tmpl->pointSize > 0 ? tmpl->pointSize : 8);
    dialog->setFont(font);
    const fw::DialogUnits units = fw::DialogUnits::ForFont(font);

    std::size_t group = 0;
    for (std::size_t i = 0; i < tmpl->items.size(); ++i) {
        const TDialogItemTemplate& item = tmpl->items[i];
        if (i > 0 && item.groupStart)
            ++group;
        QWidget* widget = MakeControl(item, dialog);
        if (widget == nullptr)
            continue;
        widget->setGeometry(ToPixels(units, item.x, item.y, item.cx, item.cy));
        if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
            const std::int16_t id = item.id;
            QObject::connect(button, &QAbstractButton::clicked, button, [button, id] {
                if (WindowElement* e = DialogElement(button))
                    Notify(*e, id);
            });
        }
        element->controls.push_back({&item, group, widget});
    }

    const QRect outer = ToPixels(units, tmpl->x, tmpl->y, tmpl->cx, tmpl->cy);
    dialog->setFixedSize(outer.size());
    // The template's position counts from the owner's client area.
    if (parent != nullptr && parent->client) {
        dialog->move(parent->client->mapToGlobal(outer.topLeft()));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), outer.size());
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    return element;
}

void TDialog::SetupWindow() {
    TWindow::SetupWindow();
}

void TDialog::Ok(TMessage& /*Msg*/) {
    EndDlg(id_Ok);
}

void TDialog::Cancel(TMessage& /*Msg*/) {
    EndDlg(id_Cancel);
}

void TDialog::EndDlg(std::int16_t RetValue) {
    WindowElement* element = Element();
    if (element == nullptr)
        return;
    element->dialogResult = RetValue;
    element->dialogEnded = true;
    if (element->dialogRunning)
        if (auto* dialog = dynamic_cast<QDialog*>(element->frame.data()))
            dialog->done(RetValue);
}

std::uint32_t TDialog::SendDlgItemMsg(std::int16_t DlgItemID, std::uint16_t AMsg,
                                      std::uint16_t WParam, std::uint32_t /*LParam*/) {
    WindowElement* element = Element();
    fw::DialogControl* control = element != nullptr ? ControlById(*element, DlgItemID) : nullptr;
    auto* button =
        control != nullptr ? dynamic_cast<QAbstractButton*>(control->widget.data()) : nullptr;
    if (button == nullptr || !button->isCheckable())
        return 0;
    switch (AMsg) {
    case bm_SetCheck:
        button->setChecked(WParam != 0);
        return 0;
    case bm_GetCheck:
        return button->isChecked() ? 1 : 0;
    default:
        return 0;
    }
}

std::int16_t TDialog::Execute() {
    if (!Create())
        return id_Cancel;
    WindowElement* element = Element();
    auto* dialog = dynamic_cast<QDialog*>(element->frame.data());
    if (dialog == nullptr)
        return id_Cancel;
    // Ended while it was being set up: it is not shown at all.
    if (element->dialogEnded)
        return element->dialogResult;
    const std::vector<std::size_t> stops = TabStops(*element);
    if (!stops.empty())
        element->controls[stops.front()].widget->setFocus(Qt::OtherFocusReason);

    std::function<void(TDialog&)> script;
    if (fw::TakeDialogScript(script)) {
        const HWND handle = HWindow;
        QTimer::singleShot(0, dialog, [this, handle, script = std::move(script)] {
            if (WindowFromHandle(handle) != this || Element() == nullptr ||
                !Element()->dialogRunning)
                return;
            script(*this);
            // A script that leaves the dialog open must not leave it hanging.
            if (WindowFromHandle(handle) == this && Element() != nullptr && !Element()->dialogEnded)
                EndDlg(id_Cancel);
        });
    }
    element->dialogRunning = true;
    dialog->exec();
    if (Element() != element)
        return id_Cancel;
    element->dialogRunning = false;
    return element->dialogEnded ? element->dialogResult : id_Cancel;
}

std::uint16_t IsDlgButtonChecked(HWND dialog, std::int16_t id) {
    auto* object = dynamic_cast<TDialog*>(WindowFromHandle(dialog));
    return object != nullptr ? std::uint16_t(object->SendDlgItemMsg(id, bm_GetCheck, 0, 0)) : 0;
}

// --- Automation -------------------------------------------------------------------------

void ClickDlgItem(TDialog& dialog, std::int16_t id) {
    WindowElement* element = dialog.Element();
    fw::DialogControl* control = element != nullptr ? ControlById(*element, id) : nullptr;
    if (control == nullptr)
        return;
    if (auto* button = dynamic_cast<QAbstractButton*>(control->widget.data()))
        button->click();
}

void CloseDialog(TDialog& dialog) {
    if (WindowElement* element = dialog.Element(); element != nullptr && element->frame)
        element->frame->close();
}

TRect DialogItemRect(TDialog& dialog, std::int16_t id) {
    WindowElement* element = dialog.Element();
    fw::DialogControl* control = element != nullptr ? ControlById(*element, id) : nullptr;
    if (control == nullptr || !control->widget)
        return {};
    const QRect r = control->widget->geometry();
    return {std::int16_t(r.left()), std::int16_t(r.top()), std::int16_t(r.left() + r.width()),
            std::int16_t(r.top() + r.height())};
}

TRect DialogClientRect(TDialog& dialog) {
    WindowElement* element = dialog.Element();
    if (element == nullptr || !element->frame)
        return {};
    const QRect r = element->frame->geometry();
    return {std::int16_t(r.left()), std::int16_t(r.top()), std::int16_t(r.left() + r.width()),
            std::int16_t(r.top() + r.height())};
}

std::string DialogItemText(TDialog& dialog, std::int16_t id) {
    WindowElement* element = dialog.Element();
    fw::DialogControl* control = element != nullptr ? ControlById(*element, id) : nullptr;
    if (control == nullptr || !control->widget)
        return {};
    if (auto* button = dynamic_cast<QAbstractButton*>(control->widget.data()))
        return button->text().toStdString();
    if (auto* box = dynamic_cast<QGroupBox*>(control->widget.data()))
        return box->title().toStdString();
    return {};
}

std::int16_t DialogFocusItem(TDialog& dialog) {
    WindowElement* element = dialog.Element();
    if (element == nullptr)
        return 0;
    const std::ptrdiff_t i = IndexOfWidget(*element, FocusedIn(*element));
    return i >= 0 ? element->controls[std::size_t(i)].item->id : 0;
}

void DialogKey(TDialog& dialog, DialogKeyCode key) {
    WindowElement* element = dialog.Element();
    if (element == nullptr || !element->frame)
        return;
    int qtKey = Qt::Key_Tab;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (key) {
    case DialogKeyCode::Tab:
        qtKey = Qt::Key_Tab;
        break;
    case DialogKeyCode::BackTab:
        qtKey = Qt::Key_Backtab;
        modifiers = Qt::ShiftModifier;
        break;
    case DialogKeyCode::Up:
        qtKey = Qt::Key_Up;
        break;
    case DialogKeyCode::Down:
        qtKey = Qt::Key_Down;
        break;
    case DialogKeyCode::Left:
        qtKey = Qt::Key_Left;
        break;
    case DialogKeyCode::Right:
        qtKey = Qt::Key_Right;
        break;
    case DialogKeyCode::Enter:
        qtKey = Qt::Key_Return;
        break;
    case DialogKeyCode::Escape:
        qtKey = Qt::Key_Escape;
        break;
    case DialogKeyCode::Space:
        qtKey = Qt::Key_Space;
        break;
    }
    // To the focused control of the dialog (or the dialog), as the keyboard
    // would deliver it; unhandled keys travel up to the dialog.
    QWidget* target = FocusedIn(*element);
    if (target == nullptr)
        target = element->frame;
    const QString text = key == DialogKeyCode::Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    WindowElement* still = dialog.Element();
    if (still == nullptr || !still->frame)
        return;
    QWidget* releaseTarget = FocusedIn(*still) != nullptr ? FocusedIn(*still) : still->frame.data();
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(releaseTarget, &release);
}
