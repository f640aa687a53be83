// Modal dialogs from templates: the dialog model built from the template
// (controls, groups, check states), the modal run through the backend with
// the dialog observer, the item messages, and the keyboard rules carried
// out on the backend's controls: Tab between tab stops, arrows within a
// group, Enter for the default button, Escape and closing for Cancel.
#include "framework/dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/backend.h"
#include "framework/dialog_keys.h"
#include "framework/element.h"
#include "framework/extension.h"
#include "framework/resource.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"

namespace {

// NotifyDialog dispatches at id_First + id, so these entries match a click on a control with id_Ok
// or id_Cancel as well as the commands that Enter and Escape send without any such control.
const TResponseEntry kDialogBindings[] = {
    {id_First + id_Ok, &Handler<TDialog, &TDialog::Ok>},
    {id_First + id_Cancel, &Handler<TDialog, &TDialog::Cancel>},
};

bool IsRadio(const fw::DialogControl& c) {
    return c.item->kind == TControlKind::AutoRadioButton;
}

// The controls as the keyboard rules see them now.
std::vector<fw::KeyControl> KeyControls(const WindowElement& element) {
    const fw::NativeDialog& native = element.Dialog();
    std::vector<fw::KeyControl> controls;
    controls.reserve(element.controls.size());
    // One entry per control, in the same order as element.controls: the indices the keyboard rules
    // return are used directly on the model and on the backend's dialog. Focusability is asked of
    // the backend on each call, so a snapshot must not be kept across keys.
    for (std::size_t i = 0; i < element.controls.size(); ++i) {
        const fw::DialogControl& c = element.controls[i];
        controls.push_back(
            {c.item->kind, c.group, c.item->tabStop, native.CanFocusControl(i), c.checked});
    }
    return controls;
}

void MoveTab(WindowElement& element, bool forward) {
    fw::NativeDialog& native = element.Dialog();
    // Without any tab stop there is no result and the focus stays where it is.
    if (const auto next = fw::NextTabStop(KeyControls(element), native.FocusedControl(), forward))
        native.FocusControl(*next, true);
}

// An automatic radio button reached with an arrow is chosen.
bool MoveInGroup(WindowElement& element, bool forward) {
    fw::NativeDialog& native = element.Dialog();
    const std::ptrdiff_t current = native.FocusedControl();
    if (current < 0)
        return false;
    const auto next = fw::NextInGroup(KeyControls(element), std::size_t(current), forward);
    // A control alone in its group still uses up the arrow key; only a dialog without a focused
    // control leaves it to the backend.
    if (!next)
        return true;
    native.FocusControl(*next, true);
    if (IsRadio(element.controls[*next]))
        native.ClickControl(*next);
    return true;
}

void PressEnter(WindowElement& element) {
    fw::NativeDialog& native = element.Dialog();
    // The focused push button wins over the default one. If neither exists, Ok is notified by id,
    // which works even when the template has no control with id_Ok.
    if (const auto target = fw::EnterTarget(KeyControls(element), native.FocusedControl()))
        native.ClickControl(*target);
    else
        fw::NotifyDialog(element, id_Ok);
}

} // namespace

namespace fw {

DialogUnits DialogUnits::FromMetrics(int lettersWidth, int cellHeight) {
    // The text has 52 letters, so width / 26 is twice the average width, and adding 1 before
    // halving rounds it to nearest. A width of 338 gives 13, then 14 / 2 = 7 for an average of
    // 6.5; 312 gives 12, then 13 / 2 = 6.
    return {(lettersWidth / 26 + 1) / 2, cellHeight};
}

DialogUnits DialogUnits::OfFace(const char* face, int pixels) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    Framebuffer probe(1, 1);
    const HDC dc = CreateDC(&probe, nullptr);
    // A negative height asks for the character height instead of the cell height. The lower bound
    // of 1 keeps a zero from selecting a default size.
    const HFONT font = CreateFont(std::int16_t(-std::max(pixels, 1)), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, face != nullptr ? face : "");
    const HGDIOBJ previous = SelectObject(dc, font);
    // The extent packs the width into the low word and the height into the high word. The count
    // leaves out the terminating zero.
    const std::uint32_t extent = GetTextExtent(dc, kLetters, std::int16_t(sizeof kLetters - 1));
    // The font must be out of the context before it is deleted, so the previous one is selected
    // back first.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return FromMetrics(int(extent & 0xFFFF), int(extent >> 16));
}

int DialogUnits::X(int units) const {
    // The long double divisor keeps the fraction for the rounding. With baseX 6, 3 units are 4.5
    // and give 4, while 5 units are 7.5 and give 8.
    return int(std::nearbyint(units * baseX / 4.0L));
}
int DialogUnits::Y(int units) const {
    return int(std::nearbyint(units * baseY / 8.0L));
}

bool HandleDialogKey(WindowElement& dialog, DialogKey key) {
    switch (key) {
    case DialogKey::Tab:
    case DialogKey::BackTab:
        MoveTab(dialog, key == DialogKey::Tab);
        return true;
    case DialogKey::Enter:
        PressEnter(dialog);
        return true;
    case DialogKey::Escape:
        NotifyDialog(dialog, id_Cancel);
        return true;
    case DialogKey::Down:
    case DialogKey::Right:
        return MoveInGroup(dialog, true);
    case DialogKey::Up:
    case DialogKey::Left:
        return MoveInGroup(dialog, false);
    }
    return false;
}

void ChooseRadio(WindowElement& dialog, std::size_t index) {
    // The index is not checked here; callers pass a valid one, as ClickModelControl does after its
    // own range check.
    const std::size_t group = dialog.controls[index].group;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        DialogControl& control = dialog.controls[i];
        if (!IsRadio(control) || control.group != group)
            continue;
        // Model and shown state change together for each radio button of the group, which leaves
        // exactly the chosen one checked.
        control.checked = i == index;
        dialog.Dialog().ShowChecked(i, control.checked);
    }
}

void NotifyDialog(WindowElement& dialog, std::int16_t id) {
    TMessage msg;
    msg.Receiver = dialog.owner.HWindow;
    msg.Message = wm_Command;
    msg.WParam = std::uint16_t(id);
    msg.LParamHi = bn_Clicked;
    dialog.owner.Dispatch(std::uint16_t(id_First + id), msg);
}

bool CanFocusModelControl(const WindowElement& dialog, std::size_t index) {
    return index < dialog.controls.size() &&
           dialog.controls[index].item->kind != TControlKind::GroupBox;
}

void ClickModelControl(WindowElement& dialog, std::size_t index) {
    if (index >= dialog.controls.size())
        return;
    const TDialogItemTemplate& item = *dialog.controls[index].item;
    if (item.kind == TControlKind::GroupBox)
        return;
    // The choice is made before the notification, so a handler that asks for the check state
    // already gets the new one.
    if (item.kind == TControlKind::AutoRadioButton)
        ChooseRadio(dialog, index);
    NotifyDialog(dialog, item.id);
}

std::ptrdiff_t ControlIndex(const WindowElement& dialog, std::int16_t id) {
    // If several controls share an id, the first in template order is found.
    for (std::size_t i = 0; i < dialog.controls.size(); ++i)
        if (dialog.controls[i].item->id == id)
            return std::ptrdiff_t(i);
    return -1;
}

WindowElement* DialogElementOf(TWindow* window) {
    WindowElement* element = window != nullptr ? window->Element() : nullptr;
    // The kind has to be tested because WindowElement::Dialog() casts the native window without a
    // check of its own.
    return element != nullptr && element->kind == WindowElement::Kind::Dialog ? element : nullptr;
}

} // namespace fw

// --- TDialog ----------------------------------------------------------------------------

const TResponseTable TDialog::Table = {&TWindow::Table, kDialogBindings,
                                       std::size(kDialogBindings)};

const TResponseTable& TDialog::ResponseTable() const {
    return Table;
}

// Only the pointer to the name is kept, so the string must live as long as the dialog. The title
// stays unset until MakeElement takes the template's caption.
TDialog::TDialog(TWindow* AParent, const char* AName) : TWindow(AParent, nullptr), name_(AName) {
    Attr.Style = ws_Popup | ws_Caption | ws_SysMenu;
}

TDialog::~TDialog() = default;

std::unique_ptr<WindowElement> TDialog::MakeElement() {
    const TDialogTemplate* tmpl = FindDialogResource(name_);
    if (tmpl == nullptr)
        return nullptr;
    auto element = std::make_unique<WindowElement>(*this, WindowElement::Kind::Dialog);
    Attr.Title = tmpl->caption != nullptr ? tmpl->caption : "";
    std::size_t group = 0;
    for (std::size_t i = 0; i < tmpl->items.size(); ++i) {
        // The first item belongs to group 0 whether or not it carries the flag. Flags 1, 0, 0, 1,
        // 0 give the groups 0, 0, 0, 1, 1.
        if (i > 0 && tmpl->items[i].groupStart)
            ++group;
        // The model points into the template's items, so the template must outlive the element.
        element->controls.push_back({&tmpl->items[i], group});
    }
    // The controls are complete before the backend gets the element, so it can read them while it
    // builds its dialog.
    element->native = fw::CurrentBackend().MakeDialog(*element, *tmpl);
    if (!element->native)
        return nullptr;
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
    // The result is recorded even when no modal run is active: a call during set-up makes Execute
    // return it without showing the dialog. EndModal is called only for a run that has begun.
    element->dialogResult = RetValue;
    element->dialogEnded = true;
    if (element->dialogRunning)
        element->Dialog().EndModal();
}

std::uint32_t TDialog::SendDlgItemMsg(std::int16_t DlgItemID, std::uint16_t AMsg,
                                      std::uint16_t WParam, std::uint32_t /*LParam*/) {
    WindowElement* element = Element();
    const std::ptrdiff_t index = element != nullptr ? fw::ControlIndex(*element, DlgItemID) : -1;
    // A missing element also gives index -1, so the model is not touched in that case. Controls
    // other than automatic radio buttons answer 0 to every message.
    if (index < 0 || !IsRadio(element->controls[std::size_t(index)]))
        return 0;
    fw::DialogControl& control = element->controls[std::size_t(index)];
    switch (AMsg) {
    case bm_SetCheck:
        // Nothing is notified and the rest of the group keeps its state, unlike a choice through
        // ChooseRadio.
        control.checked = WParam != 0;
        element->Dialog().ShowChecked(std::size_t(index), control.checked);
        return 0;
    case bm_GetCheck:
        return control.checked ? 1 : 0;
    default:
        return 0;
    }
}

std::int16_t TDialog::Execute() {
    if (!Create())
        return id_Cancel;
    WindowElement* element = Element();
    // Ended while it was being set up: it is not shown at all.
    if (element->dialogEnded)
        return element->dialogResult;
    // The first focus follows the Tab rules, so a radio group without a tab stop can receive it on
    // its checked button.
    const std::vector<std::size_t> stops = fw::TabStops(KeyControls(*element));
    if (!stops.empty())
        element->Dialog().FocusControl(stops.front(), false);

    if (const fw::DialogObserver& observer = fw::CurrentDialogObserver()) {
        const HWND handle = HWindow;
        // Posted before RunModal, which returns only when the run is over. The lambda holds its
        // own copy of the observer, so replacing the current one later does not affect this run.
        fw::CurrentBackend().Post([this, handle, observer] {
            // The handle is looked up first, so that no member of this object is read once its
            // window is gone.
            if (WindowFromHandle(handle) != this || Element() == nullptr ||
                !Element()->dialogRunning)
                return;
            observer(*this);
        });
    }
    // Must be set before the run starts: EndDlg calls EndModal only when it is set, and the posted
    // observer call is dropped without it.
    element->dialogRunning = true;
    element->Dialog().RunModal();
    // A handler may have destroyed the window during the run. The pointer is compared before it is
    // used, since the old element may no longer exist.
    if (Element() != element)
        return id_Cancel;
    element->dialogRunning = false;
    // A run that stopped without EndDlg counts as Cancel.
    return element->dialogEnded ? element->dialogResult : id_Cancel;
}

std::uint16_t IsDlgButtonChecked(HWND dialog, std::int16_t id) {
    // A handle that belongs to no dialog gives null here and the answer 0, the same as for an
    // unchecked button.
    auto* object = dynamic_cast<TDialog*>(WindowFromHandle(dialog));
    return object != nullptr ? std::uint16_t(object->SendDlgItemMsg(id, bm_GetCheck, 0, 0)) : 0;
}
