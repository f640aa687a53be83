// The program's main block in the browser: the same application object on
// the browser backend. The page's address may carry actions in the syntax
// of lumvex-render (temp=3000, menu=302, ranges=108, width=3, press=X,Y,
// move=X,Y, release, and size=WxH for the client area); they are carried out
// one after another by the render tool's own applier, through the program's
// windows and dialogs, as a person's clicks would be, and the plot is
// painted once, in the state they leave. A faulty address, or a size the
// tool would refuse at the page's pixel ratio, is shown as a German message
// and no action of it is carried out.
#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "framework/web/backend.h"
#include "framework/window.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"
#include "resources/lumvex_resources.h"
#include "tools/render/render_actions.h"
#include "tools/render/render_options.h"

namespace lumvex {

namespace {

using render::Action;
using render::ActionKind;

// The longest action of an address quoted in a message; the rest is cut.
constexpr std::size_t kQuotedLength = 60;

// `error` with every overlong action of `args` in it cut short.
std::string Shortened(std::string error, const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.size() > kQuotedLength)
            for (std::size_t at = error.find(arg); at != std::string::npos;
                 at = error.find(arg, at))
                error.replace(at, arg.size(), arg.substr(0, kQuotedLength) + " …");
    return error;
}

// A pixel ratio as a person reads it: "3", "1,5", "1,25".
std::string RatioText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    if (const std::size_t dot = s.find('.'); dot != std::string::npos)
        s[dot] = ',';
    return s;
}

// Why the address cannot be carried out, in German, or empty.
std::string Refusal(const render::ParseResult& parsed, const std::vector<std::string>& args) {
    if (parsed.help)
        return "unbekannte Aktion: help";
    if (!parsed.options)
        return Shortened(parsed.error, args);
    const render::Options& options = *parsed.options;
    if (!options.png.empty() || !options.log.empty() || !options.csv.empty())
        return "Die Adresse kann keine Dateien schreiben lassen.";
    for (const Action& action : options.actions)
        if (action.kind == ActionKind::Print)
            return "Drucken geht im Browser nur über „Datei → Drucken...“, nicht über die Adresse.";
    const double ratio = fw::web::DevicePixelRatio();
    if (const render::DeviceSize device =
            render::DeviceSizeOf(options.width, options.height, ratio);
        !device.Drawable())
        return "size=" + std::to_string(options.width) + "x" + std::to_string(options.height) +
               " ergibt beim Pixelverhältnis " + RatioText(ratio) + " dieses Bildschirms " +
               device.Text() + " Bildpunkte " + render::DeviceSizeLimits();
    return {};
}

// The address's actions, or none with a German message for a faulty one.
std::optional<render::Options> ReadAddress(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const render::ParseResult parsed = render::ParseArguments(args, render::Syntax::Address);
    if (const std::string refusal = Refusal(parsed, args); !refusal.empty()) {
        fw::web::ShowPageMessage("Die Adresse enthält einen Fehler (" + refusal +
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

// How long the page runs the address's actions before the browser gets a
// turn, and after how long it tells the person how far it is.
constexpr double kSliceMs = 40;
constexpr double kProgressAfterMs = 500;

// The page takes no input for as long as it lives: a person's clicks and
// keys would mix into the address's plot, or a dialog opened in between
// would stop it.
struct NoInput {
    NoInput() { fw::web::TakeInput(false); }
    ~NoInput() { fw::web::TakeInput(true); }
    NoInput(const NoInput&) = delete;
    NoInput& operator=(const NoInput&) = delete;
};

// Carries out the address's actions on the main window. Its plot is
// painted when a cross-hair action reads its pixels and once at the end,
// in the state the actions left, as lumvex-render paints it; the browser
// gets a turn every slice, so that a long address does not freeze the tab.
void ApplyAddress(TLumvexWin& win, const render::Options& options, bool sized) {
    const NoInput noInput;
    const HWND handle = win.HWindow;
    SetPaintsOnDemand(handle, true);
    if (sized)
        fw::web::SetClientSize(win, std::int16_t(options.width), std::int16_t(options.height));
    fw::web::ProcessPendingEvents();
    const double started = emscripten_get_now();
    double sliceStarted = started;
    bool progressShown = false;
    std::string error;
    for (std::size_t i = 0; i < options.actions.size(); ++i) {
        if (WindowFromHandle(handle) != &win)
            return; // the program has ended
        if (!render::ApplyAction(win, options.actions[i], nullptr, error)) {
            fw::web::ShowPageMessage(error, true);
            progressShown = false;
            break;
        }
        if (const double now = emscripten_get_now(); now - sliceStarted >= kSliceMs) {
            if (now - started >= kProgressAfterMs) {
                fw::web::ShowPageMessage(
                    "Die Aktionen der Adresse werden ausgeführt: " + std::to_string(i + 1) +
                        " von " + std::to_string(options.actions.size()) + " …",
                    false);
                progressShown = true;
            }
            fw::web::YieldToPage();
            sliceStarted = emscripten_get_now();
        }
    }
    if (WindowFromHandle(handle) != &win)
        return;
    SetPaintsOnDemand(handle, false);
    fw::web::ProcessPendingEvents();
    if (progressShown)
        fw::web::ShowPageMessage("", false);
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
        win != nullptr && win->HWindow != 0 && options)
        ApplyAddress(*win, *options, HasSize(argc, argv));
    LumvexApp.Run();
    fw::web::ShowPageMessage("Lumvex ist beendet. Neu laden (F5) startet das Programm wieder.",
                             false);
    return 0;
}
