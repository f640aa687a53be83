// How the desktop knows a program: its desktop entry and its window icon.
#pragma once

#include <string_view>

namespace fw::qt {

// Names the program's desktop entry (`desktopFileName`.desktop: Wayland's
// application id, start-up notification) and gives every window its icon:
// the SVG file at `installedIcon` (relative to the program's own folder)
// where it is installed, else `builtInSvg`. Without Qt's SVG support the
// windows keep the standard icon. Call once the application object exists.
void SetDesktopIdentity(const char* desktopFileName, const char* installedIcon,
                        std::string_view builtInSvg);

} // namespace fw::qt
