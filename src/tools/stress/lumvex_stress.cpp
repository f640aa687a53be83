// lumvex-stress: runs the real program on the offscreen platform and applies
// a reproducible random sequence of everything a person can do, checking the
// program's invariants after every action. On a failure it prints the seed
// and the failing sequence, shortened to a minimal one.
//
//   lumvex-stress --seed S --actions N [--times]
//
// Exit status 0 when every invariant held after every action, 1 with the
// failing sequence otherwise, 2 for a malformed command line. --times adds
// the time spent per kind of action (standard error).
//
// Every run of the program happens in a child process of its own, so that a
// crash, a sanitizer report or a leak found at exit is caught like a broken
// invariant, and the shortening can replay candidate sequences from a clean
// start. The parent never starts Qt. This file holds the command line and
// the report; lumvex_stress_aktionen (the random actions),
// lumvex_stress_programm (the program under test and its invariants),
// lumvex_stress_lauf (the child process) and lumvex_stress_verkuerzen (the
// shortening) hold the rest.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/stress/lumvex_stress_aktionen.h"
#include "tools/stress/lumvex_stress_lauf.h"
#include "tools/stress/lumvex_stress_verkuerzen.h"

namespace {

using namespace lumvex::stress;
using Uhr = std::chrono::steady_clock;

std::optional<std::uint64_t> Zahl(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return std::nullopt;
    return value;
}

int Aufruf() {
    std::fputs("Aufruf: lumvex-stress --seed S --actions N [--times]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::uint64_t> seed, actions;
    bool zeiten = false;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--times") {
            zeiten = true;
        } else if ((opt == "--seed" || opt == "--actions") && i + 1 < argc) {
            (opt == "--seed" ? seed : actions) = Zahl(argv[++i]);
            if (!(opt == "--seed" ? seed : actions))
                return Aufruf();
        } else {
            return Aufruf();
        }
    }
    if (!seed || !actions)
        return Aufruf();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const auto start = Uhr::now();
    const Ergebnis e = Lauf(Quelle(*seed, *actions), false, zeiten);
    const double dauer = std::chrono::duration<double>(Uhr::now() - start).count();
    if (!e.fehler) {
        std::printf("lumvex-stress: Startwert %llu, %llu Aktionen in %.1f s, alle Bedingungen "
                    "erfüllt\n",
                    (unsigned long long)*seed, (unsigned long long)*actions, dauer);
        return 0;
    }
    std::printf("lumvex-stress: Startwert %llu, %llu Aktionen: nach Aktion %llu verletzt: %s\n",
                (unsigned long long)*seed, (unsigned long long)*actions,
                (unsigned long long)(e.aktion + 1), e.grund.c_str());
    // The failing prefix again, from the seed.
    std::vector<Aktion> folge;
    Zufall zufall(*seed);
    const std::uint64_t laenge = std::min(e.aktion + 1, *actions);
    for (std::uint64_t i = 0; i < laenge; ++i)
        folge.push_back(Zufallsaktion(zufall));
    const auto kurz = Verkuerzen(std::move(folge), e, std::chrono::seconds(180));
    std::printf("kürzeste gefundene Folge (%zu Aktionen); ihr Lauf:\n", kurz.size());
    for (const auto& x : kurz)
        std::printf("  %s\n", Beschreibung(x).c_str());
    const Ergebnis grund = Lauf(Quelle(&kurz), false, false);
    std::printf("%s\n", grund.fehler ? ("verletzt: " + grund.grund).c_str()
                                     : "(die kurze Folge allein läuft fehlerfrei)");
    return 1;
}
