// lumvex-render: runs the program without a display, applies the actions of
// its command line in order as a person would, and writes what the main
// window's client area shows.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "app/render_actions.h"
#include "app/render_options.h"
#include "app/render_output.h"
#include "framework/automation.h"
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/recorder.h"

namespace {

// Turns a command line into one run of the program and up to three output files. main parses the
// arguments, answers a help request with status 0 and a malformed line with 2, then lets Render
// start the application, apply the actions and write the results. Render stops at the first
// failure with status 1, so files written before it remain.
int Refuse(const std::string& why) {
    std::fprintf(stderr,
                 "lumvex-render: %s\n(lumvex-render --help zeigt alle Optionen und Aktionen)\n",
                 why.c_str());
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "lumvex-render: %s\n", why.c_str());
    return 1;
}

int Render(int argc, char** argv, const lumvex::render::Options& options) {
    using namespace lumvex;
    RegisterLumvexResources();
    TLumvexApp app(argc, argv);
    // Messages the program would show in a box go to standard error instead.
    SetMessageBoxHook([](const std::string& text, const std::string& caption) {
        std::fprintf(stderr, "lumvex-render: %s: %s\n", caption.c_str(), text.c_str());
    });
    // The hook is already in place, so messages raised during start-up reach standard error too.
    app.Init("LumvexApp");
    // Yields null both for a missing main window and for one of another type; the next test covers
    // either.
    auto* win = dynamic_cast<TLumvexWin*>(app.MainWindow);
    if (app.Status != 0 || win == nullptr || win->HWindow == 0)
        return Fail("Das Hauptfenster kann nicht erzeugt werden.");

    Recorder recorder;
    // Attached before the resize, so that drawing caused by the new size is logged as well.
    if (!options.log.empty())
        SetWindowRecorder(win->HWindow, &recorder);
    SetClientSize(win->HWindow, std::int16_t(options.width), std::int16_t(options.height));
    ProcessPendingEvents();

    std::string error;
    // Stops at the first action that fails, before any output file is written.
    for (const auto& action : options.actions)
        if (!render::ApplyAction(*win, action, error))
            return Fail(error);
    // Lets events left by the last action take effect before the picture is read.
    ProcessPendingEvents();

    const Framebuffer* framebuffer = ClientFramebuffer(win->HWindow);
    if (!options.png.empty()) {
        // A missing framebuffer matters only when a PNG was asked for.
        if (framebuffer == nullptr)
            return Fail("Die Zeichenfläche des Hauptfensters fehlt.");
        if (!render::WritePng(*framebuffer, options.png, error))
            return Fail(error);
    }
    if (!options.log.empty()) {
        // Detached first, so nothing more is recorded while the text is written.
        SetWindowRecorder(win->HWindow, nullptr);
        if (!render::WriteText(options.log, recorder.text(), error))
            return Fail(error);
    }
    if (!options.csv.empty() && !render::WriteText(options.csv, render::CurvesCsv(), error))
        return Fail(error);
    SetMessageBoxHook(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = lumvex::render::ParseArguments(args);
    if (parsed.help) {
        std::fputs(lumvex::render::UsageText(), stdout);
        return 0;
    }
    if (!parsed.options)
        return Refuse(parsed.error);
    // No display is needed: the program runs on Qt's offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Hides the options from the application, which sees only the program name.
    int qtArgc = 1;
    try {
        return Render(qtArgc, argv, *parsed.options);
    } catch (const std::bad_alloc&) {
        // Unwinding has already destroyed Render's application and recorder when this message is
        // built.
        return Fail("Zu wenig Speicher für diese Zeichnung.");
    }
}
