// The rasteriser's frame: construction over one framebuffer, the box of
// everything drawn (handed to the framebuffer as dirty at the end), and
// the plain box operations: filling a box with an ink and copying a block
// of finished pixels. Lines, wide strokes and blending live in the
// raster_*.cpp files beside this one.
#include "surface/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "surface/framebuffer.h"
#include "surface/raster_runs.h"

namespace surface {

namespace {

std::int64_t clampToInt(std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
}

// Applies `word` to columns [left, right) of rows [top, bottom) of a buffer
// `width` words wide (the box lies inside it). Rows as wide as the buffer
// are one run, so an erase of whole rows runs at memory speed.
template <bool Invert>
void fillRows(std::uint32_t* pixels, int width, std::int64_t left, std::int64_t top,
              std::int64_t right, std::int64_t bottom, std::uint32_t word) {
    const std::int64_t columns = right - left;
    const std::int64_t words = columns * (bottom - top);
    if (columns == width && words <= std::numeric_limits<int>::max()) {
        applyInkRun<Invert>(pixels + top * width, int(words), word);
        return;
    }
    for (std::int64_t y = top; y < bottom; ++y)
        applyInkRun<Invert>(pixels + y * width + left, int(columns), word);
}

} // namespace

std::uint32_t CopyWord(COLORREF colour) {
    return inkWord({colour, false});
}

Rasteriser::Rasteriser(Framebuffer& target)
    : target_(target), pixels_(target.data()), width_(target.width()), height_(target.rows()) {}

Rasteriser::~Rasteriser() {
    if (!dirty_.empty())
        target_.markDirty(int(clampToInt(dirty_.left)), int(clampToInt(dirty_.top)),
                          int(clampToInt(dirty_.right)), int(clampToInt(dirty_.bottom)));
}

void Rasteriser::fillBox(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom, Ink ink) {
    const PixelBox box = clipped(left, top, right, bottom);
    if (box.empty())
        return;
    if (ink.invertMix)
        fillRows<true>(pixels_, width_, box.left, box.top, box.right, box.bottom, inkWord(ink));
    else
        fillRows<false>(pixels_, width_, box.left, box.top, box.right, box.bottom, inkWord(ink));
    touch(box);
}

void Rasteriser::copyBlock(std::int64_t x, std::int64_t y, const std::uint32_t* block, int columns,
                           int rows) {
    const auto [left, top, right, bottom] = clipped(x, y, x + columns, y + rows);
    if (left >= right || top >= bottom)
        return;
    const std::size_t bytes = std::size_t(right - left) * sizeof(std::uint32_t);
    for (std::int64_t py = top; py < bottom; ++py)
        std::memcpy(pixels_ + std::size_t(py) * std::size_t(width_) + left,
                    block + (py - y) * columns + (left - x), bytes);
    touch({left, top, right, bottom});
}

} // namespace surface
