// Which Qt platform the desktop program starts on. The program places its
// windows itself (the temperature window beside the main window), which a
// Wayland client cannot do; under XWayland it can.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace fw::qt {

struct PlatformChoice {
    enum class Kind {
        AsChosen, // QT_QPA_PLATFORM names a platform that can start: Qt takes it
        Xcb,      // X11 (also XWayland)
        Wayland,  // native Wayland: the compositor places the windows
        None,     // nothing usable: `message` says what is missing
    };
    Kind kind = Kind::None;
    std::string message; // one German line for Kind::None, without the program's name
};

// The environment as the start sees it: the value of a variable, or
// nullopt where it is unset or empty.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// The platform for this environment: the person's own choice
// (QT_QPA_PLATFORM) where it can start; otherwise xcb where an X display is
// there (DISPLAY), native Wayland where only WAYLAND_DISPLAY is and Qt's
// Wayland plugin is installed; otherwise no platform, with a line that says
// what to install or set.
PlatformChoice ChoosePlatform(const Environment& environment, bool waylandPluginInstalled);

} // namespace fw::qt
