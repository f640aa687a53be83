// Whole processes, side by side in one run, each repetition one process:
//
//   Start/lumvex        the program on the offscreen platform, from exec to
//                       the first painted frame of its main window, then quit
//   Start/menu-window   the yardstick: a minimal Qt Widgets program with a
//                       menu bar of three menus that paints one image
//   Start/empty-window  for reference: one empty 640 x 480 window, its
//                       first paint, quit
//   Start/empty-window-menu-bar  the same window with a one-item menu bar:
//                       for reference, what Qt's first text costs
//   Figure/lumvex-render/WxH  lumvex-render --png: five curves, locus, band
//   Figure/gnuplot/WxH  the same plot with gnuplot's pngcairo terminal
//   Figure/png-only/WxH a program that only writes the render tool's pixels
//                       of that size with its PNG encoder and settings
//
// Wall time from fork to the end of the child, and two figures of its peak
// resident memory:
//
//   peak_kB    the program's own peak: VmHWM of /proc/PID/status, read at
//              the moment the child exits (a ptrace exit stop), so only
//              the memory of the exec'd program counts
//   maxrss_kB  ru_maxrss from wait4, which keeps the high-water mark of the
//              forked copy of this benchmark before exec: a floor under
//              every figure
//
//   bench_process [--benchmark_repetitions=N]
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "bench_ratios.h"

namespace {

std::string gScratch; // a private directory for the pictures

// The peak resident set of process `pid` (VmHWM), in kB; 0 if unreadable.
long PeakOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The figures of one run of a child.
struct ChildRun {
    double seconds = 0;
    long maxrssKiB = 0; // ru_maxrss: includes the forked copy before exec
    long peakKiB = 0;   // VmHWM at exit: the exec'd program alone (0: not measured)
};

// Waits for the traced child to end: its exit stop gives VmHWM, other stops
// pass their signal on. Returns the wait status of its end, or -1.
int WaitTraced(pid_t pid, ChildRun& run, rusage& usage) {
    for (;;) {
        int status = 0;
        if (wait4(pid, &status, 0, &usage) != pid)
            return -1;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            return status;
        if (!WIFSTOPPED(status))
            continue;
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.peakKiB = PeakOf(pid);
            signal = 0;
        } else if (signal == SIGTRAP) {
            signal = 0; // the stop after exec
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(signal)));
    }
}

// Runs `argv` with `env` added to this process's environment, output thrown
// away; returns false if it could not run or did not end with status 0.
// The child is traced only to stop it at its exit for reading its peak.
bool RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              ChildRun& run) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); // if refused, only ru_maxrss
        execvp(args[0], args.data());
        _exit(127);
    }
    rusage usage{};
    int status = 0;
    // The first stop is the exec's SIGTRAP; from there on the exit stops too.
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               reinterpret_cast<void*>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        status = WaitTraced(pid, run, usage);
        if (status == -1)
            return false;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxrssKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Process(benchmark::State& state, std::vector<std::string> argv, std::vector<std::string> env) {
    ChildRun run;
    for (auto _ : state) {
        if (!RunChild(argv, env, run)) {
            state.SkipWithError(("could not run " + argv[0]).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
    }
    if (run.peakKiB > 0)
        state.counters["peak_kB"] = double(run.peakKiB);
    state.counters["maxrss_kB"] = double(run.maxrssKiB);
}

// Writes the pixels of `png` as raw framebuffer words (R, G, B, 0xFF bytes)
// to `raw`; false if it cannot.
bool PngToRaw(const std::string& png, const std::string& raw) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    std::FILE* out = std::fopen(raw.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return std::fclose(out) == 0 && written;
}

struct FigureSize {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
constexpr FigureSize kFigureSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// The render tool's figure at `size`: its command line writing to `png`.
std::vector<std::string> RenderFigure(const FigureSize& size, const std::string& png) {
    return {LUMVEX_RENDER, "--size",    size.name(), "--png",     png,        "temp=1000",
            "temp=3000",   "temp=5000", "temp=7000", "temp=9000", "menu=302", "menu=304"};
}

std::string FigureRun(const FigureSize& size, const char* program) {
    return std::string("Figure/") + program + "/" + size.name() + "/iterations:1/manual_time";
}

bool Found(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    char scratch[] = "/tmp/lumvex-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::perror("bench_process: mkdtemp");
        return 1;
    }
    gScratch = scratch;
    const std::vector<std::string> offscreen = {"QT_QPA_PLATFORM=offscreen"};

    auto add = [](const char* name, std::vector<std::string> argv, std::vector<std::string> env) {
        benchmark::RegisterBenchmark(name, Process, std::move(argv), std::move(env))
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    };
    add("Start/lumvex", {LUMVEX_PROGRAM}, offscreen);
    add("Start/menu-window", {LUMVEX_MENU_WINDOW}, offscreen);
    add("Start/empty-window", {LUMVEX_EMPTY_WINDOW}, offscreen);
    add("Start/empty-window-menu-bar", {LUMVEX_EMPTY_WINDOW, "--menu-bar"}, offscreen);
    const std::string start = "Start/lumvex/iterations:1/manual_time";
    const std::string menuWindow = "Start/menu-window/iterations:1/manual_time";
    const std::string empty = "Start/empty-window/iterations:1/manual_time";
    const std::string emptyMenuBar = "Start/empty-window-menu-bar/iterations:1/manual_time";
    std::vector<bench::Ratio> ratios = {
        {"start to first paint / three-menu window", start, menuWindow, 1.1},
        {"  peak memory (own VmHWM)", start, menuWindow, 1.05, "peak_kB"},
        {"start / empty window (reference)", start, empty, 0},
        {"  peak memory (own VmHWM)", start, empty, 0, "peak_kB"},
        {"empty window with a menu bar / empty window", emptyMenuBar, empty, 0},
        {"  peak memory (own VmHWM)", emptyMenuBar, empty, 0, "peak_kB"},
    };

    const bool gnuplot = Found("gnuplot");
    if (!gnuplot)
        std::fprintf(stderr, "bench_process: gnuplot is not installed (Debian: gnuplot-nox); "
                             "its figures are left out\n");
    for (const FigureSize& size : kFigureSizes) {
        const std::string n = size.name();
        add(("Figure/lumvex-render/" + n).c_str(),
            RenderFigure(size, gScratch + "/lumvex-" + n + ".png"), {});
        if (gnuplot)
            add(("Figure/gnuplot/" + n).c_str(),
                {"gnuplot", "-e",
                 "outfile='" + gScratch + "/gnuplot-" + n + ".png'; width=" +
                     std::to_string(size.w) + "; height=" + std::to_string(size.h),
                 LUMVEX_FIGURE_GP},
                {});
        // The same pixels as the render tool's, made once before the run.
        const std::string png = gScratch + "/pixels-" + n + ".png";
        const std::string raw = gScratch + "/pixels-" + n + ".raw";
        ChildRun once;
        if (RunChild(RenderFigure(size, png), {}, once) && PngToRaw(png, raw))
            add(("Figure/png-only/" + n).c_str(),
                {LUMVEX_PNG_ONLY, raw, std::to_string(size.w), std::to_string(size.h),
                 gScratch + "/png-only-" + n + ".png"},
                {});
        else
            std::fprintf(stderr, "bench_process: no pixels for the PNG-only figure at %s\n",
                         n.c_str());
        // The budgets: tightest at the smallest and the largest figure.
        const bool small = size.w == 640, large = size.w == 3840;
        ratios.push_back({"figure " + n + " / gnuplot pngcairo", FigureRun(size, "lumvex-render"),
                          FigureRun(size, "gnuplot"),
                          small   ? 0.22
                          : large ? 0.13
                                  : 0.35});
        ratios.push_back({"  peak memory (own VmHWM)", FigureRun(size, "lumvex-render"),
                          FigureRun(size, "gnuplot"),
                          small   ? 0.45
                          : large ? 0.2
                                  : 0.5,
                          "peak_kB"});
        ratios.push_back({"figure " + n + " / PNG writing only", FigureRun(size, "lumvex-render"),
                          FigureRun(size, "png-only"), small ? 1.6 : 1.5});
    }

    const int code = bench::RunWithRatios(argc, argv, ratios, 21, true);
    std::system(("rm -rf '" + gScratch + "'").c_str());
    return code;
}
