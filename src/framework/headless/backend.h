// The headless backend: windows, controls and dialogs as data, no toolkit,
// no display. The framework's core runs unchanged on it (messages, paints
// into the framebuffers, dialogs with their model); nothing is shown and
// nobody types or clicks, so input comes only from a driver. For the
// render tool, whose figures must not wait for a toolkit to start.
#pragma once

#include <cstdint>

#include "framework/backend.h"

namespace fw::headless {

// The backend of the process; choose it with SetBackend.
fw::Backend& HeadlessBackend();

// Runs the posted tasks until none is left; returns whether any ran.
bool RunPostedTasks();

// Gives the window's client area exactly w x h pixels (the outer size
// follows); the size message and the invalidation follow as on a screen.
void SetClientSize(WindowElement& element, int w, int h);
// The device scale of every client area from now on (1 at start): the
// framebuffers have that many device pixels per logical pixel, as on a
// screen of that scale factor. `scale` > 0.
void SetDeviceScale(double scale);

} // namespace fw::headless
