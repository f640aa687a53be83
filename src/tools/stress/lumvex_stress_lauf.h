// lumvex-stress, the runner: a sequence of actions is run in a child
// process of its own, so that a crash, a sanitizer report or a leak found at
// exit is caught like a broken invariant, and a shortened sequence can be
// replayed from a clean start. The parent never starts Qt; it shares one
// report page with the child and reads from it and from the exit status how
// the run ended.
#pragma once

#include <cstdint>
#include <string>

#include "tools/stress/lumvex_stress_aktionen.h"

namespace lumvex::stress {

struct Ergebnis {
    bool fehler = false;
    std::uint64_t aktion = 0; // the action after which (or during which) it failed
    std::string grund;
};

// Runs the sequence of `quelle` in a child process and reads how it ended;
// `leise` sends the child's stderr to /dev/null, `zeiten` as for Kind.
Ergebnis Lauf(Quelle quelle, bool leise, bool zeiten);

} // namespace lumvex::stress
