// Ratios between benchmarks measured side by side in the same run. Each
// benchmark repeats (9 times unless the command line says otherwise) and
// reports its median; after the run every ratio between two medians is
// printed with its budget.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// figure / against must stay at or below `budget`; a budget of 0 marks a
// ratio printed for reference only. With `counter` set, the ratio is taken
// between that user counter's medians instead of the times. With
// `againstPlus` set, the yardstick is the sum of the two medians `against`
// and `againstPlus` (times only).
struct Ratio {
    std::string what;
    std::string figure;
    std::string against;
    double budget;
    std::string counter = {};
    std::string againstPlus = {};
};

// Prints the runs as the console reporter does and keeps every median: the
// time in seconds (real time) and each user counter.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal; counters inline, so that a log reads well.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
                run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            seconds[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [key, counter] : run.counters)
                counters[name][key] = counter.value;
        }
    }

    std::map<std::string, double> seconds;
    std::map<std::string, std::map<std::string, double>> counters;
};

// A time in the unit that reads best.
inline std::string Readable(double seconds) {
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    return text;
}

// Prints one line per ratio; a ratio whose benchmarks did not run says so.
// Returns the number of ratios over their budget.
inline int PrintRatios(const MedianReporter& reporter, const std::vector<Ratio>& ratios) {
    int over = 0;
    std::printf("\n%-46s %14s %14s %9s %9s\n", "ratio (medians, same run)", "figure", "against",
                "ratio", "budget");
    for (const Ratio& r : ratios) {
        double a = 0, b = 0;
        std::string fa, fb;
        bool found = false;
        if (r.counter.empty()) {
            auto ia = reporter.seconds.find(r.figure), ib = reporter.seconds.find(r.against);
            if ((found = ia != reporter.seconds.end() && ib != reporter.seconds.end())) {
                a = ia->second, b = ib->second;
                if (!r.againstPlus.empty()) {
                    auto ic = reporter.seconds.find(r.againstPlus);
                    found = ic != reporter.seconds.end();
                    b += found ? ic->second : 0;
                }
                fa = Readable(a), fb = Readable(b);
            }
        } else {
            auto ia = reporter.counters.find(r.figure), ib = reporter.counters.find(r.against);
            if (ia != reporter.counters.end() && ib != reporter.counters.end() &&
                ia->second.count(r.counter) && ib->second.count(r.counter)) {
                found = true;
                a = ia->second.at(r.counter), b = ib->second.at(r.counter);
                const std::string unit = r.counter == "maxrss_kB" ? "kB" : r.counter;
                fa = std::to_string(long(a)) + " " + unit;
                fb = std::to_string(long(b)) + " " + unit;
            }
        }
        const bool reference = r.budget <= 0;
        char budget[16] = "-";
        if (!reference)
            std::snprintf(budget, sizeof budget, "%.2f", r.budget);
        if (!found || b <= 0) {
            std::printf("%-46s %14s %14s %9s %9s  not measured\n", r.what.c_str(), "-", "-", "-",
                        budget);
            continue;
        }
        const double ratio = a / b;
        const bool met = reference || ratio <= r.budget;
        over += met ? 0 : 1;
        std::printf("%-46s %14s %14s %9.3f %9s  %s\n", r.what.c_str(), fa.c_str(), fb.c_str(),
                    ratio, budget,
                    reference ? "reference"
                    : met     ? "met"
                              : "OVER BUDGET");
    }
    std::fflush(stdout);
    return over;
}

// Runs the registered benchmarks with medians of repetitions (`repetitions`
// unless the command line asks for another number) and prints the ratios.
// With `interleave`, the repetitions of all benchmarks run in random order,
// so a drift of the machine touches every figure alike.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios,
                         int repetitions = 9, bool interleave = false) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    if (interleave)
        args.push_back(interleaving.data());
    bool own = false;
    for (int i = 1; i < argc; ++i)
        own = own || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!own) {
        args.push_back(reps.data());
        args.push_back(aggregates.data());
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, ratios);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
