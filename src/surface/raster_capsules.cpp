// Building the tip of a round pen and the table of short capsules of one
// pen width. Each is made once per width and thread, from the same span
// geometry that draws the long segments.
#include "surface/raster_capsules.h"

#include "base/verify.h"

namespace surface {

namespace {

// A clip box wider than any table entry.
constexpr ClipBox kUnclipped{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};

} // namespace

void PenTip::build(int width) {
    VERIFY(width >= 1);
    radius_ = width / 2.0;
    // An even pen's centre lies half a pixel up and left. With width 4, row 0 has dy = 0.5 and
    // half about 1.94, giving offsets -2 to 1, four pixels.
    shift_ = (width % 2 == 1) ? 0.0 : -0.5;
    reach_ = int(std::ceil(radius_)) + 1;
    offsets_.resize(std::size_t(2 * reach_ + 1));
    for (int j = -reach_; j <= reach_; ++j) {
        double dy = j - shift_;
        double rest = radius_ * radius_ - dy * dy;
        Offsets& o = offsets_[std::size_t(j + reach_)];
        // The row misses the circle. Storing left > right marks it empty and keeps a negative
        // number out of the square root.
        if (rest < 0) {
            o = {1, 0};
            continue;
        }
        double half = std::sqrt(rest);
        o = {int(ceilToInt(shift_ - half)), int(floorToInt(shift_ + half))};
    }
    // Both start at the opposite extreme, so the first row that holds pixels sets them both.
    above_ = reach_;
    below_ = -reach_;
    for (int j = -reach_; j <= reach_; ++j) {
        if (offsets_[std::size_t(j + reach_)].left <= offsets_[std::size_t(j + reach_)].right) {
            above_ = std::min(above_, j);
            below_ = std::max(below_, j);
        }
    }
}

void CapsuleTable::build(const PenTip& tip) {
    spans_.clear();
    pairs_.clear();
    rest_.clear();
    std::vector<Span> startTip;
    // Each capsule in the table starts at the origin, so one start tip serves all of them in
    // addRest.
    collectTipSpans({0, 0}, tip, kUnclipped, SpanList{startTip});
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx) {
            Range& range = ranges_[index(dx, dy)];
            // Each capsule on its own, so that none merges into the last.
            one_.clear();
            // collectCapsuleSpans demands two different ends, so the entry for no movement gets no
            // spans.
            if (dx != 0 || dy != 0)
                collectCapsuleSpans({0, 0}, {dx, dy}, tip, kUnclipped, SpanList{one_});
            range.begin = std::uint32_t(spans_.size());
            SpanBox box = SpanBox::none();
            for (const Span& s : one_) {
                // The casts keep their values because prepareStroke makes tables only for widths
                // up to 8, whose offsets stay far below 127.
                spans_.push_back({std::int8_t(s.y), std::int8_t(s.x0), std::int8_t(s.x1)});
                box.include({s.x0, s.y, s.x1, s.y + 1});
            }
            range.end = std::uint32_t(spans_.size());
            range.byPairs = addPairs(one_, range);
            addRest(one_, startTip, range);
            if (!box.empty())
                range.box = {std::int8_t(box.left), std::int8_t(box.top), std::int8_t(box.right),
                             std::int8_t(box.bottom)};
        }
}

bool CapsuleTable::addPairs(const std::vector<Span>& spans, Range& range) {
    range.pairBegin = range.pairEnd = std::uint32_t(pairs_.size());
    // All spans are checked before any pair is added, so a false result leaves the pair range
    // empty.
    for (const Span& s : spans)
        if (s.x1 - s.x0 < 2)
            return false;
    for (const Span& s : spans) {
        // A span [0, 5) gives stores at 0 and 2 here and a last one at 3. Pixel 3 is written
        // twice, which is harmless for a copy.
        for (int x = s.x0; x + 2 < s.x1; x += 2)
            pairs_.push_back({std::int8_t(s.y), std::int8_t(x)});
        pairs_.push_back({std::int8_t(s.y), std::int8_t(s.x1 - 2)});
    }
    range.pairEnd = std::uint32_t(pairs_.size());
    return true;
}

void CapsuleTable::addRest(const std::vector<Span>& spans, const std::vector<Span>& startTip,
                           Range& range) {
    range.restBegin = std::uint32_t(rest_.size());
    for (const Span& s : spans) {
        // In a row the tip doesn't reach, the empty range [0, 0) lets every pixel through.
        int t0 = 0, t1 = 0;
        for (const Span& t : startTip)
            if (t.y == s.y) {
                t0 = t.x0;
                t1 = t.x1;
            }
        // For width 2 and a move of (3, 0), row 0 spans [-1, 4) and the tip [-1, 1), leaving
        // pixels 1, 2 and 3.
        for (int x = s.x0; x < s.x1; ++x)
            if (x < t0 || x >= t1)
                rest_.push_back({std::int8_t(s.y), std::int8_t(x)});
    }
    range.restEnd = std::uint32_t(rest_.size());
}

} // namespace surface
