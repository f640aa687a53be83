// The browser backend's event loop: the page's events (five numbers from
// page.js) handed to the core, the posted tasks, and the changed pixels of
// every window copied to its canvas before the loop waits for the page.
#pragma once

#include <map>
#include <vector>

#include "framework/backend.h"
#include "surface/rect.h"

namespace fw::web {

// The page's state on the program's side: the queue of events and tasks,
// the windows whose pixels must go to the screen, whether the loop ends.
struct Loop {
    TaskQueue tasks;
    std::map<HWND, std::vector<TRect>> dirty;
    bool quit = false;
    int exitCode = 0;
    bool boxOpen = false;
};

// The one loop of the page.
Loop& TheLoop();

// Runs every pending paint and hands the changed pixels to the canvases.
void FlushScreens();

// One turn of the loop: the posted tasks, the screens, then one event of
// the page (waiting for it only when `wait` is set and no task ran: a task
// may have ended what the caller waits for, such as a modal dialog).
void Turn(bool wait);

} // namespace fw::web
