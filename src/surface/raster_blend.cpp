// Blending a colour onto pixels by a coverage weight (0..255), as text
// glyphs are drawn: the blend of one pixel, and a per-thread table of the
// results of one colour over one background for every weight, since text
// mostly falls on a plain background.
#include <array>
#include <cstdint>

#include "surface/raster.h"

namespace surface {

namespace {

// Blends a colour (red and blue as 0x00BB00RR, green as 0x0000GG00) onto
// a pixel with weight alpha/255: dst + (src - dst) * alpha, red and blue in
// one multiplication, green in another; the top byte is kept.
inline std::uint32_t blendPixel(std::uint32_t pixel, std::uint32_t srcRB, std::uint32_t srcG,
                                std::uint32_t alpha) {
    std::uint32_t a = alpha + (alpha >> 7); // 0..256
    std::uint32_t dstRB = pixel & 0x00FF00FFu, dstG = pixel & 0x0000FF00u;
    std::uint32_t rb = (dstRB * (256 - a) + srcRB * a) >> 8;
    std::uint32_t g = (dstG * (256 - a) + srcG * a) >> 8;
    return (rb & 0x00FF00FFu) | (g & 0x0000FF00u) | (pixel & 0xFF000000u);
}

// Blend results of one colour over one background pixel for every weight:
// text mostly falls on a plain background, where a look-up gives exactly
// what blendPixel would. The table is remade for a new colour at once and
// for a new background only after a number of misses, so that a few pixels
// of other colours inside a glyph do not rebuild it each time.
struct BlendTable {
    std::uint32_t background = 0;
    COLORREF colour = 0;
    bool valid = false;
    int misses = 0;
    std::array<std::uint32_t, 256> result{};

    bool matches(COLORREF ink) const { return valid && ink == colour; }

    std::uint32_t miss(std::uint32_t pixel, COLORREF ink, std::uint32_t srcRB, std::uint32_t srcG,
                       std::uint32_t alpha) {
        constexpr int kRebuildAfter = 64;
        if (!valid || ink != colour || ++misses >= kRebuildAfter) {
            for (std::uint32_t a = 0; a < 256; ++a)
                result[a] = blendPixel(pixel, srcRB, srcG, a);
            background = pixel;
            colour = ink;
            valid = true;
            misses = 0;
            return result[alpha];
        }
        return blendPixel(pixel, srcRB, srcG, alpha);
    }
};

BlendTable& blendTable() {
    thread_local BlendTable table;
    return table;
}

} // namespace

std::uint32_t BlendedPixel(std::uint32_t pixel, COLORREF colour, std::uint8_t weight) {
    return blendPixel(pixel, colour & 0x00FF00FFu, colour & 0x0000FF00u, weight);
}

void Rasteriser::blendCoverage(std::int64_t x, std::int64_t y, const std::uint8_t* coverage,
                               int columns, int rows, COLORREF colour) {
    const auto [left, top, right, bottom] = clipped(x, y, x + columns, y + rows);
    if (left >= right || top >= bottom)
        return;
    // Weight 255 gives the colour exactly; weight 0 leaves the pixel as it
    // is. Pixels of the background the last glyph met take their result from
    // its table, the others are blended one by one.
    std::uint32_t srcRB = colour & 0x00FF00FFu, srcG = colour & 0x0000FF00u;
    BlendTable& table = blendTable();
    for (std::int64_t py = top; py < bottom; ++py) {
        std::uint32_t* row = pixels_ + std::size_t(py) * std::size_t(width_);
        const std::uint8_t* weights = coverage + (py - y) * columns - x;
        // A copy of the table's background that never matches while the
        // table is for another colour.
        std::uint64_t background = table.matches(colour) ? table.background : ~std::uint64_t(0);
        for (std::int64_t px = left; px < right; ++px) {
            std::uint32_t pixel = row[px], alpha = weights[px];
            if (pixel == background) {
                row[px] = table.result[alpha];
            } else if (alpha != 0) {
                row[px] = table.miss(pixel, colour, srcRB, srcG, alpha);
                background = table.background;
            }
        }
    }
    touch({left, top, right, bottom});
}

} // namespace surface
