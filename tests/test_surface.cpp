// The drawing surface: objects and handles, device context defaults, the
// pixel rules of lines, polylines, wide pens and rectangles, the inverting
// mix, clipping at the ends of the 16-bit range, the printer scale, the
// recorder's lines, wvsprintf, drawing without heap allocation, and the small
// state the surface keeps in every thread.
#include "base/real.h"
#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/counting_new.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"
#include "surface/raster.h"
#include "surface/recorder.h"
#include "surface/replay.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
// A new Framebuffer must start out in this colour, because changed() and art() take it as the
// background of a canvas nothing has drawn on.
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// A framebuffer with a context drawing into it; objects selected through
// it are put back before the context goes.
struct Canvas {
    // The context refers to buffer by address, so it is created in the body, once buffer exists. A
    // scale other than 1 makes the context multiply logical coordinates, while width and height
    // stay device pixels.
    explicit Canvas(int width, int height, Real scale = 1.0L, Recorder* recorder = nullptr)
        : buffer(width, height) {
        dc = CreateDC(&buffer, recorder, scale);
    }
    // Replaced objects go back in reverse order. After selecting pen A and then pen B, the list
    // holds the stock pen and A; undoing B brings back A, and undoing A brings back the stock pen.
    // Going forwards would leave A selected, and a selected object cannot be deleted. All of this
    // has to happen while the context handle is still valid.
    ~Canvas() {
        for (auto it = restore.rbegin(); it != restore.rend(); ++it)
            SelectObject(dc, *it);
        DeleteDC(dc);
    }
    // What is stored is the handle that was replaced, not the one passed in. The caller still owns
    // the object and has to delete it.
    void select(HGDIOBJ object) { restore.push_back(SelectObject(dc, object)); }
    // Compares final colours with the background, so a pixel painted in the background colour, or
    // inverted twice, does not show up. The pixels come back as a set, so order and repeated
    // drawing do not matter when comparing.
    PixelSet changed(COLORREF background = kWhite) const {
        PixelSet out;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                if (buffer.pixel(x, y) != background)
                    out.insert({x, y});
        return out;
    }
    // The buffer as rows of characters: '.' white, '#' black, 'o' other.
    std::vector<std::string> art() const {
        std::vector<std::string> rows;
        for (int y = 0; y < buffer.height(); ++y) {
            std::string row;
            for (int x = 0; x < buffer.width(); ++x) {
                COLORREF p = buffer.pixel(x, y);
                row += p == kWhite ? '.' : p == kBlack ? '#' : 'o';
            }
            rows.push_back(row);
        }
        return rows;
    }
    Framebuffer buffer;
    HDC dc;
    std::vector<HGDIOBJ> restore;
};

// C++ division truncates towards zero, so a quotient with a remainder and operands of different
// sign is one too high for a floor. For -7 / 2 the quotient is -3 with remainder -1, and the
// result is -4. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The one-pixel line rule, written from its statement: along the major
// axis one pixel per step, the minor coordinate the exact value rounded to
// the nearest with a half going down (ceil(v - 1/2)); the end not drawn.
PixelSet ReferenceLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                       int width, int height) {
    PixelSet out;
    // Differences of 16-bit coordinates reach 65535, and multiplied by a step count of the same
    // size they pass 4 * 10^9. That is why the whole calculation runs in 64 bits.
    std::int64_t dx = x1 - x0, dy = y1 - y0;
    // On an exact diagonal both axes are equally long and x is taken as the major one, though
    // either choice gives the same pixels there.
    bool xMajor = std::abs(dx) >= std::abs(dy);
    std::int64_t du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
    std::int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
    // steps is zero only when both points coincide, because du is the longer of the two
    // differences. The loop then does not run, which also keeps the zero divisor q away from
    // FloorDiv.
    std::int64_t steps = std::abs(du), dir = du > 0 ? 1 : -1;
    for (std::int64_t k = 0; k < steps; ++k) {
        // v = v0 + k * dv / |du|; ceil(p/q - 1/2) = -floor((q - 2p) / 2q).
        std::int64_t p = k * dv, q = steps;
        // Take (0,0) to (4,1), so q = 4. At k = 2, p is 2 and FloorDiv(0, 8) = 0, so the tie stays
        // at v = 0. At k = 3, p is 3 and FloorDiv(-2, 8) = -1, so v becomes 1.
        std::int64_t v = v0 - FloorDiv(q - 2 * p, 2 * q);
        std::int64_t u = u0 + dir * k;
        std::int64_t x = xMajor ? u : v, y = xMajor ? v : u;
        // Pixels are dropped one by one after the full line has been computed. Clipping therefore
        // cannot shift the visible part, which is what the drawing code is held to as well.
        if (x >= 0 && x < width && y >= 0 && y < height)
            out.insert({int(x), int(y)});
    }
    return out;
}

// The caller owns the returned handle: wrap it in an OwnedObject, or deselect it and call
// DeleteObject.
HPEN Pen(std::int16_t width, COLORREF colour = kBlack) {
    return CreatePen(ps_Solid, width, colour);
}

} // namespace

// --- Objects and handles ---------------------------------------------------------

TEST(Objects, CountsFollowCreationAndDeletion) {
    // The counts cover the whole process and include objects that exist before the test, so
    // everything below is compared with these starting values and not with zero.
    std::size_t pens = GdiObjectCount(GdiKind::Pen), brushes = GdiObjectCount(GdiKind::Brush),
                fonts = GdiObjectCount(GdiKind::Font);
    HPEN pen = Pen(2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "Arial");
    EXPECT_NE(pen, 0);
    // Pens and brushes draw their handles from one common range, so two live objects of different
    // kinds must differ too.
    EXPECT_NE(brush, pen);
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens + 1);
    EXPECT_EQ(GdiObjectCount(GdiKind::Brush), brushes + 1);
    EXPECT_EQ(GdiObjectCount(GdiKind::Font), fonts + 1);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);
    EXPECT_EQ(GdiObjectCount(GdiKind::Brush), brushes);
    EXPECT_EQ(GdiObjectCount(GdiKind::Font), fonts);
    // Nothing has been created since the first delete, so the number cannot have been given to a
    // new object in the meantime.
    EXPECT_FALSE(DeleteObject(pen)) << "a second delete is refused";
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_FALSE(DeleteObject(0xFFFF));
}

TEST(Objects, SelectReturnsTheReplacedObjectOfTheSameKind) {
    Framebuffer buffer(4, 4);
    HDC dc = CreateDC(&buffer, nullptr);
    HPEN red = Pen(1, RGB(255, 0, 0)), blue = Pen(1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    // The first selection hands back the stock pen. Its handle is kept because selecting it again
    // later is the way to free the context from the test's own pens.
    HPEN stock = SelectObject(dc, red);
    EXPECT_NE(stock, 0);
    EXPECT_EQ(SelectObject(dc, blue), red);
    HBRUSH stockBrush = SelectObject(dc, brush);
    EXPECT_NE(stockBrush, 0);
    // The brush was selected in between, yet blue comes back. The kind of the object decides which
    // selection is replaced, so pen and brush are held separately.
    EXPECT_EQ(SelectObject(dc, red), blue) << "a brush does not replace the pen";
    EXPECT_EQ(SelectObject(dc, 0x7777), 0) << "an unknown handle changes nothing";
    EXPECT_EQ(SelectObject(0, red), 0);
    // Selected objects survive a delete; the context keeps working.
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_TRUE(LineTo(dc, 3, 0));
    // The position starts at (0,0), so the line covers x = 0 to 2 on row 0. Red there shows that
    // the refused delete left the pen fully usable.
    EXPECT_EQ(buffer.pixel(1, 0), RGB(255, 0, 0));
    EXPECT_FALSE(DeleteObject(stock)) << "stock objects stay";
    // Selecting the stock pen releases red, and only after that does DeleteObject accept it. Blue
    // was already released when red replaced it for the second time.
    EXPECT_EQ(SelectObject(dc, stock), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(brush)) << "deleting the context releases its selection";
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(LineTo(dc, 1, 1)) << "a stale context draws nothing";
}

TEST(Objects, OwnedObjectAndScopedSelectPutThingsBack) {
    std::size_t pens = GdiObjectCount(GdiKind::Pen);
    Framebuffer buffer(8, 2);
    HDC dc = CreateDC(&buffer, nullptr);
    {
        OwnedObject pen(Pen(1, RGB(0, 0, 255)));
        EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens + 1);
        // Declared after pen, so it is destroyed first: the stock pen is selected again, and then
        // the blue pen is deleted. In the opposite order the delete would be refused because the
        // pen was still selected, and the count below would stay one too high.
        ScopedSelect use(dc, pen.get());
        LineTo(dc, 4, 0);
    }
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);
    // The second line goes on its own row so that both colours can be read at the end, row 0 for
    // the scoped pen and row 1 for whatever is selected after the scope.
    MoveTo(dc, 0, 1);
    LineTo(dc, 4, 1);
    EXPECT_EQ(buffer.pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(buffer.pixel(0, 1), kBlack) << "the stock pen is back";
    DeleteDC(dc);
}

// --- A fresh device context --------------------------------------------------------

TEST(DeviceContext, StartsInTheDefaultState) {
    Canvas canvas(8, 6);
    // A colour that is neither black nor white, so the white fill of the default brush can be told
    // from pixels that were not touched.
    canvas.buffer.fill(RGB(10, 20, 30));
    // The setters return the previous value, which is how the defaults are read here. The first
    // call reveals the default mode and switches away from it; the second confirms the switch and
    // goes back, so the rectangle below is drawn in the copying mode.
    EXPECT_EQ(SetROP2(canvas.dc, r2_NotXORPen), r2_CopyPen);
    EXPECT_EQ(SetROP2(canvas.dc, r2_CopyPen), r2_NotXORPen);
    EXPECT_EQ(SetTextColor(canvas.dc, kBlack), kBlack);
    EXPECT_EQ(SetBkColor(canvas.dc, kWhite), kWhite);
    EXPECT_EQ(SetBkMode(canvas.dc, Opaque), Opaque);
    TPoint start = MoveTo(canvas.dc, 0, 0);
    EXPECT_EQ(start.x, 0);
    EXPECT_EQ(start.y, 0);
    // Black one-pixel pen, white brush.
    Rectangle(canvas.dc, 0, 0, 4, 4);
    // The right and bottom edges are excluded: 0,0 to 4,4 has its outline in rows and columns 0
    // and 3, its fill in 1 and 2, and leaves row 4 as it was.
    EXPECT_EQ(canvas.buffer.pixel(0, 0), kBlack);
    EXPECT_EQ(canvas.buffer.pixel(1, 1), kWhite);
    EXPECT_EQ(canvas.buffer.pixel(2, 2), kWhite);
    EXPECT_EQ(canvas.buffer.pixel(1, 0), kBlack);
    EXPECT_EQ(canvas.buffer.pixel(0, 4), RGB(10, 20, 30));
    // The system font: a cell height and a width for a text.
    std::uint32_t extent = GetTextExtent(canvas.dc, "Abc", 3);
    // The extent packs two 16-bit values into one word, the width in the low half and the height
    // in the high half. An invalid context gives 0 for both.
    EXPECT_GT(extent & 0xFFFF, 0u);
    EXPECT_EQ(extent >> 16, 16u);
    EXPECT_EQ(GetTextExtent(0, "Abc", 3), 0u);
}

TEST(DeviceContext, RejectsModesItDoesNotKnow) {
    Canvas canvas(2, 2);
    // Zero reports a refusal. The next call returns the mode that was in force before it, which
    // shows that the refused value was not stored.
    EXPECT_EQ(SetROP2(canvas.dc, 7), 0);
    EXPECT_EQ(SetROP2(canvas.dc, r2_NotXORPen), r2_CopyPen) << "mode unchanged by the bad call";
    EXPECT_EQ(SetBkMode(canvas.dc, 5), 0);
    EXPECT_EQ(CreateDC(&canvas.buffer, nullptr, 0.0L), 0);
    EXPECT_EQ(CreateDC(&canvas.buffer, nullptr, -2.0L), 0);
    // A NaN compares false with every number, so a test written as scale <= 0 would let it
    // through. The check has to ask for scale > 0 and refuse everything else.
    EXPECT_EQ(CreateDC(&canvas.buffer, nullptr, std::nanl("")), 0);
}

// --- One-pixel lines ------------------------------------------------------------------

TEST(ThinLine, OneCaseEachOctantAndTheTies) {
    struct Case {
        int x0, y0, x1, y1;
        PixelSet pixels;
    } cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}}, // tie at x=2 goes to y=0
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}}, // the same line backwards
        {0, 1, 4, 0, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}}, // rising: tie at x=2 to y=0
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}}, // steep: tie at y=2 to x=0
        {1, 0, 0, 4, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}}, // steep leftwards
        {5, 5, 0, 5, {{5, 5}, {4, 5}, {3, 5}, {2, 5}, {1, 5}}},
        {2, 6, 2, 2, {{2, 6}, {2, 5}, {2, 4}, {2, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}}, // diagonal: x-major
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
        {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {1, 1, 1, 1, {}}, // no length, nothing drawn
    };
    for (const Case& c : cases) {
        // Each case gets a fresh canvas, so the set of changed pixels belongs to one line alone.
        Canvas canvas(8, 8);
        MoveTo(canvas.dc, std::int16_t(c.x0), std::int16_t(c.y0));
        LineTo(canvas.dc, std::int16_t(c.x1), std::int16_t(c.y1));
        EXPECT_EQ(canvas.changed(), c.pixels)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        // MoveTo returns the position it replaces. LineTo leaves that position on the end point
        // although the pixel there is not drawn, so a following LineTo begins with exactly that
        // pixel and connected lines have no gap.
        TPoint now = MoveTo(canvas.dc, 0, 0);
        EXPECT_EQ(now.x, c.x1);
        EXPECT_EQ(now.y, c.y1);
    }
}

TEST(ThinLine, MatchesTheRuleAndDoesNotDependOnDirection) {
    // The fixed seed makes each run draw the same lines, so a failure can be repeated. Coordinates
    // from -6 to 37 on a 32 by 32 buffer give lines inside, across and outside its edges.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-6, 37);
    for (int i = 0; i < 2000; ++i) {
        int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random),
            y1 = coordinate(random);
        Canvas forward(32, 32), backward(32, 32);
        MoveTo(forward.dc, std::int16_t(x0), std::int16_t(y0));
        LineTo(forward.dc, std::int16_t(x1), std::int16_t(y1));
        MoveTo(backward.dc, std::int16_t(x1), std::int16_t(y1));
        LineTo(backward.dc, std::int16_t(x0), std::int16_t(y0));
        PixelSet a = forward.changed(), b = backward.changed();
        ASSERT_EQ(a, ReferenceLine(x0, y0, x1, y1, 32, 32))
            << x0 << "," << y0 << " -> " << x1 << "," << y1;
        // Each direction leaves out its own end point: forward lacks (x1,y1) and backward lacks
        // (x0,y0). Once the missing ends are added, both sets must be equal. An end outside the
        // buffer is not added, since changed() cannot contain it. A line without length draws
        // nothing either way and is left as it is.
        if (x0 != x1 || y0 != y1) {
            auto inside = [](int x, int y) { return x >= 0 && x < 32 && y >= 0 && y < 32; };
            if (inside(x1, y1))
                a.insert({x1, y1});
            if (inside(x0, y0))
                b.insert({x0, y0});
        }
        ASSERT_EQ(a, b) << x0 << "," << y0 << " <-> " << x1 << "," << y1;
    }
}

// Lines between the limits of the 16-bit coordinates have differences up to 65535, too large for
// 16 bits, and their error terms are too large for 32. The expected pixels come from walking the
// whole line, so a clipped line has to enter the buffer on the same pixel as the unclipped one
// would.
TEST(ThinLine, ExtremeCoordinatesClipAndKeepTheRule) {
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{-32768, -32768, 32767, 32767},
                 {32767, -32768, -32768, 32767},
                 {-32768, 3, 32767, 4},
                 {5, -32768, 6, 32767},
                 {-32768, -32768, -32767, 32767},
                 {32767, 32767, -32768, 32766},
                 {-32768, 10, 20, 10},
                 {-32768, -100, 32767, 100},
                 {-32768, 47, 32767, -48},
                 {-1, -32768, 1, 32767},
                 {-200, -100, 300, 60},
                 {10, 10, 32767, -32768}};
    // The one-pixel buffer tests both edges of each axis at once; the other two are wider than
    // high, so mixing up width and height would show.
    for (auto size : {std::pair{1, 1}, {7, 5}, {64, 48}}) {
        for (const Case& c : cases) {
            Canvas canvas(size.first, size.second);
            MoveTo(canvas.dc, std::int16_t(c.x0), std::int16_t(c.y0));
            LineTo(canvas.dc, std::int16_t(c.x1), std::int16_t(c.y1));
            EXPECT_EQ(canvas.changed(),
                      ReferenceLine(c.x0, c.y0, c.x1, c.y1, size.first, size.second))
                << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        }
    }
    // The diagonal of the whole range runs through the buffer's diagonal.
    Canvas canvas(10, 10);
    MoveTo(canvas.dc, -32768, -32768);
    LineTo(canvas.dc, 32767, 32767);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(canvas.buffer.pixel(i, i), kBlack);
}

// --- Polylines --------------------------------------------------------------------------

TEST(Polyline, SegmentsWithoutTheirEndsAndThePositionUntouched) {
    Canvas canvas(8, 8);
    SetROP2(canvas.dc, r2_NotXORPen); // a pixel drawn twice would be white again
    MoveTo(canvas.dc, 7, 7);
    // The corners (4,0) and (4,3) are each drawn once, as the start of the next segment, and the
    // last point (1,3) is left out. That makes 4 + 3 + 3 = 10 pixels.
    TPoint points[] = {{0, 0}, {4, 0}, {4, 3}, {1, 3}};
    EXPECT_TRUE(Polyline(canvas.dc, points, 4));
    EXPECT_EQ(
        canvas.changed(),
        (PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {3, 3}, {2, 3}}));
    // Polyline neither starts from the current position nor moves it, so the (7,7) set above must
    // come back.
    TPoint position = MoveTo(canvas.dc, 0, 0);
    EXPECT_EQ(position.x, 7);
    EXPECT_EQ(position.y, 7);
    // At least two points are needed, and a null array is refused whatever count comes with it.
    EXPECT_FALSE(Polyline(canvas.dc, points, 1));
    EXPECT_FALSE(Polyline(canvas.dc, points, 0));
    EXPECT_FALSE(Polyline(canvas.dc, nullptr, 3));
}

// --- Wide pens ---------------------------------------------------------------------------

TEST(WidePen, CoversItsWidthAcrossTheLine) {
    // A border at coordinate c of width w covers c - w/2 .. c - w/2 + w - 1.
    struct Case {
        int width;
        int first, last;
    } cases[] = {{2, 9, 10}, {3, 9, 11}};
    for (const Case& c : cases) {
        Canvas horizontal(30, 30), vertical(30, 30);
        HPEN pen = Pen(std::int16_t(c.width));
        horizontal.select(pen);
        vertical.select(pen);
        MoveTo(horizontal.dc, 5, 10);
        LineTo(horizontal.dc, 25, 10);
        MoveTo(vertical.dc, 10, 5);
        LineTo(vertical.dc, 10, 25);
        // Both lines are sampled at 15, halfway between their ends at 5 and 25, where the round
        // ends have no influence on the width.
        for (int across = 0; across < 30; ++across) {
            bool inside = across >= c.first && across <= c.last;
            EXPECT_EQ(horizontal.buffer.pixel(15, across) == kBlack, inside) << c.width;
            EXPECT_EQ(vertical.buffer.pixel(across, 15) == kBlack, inside) << c.width;
        }
        horizontal.restore.clear();
        vertical.restore.clear();
        SelectObject(horizontal.dc, CreatePen(0, 0, 0));
        SelectObject(vertical.dc, CreatePen(0, 0, 0));
    }
}

TEST(WidePen, SmallShapesWithRoundEnds) {
    // The end point is covered here, unlike with a one-pixel line. With width 3, a line from x = 2
    // to x = 8 fills columns 1 to 9 and rows 1 to 3; with width 2 it fills columns 1 to 8 and rows
    // 1 and 2. At these widths the round ends still fill their corners.
    struct Case {
        int width;
        std::vector<std::string> art;
    } cases[] = {
        {2, {"..........", ".########.", ".########.", ".........."}},
        {3, {"..........", ".#########", ".#########", ".#########"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 4);
        OwnedObject pen(Pen(std::int16_t(c.width)));
        ScopedSelect use(canvas.dc, pen.get());
        MoveTo(canvas.dc, 2, 2);
        LineTo(canvas.dc, 8, 2);
        EXPECT_EQ(canvas.art(), c.art) << "width " << c.width;
        use.restore();
    }
    // A single point of a 3-wide pen is a 3x3 dot.
    Canvas dot(6, 6);
    OwnedObject pen(Pen(3));
    ScopedSelect use(dot.dc, pen.get());
    // Two equal points form a segment of no length. A thin line draws nothing for it, but a wide
    // pen still leaves its own shape.
    TPoint one[] = {{2, 2}, {2, 2}};
    Polyline(dot.dc, one, 2);
    EXPECT_EQ(dot.changed().size(), 9u);
}

// Every pixel whose centre lies within the pen's radius of the polyline is
// covered, none farther out: round ends and round joins, at any width.
TEST(WidePen, RoundEndsAndJoinsAtAnyWidth) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(4, 60);
    // Distance from a point to a segment: the point is projected onto the line through a and b,
    // and t is clamped to 0..1 so that beyond an end the distance to that end counts. This is what
    // makes the expected ends round. For (5,0) and the segment (0,0)-(3,0), t = 15/9 becomes 1 and
    // the distance is 2. len is the squared length, and a zero length takes t = 0 to avoid
    // dividing by it.
    auto distance = [](double px, double py, double ax, double ay, double bx, double by) {
        double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0;
        return std::hypot(px - ax - t * dx, py - ay - t * dy);
    };
    for (int width : {2, 3, 4, 7, 12}) {
        for (int round = 0; round < 20; ++round) {
            // Odd rounds: a curve of short steps, as plotted data is.
            std::vector<TPoint> points;
            std::uniform_int_distribution<int> stepSize(-9, 9);
            TPoint walker{32, 32};
            // Even rounds join 5 scattered points with long segments and sharp corners. Odd rounds
            // take 40 steps of at most 9 in each axis, where many joins lie within a pen's width
            // of each other.
            for (int i = 0; i < (round % 2 == 0 ? 5 : 40); ++i) {
                if (round % 2 == 0) {
                    points.push_back(
                        {std::int16_t(coordinate(random)), std::int16_t(coordinate(random))});
                    continue;
                }
                // The limits of -4 and 68 let the walk go a little outside the 64 by 64 buffer, so
                // strokes are also cut at its edges.
                walker.x = std::int16_t(std::clamp(walker.x + stepSize(random), -4, 68));
                walker.y = std::int16_t(std::clamp(walker.y + stepSize(random), -4, 68));
                points.push_back(walker);
            }
            Canvas canvas(64, 64);
            OwnedObject pen(Pen(std::int16_t(width)));
            ScopedSelect use(canvas.dc, pen.get());
            Polyline(canvas.dc, points.data(), std::int16_t(points.size()));
            // An even width has no middle pixel, so pixel centres are taken half a pixel further
            // on. For width 2 at coordinate 10, pixels 9 and 10 lie 0.5 away and are inside radius
            // 1, while 8 and 11 lie 1.5 away. For width 3 without the shift, 9 to 11 are within
            // 1.5 and 8 and 12 are 2 away.
            double shift = width % 2 == 0 ? 0.5 : 0.0, radius = width / 2.0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    double nearest = 1e9;
                    for (std::size_t i = 1; i < points.size(); ++i)
                        nearest =
                            std::min(nearest, distance(x + shift, y + shift, points[i - 1].x,
                                                       points[i - 1].y, points[i].x, points[i].y));
                    bool covered = canvas.buffer.pixel(x, y) == kBlack;
                    // A pixel exactly at the radius may go either way. The small margin leaves
                    // these undecided, so rounding in this calculation cannot fail the test.
                    if (nearest < radius - 1e-6) {
                        ASSERT_TRUE(covered) << "width " << width << " at " << x << "," << y;
                    }
                    if (nearest > radius + 1e-6) {
                        ASSERT_FALSE(covered) << "width " << width << " at " << x << "," << y;
                    }
                }
            use.restore();
        }
    }
}

// --- The inverting mix ---------------------------------------------------------------------

namespace {

// One random figure: a line, a polyline or a rectangle, with a pen width
// of 0 to 3, drawn with whatever is selected in `dc`.
struct Figure {
    int kind;
    int width;
    // Holds at least two points. Lines and rectangles use only the first two; a polyline uses them
    // all.
    std::vector<TPoint> points;
    // width is not applied here; the caller must have selected a pen made from it. Any kind other
    // than 0 or 1 is drawn as a rectangle.
    void draw(HDC dc) const {
        if (kind == 0) {
            MoveTo(dc, points[0].x, points[0].y);
            LineTo(dc, points[1].x, points[1].y);
        } else if (kind == 1) {
            Polyline(dc, points.data(), std::int16_t(points.size()));
        } else {
            Rectangle(dc, points[0].x, points[0].y, points[1].x, points[1].y);
        }
    }
};

Figure RandomFigure(std::mt19937& random, int kind) {
    std::uniform_int_distribution<int> coordinate(-20, 70), small(0, 3);
    Figure figure{kind, small(random), {}};
    // Gives 2, 5, 8 or 11 points. The number and order of draws from the generator decide all
    // later figures, so adding a draw changes the whole sequence for a given seed.
    figure.points.resize(std::size_t(2 + small(random) * 3));
    for (TPoint& p : figure.points)
        p = {std::int16_t(coordinate(random)), std::int16_t(coordinate(random))};
    if (kind == 1 && small(random) >= 2) {
        // A curve of many short steps that turns back on itself.
        std::uniform_int_distribution<int> step(-9, 9);
        // Each of the 29 steps adds at most 9 to a coordinate that starts at 25 or 20, so the
        // curve may leave the buffer but stays far within 16 bits.
        figure.points.assign(30, TPoint{25, 20});
        for (std::size_t i = 1; i < figure.points.size(); ++i)
            figure.points[i] = {std::int16_t(figure.points[i - 1].x + step(random)),
                                std::int16_t(figure.points[i - 1].y + step(random))};
    }
    return figure;
}

// Draws `figure` with a pen and a brush of `colour` in mix `mode`.
void DrawFigure(Framebuffer& buffer, const Figure& figure, COLORREF colour, std::int16_t mode) {
    // Each call makes its own context and objects, so two calls with the same figure share nothing
    // but the buffer.
    HDC dc = CreateDC(&buffer, nullptr);
    OwnedObject pen(Pen(std::int16_t(figure.width), colour));
    OwnedObject brush(CreateSolidBrush(colour));
    ScopedSelect usePen(dc, pen.get()), useBrush(dc, brush.get());
    SetROP2(dc, mode);
    figure.draw(dc);
    // The selections are undone by hand because their destructors run at the end of the function,
    // after DeleteDC, when the context handle is no longer valid.
    usePen.restore();
    useBrush.restore();
    DeleteDC(dc);
}

} // namespace

// Random figures drawn twice with mode 10 restore every pixel, the top
// byte included.
TEST(NotXorMix, DrawingTwiceRestoresThePicture) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    int drawn = 0;
    for (int round = 0; round < 300; ++round) {
        Framebuffer picture(50, 40);
        for (int i = 0; i < 50 * 40; ++i)
            picture.data()[i] =
                0xFF000000u | RGB(std::uint8_t(byte(random)), std::uint8_t(byte(random)),
                                  std::uint8_t(byte(random)));
        // The copy is the reference for both comparisons, which cover all four bytes of each
        // pixel.
        Framebuffer original = picture;
        Figure figure = RandomFigure(random, round % 3);
        COLORREF colour =
            RGB(std::uint8_t(byte(random)), std::uint8_t(byte(random)), std::uint8_t(byte(random)));
        DrawFigure(picture, figure, colour, r2_NotXORPen);
        // Counts the figures that changed something. A figure wholly outside the picture would
        // pass the restoring check without testing it, so the total is checked after the loop.
        drawn += std::memcmp(picture.data(), original.data(), 50 * 40 * 4) != 0;
        // The mix stores the inverse of (pixel xor pen), and doing that twice gives the pixel
        // back. With pixel F0 and pen 0F, the xor is FF and its inverse 00; the second time the
        // xor is 0F and its inverse F0. This holds even where a thin polyline crosses itself,
        // since both drawings touch such a pixel equally often.
        DrawFigure(picture, figure, colour, r2_NotXORPen);
        ASSERT_EQ(std::memcmp(picture.data(), original.data(), 50 * 40 * 4), 0)
            << "round " << round << " width " << figure.width;
    }
    EXPECT_GT(drawn, 200) << "most figures reach the picture";
}

// A black figure in mode 10 on white turns a pixel black when touched once
// and white again when touched twice: so the pixels it turns black must be
// exactly those the copying mode paints. Wide lines and polylines, and
// rectangles, are one shape each.
TEST(NotXorMix, EachPixelOfAFigureOnce) {
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        // round % 3 runs through line, polyline and rectangle in turn, giving a hundred of each.
        Figure figure = RandomFigure(random, round % 3);
        // Segments of a thin polyline are drawn one after another, so a pixel where two of them
        // cross is inverted twice and turns white again. Widths 2 and 3 are drawn as one shape and
        // must not show this.
        if (figure.kind == 1 && figure.width < 2)
            figure.width = 2 + round % 2; // thin polylines may cross themselves
        Framebuffer inverted(50, 40), copied(50, 40);
        DrawFigure(inverted, figure, kBlack, r2_NotXORPen);
        DrawFigure(copied, figure, kBlack, r2_CopyPen);
        ASSERT_EQ(std::memcmp(inverted.data(), copied.data(), 50 * 40 * 4), 0)
            << "round " << round << " kind " << figure.kind << " width " << figure.width;
    }
}

// --- Rectangles ---------------------------------------------------------------------------

TEST(Rectangle, OutlineAndFillByPenWidth) {
    // The outline runs along l, t, r - 1 and b - 1, and a wide pen is laid around those lines. For
    // width 2 and 2,2,7,6, the left edge covers columns 1 and 2, the right edge at 6 covers 5 and
    // 6, and columns 3 and 4 of row 3 are fill. Width 3 on the same corners leaves no row for the
    // fill. Swapped corners give the same picture, and zero width gives none.
    struct Case {
        int width;
        int l, t, r, b;
        std::vector<std::string> art;
    } cases[] = {
        {1, 1, 1, 6, 5, {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}},
        {1, 6, 5, 1, 1, {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}},
        {0, 1, 1, 3, 3, {"........", ".##.....", ".##.....", "........", "........", "........"}},
        {1, 2, 2, 3, 4, {"........", "........", "..#.....", "..#.....", "........", "........"}},
        {1, 2, 2, 2, 5, {"........", "........", "........", "........", "........", "........"}},
        {2, 2, 2, 7, 6, {"........", ".######.", ".######.", ".##oo##.", ".######.", ".######."}},
        {3, 2, 2, 7, 6, {"........", ".#######", ".#######", ".#######", ".#######", ".#######"}},
        {3, 1, 1, 7, 6, {"########", "########", "########", "###oo###", "########", "########"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 6);
        OwnedObject pen(Pen(std::int16_t(c.width)));
        OwnedObject brush(CreateSolidBrush(RGB(0, 200, 0)));
        ScopedSelect usePen(canvas.dc, pen.get()), useBrush(canvas.dc, brush.get());
        // An arbitrary position away from every corner used, so that the check below would notice
        // if Rectangle moved it.
        MoveTo(canvas.dc, 3, 4);
        EXPECT_TRUE(Rectangle(canvas.dc, std::int16_t(c.l), std::int16_t(c.t), std::int16_t(c.r),
                              std::int16_t(c.b)));
        EXPECT_EQ(canvas.art(), c.art)
            << "width " << c.width << " " << c.l << "," << c.t << "," << c.r << "," << c.b;
        TPoint position = MoveTo(canvas.dc, 0, 0);
        EXPECT_EQ(position.x, 3);
        EXPECT_EQ(position.y, 4);
        usePen.restore();
        useBrush.restore();
    }
}

TEST(Rectangle, ExtremeCornersFillTheBuffer) {
    for (int width : {1, 2, 3}) {
        Canvas canvas(9, 7);
        OwnedObject pen(Pen(std::int16_t(width)));
        ScopedSelect use(canvas.dc, pen.get());
        Rectangle(canvas.dc, -32768, -32768, 32767, 32767);
        EXPECT_TRUE(canvas.changed().empty()) << "the outline lies far outside, the fill is white";
        // Only the left edge comes into view. For pen widths 1, 2 and 3 it covers column 4,
        // columns 3 and 4, and columns 3 to 5, so column 4 is black each time.
        Rectangle(canvas.dc, 4, -32768, 32767, 32767);
        EXPECT_EQ(canvas.buffer.pixel(4, 3), kBlack);
        use.restore();
    }
}

// --- Wide strokes far outside ----------------------------------------------------------------

TEST(WidePen, ExtremeCoordinatesClip) {
    Canvas canvas(16, 12);
    OwnedObject pen(Pen(3));
    ScopedSelect use(canvas.dc, pen.get());
    // The first segment passes through the buffer along x = y and so covers (0,0). The last one
    // starts inside at (8,6) and runs along row 6 past the right edge, which covers (15,6).
    TPoint points[] = {{-32768, -32768}, {32767, 32767}, {-32768, 32767},
                       {32767, -32768},  {8, 6},         {32767, 6}};
    EXPECT_TRUE(Polyline(canvas.dc, points, 6));
    EXPECT_EQ(canvas.buffer.pixel(0, 0), kBlack);
    EXPECT_EQ(canvas.buffer.pixel(15, 6), kBlack);
    MoveTo(canvas.dc, -32768, 32767);
    // True means the call was accepted, not that a pixel changed: this line lies far below the
    // buffer and leaves no mark.
    EXPECT_TRUE(LineTo(canvas.dc, 32767, 32767));
    use.restore();
}

// --- Printer scale -------------------------------------------------------------------------------

TEST(PrinterScale, CoordinatesAndPensGrowWidthZeroStaysOnePixel) {
    // At scale 3, logical row 2 is device row 6. Pen 1 becomes 3 pixels and covers 6 - 1 = 5 to 7;
    // pen 2 becomes 6 pixels and covers 6 - 3 = 3 to 8. Width 0 is not scaled, so it covers row 6
    // alone. Column 15 lies between the line's ends at 6 and 30.
    struct Case {
        int penWidth;
        int firstRow, lastRow;
    } cases[] = {{0, 6, 6}, {1, 5, 7}, {2, 3, 8}};
    for (const Case& c : cases) {
        Canvas paper(40, 20, 3.0L);
        OwnedObject pen(Pen(std::int16_t(c.penWidth)));
        ScopedSelect use(paper.dc, pen.get());
        MoveTo(paper.dc, 2, 2);
        LineTo(paper.dc, 10, 2);
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(paper.buffer.pixel(15, y) == kBlack, y >= c.firstRow && y <= c.lastRow)
                << "pen " << c.penWidth << " row " << y;
        use.restore();
    }
    // The widest pen at a large scale still draws, and covers the page.
    {
        // The pen grows to 32767 * 200 = 6,553,400 device pixels, far beyond 16 bits. Each pixel
        // of the small page lies deep inside the stroke, so all 600 must change.
        Canvas page(30, 20, 200.0L);
        OwnedObject pen(Pen(32767));
        ScopedSelect use(page.dc, pen.get());
        TPoint points[] = {{0, 0}, {1, 1}, {0, 1}};
        EXPECT_TRUE(Polyline(page.dc, points, 3));
        EXPECT_EQ(page.changed().size(), 30u * 20u);
        use.restore();
    }
    // Thin line: logical (1, 1)-(5, 1) is device (3, 3)-(15, 3), end excluded.
    Canvas paper(20, 6, 3.0L);
    MoveTo(paper.dc, 1, 1);
    LineTo(paper.dc, 5, 1);
    PixelSet expected;
    for (int x = 3; x < 15; ++x)
        expected.insert({x, 3});
    EXPECT_EQ(paper.changed(), expected);
    // The default pen is one device pixel: outline columns and rows 0 and 5.
    Rectangle(paper.dc, 0, 0, 2, 2);
    // The corner (2,2) is scaled to (6,6) first, and then the excluded last row and column come
    // off, giving 5. Taking one off before scaling would put the edge at 3.
    EXPECT_EQ(paper.buffer.pixel(0, 0), kBlack);
    EXPECT_EQ(paper.buffer.pixel(5, 5), kBlack);
    EXPECT_EQ(paper.buffer.pixel(1, 1), kWhite);
    EXPECT_EQ(paper.buffer.pixel(4, 4), kWhite);
    EXPECT_EQ(paper.buffer.pixel(6, 5), kWhite);
}

// --- Recorder
// --------------------------------------------------------------------------------------

TEST(Recorder, WritesEachCallAsOneLine) {
    Recorder recorder;
    Framebuffer buffer(20, 20);
    HDC dc = CreateDC(&buffer, &recorder);
    // A colour is written as red, green, blue in hexadecimal, so this one reads 12AB0F, although a
    // COLORREF keeps red in its lowest byte.
    HPEN pen = CreatePen(ps_Solid, 2, RGB(0x12, 0xAB, 0x0F));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 128));
    HFONT font = CreateFont(-21, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "TimesNewRomanPs");
    GetTextExtent(dc, "x", 1);
    EXPECT_EQ(recorder.text(), "") << "creating and measuring write nothing";
    // A selection is written with the object's properties and not its handle, since a handle means
    // nothing outside the run that issued it. The stock objects selected again at the end appear
    // in the same way.
    HPEN oldPen = SelectObject(dc, pen);
    HBRUSH oldBrush = SelectObject(dc, brush);
    HFONT oldFont = SelectObject(dc, font);
    MoveTo(dc, -5, 7);
    LineTo(dc, 32767, -32768);
    TPoint points[] = {{1, 2}, {-3, 4}, {5, -6}};
    Polyline(dc, points, 3);
    // The corners are recorded as passed, 9 8 1 2, and are not put in order first.
    Rectangle(dc, 9, 8, 1, 2);
    // The single byte E4 becomes the two UTF-8 bytes C3 A4 in the record, and each quotation mark
    // gets a backslash so the end of the text stays recognisable. The length passed leaves out the
    // terminating zero.
    const char text[] = "W\xE4rme \"5000\" K";
    TextOut(dc, 3, 4, text, std::int16_t(sizeof text - 1));
    SetTextColor(dc, RGB(1, 2, 3));
    SetROP2(dc, r2_NotXORPen);
    // Neither this call nor the deletions below leave a line in the expected text.
    SetBkMode(dc, Transparent);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    // The old objects were selected again just above; while still selected, these three could not
    // be deleted.
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_EQ(recorder.text(), "SelectObject pen 0 2 12AB0F\n"
                               "SelectObject brush FF0080\n"
                               "SelectObject font -21 7 \"TimesNewRomanPs\"\n"
                               "MoveTo -5 7\n"
                               "LineTo 32767 -32768\n"
                               "Polyline 1,2 -3,4 5,-6\n"
                               "Rectangle 9 8 1 2\n"
                               "TextOut 3 4 \"W\xC3\xA4rme \\\"5000\\\" K\"\n"
                               "SetTextColor 010203\n"
                               "SetROP2 10\n"
                               "SelectObject pen 0 1 000000\n"
                               "SelectObject brush FFFFFF\n"
                               "SelectObject font 16 0 \"System\"\n");
}

TEST(Recorder, RecordsWithoutAFramebuffer) {
    Recorder recorder;
    // A context needs no framebuffer to record; the calls are accepted and written, with nothing
    // to draw on.
    HDC dc = CreateDC(nullptr, &recorder);
    MoveTo(dc, 1, 1);
    LineTo(dc, 4, 4);
    TextOut(dc, 0, 0, "", 0);
    // Taking the recorder away ends the record at once, so the next LineTo is missing from the
    // expected text. The empty TextOut before it is recorded with an empty string.
    SetDCRecorder(dc, nullptr);
    LineTo(dc, 9, 9);
    DeleteDC(dc);
    EXPECT_EQ(recorder.text(), "MoveTo 1 1\nLineTo 4 4\nTextOut 0 0 \"\"\n");
}

// --- wvsprintf
// --------------------------------------------------------------------------------------

TEST(Wvsprintf, FormatsTheProgramsNumbers) {
    // The number in a format is a minimum width filled with blanks on the left; it does not cut,
    // so %2i still prints all of 12345. A doubled percent sign gives one, and an unknown letter is
    // copied together with its percent sign.
    struct Case {
        const char* format;
        std::int16_t value;
        const char* text;
    } cases[] = {
        {"%6i", 5, "     5"},          {"%6i", -32768, "-32768"},  {"%6i", 10000, " 10000"},
        {"%6i  K", 5000, "  5000  K"}, {"%6i  K", 0, "     0  K"}, {"%i", -7, "-7"},
        {"%2i", 12345, "12345"},       {"100%%", 0, "100%"},       {"%q", 1, "%q"}};
    for (const Case& c : cases) {
        char buffer[32];
        std::int16_t args[] = {c.value};
        int n = wvsprintf(buffer, sizeof buffer, c.format, args);
        EXPECT_STREQ(buffer, c.text) << c.format;
        // The return value is the length without the terminating zero.
        EXPECT_EQ(n, int(std::strlen(c.text)));
    }
}

TEST(Wvsprintf, NeverWritesBeyondASmallBuffer) {
    const char* full = "  5000  K";
    for (std::size_t size = 1; size <= 12; ++size) {
        char buffer[16];
        // The array is larger than the biggest size passed, so a write past the stated size lands
        // on a '#' that the last loop checks and not on foreign memory.
        std::memset(buffer, '#', sizeof buffer);
        std::int16_t args[] = {5000};
        int n = wvsprintf(buffer, size, "%6i  K", args);
        // One byte is kept for the terminator. Size 4 leaves two blanks and a 5, and from size 10
        // on all 9 characters fit. The result is the number of characters kept, unlike snprintf,
        // which returns the length the whole text would have had.
        std::size_t kept = std::min(size - 1, std::strlen(full));
        EXPECT_EQ(n, int(kept));
        EXPECT_EQ(std::string(buffer), std::string(full, kept));
        for (std::size_t i = size; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "size " << size << " byte " << i;
    }
    char one[1] = {'#'};
    std::int16_t args[] = {1};
    EXPECT_EQ(wvsprintf(one, 0, "%6i", args), 0);
    EXPECT_EQ(one[0], '#') << "a zero-sized buffer is left alone";
}

// --- Dirty box
// -------------------------------------------------------------------------------------

TEST(Framebuffer, DirtyBoxCoversWhatWasDrawn) {
    Canvas canvas(30, 20);
    // Taking the dirty area also clears it, so the box read below belongs to this test's drawing
    // alone.
    canvas.buffer.takeDirty();
    MoveTo(canvas.dc, 3, 4);
    LineTo(canvas.dc, 10, 8);
    Rectangle(canvas.dc, 20, 2, 25, 40);
    TRect box = canvas.buffer.takeDirty();
    // Right and bottom are exclusive. The box must cover each changed pixel but may be larger, so
    // nothing here asks for an exact fit.
    for (auto [x, y] : canvas.changed()) {
        EXPECT_GE(x, box.left);
        EXPECT_LT(x, box.right);
        EXPECT_GE(y, box.top);
        EXPECT_LT(y, box.bottom);
    }
    // The rectangle reaches down to 40 on a buffer 20 rows high, so the box has to be cut at the
    // buffer's edge.
    EXPECT_LE(box.bottom, 20);
    TRect empty = canvas.buffer.takeDirty();
    // An empty area is recognised by left not being less than right.
    EXPECT_GE(empty.left, empty.right);
}

TEST(Framebuffer, DirtyAreasStayApartUntilTheSlotsRunOut) {
    Framebuffer buffer(200, 100);
    (void)buffer.takeDirty();
    // Four thin lines far apart stay four rectangles; one inside another
    // adds nothing.
    buffer.markDirty(0, 10, 200, 11);
    buffer.markDirty(0, 50, 200, 51);
    buffer.markDirty(30, 0, 31, 100);
    buffer.markDirty(90, 0, 91, 100);
    buffer.markDirty(40, 50, 60, 51);
    // Areas come back in the order they were marked, so index 2 is the vertical line at x = 30. It
    // crosses the two horizontal ones, and still they are not joined, since one box around them
    // would cover almost the whole buffer.
    Framebuffer::DirtyRects dirty = buffer.takeDirtyRects();
    ASSERT_EQ(dirty.count, 4);
    EXPECT_EQ(dirty.rects[2].left, 30);
    EXPECT_EQ(dirty.rects[2].right, 31);
    EXPECT_EQ(buffer.takeDirtyRects().count, 0);
    // Past the slots, a new area joins the one it grows least, and the box
    // around everything still covers all.
    for (int i = 0; i < Framebuffer::DirtyRects::kSlots; ++i)
        buffer.markDirty(i * 20, 0, i * 20 + 2, 2);
    // Joining the last area, 140 to 142, extends it to 145 and adds 6 pixels. The neighbour at 120
    // to 122 would have to grow to 25 columns, so the last one must be chosen.
    buffer.markDirty(143, 0, 145, 2);
    dirty = buffer.takeDirtyRects();
    // The index 7 and the edges 140 and 142 used below follow from eight slots, 7 * 20 being 140.
    // Changing kSlots means changing these numbers too.
    ASSERT_EQ(dirty.count, Framebuffer::DirtyRects::kSlots);
    EXPECT_EQ(dirty.rects[7].left, 140);
    EXPECT_EQ(dirty.rects[7].right, 145);
    for (int i = 0; i < Framebuffer::DirtyRects::kSlots; ++i)
        buffer.markDirty(i * 20, 0, i * 20 + 2, 2);
    // takeDirty gives one box around all the slots: from 0 to the right edge of the last area, 7 *
    // 20 + 2 = 142.
    const TRect box = buffer.takeDirty();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 142);
    EXPECT_EQ(box.bottom, 2);
}

// --- No allocation on a repeated paint
// ---------------------------------------------------------------

namespace {

// One paint as the program draws it: a brush for the paint, pens, curves,
// axes and labels, a context made and released.
void PaintOnce(Framebuffer& buffer, HPEN curvePen, HPEN thinPen, HFONT font) {
    // Built during the first call and kept. The allocation for these points therefore falls into
    // the uncounted first paint.
    static std::vector<TPoint> curve = [] {
        std::vector<TPoint> points;
        for (int i = 0; i < 458; ++i)
            points.push_back({std::int16_t(20 + i), std::int16_t(200 + 150 * std::sin(i / 40.0))});
        return points;
    }();
    // The context and the brush are made and deleted within the paint, so their creation has to
    // manage without the heap too once a first paint is done.
    HDC dc = CreateDC(&buffer, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(250, 250, 200));
    HBRUSH oldBrush = SelectObject(dc, brush);
    HPEN oldPen = SelectObject(dc, thinPen);
    MoveTo(dc, 20, 20);
    LineTo(dc, 20, 400);
    LineTo(dc, 600, 400);
    Rectangle(dc, 500, 30, 560, 50);
    SelectObject(dc, curvePen);
    Polyline(dc, curve.data(), std::int16_t(curve.size()));
    SelectObject(dc, thinPen);
    // The same curve goes through both polyline paths, first with the wide pen and then with the
    // thin one.
    Polyline(dc, curve.data(), std::int16_t(curve.size()));
    HFONT oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 128));
    // The format gives 9 characters for the values 0 to 9000, which fits the 16 bytes with the
    // terminator, so no label is cut.
    char label[16];
    for (std::int16_t i = 0; i < 10; ++i) {
        std::int16_t value[] = {std::int16_t(i * 1000)};
        int n = wvsprintf(label, sizeof label, "%6i  K", value);
        GetTextExtent(dc, label, std::int16_t(n));
        TextOut(dc, 30, std::int16_t(30 + 20 * i), label, std::int16_t(n));
    }
    TextOut(dc, 100, 420, "Wellenl\xE4nge in 1000 nm", 22);
    SetROP2(dc, r2_NotXORPen);
    MoveTo(dc, 100, 100);
    LineTo(dc, 300, 100);
    // The old objects go back before the brush is deleted. A brush still selected would be refused
    // by DeleteObject.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DeleteDC(dc);
}

} // namespace

TEST(Allocation, ARepeatedPaintAllocatesNothing) {
    if (!lumvex::test::CountingAvailable())
        GTEST_SKIP() << "allocations are counted only without the sanitizers";
    Framebuffer buffer(640, 480);
    OwnedObject curvePen(Pen(2, RGB(200, 0, 0))), thinPen(Pen(0));
    OwnedObject font(
        CreateFont(16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "TimesNewRomanPs"));
    // The first paint is allowed to allocate: it builds the static curve and whatever the surface
    // keeps for later paints. Only the second, identical paint is counted, so the test would fail
    // without this call.
    PaintOnce(buffer, curvePen.get(), thinPen.get(), font.get());
    const auto counted = lumvex::test::AllocationsOf(
        [&] { PaintOnce(buffer, curvePen.get(), thinPen.get(), font.get()); });
    EXPECT_EQ(counted.total(), 0);
}

// The program's own thread-local storage, which every thread of the process
// (Qt's helper threads too) gets a zeroed copy of when it starts.
static std::size_t ProgramThreadLocalBytes() {
    std::size_t bytes = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // p_memsz is the size in memory, which includes zero-initialised variables that take
            // no room in the executable; p_filesz would miss those. Without a thread-local segment
            // the result stays 0. Returning 1 ends the walk after the program, so the storage of
            // shared libraries is not counted.
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_TLS)
                    *static_cast<std::size_t*>(out) = info->dlpi_phdr[i].p_memsz;
            return 1; // the program itself is listed first
        },
        &bytes);
    return bytes;
}

// The limit of 16 KiB is below the size of a single pen table, so moving even one of them into
// thread-local storage would make the test fail.
TEST(Threads, TheSurfaceKeepsLittleStatePerThread) {
    // Wide pens keep tables of their shapes (some 35 kB a width); they live
    // on the heap of a thread that draws, not in every thread's storage.
    EXPECT_LT(ProgramThreadLocalBytes(), 16u * 1024u);
}

// --- Handles ---------------------------------------------------------------------------

TEST(Objects, AHandleIsNotReusedWhileItsObjectLives) {
    Framebuffer buffer(4, 4);
    OwnedObject red(Pen(1, RGB(255, 0, 0)));
    // More objects come and go than there are handles: the count wraps
    // round past the live pen and must step over it.
    for (int i = 0; i < 0x10000; ++i) {
        // Each brush is deleted at once, so the table stays nearly empty. What is used up is the
        // run of numbers, 65536 creations being more than a 16-bit handle can tell apart.
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        ASSERT_NE(brush, red.get()) << "after " << i << " objects";
        ASSERT_TRUE(DeleteObject(brush));
    }
    HDC dc = CreateDC(&buffer, nullptr);
    {
        ScopedSelect pen(dc, red.get());
        MoveTo(dc, 0, 1);
        LineTo(dc, 4, 1);
    }
    DeleteDC(dc);
    // The colour is checked as well as the number: the handle must still lead to the same pen, not
    // merely be absent from the ones handed out.
    EXPECT_EQ(buffer.pixel(2, 1), RGB(255, 0, 0)) << "the old handle is still the red pen";
}

TEST(Objects, AFullTableIssuesNoHandleAndLosesNothing) {
    const std::size_t brushes = GdiObjectCount(GdiKind::Brush);
    std::vector<HBRUSH> made;
    for (int i = 0; i < 0x10000; ++i) {
        const HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        // Zero means no handle was free. The loop bound is one more than the number of non-zero
        // 16-bit handles, so a table that works must reach this exit.
        if (b == 0)
            break;
        made.push_back(b);
    }
    // Slightly fewer than 65535 are possible, because stock objects and anything else alive hold
    // handles of their own. Hence a range and not an exact number.
    EXPECT_GT(made.size(), 65000u);
    EXPECT_LT(made.size(), 0x10000u) << "a 16-bit handle for every one";
    EXPECT_EQ(GdiObjectCount(GdiKind::Brush), brushes + made.size());
    // Pens come from the same range of handles, so a range filled with brushes leaves none for a
    // pen either.
    EXPECT_EQ(CreatePen(ps_Solid, 1, 0), 0);
    for (HBRUSH b : made)
        ASSERT_TRUE(DeleteObject(b));
    EXPECT_EQ(GdiObjectCount(GdiKind::Brush), brushes);
    OwnedObject after(CreateSolidBrush(RGB(1, 2, 3)));
    EXPECT_NE(after.get(), 0) << "a freed handle is issued again";
}

// --- Filling words ------------------------------------------------------------------------

TEST(FillWords, WritesExactlyItsWordsWhateverTheCount) {
    // Counts around the short runs, the stored block and each doubling of
    // the copied one; a word of equal bytes takes memset instead.
    const std::size_t counts[] = {1,    3,    4,    5,    17,   1023, 1024,
                                  1025, 2047, 2048, 2049, 4095, 4097, 70001};
    constexpr std::uint32_t kGuard = 0x5A5A5A5Au;
    for (std::uint32_t word : {0xFF123456u, 0xFFFFFFFFu})
        for (std::size_t count : counts) {
            // One guard word stands before and one after the filled range. The guard differs from
            // both words written, so a write on either side is noticed.
            std::vector<std::uint32_t> words(count + 2, kGuard);
            FillWords(words.data() + 1, count, word);
            EXPECT_EQ(words.front(), kGuard) << count;
            EXPECT_EQ(words.back(), kGuard) << count;
            // The search stops at the first word that differs, or at the rear guard if there is
            // none. For count 3 the rear guard has index 4, and 4 - 1 = 3 equals the count. A
            // smaller result is the index of the first wrong word.
            const auto wrong = std::find_if(words.begin() + 1, words.end() - 1,
                                            [&](std::uint32_t w) { return w != word; });
            EXPECT_EQ(wrong - words.begin() - 1, std::ptrdiff_t(count))
                << "first word not written of " << count;
        }
}

// --- Blending --------------------------------------------------------------------------------

using surface::BlendedPixel;
using surface::CopyWord;

// The blend of one channel from its definition: d + (s - d) * w / 255.
double ExactBlend(int d, int s, int w) {
    return d + (s - d) * w / 255.0;
}

TEST(Blend, FullWeightIsTheColourNoneThePixelAndBetweenRounded) {
    const COLORREF colours[] = {kBlack, kWhite, RGB(200, 10, 30), RGB(1, 254, 128)};
    for (COLORREF pixel : colours)
        for (COLORREF ink : colours) {
            const std::uint32_t word = pixel | 0xFF000000u;
            // At the two ends the match must be exact: full weight gives the same word as plain
            // copying, and zero weight leaves the pixel's word unchanged, top byte included.
            EXPECT_EQ(BlendedPixel(word, ink, 255), CopyWord(ink)) << pixel << " " << ink;
            EXPECT_EQ(BlendedPixel(word, ink, 0), word) << pixel << " " << ink;
            for (int w = 1; w < 255; ++w) {
                const COLORREF got = BlendedPixel(word, ink, std::uint8_t(w)) & 0xFFFFFF;
                // The three colour channels stand at bits 0, 8 and 16, both in a COLORREF and in
                // the pixel word below its top byte, so the same shifts read all three values.
                for (int shift : {0, 8, 16}) {
                    const double exact =
                        ExactBlend(int(pixel >> shift & 0xFF), int(ink >> shift & 0xFF), w);
                    // Correct rounding is at most 0.5 off, and a limit of 1.5 allows one step
                    // more. A blend in whole numbers may therefore miss the nearest value by one,
                    // but not by two.
                    ASSERT_LT(std::abs(int(got >> shift & 0xFF) - exact), 1.5)
                        << "weight " << w << " channel " << shift;
                }
            }
        }
}

// Coverage blended onto a buffer of several backgrounds, in several
// colours one after another: every pixel must be what blending it alone
// gives, whatever the blends before it met (the cache of one background
// per colour must follow both). Long stretches of one background make the
// cache rebuild; single odd pixels make it miss.
TEST(Blend, EachPixelIsItsOwnBlendWhateverCameBefore) {
    constexpr int kWidth = 150, kHeight = 12;
    const COLORREF backgrounds[] = {kWhite, RGB(240, 230, 200), kBlack};
    Framebuffer buffer(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Blocks 70 columns wide and 4 rows high alternate between the three backgrounds. At
            // (75, 5) the index is 1 + 1 = 2, which is black.
            COLORREF b = backgrounds[(y / 4 + x / 70) % 3];
            if ((x * 7 + y * 3) % 23 == 0)
                b = RGB(std::uint8_t(x), std::uint8_t(y * 20), 99); // a stray pixel
            buffer.data()[y * kWidth + x] = b | 0xFF000000u;
        }
    std::vector<std::uint8_t> coverage(std::size_t(kWidth) * kHeight);
    // 37 is odd and so shares no factor with 256, which means any 256 consecutive pixels receive
    // each weight from 0 to 255 once, including the special cases of none and full.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = std::uint8_t(i * 37 % 256);
    // The same blue comes twice in a row, so the second pass uses an unchanged ink on pixels the
    // first has altered. The later passes change the ink as well.
    const COLORREF inks[] = {RGB(0, 0, 255), RGB(0, 0, 255), kBlack, RGB(250, 20, 0)};
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass blends onto the result of the one before, so the expected values have to be
        // worked out from a copy taken just before it.
        const std::vector<std::uint32_t> before(buffer.data(), buffer.data() + kWidth * kHeight);
        {
            surface::Rasteriser raster(buffer);
            raster.blendCoverage(0, 0, coverage.data(), kWidth, kHeight, inks[pass]);
        }
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(buffer.data()[i],
                      BlendedPixel(before[std::size_t(i)], inks[pass], coverage[std::size_t(i)]))
                << "pass " << pass << " at " << i % kWidth << "," << i / kWidth;
    }
}

// Recorded calls replayed onto another context draw the same pixels, pens,
// brushes and the inverting mix included; text cannot be replayed exactly
// (its line does not name the whole font), so a replay stops there.
TEST(Replay, RecordedCallsDrawTheSamePixelsAgain) {
    Framebuffer first(60, 40), again(60, 40);
    Recorder recorder;
    const HDC dc = CreateDC(&first, &recorder);
    const HPEN pen = CreatePen(ps_Solid, 3, RGB(200, 0, 10));
    const HBRUSH brush = CreateSolidBrush(RGB(0, 90, 250));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 5, 5, 30, 25);
    const TPoint points[] = {{2, 38}, {20, 3}, {58, 30}};
    Polyline(dc, points, 3);
    // The stock pen goes back, so the line below is one pixel wide and, in the inverting mix,
    // crosses what is already drawn. A replay that lost the order of calls or the mode would give
    // other pixels.
    SelectObject(dc, oldPen);
    SetROP2(dc, r2_NotXORPen);
    MoveTo(dc, 0, 12);
    LineTo(dc, 59, 14);
    SelectObject(dc, oldBrush);
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(brush);
    // Counted after the test's own pen is deleted, so any difference after the replay can only
    // come from pens the replay made and kept.
    const std::size_t pens = GdiObjectCount(GdiKind::Pen);

    const HDC replay = CreateDC(&again, nullptr);
    // The record names pens and brushes by their properties, so the replay has to create its own
    // objects. The originals have already been deleted at this point.
    EXPECT_TRUE(ReplayCalls(replay, recorder.text()));
    DeleteDC(replay);
    EXPECT_TRUE(std::equal(first.data(), first.data() + 60 * 40, again.data()));
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens); // what it made is gone

    const HDC text = CreateDC(&again, nullptr);
    // The text line stands between two calls that can be replayed, so the refusal comes from it
    // alone. Drawing into again does no harm here, as its pixels have already been compared.
    EXPECT_FALSE(ReplayCalls(text, "MoveTo 1 1\nTextOut 3 4 \"K\"\nLineTo 9 9\n"));
    DeleteDC(text);
}
