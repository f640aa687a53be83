// One-pixel lines: the walk along the major axis with the minor coordinate
// rounded to the nearest pixel (a tie to the smaller), planned so that a
// line far outside the buffer is clipped before any pixel is stepped, and
// the one-step line of most curve segments without a walk at all.
#include "base/verify.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "surface/raster.h"
#include "surface/raster_runs.h"

namespace surface {

namespace {

// Walks the pixels of a one-pixel line along its major axis `u` (x or y),
// rounding the minor coordinate `v` to the nearest, ties to the smaller.
struct ThinLineWalk {
    std::int64_t first;     // first major coordinate drawn
    std::int64_t last;      // one past the last
    std::int64_t v;         // minor coordinate at `first`
    std::int64_t remainder; // of the exact minor position, in 1/(2D) steps
    std::int64_t increment; // remainder growth per major step
    std::int64_t twoD;      // remainder wrap
    std::int64_t step;      // minor change on a wrap: +1 or -1
};

// floor(n / d) for d > 0.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Plans the walk over major coordinates [0, majorLimit) whose minor
// coordinate can fall in [0, minorLimit): the segment is clipped on both
// axes before stepping, so no off-screen stretch is walked. The minor
// bound is widened by a pixel; the walk still checks each pixel.
ThinLineWalk planThinLine(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1,
                          std::int64_t majorLimit, std::int64_t minorLimit) {
    // Work from the end with the smaller major coordinate so that both
    // directions round alike; only the excluded end differs.
    std::int64_t pu = u0, pv = v0, qu = u1, qv = v1;
    std::int64_t first = u0, last = u1;
    if (u1 < u0) {
        std::swap(pu, qu);
        std::swap(pv, qv);
        first = u1 + 1;
        last = u0 + 1;
    }
    std::int64_t d = qu - pu;
    std::int64_t e = qv - pv;
    std::int64_t a = std::abs(e);
    // Halves round towards the smaller minor coordinate: down when v grows
    // along the walk, up when it shrinks.
    std::int64_t bias = e > 0 ? 1 : 0;
    const bool inside =
        first >= 0 && last <= majorLimit && std::min(pv, qv) >= 0 && std::max(pv, qv) < minorLimit;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, majorLimit);
    if (inside) {
        // Both ends inside (the common case): nothing to clip.
    } else if (a == 0) {
        if (pv < 0 || pv >= minorLimit)
            last = first;
    } else {
        // The exact line is within minor [-1, minorLimit] for u in
        // [pu + low * d / a, pu + high * d / a].
        std::int64_t low = e > 0 ? -1 - pv : pv - minorLimit;
        std::int64_t high = e > 0 ? minorLimit - pv : pv + 1;
        first = std::max(first, pu + floorDiv(low * d, a) - 1);
        last = std::min(last, pu + floorDiv(high * d, a) + 2);
    }
    if (first >= last)
        return {0, 0, 0, 0, 0, 1, 1};
    ThinLineWalk walk{first, last, 0, 0, 2 * a, 2 * d, e >= 0 ? 1 : -1};
    std::int64_t numerator = 2 * a * (first - pu) + d - bias;
    if (numerator < walk.twoD) { // not clipped at the start: no division needed
        walk.v = pv;
        walk.remainder = numerator;
        return walk;
    }
    walk.v = pv + walk.step * (numerator / walk.twoD);
    walk.remainder = numerator % walk.twoD;
    return walk;
}

template <bool Invert>
void runThinLine(ThinLineWalk walk, std::uint32_t* pixels, std::int64_t majorStride,
                 std::int64_t minorStride, std::int64_t minorLimit, std::uint32_t word) {
    if (walk.increment == 0) {
        // Parallel to an axis (the cross-hair, the axes): one row or column.
        if (walk.v < 0 || walk.v >= minorLimit)
            return;
        std::uint32_t* start = pixels + walk.first * majorStride + walk.v * minorStride;
        const std::int64_t count = walk.last - walk.first;
        if (majorStride == 1) {
            applyInkRun<Invert>(start, int(count), word);
            return;
        }
        for (std::int64_t i = 0; i < count; ++i)
            applyInk<Invert>(start[i * majorStride], word);
        return;
    }
    for (std::int64_t u = walk.first; u < walk.last; ++u) {
        if (walk.v >= 0 && walk.v < minorLimit)
            applyInk<Invert>(pixels[u * majorStride + walk.v * minorStride], word);
        walk.remainder += walk.increment;
        if (walk.remainder >= walk.twoD) {
            walk.remainder -= walk.twoD;
            walk.v += walk.step;
        }
    }
}

} // namespace

void Rasteriser::thinLine(DevicePoint from, DevicePoint to, Ink ink) {
    VERIFY(from.inRange() && to.inRange());
    std::int64_t dx = to.x - from.x, dy = to.y - from.y;
    if ((dx == 0 && dy == 0) || width_ == 0 || height_ == 0)
        return;
    bool xMajor = std::abs(dx) >= std::abs(dy);
    if (std::max(std::abs(dx), std::abs(dy)) == 1 && from.x >= 0 && from.x < width_ &&
        from.y >= 0 && from.y < height_) {
        // One step (most of a curve): the line is the pixel at `from`.
        thinStep(from, to, xMajor, ink);
        return;
    }
    ThinLineWalk walk = xMajor ? planThinLine(from.x, from.y, to.x, to.y, width_, height_)
                               : planThinLine(from.y, from.x, to.y, to.x, height_, width_);
    if (walk.first >= walk.last)
        return;
    std::int64_t majorStride = xMajor ? 1 : width_;
    std::int64_t minorStride = xMajor ? width_ : 1;
    std::int64_t minorLimit = xMajor ? height_ : width_;
    std::uint32_t word = inkWord(ink);
    if (ink.invertMix)
        runThinLine<true>(walk, pixels_, majorStride, minorStride, minorLimit, word);
    else
        runThinLine<false>(walk, pixels_, majorStride, minorStride, minorLimit, word);
    std::int64_t vLow = std::min(from.x, to.x), vHigh = std::max(from.x, to.x);
    if (xMajor) {
        vLow = std::min(from.y, to.y);
        vHigh = std::max(from.y, to.y);
        touch({walk.first, vLow, walk.last, vHigh + 1});
    } else {
        touch({vLow, walk.first, vHigh + 1, walk.last});
    }
}

void Rasteriser::thinStep(DevicePoint from, DevicePoint to, bool xMajor, Ink ink) {
    std::uint32_t& pixel = pixels_[std::size_t(from.y) * std::size_t(width_) + from.x];
    if (ink.invertMix)
        applyInk<true>(pixel, inkWord(ink));
    else
        applyInk<false>(pixel, inkWord(ink));
    // The same box as a walk over the step marks: its minor range spans
    // both ends.
    if (xMajor)
        touch({from.x, std::min(from.y, to.y), from.x + 1, std::max(from.y, to.y) + 1});
    else
        touch({std::min(from.x, to.x), from.y, std::max(from.x, to.x) + 1, from.y + 1});
}

} // namespace surface
