// The diagram's coordinate system: mapping, axes, ticks, numbers and texts,
// checked through the calls a recording device context writes, plus one
// picture drawn into a framebuffer.

#include "base/real.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "framebuffer_png.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"
#include "surface/recorder.h"
#include "windiag/windiag.h"

namespace lumvex {
namespace {

// The axis texts of the wavelength plot, in Windows-1252 and as the recorder
// writes them (UTF-8).
const char kTitleX[] = "Wellenl\xE4nge in 1000 nm";
// The bytes differ from kTitleX because the diagram takes Windows-1252 while the recorder writes
// UTF-8. Measure widths with kTitleX and compare recorded text with this one: the umlaut is one
// byte there and two here. The letter n after each hex escape ends it, since it is no hex digit.
const char kTitleXUtf8[] = "Wellenl\xC3\xA4nge in 1000 nm";
const char kTitleY[] = "Spektrale Strahldichte in 10 W/(m*m*nm*sr)";
const char kTipX[] = "x";
const char kTipY[] = "y";

// Corners, ranges, steps, crossings and texts of one set-up.
struct Frame {
    // The defaults are the worked example. The margins take 40 pixels of width and 50 of height,
    // so the plot extent is 640 - 1 - 40 = 599 by 480 - 1 - 50 = 429 pixels. The pixel numbers in
    // many tests rest on these values.
    std::uint16_t ex1 = 1, ey1 = 1, ex2 = 640, ey2 = 480;
    Real xu = -0.5L, xo = 6.0L, yu = -10.0L, yo = 150.0L;
    Real xSn = 0.0L, ySn = 0.0L;
    Real xStep = 0.5L, yStep = 10.0L;
    const char* tipX = kTipX;
    const char* tipY = kTipY;
    // The diagram keeps the pointer to this text instead of copying it, so a test that sets its
    // own string must keep it alive while the diagram uses it.
    const char* infoX = kTitleX;
    const char* infoY = kTitleY;
};

// Passes the set-up on with fixed codes; the last four, 2, 5, 4 and 2, are read back in
// InitStoresItsCodesAndTexts. A dc of 0 computes the mapping and makes the pen and font but draws
// nothing, which is enough for the mapping tests.
void InitWith(Koordinatensystem& koord, const Frame& s, HDC dc) {
    koord.Init(s.ex1, s.ey1, s.ex2, s.ey2, s.xu, s.xo, s.yu, s.yo, s.xSn, s.ySn, s.xStep, s.yStep,
               s.tipX, s.tipY, 3, 2, 5, 4, 2, s.infoX, s.infoY, dc);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string Call(const char* name, int x, int y) {
    return std::string(name) + " " + std::to_string(x) + " " + std::to_string(y);
}

std::string TextCall(int x, int y, const std::string& utf8) {
    return Call("TextOut", x, y) + " \"" + utf8 + "\"";
}

// One recorded call split into its name and integer arguments (TextOut
// keeps its text apart).
struct Parsed {
    // Holds the whole call name, such as MoveTo. Check it before indexing numbers, because a
    // SelectObject line leaves numbers empty: reading stops at the word font or pen.
    std::string name;
    std::vector<int> numbers;
    std::string text;
};

Parsed Parse(const std::string& line) {
    Parsed parsed;
    const std::size_t quote = line.find('"');
    // Without a quote, find gives npos and substr takes the whole line. With one, the text is cut
    // off first so that digits inside a label can't be read as coordinates.
    std::istringstream stream(line.substr(0, quote));
    stream >> parsed.name;
    for (int n; stream >> n;)
        parsed.numbers.push_back(n);
    // The length drops the opening and the closing quote. For TextOut 5 6 " 10" the quote is at 12
    // and the size is 17, so 17 - 12 - 2 = 3 characters remain and the leading blank is kept.
    if (quote != std::string::npos)
        parsed.text = line.substr(quote + 1, line.size() - quote - 2);
    return parsed;
}

// The numbers of the ticks in drawing order: a tick is a MoveTo/LineTo pair
// across its axis followed by the TextOut of its number.
struct Labels {
    std::vector<std::string> y;
    std::vector<std::string> x;
};

// x0 is the pixel column of the y axis and y0 the pixel row of the x axis. Both depend on the
// mapping of the latest Init, so callers ask the diagram for them after drawing.
Labels TickLabels(const std::vector<std::string>& lines, int x0, int y0) {
    Labels labels;
    // Writing the bound as i + 2 < size keeps it right for records shorter than three lines, where
    // size - 2 would wrap round as an unsigned number.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const Parsed move = Parse(lines[i]), line = Parse(lines[i + 1]), text = Parse(lines[i + 2]);
        if (move.name != "MoveTo" || line.name != "LineTo" || text.name != "TextOut")
            continue;
        // A y tick runs from 4 pixels left of its axis to 2 right of it in one row, for example
        // from 62 to 68 with the axis at 66. An x tick runs from 2 above to 4 below, 425 to 431
        // with the axis at 427. The arrow strokes fail the name check, as no TextOut follows them
        // directly.
        const bool yTick = move.numbers[0] == x0 - 4 && line.numbers[0] == x0 + 2 &&
                           move.numbers[1] == line.numbers[1];
        const bool xTick = move.numbers[0] == line.numbers[0] && move.numbers[1] == y0 - 2 &&
                           line.numbers[1] == y0 + 4;
        if (yTick)
            labels.y.push_back(text.text);
        if (xTick)
            labels.x.push_back(text.text);
    }
    return labels;
}

// A recording device context with a distinctive pen and font of its own
// selected, so restoring them shows in the record.
class RecordedDiagram : public ::testing::Test {
protected:
    void SetUp() override {
        // The context has a recorder but no framebuffer, so the drawing calls leave only text to
        // compare.
        dc_ = CreateDC(nullptr, &recorder_);
        ownPen_.reset(CreatePen(ps_Solid, 2, RGB(255, 0, 0)));
        ownFont_.reset(CreateFont(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "Arial"));
        penBefore_ = SelectObject(dc_, ownPen_.get());
        fontBefore_ = SelectObject(dc_, ownFont_.get());
        // Clearing after the two selections makes the record start with what the diagram itself
        // does.
        recorder_.clear();
    }
    // Puts the original objects back first, so the fixture's pen and font are no longer selected
    // when the context goes and when their owners delete them after this call.
    void TearDown() override {
        SelectObject(dc_, penBefore_);
        SelectObject(dc_, fontBefore_);
        DeleteDC(dc_);
    }

    // Clears the record first, so the result holds the calls of this Init alone. The lines are a
    // copy, so later calls to Width or Rechteck don't change them.
    std::vector<std::string> Draw(const Frame& setup) {
        recorder_.clear();
        InitWith(koord_, setup, dc_);
        return Lines(recorder_.text());
    }

    // Width of `text` in the diagram's font, measured on the same context.
    int Width(const char* text) {
        // The diagram has no font before its first Init, so Draw must have run. The font also
        // changes with the surface size, so a width is good only for the latest set-up.
        const ScopedSelect font(dc_, koord_.Font());
        // GetTextExtent packs the width into the low 16 bits and the height above them; the mask
        // keeps the width. The length is a byte count, so the text must be in Windows-1252, not
        // UTF-8.
        return int(GetTextExtent(dc_, text, std::int16_t(std::strlen(text))) & 0xFFFFu);
    }

    Recorder recorder_;
    HDC dc_ = 0;
    OwnedObject ownPen_, ownFont_;
    HGDIOBJ penBefore_ = 0, fontBefore_ = 0;
    Koordinatensystem koord_;
};

// --- Mapping -----------------------------------------------------------------

struct MappedValue {
    Real world;
    int pixel;
};

TEST(KoordinatensystemMapping, WorkedExampleGivesItsPixels) {
    Koordinatensystem koord;
    InitWith(koord, Frame{}, 0);

    // The factor is 599 pixels / 6.5 units = 92.1538, and the offset is the left margin plus the
    // part below zero, 20 + 0.5 * 92.1538 = 66.0769. Vertically, 429 / 160 = 2.68125, and zero
    // lies 150 units below the top margin at 25 + 402.1875 = 427.1875. Rows grow downwards, so y
    // is subtracted from its offset.
    EXPECT_NEAR(double(koord.HorizontalFaktor()), 92.1538461538, 1e-9);
    EXPECT_NEAR(double(koord.HorizontalOffset()), 66.0769230769, 1e-9);
    EXPECT_NEAR(double(koord.VertikalFaktor()), 2.68125, 1e-15);
    EXPECT_NEAR(double(koord.VertikalOffset()), 427.1875, 1e-12);
    for (const MappedValue& c : {MappedValue{-0.5L, 20}, {0, 66}, {0.5L, 112}, {6, 619}})
        EXPECT_EQ(koord.xBild(c.world), c.pixel) << "x = " << double(c.world);
    for (const MappedValue& c : {MappedValue{150, 25}, {10, 400}, {0, 427}, {-10, 454}})
        EXPECT_EQ(koord.yBild(c.world), c.pixel) << "y = " << double(c.world);
}

TEST(KoordinatensystemMapping, LeftAndTopCornersNarrowTheExtentWithoutShiftingIt) {
    Koordinatensystem koord;
    Frame setup;
    setup.ex1 = 11;
    setup.ey1 = 21;
    InitWith(koord, setup, 0);
    // The plot still starts at column 20 and row 25, whatever ex1 and ey1 are. They only shorten
    // it: 640 - 11 - 40 = 589 gives the right end 609, and 480 - 21 - 50 = 409 gives the bottom
    // 434.
    EXPECT_EQ(koord.xBild(setup.xu), 20);
    EXPECT_EQ(koord.xBild(setup.xo), 609);
    EXPECT_EQ(koord.yBild(setup.yo), 25);
    EXPECT_EQ(koord.yBild(setup.yu), 434);
}

// One pixel per world unit: column = 20 + x, row = 125 - y.
Frame UnitScale() {
    // The surface is the 100 unit range plus the margins of 40 and 50 pixels, with both left and
    // top corners at 0. That makes both factors exactly 1, so halves in world units are exact
    // halves in pixels.
    Frame setup;
    setup.ex1 = 0;
    setup.ey1 = 0;
    setup.ex2 = 140;
    setup.ey2 = 150;
    setup.xu = 0;
    setup.xo = 100;
    setup.yu = 0;
    setup.yo = 100;
    return setup;
}

TEST(KoordinatensystemMapping, HalvesRoundToTheEvenNeighbour) {
    Koordinatensystem koord;
    InitWith(koord, UnitScale(), 0);
    // The world value is shifted by 20 before rounding: 0.5 gives 20.5 and goes to 20, 1.5 gives
    // 21.5 and goes to 22. The negative cases land on -0.5, -1.5, -2.5 and -3.5, which tells
    // rounding to even apart from adding a half and truncating.
    for (const MappedValue& c : {MappedValue{0.5L, 20},
                                 {1.5L, 22},
                                 {2.5L, 22},
                                 {0.4999L, 20},
                                 {0.5001L, 21},
                                 {-20.5L, 0},
                                 {-21.5L, -2},
                                 {-22.5L, -2},
                                 {-23.5L, -4}})
        EXPECT_EQ(koord.xBild(c.world), c.pixel) << "x = " << double(c.world);
    for (const MappedValue& c : {MappedValue{0.5L, 124}, {1.5L, 124}, {2.5L, 122}})
        EXPECT_EQ(koord.yBild(c.world), c.pixel) << "y = " << double(c.world);
}

// The rounding of every mapped position agrees with std::nearbyint over the
// whole pixel range, in steps of an eighth and just beside each half.
TEST(KoordinatensystemMapping, PixelRoundingIsNearbyintEverywhereInRange) {
    // An eighth is exact in binary, so the counter gathers no error and hits every half exactly.
    // The two neighbours from nextafter are the closest values on either side, where a rounding
    // that adds 0.5 could go wrong.
    for (Real u = -32766; u <= 32766; u += 0.125L)
        for (Real v : {u, std::nextafter(u, -1e9L), std::nextafter(u, 1e9L)}) {
            // The expected value is clamped before it is rounded, because the neighbours of the
            // two end points lie just outside the limit.
            const Real clamped = std::clamp(v, -kBildgrenze, kBildgrenze);
            // ASSERT stops at the first mismatch; EXPECT could report more than a million of them
            // here.
            ASSERT_EQ(Bildpunkt(v), static_cast<std::int16_t>(std::nearbyint(clamped)))
                << "u = " << double(v);
        }
}

// Positions beyond what a 32-bit integer holds, and the values that round
// onto its ends, clamp like any other far position.
TEST(KoordinatensystemMapping, PositionsAtAndBeyondThe32BitRangeClamp) {
    const Real two31 = 2147483648.0L;
    for (const Real u : {two31 - 0.5L, two31 - 1, two31, two31 + 0.5L, 4 * two31, 1e19L})
        EXPECT_EQ(Bildpunkt(u), 32766) << "u = " << double(u);
    for (const Real u : {-two31 - 0.5L, -two31 + 1, -two31, -two31 - 1, -4 * two31, -1e19L})
        EXPECT_EQ(Bildpunkt(u), -32766) << "u = " << double(u);
    // Just beyond the limit the clamp decides, not the rounding: 32767.5 would round to 32768,
    // which a signed 16-bit position can't hold.
    EXPECT_EQ(Bildpunkt(32766.5L), 32766);
    EXPECT_EQ(Bildpunkt(-32766.5L), -32766);
    EXPECT_EQ(Bildpunkt(32767.5L), 32766);
    EXPECT_EQ(Bildpunkt(-32767.5L), -32766);
}

TEST(KoordinatensystemMapping, FarValuesClampTo32766AndNeverReach32767) {
    Koordinatensystem koord;
    InitWith(koord, UnitScale(), 0);
    const Real inf = std::numeric_limits<Real>::infinity();
    // 32746.6 maps to 32766.6, which would round to 32767 without the clamp.
    for (const MappedValue& c : {MappedValue{32746, 32766},
                                 {32746.6L, 32766},
                                 {32747, 32766},
                                 {1e300L, 32766},
                                 {inf, 32766},
                                 {-32786, -32766},
                                 {-32786.6L, -32766},
                                 {-1e300L, -32766},
                                 {-inf, -32766}})
        EXPECT_EQ(koord.xBild(c.world), c.pixel) << "x = " << double(c.world);
    // The y direction is reversed, so large negative values reach the positive limit: 125 +
    // 32641.6 = 32766.6, which clamps to 32766.
    for (const MappedValue& c : {MappedValue{-32641.6L, 32766}, {-1e300L, 32766}, {1e300L, -32766}})
        EXPECT_EQ(koord.yBild(c.world), c.pixel) << "y = " << double(c.world);
    // NaN is neither above nor below a limit, and converting it to an integer is undefined in C++.
    // The mapping must therefore give it a definite place, the lower limit.
    EXPECT_EQ(koord.xBild(std::numeric_limits<Real>::quiet_NaN()), -32766);
}

// A plot rectangle no larger than the margins has no extent: every value
// maps onto the margins' corner. Nothing divides by zero and nothing fails.
TEST(KoordinatensystemMapping, RectangleWithinTheMarginsHasNoExtent) {
    struct Corners {
        std::uint16_t ex2, ey2;
        int xSpan, ySpan;
    };
    // With the first corner at 1, the sizes 41 and 51 leave exactly 0 pixels and 42 and 52 leave
    // 1. For 0 and 30 by 40 the difference is negative and must count as 0, or the plot would be
    // mirrored or wrap round.
    for (const Corners& c : {Corners{0, 0, 0, 0}, Corners{30, 40, 0, 0}, Corners{41, 51, 0, 0},
                             Corners{42, 52, 1, 1}}) {
        Koordinatensystem koord;
        Frame setup;
        setup.ex2 = c.ex2;
        setup.ey2 = c.ey2;
        InitWith(koord, setup, 0);
        EXPECT_EQ(koord.xBild(setup.xu), 20) << c.ex2;
        EXPECT_EQ(koord.xBild(setup.xo), 20 + c.xSpan) << c.ex2;
        EXPECT_EQ(koord.yBild(setup.yo), 25) << c.ey2;
        EXPECT_EQ(koord.yBild(setup.yu), 25 + c.ySpan) << c.ey2;
    }
}

TEST(KoordinatensystemMapping, EmptyRangeMapsOntoTheMarginInsteadOfDividingByZero) {
    Koordinatensystem koord;
    Frame setup;
    // Both ranges shrink to a single value, so the width that the factor is divided by is 0. Any
    // value, here 3, then lands on the margin.
    setup.xo = setup.xu;
    setup.yo = setup.yu;
    InitWith(koord, setup, 0);
    EXPECT_EQ(koord.xBild(3), 20);
    EXPECT_EQ(koord.yBild(3), 25);
}

// --- Axes, ticks and texts -----------------------------------------------------

TEST_F(RecordedDiagram, WorkedExampleDrawsAxesTicksAndTextsInOrder) {
    const std::vector<std::string> lines = Draw(Frame{});

    // The order is part of the check. The diagram's black pen serves the axes and arrows only; the
    // context's own pen returns before the first tick, so the ticks take its colour and width. The
    // diagram's font stays selected until the last text.
    std::vector<std::string> expected = {
        "SelectObject font 17 8 \"TimesNewRomanPs\"",
        "SelectObject pen 0 1 000000",
        Call("MoveTo", 20, 427),
        Call("LineTo", 619, 427),
        Call("LineTo", 610, 423),
        Call("MoveTo", 619, 427),
        Call("LineTo", 610, 431),
        Call("MoveTo", 66, 454),
        Call("LineTo", 66, 25),
        Call("LineTo", 62, 34),
        Call("MoveTo", 66, 25),
        Call("LineTo", 70, 34),
        "SelectObject pen 0 2 FF0000",
    };
    const char* yNumbers[] = {" 10", " 20", " 30", " 40", " 50", " 60", " 70",
                              " 80", " 90", "100", "110", "120", "130", "140"};
    for (int k = 1; k <= 14; ++k) {
        const int y = koord_.yBild(10 * k);
        expected.push_back(Call("MoveTo", 62, y));
        expected.push_back(Call("LineTo", 68, y));
        // Subtracting the full width lines the numbers up on the right, so they end at column 58
        // whatever their length. The x numbers are centred under their ticks instead, by half the
        // width.
        expected.push_back(TextCall(58 - Width(yNumbers[k - 1]), y - 8, yNumbers[k - 1]));
    }
    const char* xNumbers[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0",
                              "3.5", "4.0", "4.5", "5.0", "5.5"};
    for (int k = 1; k <= 11; ++k) {
        const int x = koord_.xBild(0.5L * k);
        expected.push_back(Call("MoveTo", x, 425));
        expected.push_back(Call("LineTo", x, 431));
        expected.push_back(TextCall(x - Width(xNumbers[k - 1]) / 2, 435, xNumbers[k - 1]));
    }
    // The width comes from the Windows-1252 text, the expected record from its UTF-8 form. Row 457
    // is the plot's lower edge 454 plus 3.
    expected.push_back(TextCall((640 - Width(kTitleX)) / 2, 457, kTitleXUtf8));
    expected.push_back(TextCall(70, 4, kTitleY));
    expected.push_back(TextCall(599, 431, kTipX));
    expected.push_back(TextCall(50, 13, kTipY));
    expected.push_back("SelectObject font 20 0 \"Arial\"");

    EXPECT_EQ(lines, expected);
}

TEST_F(RecordedDiagram, FirstTicksStandWhereTheLayoutPutsThem) {
    const std::vector<std::string> lines = Draw(Frame{});
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // These positions are written out rather than taken from the diagram's own mapping, so an
    // error shared by drawing and mapping would show: y = 10 gives 427.1875 - 26.8125 = 400.375,
    // row 400, and x = 0.5 gives 112.15, column 112.
    EXPECT_TRUE(has(Call("MoveTo", 62, 400)));
    EXPECT_TRUE(has(Call("LineTo", 68, 400)));
    EXPECT_TRUE(has(TextCall(58 - Width(" 10"), 392, " 10")));
    EXPECT_TRUE(has(Call("MoveTo", 112, 425)));
    EXPECT_TRUE(has(Call("LineTo", 112, 431)));
    EXPECT_TRUE(has(TextCall(112 - Width("0.5") / 2, 435, "0.5")));
    EXPECT_GT(Width(" 10"), Width("10")) << "leading blanks count in the width";
}

TEST_F(RecordedDiagram, TickCountsFollowTheRangeEnds) {
    struct Case {
        Real yu, yo, xu, xo;
        std::size_t yTicks, xTicks;
        const char *yFirst, *yLast, *xFirst, *xLast;
    };
    // Ticks above/right of the crossing come first, then those below/left.
    const Case cases[] = {
        {-10, 150, -0.5L, 6, 14, 11, " 10", "140", "0.5", "5.5"},
        {-10, 155, -0.5L, 6.25L, 15, 12, " 10", "150", "0.5", "6.0"},
        {-15, 150, -0.75L, 6, 15, 12, " 10", "-10", "0.5", "-0.5"},
        {-25, 150, -1.25L, 6, 16, 13, " 10", "-20", "0.5", "-1.0"},
        // Upper ends that are no multiple of the step: less than half a step
        // beyond the last multiple keeps its tick off (15.4 and 12.4 steps:
        // rounding the count or ceiling one step less would draw it), more
        // than half gives it.
        {-10, 154, -0.5L, 6.2L, 14, 11, " 10", "140", "0.5", "5.5"},
        {-10, 158, -0.5L, 6.4L, 15, 12, " 10", "150", "0.5", "6.0"},
        // Less than half a step beyond a multiple: no tick there (-1.4 steps
        // and -0.9 steps after the half step; rounding or a smaller half
        // would draw one).
        {-14, 150, -0.7L, 6, 14, 11, " 10", "140", "0.5", "5.5"},
        // Ranges without 0 still count from the crossing at 0.
        {20, 150, 1, 6, 14, 11, " 10", "140", "0.5", "5.5"},
    };
    for (const Case& c : cases) {
        Frame setup;
        setup.yu = c.yu;
        setup.yo = c.yo;
        setup.xu = c.xu;
        setup.xo = c.xo;
        const std::vector<std::string> lines = Draw(setup);
        // The axis positions must be read after Draw, since each case changes the mapping.
        const Labels labels = TickLabels(lines, koord_.xBild(0), koord_.yBild(0));
        SCOPED_TRACE("y " + std::to_string(double(c.yu)) + ".." + std::to_string(double(c.yo)));
        // ASSERT ends the test on a wrong count, so front and back below are never called on an
        // empty list.
        ASSERT_EQ(labels.y.size(), c.yTicks);
        ASSERT_EQ(labels.x.size(), c.xTicks);
        EXPECT_EQ(labels.y.front(), c.yFirst);
        EXPECT_EQ(labels.y.back(), c.yLast);
        EXPECT_EQ(labels.x.front(), c.xFirst);
        EXPECT_EQ(labels.x.back(), c.xLast);
    }
}

// Each count is the low 16 bits of the truncated value, taken as signed:
// for a range far above 0, the lower end 65535.25 steps up counts
// -trunc(65535.75) = -65535, whose low 16 bits are 1, so one tick stands at
// -10; the upper end 65540 steps up counts 65539, low bits 3. A count
// rounded up to 65536 instead of truncated would give no tick below.
TEST_F(RecordedDiagram, TickCountsAreTheLow16BitsOfTheTruncatedCount) {
    Frame setup;
    setup.yu = 655352.5L;
    setup.yo = 655400.0L;
    const std::vector<std::string> lines = Draw(setup);
    // Zero lies so far below this range that its row and those of the ticks all clamp to 32766.
    // TickLabels still finds the y ticks, because it compares their columns and only asks that
    // both ends share a row.
    const Labels labels = TickLabels(lines, koord_.xBild(0), koord_.yBild(0));
    EXPECT_EQ(labels.y, (std::vector<std::string>{" 10", " 20", " 30", "-10"}));
}

TEST_F(RecordedDiagram, CrossingElsewhereMovesTicksButKeepsTheirNumbers) {
    Frame setup;
    setup.ySn = 20;
    const std::vector<std::string> lines = Draw(setup);
    const Labels labels = TickLabels(lines, koord_.xBild(0), koord_.yBild(20));
    // The total stays 14 but splits differently: from 20 up to 150 are 13 steps, giving 12 ticks,
    // and from 20 down to -10 are 3 steps, giving 2. The numbers count from the crossing, so the
    // tick at y = 30 reads 10.
    EXPECT_EQ(labels.y.size(), 14u);
    EXPECT_EQ(labels.y.front(), " 10");
    const int y30 = koord_.yBild(30);
    EXPECT_NE(std::find(lines.begin(), lines.end(), TextCall(58 - Width(" 10"), y30 - 8, " 10")),
              lines.end());
    // The x axis and its texts follow the crossing height.
    EXPECT_EQ(lines[2], Call("MoveTo", 20, koord_.yBild(20)));
}

// Crossings far outside the ranges put the axes at the clamped positions; the
// arrow strokes saturate at the 16-bit limit instead of wrapping round.
TEST_F(RecordedDiagram, FarCrossingsClampTheAxes) {
    Frame setup;
    setup.xSn = 1e9L;
    setup.ySn = -1e9L;
    const std::vector<std::string> lines = Draw(setup);
    // Guards the iterators below. The first two lines select font and pen; the ten after them are
    // the axes and arrows.
    ASSERT_GE(lines.size(), 12u);
    const std::vector<std::string> axes(lines.begin() + 2, lines.begin() + 12);
    const std::vector<std::string> expected = {
        Call("MoveTo", 20, 32766),  Call("LineTo", 619, 32766), Call("LineTo", 610, 32762),
        Call("MoveTo", 619, 32766), Call("LineTo", 610, 32767), Call("MoveTo", 32766, 454),
        Call("LineTo", 32766, 25),  Call("LineTo", 32762, 34),  Call("MoveTo", 32766, 25),
        Call("LineTo", 32767, 34),
    };
    EXPECT_EQ(axes, expected);
}

TEST_F(RecordedDiagram, FontFollowsTheSurfaceSize) {
    struct Case {
        std::uint16_t ex2, ey2;
        const char* line;
    };
    // The sizes fit 17 by 8 at 640 x 480 scaled with the surface, height by ey2 and width by ex2,
    // with halves going to the even neighbour: 240 gives 8.5 and so 8, 720 gives 25.5 and so 26,
    // 680 gives 8.5 and so 8, 760 gives 9.5 and so 10.
    for (const Case& c : {Case{640, 480, "SelectObject font 17 8 \"TimesNewRomanPs\""},
                          Case{320, 240, "SelectObject font 8 4 \"TimesNewRomanPs\""},
                          Case{680, 720, "SelectObject font 26 8 \"TimesNewRomanPs\""},
                          Case{760, 600, "SelectObject font 21 10 \"TimesNewRomanPs\""}}) {
        Frame setup;
        setup.ex2 = c.ex2;
        setup.ey2 = c.ey2;
        const std::vector<std::string> lines = Draw(setup);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line) << c.ex2 << " x " << c.ey2;
    }
}

TEST_F(RecordedDiagram, ContextKeepsItsOwnPenAndFont) {
    Draw(Frame{});
    OwnedObject probePen(CreatePen(ps_Solid, 1, RGB(0, 0, 255)));
    OwnedObject probeFont(CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "Arial"));
    // Selecting a probe is how the test learns what was selected before. The selections are
    // declared after the probes, so they are undone before the probes are deleted.
    const ScopedSelect pen(dc_, probePen.get());
    const ScopedSelect font(dc_, probeFont.get());
    EXPECT_EQ(pen.previous(), ownPen_.get());
    EXPECT_EQ(font.previous(), ownFont_.get());
}

// A text wider than the surface stays centred on it and overhangs both sides.
TEST_F(RecordedDiagram, WideTextBelowThePlotStaysCentred) {
    Frame setup;
    setup.ex2 = 100;
    Draw(setup); // makes the diagram font of this surface to measure with
    std::string wide = "Frequenz in 10^15 Hz";
    // The size bound ends the loop even if the measured width stops growing; the ASSERT_GT below
    // then reports it.
    while (Width(wide.c_str()) <= 2 * setup.ex2 && wide.size() < 1000)
        wide += " Frequenz";
    // Take the pointer only after the last append, because growing the string can move its
    // characters.
    setup.infoX = wide.c_str();
    const std::vector<std::string> lines = Draw(setup);
    const int width = Width(wide.c_str());
    ASSERT_GT(width, 2 * setup.ex2);
    // The difference is negative, so floor matters: a width of 203 gives -51.5 and column -52,
    // while integer division would give -51.
    const int x = int(std::floor((setup.ex2 - width) / 2.0));
    EXPECT_NE(std::find(lines.begin(), lines.end(), TextCall(x, koord_.yBild(setup.yu) + 3, wide)),
              lines.end());
}

TEST_F(RecordedDiagram, TinyWindowsDrawWithoutFailing) {
    for (std::uint16_t size : {0, 1, 30, 45, 60}) {
        Frame setup;
        setup.ex2 = size;
        setup.ey2 = size;
        const std::vector<std::string> lines = Draw(setup);
        // The number of ticks depends on the world ranges and steps, not on pixels, so even a
        // surface of size 0 makes as many calls as the full one.
        EXPECT_EQ(lines.size(), Draw(Frame{}).size()) << "same calls at size " << size;
    }
}

TEST_F(RecordedDiagram, RechteckDrawsBetweenTheMappedCorners) {
    Draw(Frame{});
    recorder_.clear();
    koord_.Rechteck(0.39L, 150, 0.78L, 0);
    // The corners go through the same mapping as the axes: 0.39 gives 66.08 + 35.94 = 102.02,
    // column 102, and 0.78 gives 137.96, column 138. The y values 150 and 0 give rows 25 and 427.
    EXPECT_EQ(recorder_.text(), "Rectangle 102 25 138 427\n");
}

TEST_F(RecordedDiagram, NullTextsCountAsEmpty) {
    Frame setup;
    setup.tipX = nullptr;
    setup.infoY = nullptr;
    const std::vector<std::string> lines = Draw(setup);
    // A null text still makes its TextOut call, with an empty string, so the sequence of calls
    // keeps its length.
    EXPECT_NE(std::find(lines.begin(), lines.end(), TextCall(599, 431, "")), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), TextCall(70, 4, "")), lines.end());
}

// --- Ownership -----------------------------------------------------------------

TEST(KoordinatensystemOwnership, OwnsOnePenAndOneFontWhateverTheSetUps) {
    // The counts cover all objects alive at the time, so the test compares with a starting value
    // instead of expecting 1.
    const std::size_t pens = GdiObjectCount(GdiKind::Pen);
    const std::size_t fonts = GdiObjectCount(GdiKind::Font);
    {
        Koordinatensystem koord;
        EXPECT_EQ(koord.KoordPen(), 0);
        EXPECT_EQ(koord.Font(), 0);
        Recorder recorder;
        const HDC dc = CreateDC(nullptr, &recorder);
        InitWith(koord, Frame{}, dc);
        // Each further Init must release the pen and font of the one before, with or without a
        // context, or the counts would grow.
        InitWith(koord, Frame{}, dc);
        InitWith(koord, Frame{}, 0);
        EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens + 1);
        EXPECT_EQ(GdiObjectCount(GdiKind::Font), fonts + 1);
        DeleteDC(dc);
    }
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);
    EXPECT_EQ(GdiObjectCount(GdiKind::Font), fonts);
}

TEST(KoordinatensystemOwnership, NullContextDrawsNothingButSetsEverythingUp) {
    Recorder recorder;
    const HDC dc = CreateDC(nullptr, &recorder);
    Koordinatensystem drawn, silent;
    InitWith(drawn, Frame{}, dc);
    InitWith(silent, Frame{}, 0);
    EXPECT_NE(silent.KoordPen(), 0);
    EXPECT_NE(silent.Font(), 0);
    EXPECT_EQ(silent.WinDc(), 0);
    for (Real x : {-0.5L, 0.0L, 0.5L, 3.3L, 6.0L})
        EXPECT_EQ(silent.xBild(x), drawn.xBild(x));
    for (Real y : {-10.0L, 0.0L, 10.0L, 77.7L, 150.0L})
        EXPECT_EQ(silent.yBild(y), drawn.yBild(y));
    recorder.clear();
    silent.Rechteck(0, 150, 1, 0);
    EXPECT_EQ(recorder.text(), "");
    DeleteDC(dc);
}

TEST(KoordinatensystemOwnership, InitStoresItsCodesAndTexts) {
    Koordinatensystem koord;
    InitWith(koord, Frame{}, 0);
    EXPECT_EQ(koord.BSchriftFarbe(), 2);
    EXPECT_EQ(koord.GitterFarbe(), 5);
    EXPECT_EQ(koord.ZusatzFarbe(), 4);
    EXPECT_EQ(koord.Ringgr(), 2);
    // Comparing two char pointers tests the address, not the characters, which is what proves that
    // no copy was made.
    EXPECT_EQ(koord.Zusatzinfo_x(), kTitleX) << "referenced, not copied";
    EXPECT_EQ(koord.x_Achsenbeschriftung(), kTipX);
}

// --- Scale numbers ---------------------------------------------------------------

TEST(ScaleNumber, FixedPointPaddedToThreeCharacters) {
    struct Case {
        Real v;
        int decimals;
        const char* text;
    };
    const Real inf = std::numeric_limits<Real>::infinity();
    const Real nan = std::numeric_limits<Real>::quiet_NaN();
    // Short results are padded with blanks on the left to three characters. The longest ones
    // accepted here have ten, sign and point included: 9999999999 fits, while 10000000000 has
    // eleven and becomes ###, as do infinity and NaN.
    for (const Case& c : {Case{5, 0, "  5"},
                          {10, 0, " 10"},
                          {100, 0, "100"},
                          {1000, 0, "1000"},
                          {-10, 0, "-10"},
                          {-1, 0, " -1"},
                          {0.5L, 1, "0.5"},
                          {2, 1, "2.0"},
                          {11, 1, "11.0"},
                          {-0.5L, 1, "-0.5"},
                          {3 * 0.1L, 1, "0.3"},
                          {1e-3L, 1, "0.0"},
                          {9999999999.0L, 0, "9999999999"},
                          {12345678.96L, 1, "12345679.0"},
                          {10000000000.0L, 0, "###"},
                          {-999999999.0L, 0, "-999999999"},
                          {1e300L, 1, "###"},
                          {inf, 0, "###"},
                          {nan, 1, "###"}}) {
        // The guard lies directly behind the buffer, so a write past its end changes an X. Filling
        // the buffer too means the function must write the terminating zero itself.
        struct Guarded {
            char wert[kWertlaenge + 1];
            char guard[8];
        } out;
        std::memset(&out, 'X', sizeof out);
        Skalenzahl_schreiben(c.v, c.decimals, out.wert);
        EXPECT_STREQ(out.wert, c.text);
        EXPECT_EQ(std::string(out.guard, sizeof out.guard), "XXXXXXXX") << c.text;
    }
}

// --- Picture -------------------------------------------------------------------

TEST(KoordinatensystemPicture, WorkedExampleOnAFramebuffer) {
    Framebuffer framebuffer(640, 480);
    const HDC dc = CreateDC(&framebuffer, nullptr);
    Koordinatensystem koord;
    InitWith(koord, Frame{}, dc);
    DeleteDC(dc);

    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(framebuffer.pixel(300, 427), black) << "x axis";
    EXPECT_EQ(framebuffer.pixel(66, 200), black) << "y axis";
    EXPECT_EQ(framebuffer.pixel(62, 400), black) << "tick for y = 10";
    EXPECT_EQ(framebuffer.pixel(112, 430), black) << "tick for x = 0.5";
    // The stroke falls from (619, 427) to (610, 423), 4 rows in 9 columns. At column 615 it is 4 *
    // 4 / 9 = 1.8 rows up, which is row 425.
    EXPECT_EQ(framebuffer.pixel(615, 425), black) << "upper stroke of the x arrow";
    EXPECT_EQ(framebuffer.pixel(400, 200), white) << "inside the plot";

    // The name is fixed, so each run writes to the same place in the temporary directory, and the
    // picture stays there to be looked at.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "lumvex_windiag_worked_example.png";
    ASSERT_TRUE(WriteFramebufferPng(framebuffer, path.string()));
    std::cout << "diagram written to " << path.string() << "\n";
}

} // namespace
} // namespace lumvex
