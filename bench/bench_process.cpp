// Whole processes, side by side in one run, each repetition one process:
//
//   Start/lumvex        the program on the offscreen platform, from exec to
//                       the first painted frame of its main window, then quit
//   Start/empty-window  a minimal Qt Widgets program: one empty 640 x 480
//                       window, its first paint, quit
//   Figure/lumvex-render  lumvex-render --png: five curves, locus and band
//   Figure/gnuplot      the same plot with gnuplot's pngcairo terminal
//
// Wall time from fork to the end of the child, and the child's peak
// resident memory (ru_maxrss) as the counter maxrss_kB.
//
//   bench_process [--benchmark_repetitions=N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratios.h"

namespace {

std::string gScratch; // a private directory for the pictures

// Runs `argv` with `env` added to this process's environment, output thrown
// away; returns false if it could not run or did not end with status 0.
bool RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              double& seconds, long& maxrssKiB) {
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
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    maxrssKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Process(benchmark::State& state, std::vector<std::string> argv, std::vector<std::string> env) {
    long maxrss = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!RunChild(argv, env, seconds, maxrss)) {
            state.SkipWithError(("could not run " + argv[0]).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["maxrss_kB"] = double(maxrss);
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
    add("Start/lumvex", {LUMVEX_PROGRAM},
        {"QT_QPA_PLATFORM=offscreen", "LUMVEX_QUIT_AFTER_FIRST_PAINT=1"});
    add("Start/empty-window", {LUMVEX_EMPTY_WINDOW}, offscreen);
    add("Figure/lumvex-render",
        {LUMVEX_RENDER, "--png", gScratch + "/lumvex.png", "temp=1000", "temp=3000", "temp=5000",
         "temp=7000", "temp=9000", "menu=302", "menu=304"},
        {});
    if (Found("gnuplot"))
        add("Figure/gnuplot",
            {"gnuplot", "-e", "outfile='" + gScratch + "/gnuplot.png'", LUMVEX_PLANCK_GP}, {});
    else
        std::fprintf(stderr, "bench_process: gnuplot is not installed (Debian: gnuplot-nox); "
                             "its figure is left out\n");

    const std::vector<bench::Ratio> ratios = {
        {"start to first paint / empty Qt window", "Start/lumvex/iterations:1/manual_time",
         "Start/empty-window/iterations:1/manual_time", 1.3},
        {"  peak memory", "Start/lumvex/iterations:1/manual_time",
         "Start/empty-window/iterations:1/manual_time", 1.2, "maxrss_kB"},
        {"lumvex-render --png / gnuplot pngcairo", "Figure/lumvex-render/iterations:1/manual_time",
         "Figure/gnuplot/iterations:1/manual_time", 1.0},
    };
    const int code = bench::RunWithRatios(argc, argv, ratios, 21, true);
    std::system(("rm -rf '" + gScratch + "'").c_str());
    return code;
}
