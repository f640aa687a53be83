// Modal dialogs built from a dialog template: a QDialog with the template's
// caption and font, every control placed in dialog units converted with that
// font (x * baseX / 4, y * baseY / 8). Controls notify the dialog through its
// bindings at id_First + control id; the framework binds id_Ok to Ok and
// id_Cancel to Cancel; closing the dialog counts as Cancel.
#pragma once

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

    // Runs the dialog modally; returns its result.
    std::int16_t Execute();

    const char* TemplateName() const { return name_; }
    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

protected:
    // The QDialog with every control of the template; null if the template
    // is not registered.
    std::unique_ptr<WindowElement> MakeElement() override;
    // A dialog is made when it runs, not with its parent.
    bool CreatedWithParent() const override { return false; }

private:
    const char* name_;
};

// 1 if the button with `id` in dialog `dialog` is checked, else 0.
std::uint16_t IsDlgButtonChecked(HWND dialog, std::int16_t id);
