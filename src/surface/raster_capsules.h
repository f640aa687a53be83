// The shape of a round pen: its tip as pixel offsets per row, the spans of
// a capsule (a segment with round ends) and of a lone tip, clipped to a
// box, and the table of the capsules of all short segments of one width
// that lets a curve of many short segments cost look-ups, not geometry.
// The spans go to a sink (a list for merging, or the pixels directly), so
// the geometry is written once for both.
#pragma once

#include "base/verify.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "surface/raster.h"
#include "surface/raster_runs.h"
#include "surface/rect.h"

namespace surface {

// One run of covered pixels of a wide stroke: columns [x0, x1) of row y.
struct Span {
    int y;
    int x0;
    int x1;
};

// The box of device pixels that spans may use.
using ClipBox = Rect<std::int64_t>;

// Adds columns [x0, x1) of row y to a stroke's spans. A span of the same
// row among the last few that overlaps or touches it is widened instead:
// consecutive segments of a curve cover the same rows, so this keeps the
// list (and the sorting after it) short without changing the union.
inline void addSpan(std::vector<Span>& out, int y, int x0, int x1) {
    constexpr std::size_t kWindow = 4;
    std::size_t n = out.size(), stop = n > kWindow ? n - kWindow : 0;
    for (std::size_t i = n; i > stop; --i) {
        Span& s = out[i - 1];
        if (s.y == y && x0 <= s.x1 && x1 >= s.x0) {
            s.x0 = std::min(s.x0, x0);
            s.x1 = std::max(s.x1, x1);
            return;
        }
    }
    out.push_back({y, x0, x1});
}

// The box a stroke's spans covered, gathered from Rect::none().
using SpanBox = Rect<int>;

// Where the spans of a stroke go, one call per span (columns [x0, x1) of
// row y, inside the buffer): into a list for merging (this one), or
// straight into the pixels (SpanWriter).
struct SpanList {
    std::vector<Span>& spans;
    void operator()(int y, int x0, int x1) { addSpan(spans, y, x0, x1); }
};

inline std::int64_t floorToInt(double v) {
    auto t = std::int64_t(v);
    return t - (double(t) > v);
}
inline std::int64_t ceilToInt(double v) {
    auto t = std::int64_t(v);
    return t + (double(t) < v);
}

// The pixel rows and columns of a round pen tip: for each row offset j
// from the tip's pixel row, the column offsets [left, right] of the pixels
// whose centres lie within the radius (left > right: none). An odd pen is
// centred on a pixel, an even one on the corner above and left of it.
class PenTip {
public:
    // Makes the tip of a pen `width` pixels wide (>= 1).
    void build(int width);

    double radius() const { return radius_; }
    double shift() const { return shift_; }

    // The first and last row offsets that hold pixels of the tip.
    int above() const { return above_; }
    int below() const { return below_; }

    // The column offsets [left, right] of the tip's pixels `j` rows below
    // its own; false when the tip has none there.
    bool row(std::int64_t j, std::int64_t& left, std::int64_t& right) const {
        if (j < -reach_ || j > reach_)
            return false;
        const Offsets& o = offsets_[std::size_t(j + reach_)];
        left = o.left;
        right = o.right;
        return left <= right;
    }

private:
    struct Offsets {
        int left;
        int right;
    };
    double radius_ = 0;
    double shift_ = 0;
    int reach_ = 0;
    int above_ = 0;
    int below_ = 0;
    std::vector<Offsets> offsets_;
};

// Hands `out` the spans of one capsule: the pixels whose centres lie
// within the pen's radius of the segment from a to b, round tips included.
// A capsule is convex, so each row holds one span: the hull of the band
// (the part that projects onto the segment) and the two tips. Clipped to
// `clip`; a and b differ.
template <class Sink>
void collectCapsuleSpans(DevicePoint a, DevicePoint b, const PenTip& tip, const ClipBox& clip,
                         Sink&& out) {
    VERIFY(a.x != b.x || a.y != b.y);
    // Rows first: a segment of a curve far off the buffer costs no geometry.
    std::int64_t first = std::max<std::int64_t>(std::min(a.y, b.y) + tip.above(), clip.top);
    std::int64_t last = std::min<std::int64_t>(std::max(a.y, b.y) + tip.below(), clip.bottom - 1);
    if (first > last)
        return;
    double r = tip.radius();
    double ax = double(a.x) + tip.shift(), ay = double(a.y) + tip.shift();
    double dx = double(b.x - a.x), dy = double(b.y - a.y);
    // Bounds on x at a row as lines x = base + slope * (y - ay): across the
    // segment (within r of its line) and along it (projecting onto it).
    double length = std::sqrt(dx * dx + dy * dy), reach = r * length;
    double loBase = -1e300, loSlope = 0, hiBase = 1e300, hiSlope = 0;
    double loBase2 = -1e300, loSlope2 = 0, hiBase2 = 1e300, hiSlope2 = 0;
    double top = std::min(ay, ay + dy) - r, bottom = std::max(ay, ay + dy) + r;
    if (dy != 0) {
        double k = dx / dy, c = reach / std::abs(dy);
        loBase = ax - c;
        hiBase = ax + c;
        loSlope = hiSlope = k;
    } else {
        top = ay - r;
        bottom = ay + r;
    }
    if (dx != 0) {
        double k = -dy / dx, c = (dx * dx + dy * dy) / dx;
        loBase2 = dx > 0 ? ax : ax + c;
        hiBase2 = dx > 0 ? ax + c : ax;
        loSlope2 = hiSlope2 = k;
    } else {
        top = std::min(ay, ay + dy);
        bottom = std::max(ay, ay + dy);
    }
    // Rows run from a's side to b's, so that the next segment's first rows
    // meet this one's last spans within addSpan's window.
    std::int64_t step = b.y >= a.y ? 1 : -1;
    std::int64_t begin = step > 0 ? first : last, end = (step > 0 ? last : first) + step;
    for (std::int64_t row = begin; row != end; row += step) {
        std::int64_t left = std::numeric_limits<std::int64_t>::max();
        std::int64_t right = std::numeric_limits<std::int64_t>::min();
        std::int64_t l, rt;
        if (tip.row(row - a.y, l, rt)) {
            left = std::min(left, a.x + l);
            right = std::max(right, a.x + rt);
        }
        if (tip.row(row - b.y, l, rt)) {
            left = std::min(left, b.x + l);
            right = std::max(right, b.x + rt);
        }
        double y = double(row);
        if (y >= top && y <= bottom) {
            double ey = y - ay;
            double lo = std::max(loBase + loSlope * ey, loBase2 + loSlope2 * ey);
            double hi = std::min(hiBase + hiSlope * ey, hiBase2 + hiSlope2 * ey);
            lo = std::max(lo, double(clip.left) - 1);
            hi = std::min(hi, double(clip.right));
            if (lo <= hi) {
                std::int64_t bl = ceilToInt(lo), br = floorToInt(hi);
                if (bl <= br) {
                    left = std::min(left, bl);
                    right = std::max(right, br);
                }
            }
        }
        left = std::max<std::int64_t>(left, clip.left);
        right = std::min<std::int64_t>(right, clip.right - 1);
        if (left <= right)
            out(int(row), int(left), int(right) + 1);
    }
}

// Hands `out` a lone tip: the pixels within the radius of one point.
template <class Sink>
void collectTipSpans(DevicePoint p, const PenTip& tip, const ClipBox& clip, Sink&& out) {
    std::int64_t first = std::max<std::int64_t>(p.y + tip.above(), clip.top);
    std::int64_t last = std::min<std::int64_t>(p.y + tip.below(), clip.bottom - 1);
    for (std::int64_t row = first; row <= last; ++row) {
        std::int64_t l, r;
        if (!tip.row(row - p.y, l, r))
            continue;
        std::int64_t left = std::max<std::int64_t>(p.x + l, clip.left);
        std::int64_t right = std::min<std::int64_t>(p.x + r, clip.right - 1);
        if (left <= right)
            out(int(row), int(left), int(right) + 1);
    }
}

// The capsules of all short segments (|dx|, |dy| <= kReach) of one pen
// width, as spans relative to the segment's start: a curve of many short
// segments then costs table look-ups instead of geometry.
class CapsuleTable {
public:
    static constexpr int kReach = 16;

    // Fills the table with the capsules of `tip`.
    void build(const PenTip& tip);

    static bool covers(std::int64_t dx, std::int64_t dy) {
        return dx >= -kReach && dx <= kReach && dy >= -kReach && dy <= kReach;
    }
    // Hands `out` the spans of the capsule from a to a + (dx, dy)
    // (covers() holds), clipped to `clip`.
    template <class Sink>
    void collect(DevicePoint a, std::int64_t dx, std::int64_t dy, const ClipBox& clip,
                 Sink&& out) const {
        VERIFY(covers(dx, dy));
        const Range& range = ranges_[index(int(dx), int(dy))];
        for (std::uint32_t i = range.begin; i < range.end; ++i) {
            const ShortSpan& s = spans_[i];
            std::int64_t row = a.y + s.y;
            if (row < clip.top || row >= clip.bottom)
                continue;
            std::int64_t left = std::max<std::int64_t>(a.x + s.x0, clip.left);
            std::int64_t right = std::min<std::int64_t>(a.x + s.x1 - 1, clip.right - 1);
            if (left <= right)
                out(int(row), int(left), int(right) + 1);
        }
    }

    // Writes the capsule from a to a + (dx, dy) (covers() holds) as
    // `word` straight into `pixels` (rows `stride` words apart) and widens
    // `box` by it, if the whole capsule lies inside `clip`; otherwise
    // writes nothing and returns false. A copying ink's fast path: one
    // check per segment instead of one per span, and forced inline, as a
    // call per segment of a curve costs more than the stores it makes.
    [[gnu::always_inline]] bool copyInside(DevicePoint a, std::int64_t dx, std::int64_t dy,
                                           const ClipBox& clip, std::uint32_t* pixels, int stride,
                                           std::uint32_t word, bool joined, SpanBox& box) const {
        VERIFY(covers(dx, dy));
        const Range& range = ranges_[index(int(dx), int(dy))];
        std::int64_t left = a.x + range.box.left, right = a.x + range.box.right;
        std::int64_t top = a.y + range.box.top, bottom = a.y + range.box.bottom;
        if (left < clip.left || top < clip.top || right > clip.right || bottom > clip.bottom)
            return false;
        const std::ptrdiff_t origin = std::ptrdiff_t(a.y) * stride + std::ptrdiff_t(a.x);
        if (joined) {
            // The tip at a is the previous segment's end, already written.
            const ShortPair* p = rest_.data() + range.restBegin;
            const ShortPair* end = rest_.data() + range.restEnd;
            for (; p != end; ++p)
                pixels[origin + std::ptrdiff_t(p->y) * stride + p->x] = word;
        } else if (range.byPairs) {
            // Local bounds: a pixel store could alias the table's words.
            const std::uint32_t two[2] = {word, word};
            const ShortPair* p = pairs_.data() + range.pairBegin;
            const ShortPair* end = pairs_.data() + range.pairEnd;
            for (; p != end; ++p)
                std::memcpy(pixels + (origin + std::ptrdiff_t(p->y) * stride + p->x), two,
                            sizeof two);
        } else {
            for (std::uint32_t i = range.begin; i < range.end; ++i) {
                const ShortSpan& s = spans_[i];
                copyRun(pixels + (origin + std::ptrdiff_t(s.y) * stride + s.x0), s.x1 - s.x0, word);
            }
        }
        box.include({int(left), int(top), int(right), int(bottom)});
        return true;
    }

private:
    // A capsule's spans [begin, end) in spans_; the same pixels as the
    // two-word stores [pairBegin, pairEnd) in pairs_ if byPairs (every
    // span at least two pixels long).
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::uint32_t pairBegin = 0;
        std::uint32_t pairEnd = 0;
        std::uint32_t restBegin = 0;
        std::uint32_t restEnd = 0;
        bool byPairs = false;
        // The box of the spans relative to the segment's start.
        Rect<std::int8_t> box{};
    };
    static std::size_t index(int dx, int dy) {
        return std::size_t((dy + kReach) * (2 * kReach + 1) + dx + kReach);
    }
    // A span relative to the segment's start: offsets stay within
    // kReach plus the pen's reach, so a byte each keeps the table small.
    struct ShortSpan {
        std::int8_t y;
        std::int8_t x0;
        std::int8_t x1;
    };
    // The start of a store of two words, relative to the segment's start.
    struct ShortPair {
        std::int8_t y;
        std::int8_t x;
    };

    // Appends the two-word stores that cover `spans` exactly (a span n
    // pixels long takes ceil(n / 2), the last one overlapping its
    // neighbour) and records them in `range`; false if a span is shorter
    // than two pixels. Written so, a capsule costs one loop of plain
    // stores, with no branch on the length of each span.
    bool addPairs(const std::vector<Span>& spans, Range& range);

    // Appends the pixels of `spans` outside the tip at the start
    // (`startTip`, spans of a tip at the origin) and records them in
    // `range`: what a segment adds to the one before it in a stroke.
    void addRest(const std::vector<Span>& spans, const std::vector<Span>& startTip, Range& range);

    std::vector<ShortSpan> spans_;
    std::vector<ShortPair> pairs_;
    std::vector<ShortPair> rest_;
    std::vector<Span> one_;
    std::array<Range, (2 * kReach + 1) * (2 * kReach + 1)> ranges_{};
};

} // namespace surface
