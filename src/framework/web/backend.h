// The browser backend: window elements as parts of the HTML page (page.js),
// the client areas as canvases, controls and dialogs as HTML controls. The
// page's input reaches the program as events that its event loop waits for;
// with Emscripten's ASYNCIFY the loop (and a dialog's modal loop inside it)
// waits without blocking the browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/backend.h"

class TScrollBar;
class TWindow;

namespace fw::web {

// The process's browser backend.
fw::Backend& WebBackend();

// Device pixels per CSS pixel of the page (window.devicePixelRatio).
double DevicePixelRatio();

// Shows a message in the page's status line (UTF-8); `error` marks it as one.
void ShowPageMessage(const std::string& utf8Text, bool error);

// Sets the client area of `window` (a window of its own) to w x h pixels.
void SetClientSize(TWindow& window, std::int16_t w, std::int16_t h);

// What a screen reader is told of a window's client area, in the program's
// texts (Windows-1252): an image with a name, its description and the menu
// items that are shown as check boxes, both asked anew after every paint.
struct MenuCheck {
    std::uint16_t command;
    bool checked;
};
struct ClientDescription {
    std::string name;
    std::function<std::string()> describe;
    std::function<std::vector<MenuCheck>()> checks;
};
void DescribeClient(TWindow& window, ClientDescription description);

// A screen reader hears `bar` as a slider named `name` whose value is its
// position followed by `unit` ("3000 K"); program texts (Windows-1252).
void NameSlider(TScrollBar& bar, const std::string& name, const std::string& unit);

// Ctrl+P and the browser's own print run `command` of `window`, so that
// they print what its menu's print does.
void SetPrintCommand(TWindow& window, std::uint16_t command);

// Runs the event loop until the queue of the page's events is empty and
// every pending paint is on the screen.
void ProcessPendingEvents();

} // namespace fw::web
