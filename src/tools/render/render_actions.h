// Carries out one action of lumvex-render on the running program, through
// the real windows and dialogs, as a person would.
#pragma once

#include <string>

#include "tools/render/render_options.h"

class OutputFile;

namespace lumvex {
class TLumvexWin;
}

namespace lumvex::render {

// Applies `action` to the main window `win` and lets the program handle
// every event it caused; a print action prints into `printInto` (open),
// which is finished but not committed. Returns false with a German reason in
// `error` when the action could not be carried out (e.g. the printout
// failed).
bool ApplyAction(TLumvexWin& win, const Action& action, OutputFile* printInto, std::string& error);

} // namespace lumvex::render
