// Wide strokes: a line or polyline drawn with a round pen two or more
// device pixels wide, as the union of the capsules of its segments. A
// copying ink writes each span straight into the pixels (short capsules
// inside the buffer straight from the table); the NOT-XOR mix collects the
// spans, sorts them by row and merges them, so that every pixel changes
// once. The buffers it works in are kept per thread between calls.
#include "base/verify.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "surface/raster.h"
#include "surface/raster_capsules.h"
#include "surface/raster_runs.h"

namespace surface {

namespace {

// Writes each span as a copying ink and widens `box` by it: a pixel met
// twice gets the same word twice, so a copy needs no list.
struct SpanWriter {
    std::uint32_t* pixels;
    int width;
    std::uint32_t word;
    SpanBox& box;
    void operator()(int y, int x0, int x1) {
        copyRun(pixels + std::size_t(y) * std::size_t(width) + x0, x1 - x0, word);
        box.include({x0, y, x1, y + 1});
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

} // namespace

void Rasteriser::wideStroke(const DevicePoint* points, std::size_t count, int width, Ink ink) {
    VERIFY(width >= 2);
    VERIFY(std::all_of(points, points + count, [](DevicePoint p) { return p.inRange(); }));
    if (count == 0 || width < 1 || width_ == 0 || height_ == 0)
        return;
    StrokeScratch& scratch = strokeScratch();
    const CapsuleTable* table = prepareStroke(scratch, width);
    // The shape is the union of the capsules of the segments (a lone tip
    // if no segment has a length). A copy writes the same word however
    // often a pixel is met: its spans go straight to the pixels, and short
    // capsules wholly inside the buffer skip clipping. NOT-XOR must change
    // every pixel once: its spans are merged row by row.
    const ClipBox clip{0, 0, width_, height_};
    const std::uint32_t word = inkWord(ink);
    SpanBox box = SpanBox::none();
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
        touch({box.left, box.top, box.right, box.bottom});
}

} // namespace surface
