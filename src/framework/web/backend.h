// The browser backend: window elements as parts of the HTML page (page.js),
// the client areas as canvases, controls and dialogs as HTML controls. The
// page's input reaches the program as events that its event loop waits for;
// with Emscripten's ASYNCIFY the loop (and a dialog's modal loop inside it)
// waits without blocking the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/backend.h"

class TWindow;

namespace fw::web {

// The process's browser backend.
fw::Backend& WebBackend();

// Device pixels per CSS pixel of the page (window.devicePixelRatio, taken
// as 1 to 8): what a canvas of a client area has.
double DevicePixelRatio();

// Shows a message in the page's status line (UTF-8); `error` marks it as one.
void ShowPageMessage(const std::string& utf8Text, bool error);

// Sets the client area of `window` (a window of its own) to w x h pixels.
void SetClientSize(TWindow& window, std::int16_t w, std::int16_t h);

// Ctrl+P and the browser's own print run `command` of `window`, so that
// they print what its menu's print does.
void SetPrintCommand(TWindow& window, std::uint16_t command);

// Runs the event loop until the queue of the page's events is empty and
// every pending paint is on the screen.
void ProcessPendingEvents();

// Lets the browser run for a moment (its rendering, timers and input, which
// then wait in the queue of the page's events), so that a long piece of
// work does not freeze the tab.
void YieldToPage();

// Whether the page takes a person's input: while it does not, its windows
// are inert and their clicks and keys are dropped, not queued.
void TakeInput(bool on);
void HoldScreens(bool on);

} // namespace fw::web
