/*
 * Picks X11 or Wayland from three environment variables, or answers Kind::None with a German
 * message saying what is missing. A set QT_QPA_PLATFORM is only checked against the session;
 * without it X11 goes before Wayland. The result rests on the two arguments alone.
 */
#include "framework/qt/platform_choice.h"

namespace fw::qt {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

constexpr const char* kNoSession =
    "Keine grafische Sitzung gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt); das "
    "Programm braucht einen Bildschirm.";
constexpr const char* kNoWaylandPlugin =
    "Keine nutzbare grafische Sitzung: die Sitzung bietet nur Wayland, und Qts "
    "Wayland-Anbindung fehlt; bitte das Paket qt6-wayland installieren (oder XWayland, dann "
    "läuft das Programm über X11).";
constexpr const char* kNoDisplay =
    "Keine grafische Sitzung gefunden: QT_QPA_PLATFORM verlangt X11 (xcb), aber DISPLAY ist "
    "nicht gesetzt.";
constexpr const char* kNoWaylandDisplay =
    "Keine grafische Sitzung gefunden: QT_QPA_PLATFORM verlangt Wayland, aber WAYLAND_DISPLAY "
    "ist nicht gesetzt.";

} // namespace

PlatformChoice ChoosePlatform(const Environment& environment, bool waylandPluginInstalled) {
    using Kind = PlatformChoice::Kind;
    // Presence alone counts here; the variable's text is not looked at.
    const bool x11 = environment("DISPLAY").has_value();
    const bool wayland = environment("WAYLAND_DISPLAY").has_value();
    if (const std::optional<std::string> chosen = environment("QT_QPA_PLATFORM")) {
        if (StartsWith(*chosen, "xcb") && !x11)
            return {Kind::None, kNoDisplay};
        if (StartsWith(*chosen, "wayland") && !wayland)
            return {Kind::None, kNoWaylandDisplay};
        if (StartsWith(*chosen, "wayland") && !waylandPluginInstalled)
            return {Kind::None, kNoWaylandPlugin};
        // Other values need no display: "offscreen" passes even with neither variable set.
        return {Kind::AsChosen, {}};
    }
    // With both displays present this yields Xcb, whether or not the Wayland plugin is installed.
    if (x11)
        return {Kind::Xcb, {}};
    if (wayland)
        return waylandPluginInstalled ? PlatformChoice{Kind::Wayland, {}}
                                      : PlatformChoice{Kind::None, kNoWaylandPlugin};
    return {Kind::None, kNoSession};
}

} // namespace fw::qt
