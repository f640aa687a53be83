// Fonts realised at a device size: face lookup through fontconfig, metrics
// and glyphs through FreeType, a glyph cache per face and size. Internal to
// the surface layer.
#pragma once

#include "base/real.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "surface/gdi.h"
#include "surface/raster.h"

namespace surface {

// What CreateFont was asked for, in logical units.
struct FontRequest {
    std::string face;
    std::int16_t height = 0;
    std::int16_t width = 0;
    std::int16_t weight = 0;
    bool italic = false;
};

// An opened font file (one FreeType face); shared by every size of it.
class FaceFile;

// The family name fontconfig is asked for when a program names `face`:
// "TimesNewRomanPs" becomes "Times New Roman", every other name stays.
std::string FontconfigFamily(const std::string& face);

// One font at one device size. Text advances are whole device pixels per
// character; glyphs are rendered on first use and kept, so measuring and
// drawing a text a second time allocates nothing.
class DeviceFont {
public:
    // `face` may be null (no font installed at all): then every character is
    // an outlined box of fixed advance, drawn in the text colour.
    // `deviceHeight`: > 0 cell height, < 0 em height, 0 the default cell
    // height; `deviceWidth`: 0 the face's own proportions, > 0 the mean
    // advance of A-Z, a-z (all in device pixels).
    DeviceFont(std::shared_ptr<FaceFile> face, int deviceHeight, int deviceWidth);
    ~DeviceFont();
    DeviceFont(const DeviceFont&) = delete;
    DeviceFont& operator=(const DeviceFont&) = delete;

    // Ascent plus descent, in device pixels (>= 1).
    int cellHeight() const { return cellHeight_; }
    // Rows from the top of the cell to the baseline.
    int ascent() const { return ascent_; }
    // True when glyphs come from a real face, false for the box stand-in.
    bool hasFace() const { return face_ != nullptr; }
    // The family name of the face in use ("" without a face).
    const std::string& familyName() const;

    // Sum of the advances of `length` Windows-1252 bytes, device pixels.
    std::int64_t textWidth(const char* text, int length);

    // A text's cell just filled with one colour (opaque text): `width`
    // device pixels wide (textWidth), cellHeight() high.
    struct FilledCell {
        COLORREF background;
        std::int64_t width;
    };

    // Blends the glyphs of `text` in `colour`, the cell's top-left corner at
    // (x, y) in device pixels; clipped to the raster target. With `cell`, a
    // glyph that lies inside the cell and the buffer and meets no earlier
    // glyph of the text is copied as finished pixels (the same pixels the
    // blend gives over the cell's colour), made on its first use with that
    // colour pair.
    void drawGlyphs(Rasteriser& raster, std::int64_t x, std::int64_t y, const char* text,
                    int length, COLORREF colour, const FilledCell* cell = nullptr);

private:
    struct Glyph {
        bool loaded = false;
        int advance = 0;
        int left = 0; // bitmap offset right of the pen position
        int top = 0;  // bitmap offset above the baseline
        int columns = 0;
        int rows = 0;
        std::size_t offset = 0; // into coverage_
    };

    // Glyphs blended in one text colour over one cell colour, as finished
    // pixels at the glyphs' coverage offsets; made per glyph on first use.
    struct FinishedGlyphs {
        COLORREF colour = 0;
        COLORREF background = 0;
        std::array<bool, 256> made{};
        std::vector<std::uint32_t> pixels;
    };
    // Colour pairs kept per font; a further pair is blended each time.
    static constexpr std::size_t kFinishedPairs = 8;

    const Glyph& glyph(std::uint8_t byte);
    // The finished pixels of glyph `byte` in `colour` over `background`, or
    // null when the font already keeps kFinishedPairs other pairs.
    const std::uint32_t* finishedGlyph(std::uint8_t byte, const Glyph& g, COLORREF colour,
                                       COLORREF background);
    void loadGlyph(std::uint8_t byte, Glyph& out);
    void loadBoxGlyph(std::uint8_t byte, Glyph& out);
    void chooseBoxSize(int deviceHeight, int deviceWidth);
    bool chooseFaceSize(int deviceHeight, int deviceWidth);

    std::shared_ptr<FaceFile> face_;
    void* size_ = nullptr; // this font's FreeType size object, if any
    int cellHeight_ = 0;
    int ascent_ = 0;
    int boxAdvance_ = 0; // the advance of every character without a face
    std::array<Glyph, 256> glyphs_{};
    std::vector<std::uint8_t> coverage_;
    std::vector<FinishedGlyphs> finished_;
};

// The font for `request` on a device `scale` times the logical size. Equal
// requests at equal device sizes share one realised font (and its glyph
// cache); a repeated request allocates nothing.
std::shared_ptr<DeviceFont> RealiseFont(const FontRequest& request, Real scale);

// Whether some font has been realised without a usable face since the start,
// so that its text is drawn as boxes.
bool TextDrawnAsBoxes();

// Says on standard error, once in the process's life, that no usable font
// was found and labels appear as boxes; `prefix` (the program's name and a
// colon, or empty) before it.
void TellNoUsableFont(const char* prefix);

} // namespace surface
