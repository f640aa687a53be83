// Tests of the desktop program's choice of Qt platform: environment in,
// platform out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/qt/platform_choice.h"

namespace fw::qt {
namespace {

using Kind = PlatformChoice::Kind;

// One row of the table: the variables that are set, whether the Wayland plugin is there, and the
// choice that must follow from the two.
struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    bool plugin;
    Kind kind;
    // A row for Kind::None needs a text here, since an empty one is found in every message; the
    // other kinds never read it.
    const char* says; // part of the message for Kind::None
};

// DISPLAY wins over WAYLAND_DISPLAY: with both set and the plugin there, the choice is still Xcb.
// A QT_QPA_PLATFORM goes before both but is checked too: "wayland" needs the plugin and
// WAYLAND_DISPLAY, "xcb" needs DISPLAY, while "offscreen" passes with neither.
TEST(PlatformChoice, FollowsTheSessionAndThePersonsChoice) {
    const Case cases[] = {
        {"X11 session", {{"DISPLAY", ":0"}}, false, Kind::Xcb, ""},
        {"Wayland session with XWayland",
         {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         true,
         Kind::Xcb,
         ""},
        {"Wayland only, plugin there", {{"WAYLAND_DISPLAY", "wayland-0"}}, true, Kind::Wayland, ""},
        {"Wayland only, no plugin",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         false,
         Kind::None,
         "qt6-wayland"},
        {"no session", {}, true, Kind::None, "DISPLAY"},
        {"empty values count as unset",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         true,
         Kind::None,
         "WAYLAND_DISPLAY"},
        {"the person chose Wayland",
         {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}},
         true,
         Kind::AsChosen,
         ""},
        {"the person chose Wayland, no plugin",
         {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "w"}},
         false,
         Kind::None,
         "qt6-wayland"},
        {"the person chose Wayland, no compositor",
         {{"QT_QPA_PLATFORM", "wayland"}},
         true,
         Kind::None,
         "WAYLAND_DISPLAY"},
        {"the person chose xcb, no display",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}},
         true,
         Kind::None,
         "DISPLAY"},
        {"the person chose offscreen",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         false,
         Kind::AsChosen,
         ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure; the checks below are EXPECTs, so the later rows still run.
        SCOPED_TRACE(c.name);
        // Looks names up in the row, not in the process, so the result does not depend on the
        // session the tests run in.
        const Environment environment = [&c](const char* name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            // DISPLAY="" comes out as nullopt, just as a missing name does, so ChoosePlatform gets
            // no empty value from here.
            if (it == c.environment.end() || it->second.empty())
                return std::nullopt;
            return it->second;
        };
        const PlatformChoice choice = ChoosePlatform(environment, c.plugin);
        EXPECT_EQ(choice.kind, c.kind);
        if (c.kind == Kind::None) {
            EXPECT_NE(choice.message.find(c.says), std::string::npos) << choice.message;
            // The reason has to fit on one line.
            EXPECT_EQ(choice.message.find('\n'), std::string::npos);
        } else {
            EXPECT_TRUE(choice.message.empty());
        }
    }
}

} // namespace
} // namespace fw::qt
