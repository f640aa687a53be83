// The driver calls that work on the framework's core alone, the same on
// every backend: the script for the next dialog and the message hook. Both
// install an extension point of the framework; this file knows no toolkit,
// so the Qt and the headless driver share it.
#include "automation/automation.h"

#include <utility>

#include "framework/element.h"
#include "framework/extension.h"

void OnNextDialog(std::function<void(TDialog&)> script) {
    if (!script) {
        fw::SetDialogObserver(nullptr);
        return;
    }
    fw::SetDialogObserver([script = std::move(script)](TDialog& dialog) {
        // Once only; the script may choose the script of a dialog it opens.
        const std::function<void(TDialog&)> run = script;
        fw::SetDialogObserver(nullptr);
        const HWND handle = dialog.HWindow;
        run(dialog);
        // A script that leaves the dialog open must not leave it hanging.
        if (WindowFromHandle(handle) == &dialog && dialog.Element() != nullptr &&
            !dialog.Element()->dialogEnded)
            dialog.EndDlg(id_Cancel);
    });
}

void SetMessageBoxHook(
    std::function<void(const std::string& utf8Text, const std::string& utf8Caption)> hook) {
    fw::SetMessageSink(std::move(hook));
}
