// The software rasteriser behind every drawing call: one-pixel lines, wide
// strokes and boxes in device pixels, clipped to the framebuffer. The
// surface's drawing calls use it, and the framework erases with fillBox.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "surface/gdi.h"
#include "surface/rect.h"

class Framebuffer;

namespace surface {

// A point in device pixels. Callers keep coordinates within +-2^28 so that
// all arithmetic below fits 64 bits.
struct DevicePoint {
    std::int64_t x;
    std::int64_t y;

    static constexpr std::int64_t kLimit = std::int64_t(1) << 28;
    constexpr bool inRange() const {
        return x >= -kLimit && x <= kLimit && y >= -kLimit && y <= kLimit;
    }
};

// How a touched pixel changes: copied to the colour (mix 13) or turned into
// NOT(colour XOR pixel) on red, green and blue (mix 10).
struct Ink {
    COLORREF colour;
    bool invertMix;
};

// The word a copy of `colour` writes into a pixel (what fillBox stores).
std::uint32_t CopyWord(COLORREF colour);

// `pixel` with `colour` blended onto it at weight/255, exactly what
// blendCoverage writes for that weight (255: the colour, 0: the pixel).
std::uint32_t BlendedPixel(std::uint32_t pixel, COLORREF colour, std::uint8_t weight);

// Draws into one framebuffer and marks the box of everything it wrote as
// dirty when it goes out of scope. Never writes outside the buffer. Its
// coordinates are those of the rows the buffer holds: row 0 is the
// buffer's top() (the device context shifts a band's rows there).
class Rasteriser {
public:
    explicit Rasteriser(Framebuffer& target);
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;
    ~Rasteriser();

    // One-pixel line from `from` up to, not including, `to`: where
    // |dx| >= |dy| one pixel per column with y rounded to the nearest row (a
    // tie to the smaller y), otherwise one per row with x rounded (a tie to
    // the smaller x). The set does not depend on the direction.
    void thinLine(DevicePoint from, DevicePoint to, Ink ink);

    // Joins `count` points with a solid pen `width` device pixels wide (>= 2)
    // with round ends and joins, as one shape: every pixel changes at most
    // once (a copying ink may write a pixel more than once, with the same
    // word). A pen of width w centred on coordinate c covers c - w/2
    // (rounded down) up to c - w/2 + w - 1 across the line.
    void wideStroke(const DevicePoint* points, std::size_t count, int width, Ink ink);

    // Fills columns [left, right) of rows [top, bottom).
    void fillBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                 Ink ink);

    // Blends `colour` onto a block of `columns` x `rows` pixels with its
    // top-left at (x, y): coverage[r * columns + c] (0..255) weights pixel
    // (x + c, y + r); 255 writes the colour itself, 0 leaves the pixel.
    void blendCoverage(std::int64_t x, std::int64_t y, const std::uint8_t* coverage, int columns,
                       int rows, COLORREF colour);

    // Copies a block of `columns` x `rows` finished pixels (rows `columns`
    // words apart) with its top-left at (x, y); clipped to the buffer.
    void copyBlock(std::int64_t x, std::int64_t y, const std::uint32_t* block, int columns,
                   int rows);

    // Whether columns [left, right) of rows [top, bottom) lie wholly inside
    // the buffer.
    bool inside(std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom) const {
        return left >= 0 && top >= 0 && right <= width_ && bottom <= height_;
    }

private:
    using PixelBox = Rect<std::int64_t>;
    // The box cut to the buffer (empty if nothing of it lies inside).
    PixelBox clipped(std::int64_t left, std::int64_t top, std::int64_t right,
                     std::int64_t bottom) const {
        return PixelBox{left, top, right, bottom}.clippedTo({0, 0, width_, height_});
    }
    // Widens the box of everything drawn by `box` (not empty). Defined
    // here, as every drawing call of the rasteriser's files ends with it.
    void touch(const PixelBox& box) { dirty_.include(box); }
    // thinLine of a step of one pixel whose start lies inside the buffer.
    void thinStep(DevicePoint from, DevicePoint to, bool xMajor, Ink ink);

    Framebuffer& target_;
    std::uint32_t* pixels_;
    int width_;
    int height_;
    PixelBox dirty_ = PixelBox::none();
};

} // namespace surface
