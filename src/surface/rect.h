// The one rectangle type of the surface and the framework: columns
// [left, right) and rows [top, bottom), in the integer type the coordinates
// need (16-bit logical units for the program's TRect, 64-bit device pixels
// in the rasteriser, bytes in its tables). A rectangle with left >= right or
// top >= bottom is empty.
#pragma once

#include <algorithm>
#include <limits>

namespace surface {

template <class T> struct Rect {
    T left;
    T top;
    T right;
    T bottom;

    // The start of a bounding box gathered with include(): empty, and every
    // rectangle included into it replaces it whole.
    static constexpr Rect none() {
        return {std::numeric_limits<T>::max(), std::numeric_limits<T>::max(),
                std::numeric_limits<T>::lowest(), std::numeric_limits<T>::lowest()};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    constexpr bool empty() const { return left >= right || top >= bottom; }

    // The part of this rectangle inside `bounds` (empty if none).
    constexpr Rect clippedTo(const Rect& bounds) const {
        return {std::max(left, bounds.left), std::max(top, bounds.top),
                std::min(right, bounds.right), std::min(bottom, bounds.bottom)};
    }

    // Whether `inner` lies wholly inside this rectangle.
    constexpr bool contains(const Rect& inner) const {
        return left <= inner.left && top <= inner.top && right >= inner.right &&
               bottom >= inner.bottom;
    }

    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr Rect united(const Rect& other) const {
        if (other.empty())
            return *this;
        if (empty())
            return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    // Grows to cover `other`, which is not empty, without a test: this
    // rectangle is none() or not empty (the drawing loops' bounding box).
    constexpr void include(const Rect& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

} // namespace surface
