// The program's main block in the browser: the same application object on
// the browser backend. The page's address may carry actions in the syntax
// of lumvex-render (temp=3000, menu=302, ranges=108, width=3, press=X,Y,
// move=X,Y, release, and size=WxH for the client area); they are carried out
// one after another through the program's own windows and dialogs, as a
// person's clicks would be. A faulty address is shown as a German message
// and no action of it is carried out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/extension.h"
#include "framework/web/backend.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"
#include "resources/lumvex_resources.h"
#include "tools/render/render_options.h"

namespace lumvex {

namespace {

using render::Action;
using render::ActionKind;

void Mouse(TLumvexWin& win, std::uint16_t message, std::int16_t x, std::int16_t y) {
    TMessage msg;
    msg.Receiver = win.HWindow;
    msg.Message = message;
    msg.WParam = message == wm_LButtonUp ? 0 : mk_LButton;
    msg.LParamLo = std::uint16_t(x);
    msg.LParamHi = std::uint16_t(y);
    win.Dispatch(wm_First + message, msg);
}

// Clicks the controls with `ids` in the next dialog, then `closer`.
void ClickInNextDialog(std::vector<std::int16_t> ids, std::int16_t closer) {
    ids.push_back(closer);
    fw::SetDialogObserver([ids](TDialog& dialog) {
        fw::SetDialogObserver(nullptr);
        WindowElement* element = fw::DialogElementOf(&dialog);
        if (element == nullptr)
            return;
        for (std::int16_t id : ids)
            if (const std::ptrdiff_t index = fw::ControlIndex(*element, id); index >= 0)
                element->Dialog().ClickControl(std::size_t(index));
    });
}

// Where the last press or move left the mouse.
std::int16_t gMouseX = 0, gMouseY = 0;

void Apply(TLumvexWin& win, const Action& action) {
    switch (action.kind) {
    case ActionKind::Temp:
        if (TEinstellWin* temp = win.EinstellWin;
            temp != nullptr && temp->AScrollBar != nullptr && temp->AButton != nullptr) {
            temp->AScrollBar->ScrollAction(sb_ThumbTrack, action.a);
            temp->AScrollBar->ScrollAction(sb_ThumbPosition, action.a);
            temp->AScrollBar->ScrollAction(sb_EndScroll, action.a);
            temp->AButton->Notify();
        }
        break;
    case ActionKind::Menu:
        fw::DeliverMenuCommand(win, std::uint16_t(action.a));
        break;
    case ActionKind::Ranges:
    case ActionKind::RangesCancel:
        ClickInNextDialog(action.ids, action.kind == ActionKind::Ranges ? id_Ok : id_Cancel);
        fw::DeliverMenuCommand(win, cm_Wertebereiche);
        break;
    case ActionKind::Width:
        ClickInNextDialog({std::int16_t(152 + action.a)}, id_Ok);
        fw::DeliverMenuCommand(win, cm_Liniendicke);
        break;
    case ActionKind::Press:
        gMouseX = action.a;
        gMouseY = action.b;
        Mouse(win, wm_LButtonDown, action.a, action.b);
        break;
    case ActionKind::Move:
        gMouseX = action.a;
        gMouseY = action.b;
        Mouse(win, wm_MouseMove, action.a, action.b);
        break;
    case ActionKind::Release:
        Mouse(win, wm_LButtonUp, gMouseX, gMouseY);
        break;
    case ActionKind::Print:
        break; // refused when the address is read
    }
}

// The address's actions, or none with a German message for a faulty one.
std::optional<render::Options> ReadAddress(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    render::ParseResult parsed = render::ParseArguments(args);
    std::string error = parsed.error;
    if (parsed.options && (!parsed.options->png.empty() || !parsed.options->log.empty() ||
                           !parsed.options->csv.empty()))
        error = "Die Adresse kann keine Dateien schreiben lassen.";
    if (parsed.options)
        for (const Action& action : parsed.options->actions)
            if (action.kind == ActionKind::Print)
                error = "Drucken geht im Browser nur über „Datei → Drucken...“, nicht über die "
                        "Adresse.";
    if (parsed.help)
        error = "unbekannte Aktion: help";
    if (!parsed.options || !error.empty()) {
        fw::web::ShowPageMessage("Die Adresse enthält einen Fehler (" + error +
                                     "); das Programm startet ohne ihre Aktionen.",
                                 true);
        return std::nullopt;
    }
    return parsed.options;
}

bool HasSize(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--size")
            return true;
    return false;
}

} // namespace

} // namespace lumvex

int main(int argc, char** argv) {
    using namespace lumvex;
    RegisterLumvexResources();
    fw::SetBackend(fw::web::WebBackend());
    const std::optional<render::Options> options = ReadAddress(argc, argv);
    int appArgc = 1;
    TLumvexApp LumvexApp(appArgc, argv);
    LumvexApp.Init("LumvexApp");
    // Ctrl+P prints as "Drucken..." does.
    if (LumvexApp.MainWindow != nullptr)
        fw::web::SetPrintCommand(*LumvexApp.MainWindow, cm_Drucken);
    if (auto* win = dynamic_cast<TLumvexWin*>(LumvexApp.MainWindow);
        win != nullptr && win->HWindow != 0 && options) {
        if (HasSize(argc, argv))
            fw::web::SetClientSize(*win, std::int16_t(options->width),
                                   std::int16_t(options->height));
        fw::web::ProcessPendingEvents();
        for (const render::Action& action : options->actions) {
            Apply(*win, action);
            fw::web::ProcessPendingEvents();
        }
    }
    LumvexApp.Run();
    fw::web::ShowPageMessage("Lumvex ist beendet. Neu laden (F5) startet das Programm wieder.",
                             false);
    return 0;
}
