// lumvex-stress, the shortening: a failing sequence is made shorter, chunk
// by chunk and then action by action, as long as the shorter sequence still
// fails the same way, so that the report shows a small sequence that shows
// the fault.
#pragma once

#include <chrono>
#include <vector>

#include "tools/stress/lumvex_stress_aktionen.h"
#include "tools/stress/lumvex_stress_lauf.h"

namespace lumvex::stress {

// Shortens a failing sequence: drops chunks, then single actions, as long as
// the shorter sequence still fails the same way. Stops after `frist`, with
// the shortest sequence found so far.
std::vector<Aktion> Verkuerzen(std::vector<Aktion> folge, const Ergebnis& original,
                               std::chrono::seconds frist);

} // namespace lumvex::stress
