// lumvex-render: runs the program without a display, applies the actions of
// its command line in order as a person would, and writes what the main
// window's client area shows.
//
// Built twice: lumvex-render runs the program on the headless backend (no
// toolkit is loaded, so a figure does not wait for one to start), and
// lumvex-render-qt on the desktop's Qt backend (offscreen). A run with a
// print action needs Qt's PDF writer: lumvex-render hands it whole to
// lumvex-render-qt beside it. Both draw the same pixels.
#if defined(LUMVEX_RENDER_QT)
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "automation/automation.h"
#include "framework/output_file.h"
#include "tools/render/render_actions.h"
#include "tools/render/render_options.h"
#include "tools/render/render_output.h"
#if defined(LUMVEX_RENDER_QT)
#include "framework/qt/backend.h"
#else
#include "framework/headless/backend.h"
#endif
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/recorder.h"
#include "surface/text.h"

namespace {

int Refuse(const std::string& why) {
    std::fprintf(stderr,
                 "lumvex-render: %s\n(lumvex-render --help zeigt alle Optionen und Aktionen)\n",
                 why.c_str());
    return 2;
}

#if defined(LUMVEX_RENDER_QT)
// Qt's notes of its offscreen platform that every run would print and that
// say nothing about the run; every other message passes.
void FilterOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg &&
        (message == QLatin1String("This plugin does not support propagateSizeHints()") ||
         message == QLatin1String("This plugin does not support raise()")))
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg)
        std::abort();
}

// Keeps Qt from painting the tool's windows for a screen nobody sees: no
// expose or update request reaches them, so that Qt never makes their
// backing stores (the temperature window's alone is 680 MB at --scale 100).
// What the run writes comes from the windows' own framebuffers, painted by
// the program when they are read.
class NoScreenPaints final : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest ||
            event->type() == QEvent::UpdateLater)
            return true;
        return QObject::eventFilter(target, event);
    }
};
#endif

int Fail(const std::string& why) {
    std::fprintf(stderr, "lumvex-render: %s\n", why.c_str());
    return 1;
}

// Qt's event loop, the fonts and the print module need a few descriptors
// beyond standard input, output and error; outputs hold none while the
// plot is drawn.
constexpr int kDescriptorsNeeded = 4;

// Whether kDescriptorsNeeded more descriptors can be opened now.
bool EnoughDescriptors() {
    int opened[kDescriptorsNeeded];
    int count = 0;
    while (count < kDescriptorsNeeded && (opened[count] = ::open("/dev/null", O_RDONLY)) >= 0)
        ++count;
    for (int i = 0; i < count; ++i)
        ::close(opened[i]);
    return count == kDescriptorsNeeded;
}

// Every file the run names, in the order of the command line's options and
// print actions.
std::vector<std::string> Targets(const lumvex::render::Options& options) {
    std::vector<std::string> targets;
    for (const std::string* path : {&options.png, &options.log, &options.csv})
        if (!path->empty())
            targets.push_back(*path);
    for (const auto& action : options.actions)
        if (action.kind == lumvex::render::ActionKind::Print)
            targets.push_back(action.file);
    return targets;
}

// The open outputs of a run: one per option, one per print action.
struct Outputs {
    lumvex::render::OutputSet set;
    OutputFile* png = nullptr;
    OutputFile* log = nullptr;
    OutputFile* csv = nullptr;
    std::vector<OutputFile*> prints; // in the order of the print actions
};

// Opens every output before anything is drawn; false with the reason.
bool OpenOutputs(const lumvex::render::Options& options, Outputs& outputs, std::string& error) {
    auto open = [&](const std::string& path, OutputFile*& file) {
        return path.empty() || (file = outputs.set.Add(path, error)) != nullptr;
    };
    if (!open(options.png, outputs.png) || !open(options.log, outputs.log) ||
        !open(options.csv, outputs.csv))
        return false;
    for (const auto& action : options.actions)
        if (action.kind == lumvex::render::ActionKind::Print) {
            OutputFile* file = nullptr;
            if (!open(action.file, file))
                return false;
            outputs.prints.push_back(file);
        }
    return true;
}

// Whether the run paints its figure band by band: on the headless backend,
// for a figure larger than a band, at scale 1 (where the pens of the
// cross-hair's record draw again exactly as they did).
bool PaintsInBands(const lumvex::render::Options& options) {
#if defined(LUMVEX_RENDER_QT)
    (void)options;
    return false;
#else
    return lumvex::render::ScaleFactor(options.scale) == 1.0 &&
           lumvex::render::WorthBands(options.width, options.height);
#endif
}

int Render(int argc, char** argv, const lumvex::render::Options& options) {
    using namespace lumvex;
    Outputs outputs;
    std::string error;
    if (!OpenOutputs(options, outputs, error))
        return outputs.set.SameTarget() ? Refuse(error) : Fail(error);

    RegisterLumvexResources();
#if defined(LUMVEX_RENDER_QT)
    fw::SetBackend(fw::qt::QtBackend());
    qInstallMessageHandler(FilterOffscreenNotes);
#else
    fw::SetBackend(fw::headless::HeadlessBackend());
#endif
    TLumvexApp app(argc, argv);
#if defined(LUMVEX_RENDER_QT)
    NoScreenPaints noScreenPaints;
    QCoreApplication::instance()->installEventFilter(&noScreenPaints);
#endif
    // The windows are made at the program's own size before the asked one
    // is set: at a large scale that size alone would take gigabytes.
    SetFramebufferLimit(render::MaxSide, render::MaxPixels);

    // Messages the program would show in a box go to standard error instead;
    // each is a failure of the run, which then writes nothing.
    bool told = false;
    SetMessageBoxHook([&told](const std::string& text, const std::string& caption) {
        told = true;
        std::fprintf(stderr, "lumvex-render: %s: %s\n", caption.c_str(), text.c_str());
    });
    app.Init("LumvexApp");
    auto* win = dynamic_cast<TLumvexWin*>(app.MainWindow);
    if (app.Status != 0 || win == nullptr || win->HWindow == 0)
        return Fail("Das Hauptfenster kann nicht erzeugt werden.");
    // Nothing is shown: the main window paints when its pixels are read (by
    // a cross-hair action, a print, the outputs below), in the state the
    // actions left, not once for every action. The log still holds that last
    // paint and the cross-hair's drawing after it.
    SetPaintsOnDemand(win->HWindow, true);
    // A large figure is painted band by band as its PNG is written, so that
    // its pixels never exist whole; until then paints and the cross-hair's
    // lines are only recorded.
    const bool inBands = PaintsInBands(options);
    if (inBands)
        SetClientBanded(win->HWindow, true);

    Recorder recorder;
    if (outputs.log != nullptr)
        SetWindowRecorder(win->HWindow, &recorder);
    SetClientSize(win->HWindow, std::int16_t(options.width), std::int16_t(options.height));
    ProcessPendingEvents();

    std::size_t prints = 0;
    for (const auto& action : options.actions) {
        OutputFile* into =
            action.kind == render::ActionKind::Print ? outputs.prints[prints++] : nullptr;
        if (!render::ApplyAction(*win, action, into, error))
            return Fail(error);
    }
    ProcessPendingEvents();
    PaintNow(win->HWindow);
    if (told)
        return 1;
    if (surface::TextDrawnAsBoxes())
        surface::TellNoUsableFont("lumvex-render: ");

    if (outputs.png != nullptr && inBands) {
        if (!render::WritePngInBands(win->HWindow, *outputs.png, error))
            return Fail(error);
    } else if (outputs.png != nullptr) {
        const Framebuffer* framebuffer = ClientFramebuffer(win->HWindow);
        if (framebuffer == nullptr)
            return Fail("Die Zeichenfläche des Hauptfensters fehlt.");
        if (!render::WritePng(*framebuffer, *outputs.png, error))
            return Fail(error);
    }
    if (outputs.log != nullptr) {
        SetWindowRecorder(win->HWindow, nullptr);
        outputs.log->Write(recorder.text());
    }
    if (outputs.csv != nullptr)
        outputs.csv->Write(render::CurvesCsv(app.Zustand));
    SetMessageBoxHook(nullptr);
    if (!outputs.set.Commit(error))
        return Fail(error);
    return 0;
}

#if !defined(LUMVEX_RENDER_QT)
bool Prints(const lumvex::render::Options& options) {
    for (const auto& action : options.actions)
        if (action.kind == lumvex::render::ActionKind::Print)
            return true;
    return false;
}

// Runs the same command line as lumvex-render-qt from this program's own
// folder; returns only if that could not be started.
int RunWithQt(char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return Fail("Das Druckprogramm lumvex-render-qt ist nicht zu finden.");
    std::string program(self, std::size_t(length));
    program = program.substr(0, program.rfind('/') + 1) + "lumvex-render-qt";
    execv(program.c_str(), argv);
    return Fail("Das Druckprogramm " + program + " kann nicht gestartet werden.");
}
#endif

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
    const std::vector<std::string> targets = Targets(*parsed.options);
    if (targets.empty())
        return Refuse("keine Ausgabe gewählt: ohne --png, --log, --csv oder print= schreibt der "
                      "Lauf nichts");
    if (const std::string same = lumvex::render::SameTarget(targets); !same.empty())
        return Refuse(same);
    // A reader that goes away is a failed write, told as such, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (!EnoughDescriptors())
        return Fail("Zu wenige freie Dateideskriptoren: das Werkzeug braucht " +
                    std::to_string(kDescriptorsNeeded) +
                    " mehr als Standardein- und -ausgabe (ulimit -n).");
#if defined(LUMVEX_RENDER_QT)
    // No display is needed: the program runs on Qt's offscreen platform,
    // with Qt's own event loop (GLib's needs descriptors for its wake-up
    // pipes, which a tool has no use for).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_NO_GLIB", "1", 1);
    setenv("QT_SCALE_FACTOR", parsed.options->scale.c_str(), 1);
    for (const char* name :
         {"QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        unsetenv(name);
#else
    if (Prints(*parsed.options))
        return RunWithQt(argv);
    fw::headless::SetDeviceScale(*lumvex::render::ScaleFactor(parsed.options->scale));
#endif
    // Temporary files go when the run is interrupted.
    OutputFile::RemoveTemporariesOnSignals();
    int qtArgc = 1;
    try {
        return Render(qtArgc, argv, *parsed.options);
    } catch (const std::bad_alloc&) {
        return Fail("Zu wenig Speicher für diese Zeichnung.");
    }
}
