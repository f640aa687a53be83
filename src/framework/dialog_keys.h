// The keyboard rules of a dialog, on a snapshot of its controls: Tab and
// Shift+Tab move between tab stops, the arrows move within a group, Enter
// chooses the focused push button, else the default push button, else Ok.
// They decide only; the dialog carries out what they pick.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "framework/resource.h"

namespace fw {

// One control of a dialog as the keyboard rules see it.
struct KeyControl {
    TControlKind kind;
    std::size_t group; // controls with the same number form one group
    bool tabStop;      // the template's tab-stop style
    bool canFocus;     // enabled, shown and not a group box
    bool checked;      // an automatic radio button that is checked
};

// The tab stops in template order: every focusable control with the tab-stop
// style, and each radio group without any tab stop as one stop (its checked
// radio button, else its first).
std::vector<std::size_t> TabStops(std::span<const KeyControl> controls);

// Tab (`forward`) or Shift+Tab from the focused control `current` (-1: none):
// the next or previous tab stop, wrapping around; none if there is no stop.
std::optional<std::size_t> NextTabStop(std::span<const KeyControl> controls, std::ptrdiff_t current,
                                       bool forward);

// Down/Right (`forward`) or Up/Left from `current`: the next or previous
// focusable control of its group, wrapping around; none if it is alone.
// `current` must be a valid index.
std::optional<std::size_t> NextInGroup(std::span<const KeyControl> controls, std::size_t current,
                                       bool forward);

// Enter with `current` focused (-1: none): the push button to click, or none
// for the Ok command.
std::optional<std::size_t> EnterTarget(std::span<const KeyControl> controls,
                                       std::ptrdiff_t current);

} // namespace fw
