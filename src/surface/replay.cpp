/*
 * Turns recorded text back into drawing calls on a device context. ReplayCalls cuts the text at
 * newlines and hands each line to ReplayLine, which picks the call by its first word and parses
 * the operands before it draws, so a line that does not parse draws nothing. Pens and brushes made
 * on the way gather in one Made, which lasts over the whole loop: the context's first objects must
 * be selected back before the new ones are deleted.
 */
#include "surface/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace {

// Reads the words of one recorder line, left to right.
class LineReader {
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    // Skips leading spaces and takes the characters up to the next one. An empty result means the
    // line is used up, which the Polyline loop takes as its end.
    std::string_view word() {
        const std::size_t start = rest_.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            rest_ = {};
            return {};
        }
        rest_.remove_prefix(start);
        const std::size_t end = std::min(rest_.find(' '), rest_.size());
        const std::string_view w = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return w;
    }
    bool atEnd() const { return rest_.find_first_not_of(' ') == std::string_view::npos; }

private:
    std::string_view rest_;
};

// The whole word must be one number in range: "12x", "40000" and an empty word all fail.
bool ToInt16(std::string_view text, std::int16_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Exactly `count` numbers: both "LineTo 3" and "LineTo 3 4 5" are refused. On failure `out` may be
// partly written.
bool Numbers(LineReader& line, std::int16_t* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!ToInt16(line.word(), out[i]))
            return false;
    return line.atEnd();
}

// "RRGGBB", red first.
bool Colour(std::string_view text, COLORREF& out) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length test refuses short forms such as "FF", which from_chars accepts. "FF8000" gives
    // red 255, green 128, blue 0.
    if (ec != std::errc() || end != text.data() + text.size() || text.size() != 6)
        return false;
    out = RGB(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value));
    return true;
}

bool Point(std::string_view text, TPoint& out) {
    const std::size_t comma = text.find(',');
    return comma != std::string_view::npos && ToInt16(text.substr(0, comma), out.x) &&
           ToInt16(text.substr(comma + 1), out.y);
}

// The objects a replay made and the context's own that they replaced.
struct Made {
    std::vector<HGDIOBJ> objects;
    HGDIOBJ firstPen = 0;
    HGDIOBJ firstBrush = 0;
};

// Only the first object replaced is the context's own; later ones were made by this replay and are
// already in `objects`.
void Select(HDC dc, HGDIOBJ object, HGDIOBJ& first, Made& made) {
    made.objects.push_back(object);
    const HGDIOBJ old = SelectObject(dc, object);
    if (first == 0)
        first = old;
}

bool ReplayLine(HDC dc, std::string_view text, Made& made) {
    LineReader line(text);
    const std::string_view call = line.word();
    std::int16_t n[4];
    if (call == "MoveTo" && Numbers(line, n, 2)) {
        MoveTo(dc, n[0], n[1]);
        return true;
    }
    if (call == "LineTo" && Numbers(line, n, 2))
        return LineTo(dc, n[0], n[1]), true;
    if (call == "Rectangle" && Numbers(line, n, 4))
        return Rectangle(dc, n[0], n[1], n[2], n[3]), true;
    if (call == "SetROP2" && Numbers(line, n, 1))
        return SetROP2(dc, n[0]) != 0;
    COLORREF colour = 0;
    if (call == "SetTextColor" && Colour(line.word(), colour) && line.atEnd())
        return SetTextColor(dc, colour), true;
    if (call == "Polyline") {
        std::vector<TPoint> points;
        // All points are parsed before anything is drawn, so one bad pair draws no part of the
        // figure.
        for (std::string_view w = line.word(); !w.empty(); w = line.word()) {
            TPoint p{};
            if (!Point(w, p))
                return false;
            points.push_back(p);
        }
        Polyline(dc, points.data(), std::int16_t(points.size()));
        return true;
    }
    if (call != "SelectObject")
        return false;
    const std::string_view kind = line.word();
    if (kind == "pen" && ToInt16(line.word(), n[0]) && ToInt16(line.word(), n[1]) &&
        Colour(line.word(), colour) && line.atEnd()) {
        Select(dc, CreatePen(n[0], n[1], colour), made.firstPen, made);
        return true;
    }
    if (kind == "brush" && Colour(line.word(), colour) && line.atEnd()) {
        Select(dc, CreateSolidBrush(colour), made.firstBrush, made);
        return true;
    }
    return false;
}

} // namespace

bool ReplayCalls(HDC dc, std::string_view calls) {
    Made made;
    bool replayed = true;
    while (replayed && !calls.empty()) {
        const std::size_t end = std::min(calls.find('\n'), calls.size());
        replayed = ReplayLine(dc, calls.substr(0, end), made);
        // The last line may lack its '\n'; then end + 1 lies past the text and is cut back to its
        // size.
        calls.remove_prefix(std::min(end + 1, calls.size()));
    }
    // Selecting back comes first, so that no object is deleted while the context still uses it.
    if (made.firstPen != 0)
        SelectObject(dc, made.firstPen);
    if (made.firstBrush != 0)
        SelectObject(dc, made.firstBrush);
    for (const HGDIOBJ object : made.objects)
        DeleteObject(object);
    return replayed;
}
