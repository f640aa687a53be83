#include "surface/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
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

// Writes `word` into `count` (1..16) words at `run` by two stores of one
// size that overlap in the middle: the span of a stroke, mostly 2 to 4
// pixels, then costs no loop whose end depends on its length.
inline void copyShortRun(std::uint32_t* run, int count, std::uint32_t word) {
    const std::uint32_t block[4] = {word, word, word, word};
    if (count >= 4) {
        if (count > 8) {
            std::memcpy(run + 4, block, sizeof block);
            std::memcpy(run + count - 8, block, sizeof block);
        }
        std::memcpy(run, block, sizeof block);
        std::memcpy(run + count - 4, block, sizeof block);
    } else if (count >= 2) {
        std::memcpy(run, block, 2 * sizeof word);
        std::memcpy(run + count - 2, block, 2 * sizeof word);
    } else {
        run[0] = word;
    }
}

// Writes `word` into `count` words at `run` (none if count <= 0).
inline void copyRun(std::uint32_t* run, int count, std::uint32_t word) {
    if (count <= 16) {
        if (count > 0)
            copyShortRun(run, count, word);
    } else {
        FillWords(run, std::size_t(count), word);
    }
}

template <bool Invert> void applyInkRun(std::uint32_t* row, int count, std::uint32_t word) {
    if constexpr (Invert) {
        // Two words per 64-bit operation: a long run (the cross-hair, the
        // axes) costs half the loads and stores.
        const std::uint64_t pair = std::uint64_t(word) << 32 | word;
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            std::uint64_t two;
            std::memcpy(&two, row + i, sizeof two);
            two ^= pair;
            std::memcpy(row + i, &two, sizeof two);
        }
        if (i < count)
            row[i] ^= word;
    } else {
        copyRun(row, count, word);
    }
}

// Columns left..right and rows top..bottom (inclusive) that spans may use.
struct ClipBox {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
};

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

// The box [left, right) x [top, bottom) a stroke's spans covered; empty
// (left >= right) until widened.
struct SpanBox {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();

    bool empty() const { return left >= right || top >= bottom; }
    void widen(int l, int t, int r, int b) {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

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
    void build(int width) {
        radius_ = width / 2.0;
        shift_ = (width % 2 == 1) ? 0.0 : -0.5;
        reach_ = int(std::ceil(radius_)) + 1;
        offsets_.resize(std::size_t(2 * reach_ + 1));
        for (int j = -reach_; j <= reach_; ++j) {
            double dy = j - shift_;
            double rest = radius_ * radius_ - dy * dy;
            Offsets& o = offsets_[std::size_t(j + reach_)];
            if (rest < 0) {
                o = {1, 0};
                continue;
            }
            double half = std::sqrt(rest);
            o = {int(ceilToInt(shift_ - half)), int(floorToInt(shift_ + half))};
        }
        above_ = reach_;
        below_ = -reach_;
        for (int j = -reach_; j <= reach_; ++j) {
            if (offsets_[std::size_t(j + reach_)].left <= offsets_[std::size_t(j + reach_)].right) {
                above_ = std::min(above_, j);
                below_ = std::max(below_, j);
            }
        }
    }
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
// the columns and rows of `clip` (inclusive); a and b must differ.
template <class Sink>
void collectCapsuleSpans(DevicePoint a, DevicePoint b, const PenTip& tip, const ClipBox& clip,
                         Sink&& out) {
    // Rows first: a segment of a curve far off the buffer costs no geometry.
    std::int64_t first = std::max<std::int64_t>(std::min(a.y, b.y) + tip.above(), clip.top);
    std::int64_t last = std::min<std::int64_t>(std::max(a.y, b.y) + tip.below(), clip.bottom);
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
            hi = std::min(hi, double(clip.right) + 1);
            if (lo <= hi) {
                std::int64_t bl = ceilToInt(lo), br = floorToInt(hi);
                if (bl <= br) {
                    left = std::min(left, bl);
                    right = std::max(right, br);
                }
            }
        }
        left = std::max<std::int64_t>(left, clip.left);
        right = std::min<std::int64_t>(right, clip.right);
        if (left <= right)
            out(int(row), int(left), int(right) + 1);
    }
}

// Hands `out` a lone tip: the pixels within the radius of one point.
template <class Sink>
void collectTipSpans(DevicePoint p, const PenTip& tip, const ClipBox& clip, Sink&& out) {
    std::int64_t first = std::max<std::int64_t>(p.y + tip.above(), clip.top);
    std::int64_t last = std::min<std::int64_t>(p.y + tip.below(), clip.bottom);
    for (std::int64_t row = first; row <= last; ++row) {
        std::int64_t l, r;
        if (!tip.row(row - p.y, l, r))
            continue;
        std::int64_t left = std::max<std::int64_t>(p.x + l, clip.left);
        std::int64_t right = std::min<std::int64_t>(p.x + r, clip.right);
        if (left <= right)
            out(int(row), int(left), int(right) + 1);
    }
}

// A clip box wider than any table entry.
constexpr ClipBox kUnclipped{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};

// The capsules of all short segments (|dx|, |dy| <= kReach) of one pen
// width, as spans relative to the segment's start: a curve of many short
// segments then costs table look-ups instead of geometry.
class CapsuleTable {
public:
    static constexpr int kReach = 16;

    void build(const PenTip& tip) {
        spans_.clear();
        pairs_.clear();
        rest_.clear();
        std::vector<Span> startTip;
        collectTipSpans({0, 0}, tip, kUnclipped, SpanList{startTip});
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
                Range& range = ranges_[index(dx, dy)];
                // Each capsule on its own, so that none merges into the last.
                one_.clear();
                if (dx != 0 || dy != 0)
                    collectCapsuleSpans({0, 0}, {dx, dy}, tip, kUnclipped, SpanList{one_});
                range.begin = std::uint32_t(spans_.size());
                SpanBox box;
                for (const Span& s : one_) {
                    spans_.push_back({std::int8_t(s.y), std::int8_t(s.x0), std::int8_t(s.x1)});
                    box.widen(s.x0, s.y, s.x1, s.y + 1);
                }
                range.end = std::uint32_t(spans_.size());
                range.byPairs = addPairs(one_, range);
                addRest(one_, startTip, range);
                if (!box.empty())
                    range.box = {std::int8_t(box.left), std::int8_t(box.top),
                                 std::int8_t(box.right), std::int8_t(box.bottom)};
            }
    }
    static bool covers(std::int64_t dx, std::int64_t dy) {
        return dx >= -kReach && dx <= kReach && dy >= -kReach && dy <= kReach;
    }
    // Hands `out` the spans of the capsule from a to a + (dx, dy)
    // (covers() must hold), clipped to `clip`.
    template <class Sink>
    void collect(DevicePoint a, std::int64_t dx, std::int64_t dy, const ClipBox& clip,
                 Sink&& out) const {
        const Range& range = ranges_[index(int(dx), int(dy))];
        for (std::uint32_t i = range.begin; i < range.end; ++i) {
            const ShortSpan& s = spans_[i];
            std::int64_t row = a.y + s.y;
            if (row < clip.top || row > clip.bottom)
                continue;
            std::int64_t left = std::max<std::int64_t>(a.x + s.x0, clip.left);
            std::int64_t right = std::min<std::int64_t>(a.x + s.x1 - 1, clip.right);
            if (left <= right)
                out(int(row), int(left), int(right) + 1);
        }
    }

    // Writes the capsule from a to a + (dx, dy) (covers() must hold) as
    // `word` straight into `pixels` (rows `stride` words apart) and widens
    // `box` by it, if the whole capsule lies inside `clip`; otherwise
    // writes nothing and returns false. A copying ink's fast path: one
    // check per segment instead of one per span.
    bool copyInside(DevicePoint a, std::int64_t dx, std::int64_t dy, const ClipBox& clip,
                    std::uint32_t* pixels, int stride, std::uint32_t word, bool joined,
                    SpanBox& box) const {
        const Range& range = ranges_[index(int(dx), int(dy))];
        std::int64_t left = a.x + range.box.left, right = a.x + range.box.right;
        std::int64_t top = a.y + range.box.top, bottom = a.y + range.box.bottom;
        if (left < clip.left || top < clip.top || right > clip.right + 1 ||
            bottom > clip.bottom + 1)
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
        box.widen(int(left), int(top), int(right), int(bottom));
        return true;
    }

private:
    // The box of a capsule's spans relative to the segment's start:
    // columns [left, right), rows [top, bottom).
    struct ShortBox {
        std::int8_t left = 0;
        std::int8_t top = 0;
        std::int8_t right = 0;
        std::int8_t bottom = 0;
    };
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
        ShortBox box;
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
    bool addPairs(const std::vector<Span>& spans, Range& range) {
        range.pairBegin = range.pairEnd = std::uint32_t(pairs_.size());
        for (const Span& s : spans)
            if (s.x1 - s.x0 < 2)
                return false;
        for (const Span& s : spans) {
            for (int x = s.x0; x + 2 < s.x1; x += 2)
                pairs_.push_back({std::int8_t(s.y), std::int8_t(x)});
            pairs_.push_back({std::int8_t(s.y), std::int8_t(s.x1 - 2)});
        }
        range.pairEnd = std::uint32_t(pairs_.size());
        return true;
    }

    // Appends the pixels of `spans` outside the tip at the start
    // (`startTip`, spans of a tip at the origin) and records them in
    // `range`: what a segment adds to the one before it in a stroke.
    void addRest(const std::vector<Span>& spans, const std::vector<Span>& startTip, Range& range) {
        range.restBegin = std::uint32_t(rest_.size());
        for (const Span& s : spans) {
            int t0 = 0, t1 = 0;
            for (const Span& t : startTip)
                if (t.y == s.y) {
                    t0 = t.x0;
                    t1 = t.x1;
                }
            for (int x = s.x0; x < s.x1; ++x)
                if (x < t0 || x >= t1)
                    rest_.push_back({std::int8_t(s.y), std::int8_t(x)});
        }
        range.restEnd = std::uint32_t(rest_.size());
    }

    std::vector<ShortSpan> spans_;
    std::vector<ShortPair> pairs_;
    std::vector<ShortPair> rest_;
    std::vector<Span> one_;
    std::array<Range, (2 * kReach + 1) * (2 * kReach + 1)> ranges_{};
};

// Writes each span as a copying ink and widens `box` by it: a pixel met
// twice gets the same word twice, so a copy needs no list.
struct SpanWriter {
    std::uint32_t* pixels;
    int width;
    std::uint32_t word;
    SpanBox& box;
    void operator()(int y, int x0, int x1) {
        copyRun(pixels + std::size_t(y) * std::size_t(width) + x0, x1 - x0, word);
        box.widen(x0, y, x1, y + 1);
    }
};

// Lets a sink take a whole short capsule at once: a list takes it span by
// span (false), a writer straight from the table when it lies inside the
// buffer.
inline bool takeWholeCapsule(SpanList&, const CapsuleTable&, DevicePoint, std::int64_t,
                             std::int64_t, const ClipBox&, bool) {
    return false;
}
inline bool takeWholeCapsule(SpanWriter& out, const CapsuleTable& table, DevicePoint a,
                             std::int64_t dx, std::int64_t dy, const ClipBox& clip, bool joined) {
    return table.copyInside(a, dx, dy, clip, out.pixels, out.width, out.word, joined, out.box);
}

// Pen widths from 2 up to this + 1 keep a table of short capsules.
constexpr int kTabledWidths = 7;
// The table's offsets (segment, tip and one past a span's end) fit a byte.
static_assert(CapsuleTable::kReach + (kTabledWidths + 1) / 2 + 2 <= 127);

// Buffers a wide stroke collects its spans in; kept between calls so that
// drawing allocates nothing once they have grown to the largest figure.
struct StrokeScratch {
    PenTip tip;
    int tipWidth = 0;
    // Tables of short capsules for the pen widths used so far (index
    // width - 2), made on first use of a width. Each is some 35 kB, so only
    // the widths in use are held, and the scratch itself stays small enough
    // for every thread of the process to carry.
    std::array<std::unique_ptr<CapsuleTable>, kTabledWidths> tables;
    std::vector<Span> spans;
    std::vector<Span> byRow;
    std::vector<int> rowStart;
};

StrokeScratch& strokeScratch() {
    thread_local StrokeScratch scratch;
    return scratch;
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

// Orders the spans of one row by their first column: insertion sort for
// the few spans a row of a curve has, the library sort for many.
void sortByStart(Span* begin, Span* end) {
    if (end - begin > 24) {
        std::sort(begin, end, [](const Span& a, const Span& b) { return a.x0 < b.x0; });
        return;
    }
    for (Span* i = begin + 1; i < end; ++i) {
        Span value = *i;
        Span* j = i;
        for (; j > begin && (j - 1)->x0 > value.x0; --j)
            *j = *(j - 1);
        *j = value;
    }
}

// XORs the row-sorted spans of `scratch` in rows firstRow..lastRow into a
// buffer `width` pixels wide, merged so that each pixel changes once.
SpanBox fillSortedSpans(StrokeScratch& scratch, int firstRow, int lastRow, std::uint32_t* pixels,
                        int width, std::uint32_t word) {
    SpanBox box{width, firstRow, 0, lastRow + 1};
    for (int row = firstRow; row <= lastRow; ++row) {
        Span* begin = scratch.byRow.data() + scratch.rowStart[std::size_t(row - firstRow)];
        Span* end = scratch.byRow.data() + scratch.rowStart[std::size_t(row - firstRow) + 1];
        if (begin == end)
            continue;
        sortByStart(begin, end);
        std::uint32_t* line = pixels + std::size_t(row) * std::size_t(width);
        int runStart = begin->x0, runEnd = begin->x1;
        for (Span* s = begin + 1; s != end; ++s) {
            if (s->x0 <= runEnd) {
                runEnd = std::max(runEnd, s->x1);
                continue;
            }
            applyInkRun<true>(line + runStart, runEnd - runStart, word);
            runStart = s->x0;
            runEnd = s->x1;
        }
        applyInkRun<true>(line + runStart, runEnd - runStart, word);
        box.left = std::min(box.left, int(begin->x0));
        box.right = std::max(box.right, runEnd);
    }
    return box;
}

// Hands `out` the spans of a wide stroke through `points` with the tip
// and table (null: none for this width) of `scratch`, clipped to `clip`:
// the capsules of the segments, or a lone tip if no segment has a length.
template <class Sink>
void strokeSpans(const DevicePoint* points, std::size_t count, const StrokeScratch& scratch,
                 const CapsuleTable* table, const ClipBox& clip, Sink& out) {
    bool moved = false;
    for (std::size_t i = 1; i < count; ++i) {
        DevicePoint a = points[i - 1], b = points[i];
        std::int64_t dx = b.x - a.x, dy = b.y - a.y;
        if (dx == 0 && dy == 0)
            continue;
        // After the first segment, the tip at a is the last one's end.
        const bool joined = moved;
        moved = true;
        if (table != nullptr && CapsuleTable::covers(dx, dy)) {
            if (!takeWholeCapsule(out, *table, a, dx, dy, clip, joined))
                table->collect(a, dx, dy, clip, out);
        } else {
            collectCapsuleSpans(a, b, scratch.tip, clip, out);
        }
    }
    if (!moved)
        collectTipSpans(points[0], scratch.tip, clip, out);
}

// Merges the spans of `scratch` row by row and XORs them into a buffer
// `width` x `height`, so that each pixel changes once; the box they covered.
SpanBox fillMergedSpans(StrokeScratch& scratch, std::uint32_t* pixels, int width, int height,
                        std::uint32_t word) {
    int firstRow = height, lastRow = -1;
    for (const Span& s : scratch.spans) {
        firstRow = std::min(firstRow, s.y);
        lastRow = std::max(lastRow, s.y);
    }
    sortSpansByRow(scratch.spans, firstRow, lastRow, scratch.rowStart, scratch.byRow);
    return fillSortedSpans(scratch, firstRow, lastRow, pixels, width, word);
}

// Makes the tip of a pen `width` pixels wide current in `scratch`; its
// table of short capsules (built on first use), or null for a width
// without one.
const CapsuleTable* prepareStroke(StrokeScratch& scratch, int width) {
    if (scratch.tipWidth != width) {
        scratch.tip.build(width);
        scratch.tipWidth = width;
    }
    if (width < 2 || width - 2 >= kTabledWidths)
        return nullptr;
    std::size_t t = std::size_t(width - 2);
    if (!scratch.tables[t]) {
        scratch.tables[t] = std::make_unique<CapsuleTable>();
        scratch.tables[t]->build(scratch.tip);
    }
    return scratch.tables[t].get();
}

std::int64_t clampToInt(std::int64_t v) {
    return std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
}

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

std::uint32_t CopyWord(COLORREF colour) {
    return inkWord({colour, false});
}

std::uint32_t BlendedPixel(std::uint32_t pixel, COLORREF colour, std::uint8_t weight) {
    return blendPixel(pixel, colour & 0x00FF00FFu, colour & 0x0000FF00u, weight);
}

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
        touch(walk.first, vLow, walk.last, vHigh + 1);
    } else {
        touch(vLow, walk.first, vHigh + 1, walk.last);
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
        touch(from.x, std::min(from.y, to.y), from.x + 1, std::max(from.y, to.y) + 1);
    else
        touch(std::min(from.x, to.x), from.y, std::max(from.x, to.x) + 1, from.y + 1);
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
    StrokeScratch& scratch = strokeScratch();
    const CapsuleTable* table = prepareStroke(scratch, width);
    // The shape is the union of the capsules of the segments (a lone tip
    // if no segment has a length). A copy writes the same word however
    // often a pixel is met: its spans go straight to the pixels, and short
    // capsules wholly inside the buffer skip clipping. NOT-XOR must change
    // every pixel once: its spans are merged row by row.
    const ClipBox clip{0, 0, width_ - 1, height_ - 1};
    const std::uint32_t word = inkWord(ink);
    SpanBox box;
    if (ink.invertMix) {
        scratch.spans.clear();
        SpanList list{scratch.spans};
        strokeSpans(points, count, scratch, table, clip, list);
        if (!scratch.spans.empty())
            box = fillMergedSpans(scratch, pixels_, width_, height_, word);
    } else {
        SpanWriter writer{pixels_, width_, word, box};
        strokeSpans(points, count, scratch, table, clip, writer);
    }
    if (!box.empty())
        touch(box.left, box.top, box.right, box.bottom);
}

void Rasteriser::fillBox(std::int64_t left, std::int64_t top, std::int64_t right,
                         std::int64_t bottom, Ink ink) {
    const PixelBox box = clipped(left, top, right, bottom);
    if (box.empty())
        return;
    for (std::int64_t y = box.top; y < box.bottom; ++y)
        fillSpan(int(y), int(box.left), int(box.right), ink);
    touch(box.left, box.top, box.right, box.bottom);
}

Rasteriser::PixelBox Rasteriser::clipped(std::int64_t left, std::int64_t top, std::int64_t right,
                                         std::int64_t bottom) const {
    return {std::max<std::int64_t>(left, 0), std::max<std::int64_t>(top, 0),
            std::min<std::int64_t>(right, width_), std::min<std::int64_t>(bottom, height_)};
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
    touch(left, top, right, bottom);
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
    touch(left, top, right, bottom);
}

} // namespace surface
