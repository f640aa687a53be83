#include "surface/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "surface/framebuffer.h"

namespace surface {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// One run of covered pixels of a wide stroke: columns [x0, x1) of row y.
struct Span {
    int y;
    int x0;
    int x1;
};

// Buffers a wide stroke collects its spans in; kept between calls so that
// drawing allocates nothing once they have grown to the largest figure.
struct StrokeScratch {
    std::vector<Span> spans;
    std::vector<Span> byRow;
    std::vector<int> rowStart;
};

StrokeScratch& strokeScratch() {
    thread_local StrokeScratch scratch;
    return scratch;
}

// The word a copy writes, or the word a NOT-XOR mix XORs into the pixel.
std::uint32_t inkWord(Ink ink) {
    return ink.invertMix ? (~ink.colour & kColourBits) : ((ink.colour & kColourBits) | kOpaque);
}

template <bool Invert> inline void applyInk(std::uint32_t& pixel, std::uint32_t word) {
    if constexpr (Invert)
        pixel ^= word;
    else
        pixel = word;
}

template <bool Invert> void applyInkRun(std::uint32_t* row, int count, std::uint32_t word) {
    if constexpr (Invert) {
        for (int i = 0; i < count; ++i)
            row[i] ^= word;
    } else {
        std::fill_n(row, count, word);
    }
}

// A closed interval of real x positions; empty when lo > hi.
struct Interval {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool empty() const { return lo > hi; }
    void hull(Interval other) {
        if (other.empty())
            return;
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
    }
    void intersect(double a, double b) {
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
};

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The x positions on row `y` within `radius` of (cx, cy).
Interval discSection(double cx, double cy, double radius, double y) {
    double dy = y - cy;
    double rest = radius * radius - dy * dy;
    if (rest < 0)
        return {};
    double half = std::sqrt(rest);
    return {cx - half, cx + half};
}

// A segment of a wide stroke and the cross-sections of its capsule (all
// points within the radius of the segment) with pixel rows.
class Capsule {
public:
    Capsule(double ax, double ay, double bx, double by, double radius)
        : ax_(ax), ay_(ay), bx_(bx), by_(by), dx_(bx - ax), dy_(by - ay), radius_(radius) {
        lengthSquared_ = dx_ * dx_ + dy_ * dy_;
        halfWidthTimesLength_ = radius_ * std::sqrt(lengthSquared_);
    }

    double top() const { return std::min(ay_, by_) - radius_; }
    double bottom() const { return std::max(ay_, by_) + radius_; }

    Interval section(double y) const {
        Interval all = discSection(ax_, ay_, radius_, y);
        all.hull(discSection(bx_, by_, radius_, y));
        if (lengthSquared_ > 0)
            all.hull(bandSection(y));
        return all;
    }

private:
    // The part between the two end discs: within the radius of the line
    // and projecting onto the segment itself.
    Interval bandSection(double y) const {
        double ey = y - ay_;
        Interval band{-kUnbounded, kUnbounded};
        double across = dx_ * ey;
        if (dy_ != 0) {
            band.intersect(ax_ + (across - halfWidthTimesLength_) / dy_,
                           ax_ + (across + halfWidthTimesLength_) / dy_);
        } else if (std::abs(across) > halfWidthTimesLength_) {
            return {};
        }
        double along = dy_ * ey;
        if (dx_ != 0) {
            band.intersect(ax_ - along / dx_, ax_ + (lengthSquared_ - along) / dx_);
        } else if (along < 0 || along > lengthSquared_) {
            return {};
        }
        return band;
    }

    double ax_, ay_, bx_, by_, dx_, dy_, radius_;
    double lengthSquared_ = 0;
    double halfWidthTimesLength_ = 0;
};

// Appends the covered spans of one capsule, clipped to width x height.
void collectCapsuleSpans(const Capsule& capsule, int width, int height, std::vector<Span>& out) {
    double firstRow = std::max(std::ceil(capsule.top()), 0.0);
    double lastRow = std::min(std::floor(capsule.bottom()), double(height) - 1);
    for (double y = firstRow; y <= lastRow; y += 1) {
        Interval section = capsule.section(y);
        if (section.empty())
            continue;
        double left = std::max(std::ceil(section.lo), 0.0);
        double right = std::min(std::floor(section.hi), double(width) - 1);
        if (left > right)
            continue;
        out.push_back({int(y), int(left), int(right) + 1});
    }
}

// Orders spans by row (a counting sort over the rows in use) into `out`.
void sortSpansByRow(const std::vector<Span>& spans, int firstRow, int lastRow,
                    std::vector<int>& rowStart, std::vector<Span>& out) {
    std::size_t rows = std::size_t(lastRow - firstRow + 1);
    rowStart.assign(rows + 1, 0);
    for (const Span& s : spans)
        ++rowStart[std::size_t(s.y - firstRow) + 1];
    for (std::size_t r = 0; r < rows; ++r)
        rowStart[r + 1] += rowStart[r];
    out.resize(spans.size());
    for (const Span& s : spans)
        out[std::size_t(rowStart[std::size_t(s.y - firstRow)]++)] = s;
    // rowStart[r] now holds the end of row r; shift back to starts.
    for (std::size_t r = rows; r > 0; --r)
        rowStart[r] = rowStart[r - 1];
    rowStart[0] = 0;
}

std::int64_t clampToInt(std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
}

// Blends one 8-bit channel: dst + (src - dst) * alpha / 255, rounded.
inline std::uint32_t blendChannel(std::uint32_t src, std::uint32_t dst, std::uint32_t alpha) {
    std::uint32_t mixed = src * alpha + dst * (255 - alpha) + 128;
    return (mixed + (mixed >> 8)) >> 8;
}

} // namespace

Rasteriser::Rasteriser(Framebuffer& target)
    : target_(target), pixels_(target.data()), width_(target.width()), height_(target.height()),
      dirtyLeft_(std::numeric_limits<std::int64_t>::max()),
      dirtyTop_(std::numeric_limits<std::int64_t>::max()),
      dirtyRight_(std::numeric_limits<std::int64_t>::min()),
      dirtyBottom_(std::numeric_limits<std::int64_t>::min()) {}

Rasteriser::~Rasteriser() {
    if (dirtyLeft_ < dirtyRight_ && dirtyTop_ < dirtyBottom_)
        target_.markDirty(int(clampToInt(dirtyLeft_)), int(clampToInt(dirtyTop_)),
                          int(clampToInt(dirtyRight_)), int(clampToInt(dirtyBottom_)));
}

void Rasteriser::touch(std::int64_t left, std::int64_t top, std::int64_t right,
                       std::int64_t bottom) {
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyRight_ = std::max(dirtyRight_, right);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
}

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

ThinLineWalk planThinLine(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1,
                          std::int64_t majorLimit) {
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
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, majorLimit);
    ThinLineWalk walk{first, last, 0, 0, 2 * a, 2 * d, e >= 0 ? 1 : -1};
    std::int64_t numerator = 2 * a * (first - pu) + d - bias;
    walk.v = pv + walk.step * (numerator / walk.twoD);
    walk.remainder = numerator % walk.twoD;
    return walk;
}

template <bool Invert>
void runThinLine(ThinLineWalk walk, std::uint32_t* pixels, std::int64_t majorStride,
                 std::int64_t minorStride, std::int64_t minorLimit, std::uint32_t word) {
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
    std::int64_t dx = to.x - from.x, dy = to.y - from.y;
    if ((dx == 0 && dy == 0) || width_ == 0 || height_ == 0)
        return;
    bool xMajor = std::abs(dx) >= std::abs(dy);
    ThinLineWalk walk = xMajor ? planThinLine(from.x, from.y, to.x, to.y, width_)
                               : planThinLine(from.y, from.x, to.y, to.x, height_);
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
        touch(walk.first, vLow, walk.last, vHigh + 1);
    } else {
        touch(vLow, walk.first, vHigh + 1, walk.last);
    }
}

void Rasteriser::fillSpan(int y, int x0, int x1, Ink ink) {
    std::uint32_t* row = pixels_ + std::size_t(y) * std::size_t(width_) + x0;
    if (ink.invertMix)
        applyInkRun<true>(row, x1 - x0, inkWord(ink));
    else
        applyInkRun<false>(row, x1 - x0, inkWord(ink));
}

void Rasteriser::wideStroke(const DevicePoint* points, std::size_t count, int width, Ink ink) {
    if (count == 0 || width < 1 || width_ == 0 || height_ == 0)
        return;
    // Pixel centres sit at whole numbers after this shift: an odd pen is
    // centred on a pixel, an even one on the edge above and left of it.
    double shift = (width % 2 == 1) ? 0.0 : -0.5;
    double radius = width / 2.0;
    StrokeScratch& scratch = strokeScratch();
    scratch.spans.clear();
    auto segment = [&](DevicePoint a, DevicePoint b) {
        Capsule capsule(double(a.x) + shift, double(a.y) + shift, double(b.x) + shift,
                        double(b.y) + shift, radius);
        collectCapsuleSpans(capsule, width_, height_, scratch.spans);
    };
    if (count == 1)
        segment(points[0], points[0]);
    for (std::size_t i = 1; i < count; ++i)
        segment(points[i - 1], points[i]);
    if (scratch.spans.empty())
        return;

    int firstRow = height_, lastRow = -1;
    for (const Span& s : scratch.spans) {
        firstRow = std::min(firstRow, s.y);
        lastRow = std::max(lastRow, s.y);
    }
    sortSpansByRow(scratch.spans, firstRow, lastRow, scratch.rowStart, scratch.byRow);
    int left = width_, right = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        Span* begin = scratch.byRow.data() + scratch.rowStart[std::size_t(row - firstRow)];
        Span* end = scratch.byRow.data() + scratch.rowStart[std::size_t(row - firstRow) + 1];
        if (begin == end)
            continue;
        std::sort(begin, end, [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        // Merge overlapping spans so that every pixel is written once.
        int runStart = begin->x0, runEnd = begin->x1;
        for (Span* s = begin + 1; s != end; ++s) {
            if (s->x0 <= runEnd) {
                runEnd = std::max(runEnd, s->x1);
                continue;
            }
            fillSpan(row, runStart, runEnd, ink);
            left = std::min(left, runStart);
            right = std::max(right, runEnd);
            runStart = s->x0;
            runEnd = s->x1;
        }
        fillSpan(row, runStart, runEnd, ink);
        left = std::min(left, runStart);
        right = std::max(right, runEnd);
    }
    touch(left, firstRow, right, lastRow + 1);
}

void Rasteriser::fillBox(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom, Ink ink) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width_);
    bottom = std::min<std::int64_t>(bottom, height_);
    if (left >= right || top >= bottom)
        return;
    for (std::int64_t y = top; y < bottom; ++y)
        fillSpan(int(y), int(left), int(right), ink);
    touch(left, top, right, bottom);
}

void Rasteriser::blendCoverageRow(std::int64_t x, std::int64_t y, const std::uint8_t* coverage,
                                  int length, COLORREF colour) {
    if (y < 0 || y >= height_)
        return;
    std::int64_t begin = std::max<std::int64_t>(x, 0);
    std::int64_t end = std::min<std::int64_t>(x + length, width_);
    if (begin >= end)
        return;
    std::uint32_t* row = pixels_ + std::size_t(y) * std::size_t(width_);
    std::uint32_t solid = (colour & kColourBits) | kOpaque;
    std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (std::int64_t px = begin; px < end; ++px) {
        std::uint32_t alpha = coverage[px - x];
        if (alpha == 0)
            continue;
        std::uint32_t& pixel = row[px];
        if (alpha == 255) {
            pixel = solid;
            continue;
        }
        std::uint32_t old = pixel;
        pixel = blendChannel(r, old & 0xFF, alpha) |
                (blendChannel(g, (old >> 8) & 0xFF, alpha) << 8) |
                (blendChannel(b, (old >> 16) & 0xFF, alpha) << 16) | (old & kOpaque);
    }
    touch(begin, y, end, y + 1);
}

} // namespace surface
