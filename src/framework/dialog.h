// Modal dialogs built from a dialog template: the template's caption and
// font, every control of it in the dialog's model (template entry, group,
// check state), placed by the backend in dialog units of that font
// (x * baseX / 4, y * baseY / 8). Controls notify the dialog through its
// bindings at id_First + control id; the framework binds id_Ok to Ok and
// id_Cancel to Cancel; closing the dialog counts as Cancel. The keyboard
// rules (dialog_keys.h) are carried out here for every backend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/window.h"

constexpr std::uint16_t bm_GetCheck = 0x0400;
constexpr std::uint16_t bm_SetCheck = 0x0401;

class TDialog : public TWindow {
public:
    // A dialog over AParent from the template named AName.
    TDialog(TWindow* AParent, const char* AName);
    ~TDialog() override;

    // The framework's set-up: the template's controls exist when it returns.
    void SetupWindow() override;

    // The framework's Ok and Cancel handling: end with id_Ok / id_Cancel.
    void Ok(TMessage& Msg);
    void Cancel(TMessage& Msg);

    // Ends the modal run with `RetValue` as its result.
    void EndDlg(std::int16_t RetValue);

    // Sends a message to the control with `DlgItemID`. bm_SetCheck with WParam
    // 1 checks exactly that button, 0 unchecks it (others are untouched);
    // bm_GetCheck answers 1 if checked.
    std::uint32_t SendDlgItemMsg(std::int16_t DlgItemID, std::uint16_t AMsg, std::uint16_t WParam,
                                 std::uint32_t LParam);

    // Runs the dialog modally; returns its result. The dialog observer
    // (extension.h), if one is set, is called once the run has begun.
    std::int16_t Execute();

    const char* TemplateName() const { return name_; }
    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

protected:
    // The dialog model from the template and the backend's dialog; null if
    // the template is not registered.
    std::unique_ptr<WindowElement> MakeElement() override;
    // A dialog is made when it runs, not with its parent.
    bool CreatedWithParent() const override { return false; }

private:
    const char* name_;
};

// 1 if the button with `id` in dialog `dialog` is checked, else 0.
std::uint16_t IsDlgButtonChecked(HWND dialog, std::int16_t id);

namespace fw {

// Dialog units of a font: four horizontal units are one average character
// width, eight vertical units one character height.
struct DialogUnits {
    int baseX; // (width of "A..Za..z" / 26 + 1) / 2
    int baseY; // cell height
    // From the width of "A..Za..z" and the cell height, in pixels.
    static DialogUnits FromMetrics(int lettersWidth, int cellHeight);
    // Of the face `face` (Windows-1252) at a character height of `pixels`,
    // measured by the drawing surface: the cell height is ascent plus
    // descent of the face's own metrics, as the platform's fonts have it.
    static DialogUnits OfFace(const char* face, int pixels);
    int X(int units) const; // pixels, rounded to nearest (halves to even)
    int Y(int units) const;
};

// Keys a person presses in a dialog, as the keyboard rules know them.
enum class DialogKey { Tab, BackTab, Up, Down, Left, Right, Enter, Escape };

// Carries out `key` in the dialog: moves the focus, clicks, or sends Ok or
// Cancel. False if the key is left to the backend (an arrow while no control
// has the focus).
bool HandleDialogKey(WindowElement& dialog, DialogKey key);

// A person's choice of the automatic radio button `index`: it is checked and
// the other radio buttons of its group are cleared.
void ChooseRadio(WindowElement& dialog, std::size_t index);

// A control's notification to its dialog: id_First + id, bn_Clicked.
void NotifyDialog(WindowElement& dialog, std::int16_t id);

// For a backend whose dialog controls need no toolkit's click (the headless
// and the browser backend): whether control `index` can take the focus (any
// but a group box), and a person's click on it: a group box takes none, an
// automatic radio button is chosen (ChooseRadio), then the dialog is
// notified.
bool CanFocusModelControl(const WindowElement& dialog, std::size_t index);
void ClickModelControl(WindowElement& dialog, std::size_t index);

// The index of the control with `id` in the dialog's model, or -1.
std::ptrdiff_t ControlIndex(const WindowElement& dialog, std::int16_t id);

// The dialog element whose window is `window`, or null.
WindowElement* DialogElementOf(TWindow* window);

} // namespace fw
