/*
 * Replays one action on the main window through menu commands, dialog clicks, scroll bar
 * notifications and mouse events. ApplyAction picks the route by the action's kind and processes
 * pending events before it reports success, so the next action meets their results. Dialogs are
 * scripted ahead: RunDialog registers the script first, then chooses the command that should open
 * the dialog. The mouse position outlives each call, because a release carries no coordinates of
 * its own.
 */
#include "tools/render/render_actions.h"

#include "app/lumvexwin.h"
#include "automation/automation.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"

namespace lumvex::render {

namespace {

// Where the last press or move left the mouse; a release happens there.
struct MouseState {
    std::int16_t x = 0;
    std::int16_t y = 0;
};
MouseState gMouse;

// Plays a whole thumb drag to kelvin, then clicks the button. If the window or a control is
// missing it does nothing, and the action still succeeds.
void DrawTemperature(TLumvexWin& win, std::int16_t kelvin) {
    TEinstellWin* temp = win.EinstellWin;
    if (temp == nullptr || temp->AScrollBar == nullptr || temp->AButton == nullptr)
        return;
    temp->AScrollBar->ScrollAction(sb_ThumbTrack, kelvin);
    temp->AScrollBar->ScrollAction(sb_ThumbPosition, kelvin);
    temp->AScrollBar->ScrollAction(sb_EndScroll, kelvin);
    temp->AButton->Click();
}

// Opens the dialog of `command`, clicks `buttons` in order, then `closer`.
// False when the command opened no dialog.
bool ClickThroughDialog(TLumvexWin& win, std::uint16_t command, std::vector<std::int16_t> buttons,
                        std::int16_t closer) {
    return RunDialog(win, command, [buttons = std::move(buttons), closer](TDialog& dialog) {
        for (std::int16_t id : buttons)
            ClickDlgItem(dialog, id);
        ClickDlgItem(dialog, closer);
    });
}

bool DialogOpened(bool opened, const char* name, std::string& error) {
    if (!opened)
        error = std::string("Der Dialog „") + name + "“ lässt sich nicht öffnen.";
    return opened;
}

} // namespace

bool RunDialog(TLumvexWin& win, std::uint16_t command, std::function<void(TDialog&)> script) {
    bool opened = false;
    // The script holds a reference to the local flag, so it must run before this function returns.
    OnNextDialog([script = std::move(script), &opened](TDialog& dialog) {
        opened = true;
        script(dialog);
    });
    ChooseMenuCommand(win.HWindow, command);
    // An unused script is withdrawn, or a later dialog would run it with a dangling reference.
    if (!opened)
        OnNextDialog(nullptr);
    return opened;
}

bool ApplyAction(TLumvexWin& win, const Action& action, OutputFile* printInto, std::string& error) {
    switch (action.kind) {
    case ActionKind::Temp:
        DrawTemperature(win, action.a);
        break;
    case ActionKind::Menu:
        ChooseMenuCommand(win.HWindow, std::uint16_t(action.a));
        break;
    case ActionKind::Ranges:
    case ActionKind::RangesCancel:
        // Both kinds click the same buttons; only the closing one differs.
        if (!DialogOpened(ClickThroughDialog(win, cm_Wertebereiche, action.ids,
                                             action.kind == ActionKind::Ranges ? id_Ok : id_Cancel),
                          "Wertebereiche", error))
            return false;
        break;
    case ActionKind::Width:
        if (!DialogOpened(ClickThroughDialog(win, cm_Liniendicke, {id_Dicke(action.a)}, id_Ok),
                          "Linienstärke einstellen", error))
            return false;
        break;
    case ActionKind::Press:
        gMouse = {action.a, action.b};
        MousePress(win.HWindow, action.a, action.b);
        break;
    case ActionKind::Move:
        gMouse = {action.a, action.b};
        MouseMove(win.HWindow, action.a, action.b);
        break;
    case ActionKind::Release:
        MouseRelease(win.HWindow, gMouse.x, gMouse.y);
        break;
    case ActionKind::Print: {
        bool failed = false;
        std::string message;
        // Any message box during printing counts as failure, and the last text becomes the error.
        // The hook refers to locals of this case, so it is removed before leaving it.
        SetMessageBoxHook([&](const std::string& text, const std::string&) {
            failed = true;
            message = text;
        });
        if (printInto != nullptr)
            PrintNextInto(*printInto);
        else
            PrintNextTo(action.file);
        ChooseMenuCommand(win.HWindow, cm_Drucken);
        // Runs while the hook is still set, so messages from pending events count too.
        ProcessPendingEvents();
        SetMessageBoxHook(nullptr);
        if (failed) {
            error =
                message.empty() ? "Drucken nach " + action.file + " ist fehlgeschlagen." : message;
            return false;
        }
        break;
    }
    }
    ProcessPendingEvents();
    return true;
}

} // namespace lumvex::render
