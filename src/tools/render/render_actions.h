// Carries out one action of lumvex-render on the running program, through
// the real windows and dialogs, as a person would. The one way an action
// is applied: the render tool, the browser page (its address) and the
// stress driver use it, each linked with the driver of its backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/render/render_options.h"

class OutputFile;
class TDialog;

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

// Chooses the menu command `command` of `win` and runs `script` once in the
// dialog it opens, after the dialog's set-up; a dialog the script leaves
// open is cancelled. False when the command opened no dialog (the script
// then runs in none later).
bool RunDialog(TLumvexWin& win, std::uint16_t command, std::function<void(TDialog&)> script);

} // namespace lumvex::render
