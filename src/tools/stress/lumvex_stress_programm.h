// lumvex-stress, the program under test: one run of the real program (the
// application object with its main window, on the offscreen platform)
// driven by the actions as a person would, and the program's invariants
// checked after every action. The run happens in a child process; what it
// reaches is written into a report that the parent reads.
#pragma once

#include <cstdint>

#include "tools/stress/lumvex_stress_aktionen.h"

namespace lumvex::stress {

// Shared with the parent: how far the child got and why it stopped.
struct Bericht {
    std::uint64_t aktion; // index of the action under way (== count: ending)
    bool verletzt;        // an invariant failed after `aktion`
    char grund[480];
};

// Runs every action of `quelle` in a fresh program, checking after each;
// the child's exit status (0: every invariant held), with `bericht` filled
// in. Exit and the close box end the program, which is then started again
// as a person would. `zeiten` adds the time per kind of action to stderr.
int Kind(Quelle quelle, Bericht& bericht, bool zeiten);

} // namespace lumvex::stress
