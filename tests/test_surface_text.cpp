// Text on the drawing surface: face lookup, metrics of CreateFont heights and
// widths, opaque and transparent TextOut, Windows-1252 input, printer scale,
// and a machine without any font.
#include "base/real.h"
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "surface/fontfile.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"
#include "surface/text.h"

extern char** environ;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

HFONT MakeFont(std::int16_t height, std::int16_t width, const char* face = "TimesNewRomanPs") {
    return CreateFont(height, width, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, face);
}

std::int16_t Len(const char* text) {
    return std::int16_t(std::strlen(text));
}

// A device context on its own framebuffer with one font selected.
struct TextCanvas {
    TextCanvas(int width, int height, HFONT f, Real scale = 1.0L, COLORREF fill = kRed)
        : buffer(width, height, fill), font(f) {
        dc = CreateDC(&buffer, nullptr, scale);
        previous = SelectObject(dc, font.get());
    }
    ~TextCanvas() {
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    int width(const char* text) const { return int(GetTextExtent(dc, text, Len(text)) & 0xFFFF); }
    int height(const char* text) const { return int(GetTextExtent(dc, text, Len(text)) >> 16); }
    // Bounding box of every pixel that differs from `fill`: {l, t, r, b}, r/b exclusive.
    std::vector<int> changedBox(COLORREF fill) const {
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                if (buffer.pixel(x, y) != fill) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x + 1);
                    b = std::max(b, y + 1);
                }
        return {l, t, r, b};
    }
    Framebuffer buffer;
    OwnedObject font;
    HDC dc = 0;
    HGDIOBJ previous = 0;
};

// The pixels of one text drawn transparently in black on white.
std::vector<COLORREF> GlyphPixels(const char* text, std::int16_t height = 30) {
    TextCanvas canvas(80, 60, MakeFont(height, 0), 1.0L, kWhite);
    SetBkMode(canvas.dc, Transparent);
    TextOut(canvas.dc, 5, 5, text, Len(text));
    std::vector<COLORREF> out;
    for (int y = 0; y < canvas.buffer.height(); ++y)
        for (int x = 0; x < canvas.buffer.width(); ++x)
            out.push_back(canvas.buffer.pixel(x, y));
    return out;
}

int InkCount(const std::vector<COLORREF>& pixels) {
    int n = 0;
    for (COLORREF p : pixels)
        n += p != kWhite;
    return n;
}

} // namespace

TEST(FontLookup, NamesMapToTheMetricCompatibleFaces) {
    struct Case {
        const char* requested;
        const char* family;
    } cases[] = {{"TimesNewRomanPs", "Liberation Serif"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Arial", "Liberation Sans"}};
    for (const Case& c : cases) {
        surface::FontRequest request;
        request.face = c.requested;
        request.height = 20;
        auto font = surface::RealiseFont(request, 1.0L);
        ASSERT_TRUE(font->hasFace()) << c.requested;
        EXPECT_EQ(font->familyName(), c.family) << c.requested;
    }
    EXPECT_EQ(surface::FontconfigFamily("TimesNewRomanPs"), "Times New Roman");
}

// The program's own faces are found without starting fontconfig; the file
// must be the one fontconfig picks, or the pixels of text change.
TEST(FontLookup, OwnFacesAreTheFilesFontconfigPicks) {
    for (const char* family : {"Times New Roman", "Arial", "Liberation Serif", "Liberation Sans",
                               "TIMES NEW ROMAN", "Verdana"})
        for (bool bold : {false, true})
            for (bool italic : {false, true}) {
                std::string fast, chosen;
                int fastIndex = -1, chosenIndex = -1;
                surface::MatchFontFile(family, bold, italic, fast, fastIndex);
                surface::MatchFontFileByFontconfig(family, bold, italic, chosen, chosenIndex);
                EXPECT_FALSE(chosen.empty()) << family;
                EXPECT_EQ(fast, chosen) << family << " bold " << bold << " italic " << italic;
                EXPECT_EQ(fastIndex, chosenIndex) << family;
            }
}

TEST(FontLookup, AnUnknownNameStillGetsARealFace) {
    surface::FontRequest request;
    request.face = "No Such Face Anywhere";
    request.height = 20;
    auto font = surface::RealiseFont(request, 1.0L);
    EXPECT_TRUE(font->hasFace());
    EXPECT_FALSE(font->familyName().empty());
    EXPECT_GT(font->textWidth("Abc", 3), 0);
}

TEST(FontLookup, EqualRequestsShareOneRealisedFont) {
    surface::FontRequest request;
    request.face = "TimesNewRomanPs";
    request.height = 17;
    EXPECT_EQ(surface::RealiseFont(request, 1.0L), surface::RealiseFont(request, 1.0L));
    request.height = 18;
    auto other = surface::RealiseFont(request, 1.0L);
    request.height = 17;
    EXPECT_NE(other, surface::RealiseFont(request, 1.0L));
}

TEST(FontMetrics, PositiveHeightIsTheCellHeight) {
    for (std::int16_t h : {6, 8, 13, 16, 21, 40, 97}) {
        TextCanvas canvas(10, 10, MakeFont(h, 0));
        EXPECT_EQ(canvas.height("Wellenl\xE4nge"), h);
        EXPECT_EQ(canvas.height(""), h) << "an empty text still has the cell height";
    }
}

TEST(FontMetrics, NegativeHeightIsTheEmHeight) {
    // Liberation Serif: winAscent + winDescent = (1825 + 443) / 2048 em.
    for (std::int16_t em : {10, 20, 40}) {
        TextCanvas canvas(10, 10, MakeFont(std::int16_t(-em), 0));
        int cell = canvas.height("x");
        EXPECT_GT(cell, em);
        EXPECT_NEAR(cell, em * 2268.0 / 2048.0, 0.5);
    }
}

TEST(FontMetrics, ExtentGrowsWithHeightAndWidth) {
    const char* text = "Strahlungsgesetz 5000 K";
    int lastWidth = 0;
    for (std::int16_t h : {8, 12, 16, 24, 36}) {
        TextCanvas canvas(10, 10, MakeFont(h, 0));
        int width = canvas.width(text);
        EXPECT_GT(width, lastWidth) << "height " << h;
        lastWidth = width;
    }
    lastWidth = 0;
    for (std::int16_t w : {3, 5, 7, 10, 14}) {
        TextCanvas canvas(10, 10, MakeFont(20, w));
        int width = canvas.width(text);
        EXPECT_GT(width, lastWidth) << "width " << w;
        EXPECT_EQ(canvas.height(text), 20) << "a width leaves the cell height alone";
        lastWidth = width;
    }
}

TEST(FontMetrics, WidthIsTheMeanAdvanceOfTheLetters) {
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (const char* face : {"TimesNewRomanPs", "Arial"}) {
        for (std::int16_t w : {4, 6, 9, 15}) {
            TextCanvas canvas(10, 10, MakeFont(20, w, face));
            EXPECT_NEAR(canvas.width(letters) / 52.0, w, 0.6) << face << " width " << w;
        }
    }
    // Width 0 keeps the face's proportions: a taller font is wider in the same ratio.
    TextCanvas small(10, 10, MakeFont(20, 0)), large(10, 10, MakeFont(40, 0));
    EXPECT_NEAR(double(large.width(letters)) / small.width(letters), 2.0, 0.05);
}

TEST(TextOut, OpaqueFillsTheCellBoxWithTheBackground) {
    // Blanks have no ink: exactly their cell box changes.
    TextCanvas blanks(200, 60, MakeFont(21, 0));
    SetBkColor(blanks.dc, RGB(255, 255, 0));
    int w = blanks.width("   "), h = blanks.height("   ");
    ASSERT_GT(w, 0);
    TextOut(blanks.dc, 17, 9, "   ", 3);
    EXPECT_EQ(blanks.changedBox(kRed), (std::vector<int>{17, 9, 17 + w, 9 + h}));
    EXPECT_EQ(blanks.buffer.pixel(17 + w / 2, 9 + h / 2), RGB(255, 255, 0));

    // With letters the whole box changes too, and nothing above, below or
    // left of it (a glyph may overhang its advance by a pixel at the right).
    const char* text = "Temperatur";
    TextCanvas canvas(200, 60, MakeFont(21, 0));
    w = canvas.width(text);
    TextOut(canvas.dc, 17, 9, text, Len(text));
    for (int y = 9; y < 9 + h; ++y)
        for (int x = 17; x < 17 + w; ++x)
            ASSERT_NE(canvas.buffer.pixel(x, y), kRed) << x << "," << y;
    std::vector<int> box = canvas.changedBox(kRed);
    EXPECT_EQ(box[0], 17);
    EXPECT_EQ(box[1], 9);
    EXPECT_EQ(box[3], 9 + h);
    EXPECT_LE(box[2], 17 + w + 2);
    EXPECT_EQ(canvas.buffer.pixel(17, 9), kWhite) << "the default background is white";
}

TEST(TextOut, TransparentLeavesTheBackgroundAndInksInTheTextColour) {
    const char* text = "Wien";
    TextCanvas canvas(120, 60, MakeFont(30, 0), 1.0L, kWhite);
    SetBkMode(canvas.dc, Transparent);
    SetTextColor(canvas.dc, kBlue);
    int w = canvas.width(text), h = canvas.height(text);
    TextOut(canvas.dc, 10, 10, text, Len(text));
    int solid = 0, changed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF p = canvas.buffer.pixel(x, y);
            if (p == kWhite)
                continue;
            ++changed;
            // Coverage blends white towards the text colour: equal red and
            // green, full blue, nothing else.
            EXPECT_EQ(GetRValue(p), GetGValue(p));
            EXPECT_EQ(GetBValue(p), 255);
            EXPECT_TRUE(x >= 10 && x < 10 + w && y >= 10 && y < 10 + h) << x << "," << y;
            solid += p == kBlue;
        }
    EXPECT_GT(solid, 20) << "the stems are inked at full coverage";
    EXPECT_LT(changed, w * h / 2) << "transparent text does not fill its box";
}

// Opaque text is its cell filled with the background, then the glyphs
// blended over it: compared with transparent text over a cell filled by
// hand, for overhanging italics, cells cut by the buffer's edges, glyphs
// met again, one text colour on two backgrounds in turn, and more colour
// pairs than a font keeps finished.
TEST(TextOut, OpaqueIsTheFilledCellWithTheGlyphsBlendedOverIt) {
    struct Case {
        std::int16_t height;
        std::uint8_t italic;
        const char* text;
        int x, y;
    };
    const Case cases[] = {
        {21, 0, "1000 K 1000 K", 5, 7},          {30, 1, "ffjfl fff Wj", 3, 4},
        {21, 0, "Frequenz in 10^15 Hz", -9, -6}, {21, 0, "Frequenz in 10^15 Hz", 120, 40},
        {13, 1, "W\xE4rme fff", 150, 2},         {11, 0, "\xC5\xC4\xC7|\xC9\xD1", 8, 30},
    };
    for (const Case& c : cases)
        for (int pair = 0; pair < 11; ++pair) {
            const int shade = pair / 2; // two pairs a text colour
            const COLORREF ink = RGB(shade * 23, 255 - shade * 20, 40 + shade * 9);
            const COLORREF paper = pair % 3 == 0 ? kWhite : RGB(240, 230 - pair, 200);
            auto font = [&] {
                return CreateFont(c.height, 0, 0, 0, 0, c.italic, 0, 0, 0, 0, 0, Proof_Quality, 0,
                                  "TimesNewRomanPs");
            };
            TextCanvas opaque(200, 60, font()), reference(200, 60, font());
            SetTextColor(opaque.dc, ink);
            SetBkColor(opaque.dc, paper);
            const int w = opaque.width(c.text), h = opaque.height(c.text);
            for (int y = std::max(c.y, 0); y < std::min(c.y + h, 60); ++y)
                for (int x = std::max(c.x, 0); x < std::min(c.x + w, 200); ++x)
                    reference.buffer.data()[y * 200 + x] = paper | 0xFF000000u;
            SetTextColor(reference.dc, ink);
            SetBkMode(reference.dc, Transparent);
            TextOut(reference.dc, std::int16_t(c.x), std::int16_t(c.y), c.text, Len(c.text));
            TextOut(opaque.dc, std::int16_t(c.x), std::int16_t(c.y), c.text, Len(c.text));
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 200; ++x)
                    ASSERT_EQ(opaque.buffer.pixel(x, y), reference.buffer.pixel(x, y))
                        << c.text << " pair " << pair << " at " << x << "," << y;
        }
}

TEST(TextOut, Windows1252UmlautDrawsItsOwnGlyph) {
    std::vector<COLORREF> umlaut = GlyphPixels("\xE4"), plain = GlyphPixels("a"),
                          undefined = GlyphPixels("\x81");
    EXPECT_GT(InkCount(umlaut), InkCount(plain)) << "the dots add ink";
    EXPECT_NE(umlaut, undefined) << "0xE4 is not the missing-glyph box";
    // Same advance as 'a' in Liberation Serif.
    TextCanvas canvas(10, 10, MakeFont(30, 0));
    EXPECT_EQ(canvas.width("\xE4"), canvas.width("a"));
    EXPECT_EQ(canvas.width("\xFC\xF6\xDF"),
              canvas.width("\xFC") + canvas.width("\xF6") + canvas.width("\xDF"));
}

TEST(TextOut, ClipsAtTheFramebufferEdges) {
    const char* text = "Frequenz in 10^15 Hz";
    TextCanvas canvas(40, 20, MakeFont(21, 0));
    for (auto [x, y] : {std::pair{-30, -10}, {35, 15}, {-32768, 0}, {32700, 32700}, {0, -21}})
        EXPECT_TRUE(TextOut(canvas.dc, std::int16_t(x), std::int16_t(y), text, Len(text)));
    EXPECT_FALSE(TextOut(canvas.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOut(canvas.dc, 0, 0, text, -1));
}

TEST(TextOut, PrinterScaleGrowsTheFontButNotTheLogicalExtent) {
    const char* text = "1000 K";
    TextCanvas screen(10, 10, MakeFont(21, 0));
    TextCanvas paper(400, 200, MakeFont(21, 0), 4.0L);
    EXPECT_EQ(paper.height(text), 21);
    EXPECT_NEAR(paper.width(text), screen.width(text), 2.0);
    TextOut(paper.dc, 10, 10, text, Len(text));
    std::vector<int> box = paper.changedBox(kRed);
    // The opaque box is the device cell: 4 x 21 rows from row 40.
    EXPECT_EQ(box[1], 40);
    EXPECT_EQ(box[3], 40 + 84);
    EXPECT_EQ(box[0], 40);
}

// The temperature read-out: a box from (19, 4) to (150, 27), then the
// opaque text in a 21-pixel font at (45, 5), whose cell ends at row 25, one
// row above the box's bottom line. At a fractional scale the font's device
// height rounds up (31.5 to 32 rows), yet the cell's fill ends where its
// logical height does and the bottom line stays whole beneath the text.
TEST(TextOut, AnOpaqueCellEndsWhereItsLogicalHeightEnds) {
    for (const Real scale : {1.0L, 1.25L, 1.5L, 2.0L}) {
        SCOPED_TRACE(double(scale));
        TextCanvas canvas(400, 100, MakeFont(21, 0), scale, kWhite);
        ASSERT_EQ(canvas.height("  3000  K"), 21);
        Rectangle(canvas.dc, 19, 4, 150, 27);
        TextOut(canvas.dc, 45, 5, "  3000  K", Len("  3000  K"));
        // The box's bottom line: its lowest dark device row, under the text
        // (column 100) as beside it (column 30).
        const auto lowestDark = [&](int column) {
            for (int row = canvas.buffer.height() - 1; row >= 0; --row)
                if (canvas.buffer.pixel(column, row) == RGB(0, 0, 0))
                    return row;
            return -1;
        };
        const int column = int(real::nearbyint(100 * scale));
        EXPECT_EQ(lowestDark(column), lowestDark(int(real::nearbyint(30 * scale))));
    }
}

// Runs the test named `filter` in a fresh process of this binary with an
// empty fontconfig configuration, so that no font exists for it at all.
TEST(NoFontsInstalled, TextStillMeasuresAndDraws) {
    if (std::getenv("LUMVEX_NO_FONTS_CHILD") != nullptr) {
        surface::FontRequest request;
        request.face = "TimesNewRomanPs";
        request.height = 21;
        auto font = surface::RealiseFont(request, 1.0L);
        EXPECT_FALSE(font->hasFace());
        TextCanvas canvas(200, 40, MakeFont(21, 0), 1.0L, kRed);
        const char* text = "Wellenl\xE4nge";
        int w = canvas.width(text);
        EXPECT_GT(w, 0);
        EXPECT_EQ(canvas.height(text), 21);
        SetTextColor(canvas.dc, kBlue);
        EXPECT_TRUE(TextOut(canvas.dc, 3, 4, text, Len(text)));
        EXPECT_EQ(canvas.changedBox(kRed), (std::vector<int>{3, 4, 3 + w, 25}));
        int blue = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                blue += canvas.buffer.pixel(x, y) == kBlue;
        EXPECT_GT(blue, 0) << "each character shows as a box in the text colour";
        return;
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumvex-nofonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n"
                                         "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                         "<fontconfig><cachedir>"
                                      << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "FONTCONFIG_", 11) != 0)
            env.emplace_back(*e);
    env.push_back("FONTCONFIG_FILE=" + (dir / "fonts.conf").string());
    env.push_back("LUMVEX_NO_FONTS_CHILD=1");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=NoFontsInstalled.TextStillMeasuresAndDraws";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run without fonts failed";
}
