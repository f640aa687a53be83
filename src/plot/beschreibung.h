// The description of the plot for screen readers: in words what the plot
// shows, from the model's state, for every backend alike.
#pragma once

#include <string>

#include "model/state.h"

namespace lumvex::plot {

// A German text (Windows-1252, like the program's other texts) of what the
// next paint shows: the mode, both axes with their titles and plotted
// ranges, the temperatures of the curves in ascending order, and whether the
// locus of the maxima and the band of visible light (`sichtbar`) are shown,
// all as the settings and curves of Z hold them.
std::string Diagrammbeschreibung(const TZustand& Z, bool sichtbar);

} // namespace lumvex::plot
