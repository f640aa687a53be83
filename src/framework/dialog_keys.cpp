// The dialog keyboard rules as decisions on a snapshot of the controls, so
// that every backend moves the focus the same way.
#include "framework/dialog_keys.h"

#include "base/verify.h"

namespace fw {

namespace {

bool IsRadio(const KeyControl& c) {
    return c.kind == TControlKind::AutoRadioButton;
}

bool IsPushButton(const KeyControl& c) {
    return c.kind == TControlKind::PushButton || c.kind == TControlKind::DefPushButton;
}

// The control that stands for a radio group without tab stops: its checked
// radio button, else its first one (-1 if the group has a tab stop).
std::ptrdiff_t GroupStop(std::span<const KeyControl> controls, std::size_t group) {
    std::ptrdiff_t first = -1;
    for (std::size_t j = 0; j < controls.size(); ++j) {
        const KeyControl& o = controls[j];
        // Controls that cannot take the focus are passed over, so a disabled checked radio button
        // does not stand for its group.
        if (o.group != group || !o.canFocus)
            continue;
        if (o.tabStop)
            return -1;
        if (IsRadio(o) && o.checked)
            return std::ptrdiff_t(j);
        if (IsRadio(o) && first < 0)
            first = std::ptrdiff_t(j);
    }
    return first;
}

} // namespace

std::vector<std::size_t> TabStops(std::span<const KeyControl> controls) {
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const KeyControl& c = controls[i];
        if (!c.canFocus)
            continue;
        // With radio buttons 2, 3 and 4 in a group without tab stops and 3 checked, only 3 becomes
        // a stop.
        if (c.tabStop || (IsRadio(c) && GroupStop(controls, c.group) == std::ptrdiff_t(i)))
            stops.push_back(i);
    }
    return stops;
}

std::optional<std::size_t> NextTabStop(std::span<const KeyControl> controls, std::ptrdiff_t current,
                                       bool forward) {
    const std::vector<std::size_t> stops = TabStops(controls);
    if (stops.empty())
        return std::nullopt;
    if (current < 0)
        return forward ? stops.front() : stops.back();
    const std::size_t at = std::size_t(current);
    if (forward) {
        // The stops are in ascending order and compared by index, so the current control need not
        // be a stop itself. With stops 0, 3 and 6, going forward from 4 gives 6, and from 6 wraps
        // to 0.
        for (std::size_t stop : stops)
            if (stop > at)
                return stop;
        return stops.front();
    }
    // The decrement inside the condition lets the unsigned counter reach index 0 without wrapping
    // below it.
    for (std::size_t k = stops.size(); k-- > 0;)
        if (stops[k] < at)
            return stops[k];
    return stops.back();
}

std::optional<std::size_t> NextInGroup(std::span<const KeyControl> controls, std::size_t current,
                                       bool forward) {
    VERIFY(current < controls.size());
    const std::size_t group = controls[current].group;
    const std::size_t n = controls.size();
    for (std::size_t step = 1; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned value from going below zero: with n = 5,
        // current = 1 and step = 3, backward gives 3. Steps stop at n - 1, so the current control
        // is never its own neighbour.
        const std::size_t i = forward ? (current + step) % n : (current + n - step) % n;
        if (controls[i].group == group && controls[i].canFocus)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> EnterTarget(std::span<const KeyControl> controls,
                                       std::ptrdiff_t current) {
    // The sign is tested before the value is used as an index, since -1 means no focus.
    if (current >= 0 && IsPushButton(controls[std::size_t(current)]))
        return std::size_t(current);
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].kind == TControlKind::DefPushButton && controls[i].canFocus)
            return i;
    return std::nullopt;
}

} // namespace fw
