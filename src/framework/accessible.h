// What a window tells beyond its pixels: the name and description a screen
// reader gives for it, the on/off state of a menu item, and a small read-out
// beside the mouse pointer. None of it touches a client area's framebuffer;
// a backend without screen readers or pop-ups leaves it out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/message.h"
#include "surface/gdi.h"

namespace fw {

// One line of a pointer read-out: UTF-8 text in a colour.
struct PointerNoteLine {
    std::string utf8Text;
    COLORREF colour = 0;
};

// The name and description (UTF-8) a screen reader gives for the window's
// client area, or for the control itself; an empty text leaves the
// toolkit's own. A change is announced as such.
void SetAccessibleText(HWND window, const std::string& utf8Name,
                       const std::string& utf8Description);

// Command `id` of the window's menu becomes an on/off item showing
// `checked` (a check mark, and its state to a screen reader).
void CheckMenuItem(HWND window, std::uint16_t id, bool checked);

// Shows the read-out `lines` beside the client point (client pixels of
// `window`), outside the client area: in a pop-up of its own that takes no
// focus, kept on the screen, announced to a screen reader. Called again,
// the read-out follows with the new lines.
void ShowPointerNote(HWND window, TPoint client, std::span<const PointerNoteLine> lines);

// Hides the window's read-out, if it shows one.
void HidePointerNote(HWND window);

} // namespace fw
