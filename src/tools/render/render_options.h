// The command line of lumvex-render: options and the actions to apply, in
// order, as a person would. Parsing is strict: an unknown option or action,
// or a malformed value, is refused before anything is drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/window.h"

namespace lumvex::render {

enum class ActionKind { Temp, Menu, Ranges, RangesCancel, Width, Press, Move, Release, Print };

struct Action {
    ActionKind kind;
    std::int16_t a = 0;              // temperature, command id, width, x
    std::int16_t b = 0;              // y
    std::vector<std::int16_t> ids{}; // radio buttons of a ranges action
    std::string file{};              // PDF of a print action
};

struct Options {
    int width = 640; // the client area in logical pixels
    int height = 480;
    // The screen's scale factor, as given ("1", "1.5", "2"): the picture has
    // width x height times it device pixels, as the screen shows it then.
    std::string scale = "1";
    std::string png, log, csv;
    std::vector<Action> actions;
};

// A readable name that an action takes in place of a menu command's or a
// range button's number (menu=wien for menu=302, ranges=y150 for 117).
struct NamedId {
    const char* name;
    std::int16_t id;
};

// The menu commands a menu= action may choose, in the menu's order.
std::span<const NamedId> MenuNames();

// The radio buttons of the range dialog a ranges= action may click, in the
// dialog's order.
std::span<const NamedId> RangeButtonNames();

// The largest client area the tool renders (a framebuffer of at most 64 MiB).
constexpr int MaxSide = kLargestWindowSide;
constexpr long long MaxPixels = 16LL * 1024 * 1024;

// A client area's size in device pixels, as its framebuffer has it at a
// scale factor.
struct DeviceSize {
    long long width = 0, height = 0;
    // Whether the tool draws it: 1 to MaxSide a side, MaxPixels in all.
    bool Drawable() const;
    // "24576x6144".
    std::string Text() const;
};
// The device size of a client area of `width` x `height` logical pixels at
// `scale` (> 0).
DeviceSize DeviceSizeOf(int width, int height, double scale);
// What a refusal of a too large size adds, in German: "(erlaubt: ...)".
std::string DeviceSizeLimits();

struct ParseResult {
    std::optional<Options> options;
    std::string error; // set when options is empty: names what was refused and what is allowed
    bool help = false;
};

// Whose words a refusal uses: lumvex-render's options ("--size 9000x100"), or
// the keys of the browser page's address, which hands size=WxH on as
// "--size", "WxH" and takes no other option ("size=9000x100").
enum class Syntax { CommandLine, Address };

ParseResult ParseArguments(const std::vector<std::string>& args,
                           Syntax syntax = Syntax::CommandLine);

// The scale factor of a --scale value: a number above 0 with at most two
// decimals ("2", "1.5", "1.25"); nullopt for anything else.
std::optional<double> ScaleFactor(std::string_view text);

// The text of --help.
const char* UsageText();

} // namespace lumvex::render
