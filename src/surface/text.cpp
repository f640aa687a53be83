// Text through FreeType. A face name becomes a font file once per name
// (fontfile.h); FreeType opens each file once and gives every
// realised size its own FT_Size and a glyph cache indexed by the
// Windows-1252 byte, so a label drawn again costs no allocation.
#include "surface/text.h"
#include "base/real.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include "surface/codepage.h"
#include "surface/fontfile.h"

namespace surface {

namespace {

// Device font sizes are kept within this many pixels so that a wild height
// cannot ask FreeType for gigantic bitmaps.
constexpr int kMaxDeviceSize = 2048;
// The cell height of the system font and of a font created with height 0.
constexpr int kDefaultCellHeight = 16;
// Light hinting fits outlines to the pixel grid vertically and leaves their horizontal shape
// alone.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// The FreeType library, shared by every open face; freed with the last one.
class FtLibrary {
public:
    // A failed start leaves the pointer null; openFace then returns no face and text falls back to
    // boxes.
    FtLibrary() {
        if (FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
    }
    ~FtLibrary() {
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }
    FtLibrary(const FtLibrary&) = delete;
    FtLibrary& operator=(const FtLibrary&) = delete;
    FT_Library get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// The static holds one reference and each FaceFile another. At exit the static may go before the
// cached faces do, and the library still stays alive until the last face has been closed.
std::shared_ptr<FtLibrary> ftLibrary() {
    static std::shared_ptr<FtLibrary> library = std::make_shared<FtLibrary>();
    return library;
}

int clampSize(Real pixels, int low) {
    // NaN is the only value unequal to itself. It would pass through clamp, and converting it to
    // int is undefined.
    if (!(pixels == pixels))
        return low;
    return int(real::nearbyint(std::clamp<Real>(pixels, low, kMaxDeviceSize)));
}

// Device size of a logical font height or width, kept within the bound.
int scaled(int logical, Real scale) {
    // Clamped before the conversion, since a value outside int's range has no defined result. The
    // sign survives: -12 at scale 1.5 gives -18, still an em height.
    Real device = real::nearbyint(logical * scale);
    return int(std::clamp<Real>(device, -kMaxDeviceSize, kMaxDeviceSize));
}

} // namespace

// One opened font file: the FreeType face and the metrics every size needs.
class FaceFile {
public:
    // Takes over `face`, which the destructor closes. The cell metrics come from the first source
    // that gives a positive height: the OS/2 table's Windows values, the face's own ascender and
    // descender, then a fixed split of the em. So cellUnits() is above zero, and chooseFaceSize
    // may divide by it.
    FaceFile(std::shared_ptr<FtLibrary> library, FT_Face face)
        : library_(std::move(library)), face_(face) {
        family_ = face->family_name != nullptr ? face->family_name : "";
        unitsPerEm_ = std::max<int>(face->units_per_EM, 1);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent_ = os2->usWinAscent;
            winDescent_ = os2->usWinDescent;
        } else if (face->ascender - face->descender > 0) {
            winAscent_ = face->ascender;
            // FreeType counts the descender upwards from the baseline, so it is normally negative;
            // winDescent_ counts downwards.
            winDescent_ = -face->descender;
        } else {
            // Four fifths above the baseline: an em of 1000 units gives 800 and 200.
            winAscent_ = unitsPerEm_ * 4 / 5;
            winDescent_ = unitsPerEm_ - winAscent_;
        }
        averageLetterUnits_ = meanLetterAdvance();
    }
    // The body runs before the members are released, so the face is closed while library_ still
    // holds the library.
    ~FaceFile() { FT_Done_Face(face_); }
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;

    FT_Face face() const { return face_; }
    const std::string& family() const { return family_; }
    int unitsPerEm() const { return unitsPerEm_; }
    int winAscent() const { return winAscent_; }
    int cellUnits() const { return winAscent_ + winDescent_; }
    // Mean advance of A-Z and a-z in font units (> 0).
    Real averageLetterUnits() const { return averageLetterUnits_; }

private:
    // Unscaled advances are in font units and need no size to be set, so this works in the
    // constructor. Letters the font lacks are left out of the mean; with none at all, half an em
    // stands in, which keeps the result positive for the division in chooseFaceSize.
    Real meanLetterAdvance() const {
        Real sum = 0;
        int letters = 0;
        for (const char* range : {"AZ", "az"}) {
            for (char c = range[0]; c <= range[1]; ++c) {
                FT_Fixed advance = 0;
                FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(c));
                if (index != 0 && FT_Get_Advance(face_, index, FT_LOAD_NO_SCALE, &advance) == 0 &&
                    advance > 0) {
                    sum += advance;
                    ++letters;
                }
            }
        }
        return letters > 0 ? sum / letters : unitsPerEm_ / 2.0L;
    }

    std::shared_ptr<FtLibrary> library_;
    FT_Face face_;
    std::string family_;
    int unitsPerEm_ = 1;
    int winAscent_ = 0;
    int winDescent_ = 0;
    Real averageLetterUnits_ = 1;
};

std::string FontconfigFamily(const std::string& face) {
    if (face == "TimesNewRomanPs")
        return "Times New Roman";
    return face;
}

namespace {

// Null on each failure, which DeviceFont takes as the order to draw boxes. On success the FaceFile
// owns the face.
std::shared_ptr<FaceFile> openFace(const std::string& path, int index) {
    std::shared_ptr<FtLibrary> library = ftLibrary();
    if (path.empty() || library->get() == nullptr)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library->get(), path.c_str(), index, &face) != 0)
        return nullptr;
    // A face with only fixed-size bitmaps cannot be set to the arbitrary sizes chooseFaceSize asks
    // for.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    // loadGlyph looks characters up by their Unicode value, so the Unicode map has to be the
    // active one.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_shared<FaceFile>(std::move(library), face);
}

// The face for a request, looked up once per family, weight and slant.
std::shared_ptr<FaceFile> findFace(const FontRequest& request) {
    struct Entry {
        std::string face;
        bool bold;
        bool italic;
        std::shared_ptr<FaceFile> file; // null: nothing installed
    };
    // Failed lookups are kept as null entries too, so a missing font is searched for once and not
    // at every size.
    static std::vector<Entry> known;
    // Weights fall into two classes: 400 asks for the regular file, 700 for the bold one.
    bool bold = request.weight >= 600;
    for (const Entry& entry : known)
        if (entry.face == request.face && entry.bold == bold && entry.italic == request.italic)
            return entry.file;
    std::string path;
    int index = 0;
    MatchFontFile(FontconfigFamily(request.face), bold, request.italic, path, index);
    std::shared_ptr<FaceFile> file = openFace(path, index);
    known.push_back({request.face, bold, request.italic, file});
    return file;
}

} // namespace

// --- DeviceFont ------------------------------------------------------------------

namespace {

bool gDrawnAsBoxes = false; // some font had no usable face

} // namespace

bool TextDrawnAsBoxes() {
    return gDrawnAsBoxes;
}

void TellNoUsableFont(const char* prefix) {
    static bool told = false;
    // Marks the message as given and fetches the earlier state in one step.
    if (std::exchange(told, true))
        return;
    std::fprintf(stderr,
                 "%sKeine brauchbare Schrift gefunden; die Beschriftungen erscheinen als "
                 "Kästchen (das Paket fonts-liberation2 bringt die passenden Schriften).\n",
                 prefix);
}

// Afterwards the font is in one of two states: face_ and size_ both set, or both null with box
// metrics. glyph() relies on this when it picks a loader by face_ alone.
DeviceFont::DeviceFont(std::shared_ptr<FaceFile> face, int deviceHeight, int deviceWidth)
    : face_(std::move(face)) {
    if (face_ == nullptr || !chooseFaceSize(deviceHeight, deviceWidth)) {
        // chooseFaceSize can fail after it has made the size. The size is freed before face_ is
        // let go, because closing a FreeType face also destroys its sizes and would leave this
        // pointer dangling.
        if (size_ != nullptr)
            FT_Done_Size(static_cast<FT_Size>(size_));
        size_ = nullptr;
        face_.reset();
        chooseBoxSize(deviceHeight, deviceWidth);
        gDrawnAsBoxes = true;
    }
}

// The size goes first, in the body; face_ is released after it as a member.
DeviceFont::~DeviceFont() {
    if (size_ != nullptr)
        FT_Done_Size(static_cast<FT_Size>(size_));
}

const std::string& DeviceFont::familyName() const {
    static const std::string none;
    return face_ != nullptr ? face_->family() : none;
}

// Metrics without a font file. An em height is taken as five sixths of the cell: -20 gives a cell
// of 24, an ascent of 19 and, with no width asked for, an advance of 10.
void DeviceFont::chooseBoxSize(int deviceHeight, int deviceWidth) {
    int cell = deviceHeight > 0   ? deviceHeight
               : deviceHeight < 0 ? -deviceHeight * 6 / 5
                                  : kDefaultCellHeight;
    cellHeight_ = std::clamp(cell, 1, kMaxDeviceSize);
    ascent_ = cellHeight_ * 4 / 5;
    boxAdvance_ = deviceWidth > 0 ? deviceWidth : std::max(1, cellHeight_ * 9 / 20);
}

// Sets the metrics and makes the FreeType size; false if FreeType refuses. With an em of 1000
// units, winAscent 900 and winDescent 300, a cell height of 24 means 20 pixels per em and an
// ascent of 18. A deviceHeight of -20 arrives at the same size from the other side.
bool DeviceFont::chooseFaceSize(int deviceHeight, int deviceWidth) {
    const FaceFile& file = *face_;
    Real em = file.unitsPerEm(), cellUnits = file.cellUnits();
    if (deviceHeight == 0)
        deviceHeight = kDefaultCellHeight;
    // Pixels per em: a cell height spans winAscent + winDescent.
    Real yPpem = deviceHeight > 0 ? deviceHeight * em / cellUnits : -deviceHeight;
    // A requested cell height is kept exactly, not recomputed from the em, so no rounding can
    // shift it.
    cellHeight_ = deviceHeight > 0 ? std::min(deviceHeight, kMaxDeviceSize)
                                   : clampSize(yPpem * cellUnits / em, 1);
    ascent_ = int(real::nearbyint(cellHeight_ * file.winAscent() / cellUnits));
    // A width asks for that mean letter advance: scale the em horizontally.
    Real xPpem = deviceWidth > 0 ? deviceWidth * em / file.averageLetterUnits() : yPpem;
    xPpem = std::clamp<Real>(xPpem, 1, 4 * kMaxDeviceSize);
    yPpem = std::clamp<Real>(yPpem, 1, kMaxDeviceSize);

    FT_Size size = nullptr;
    if (FT_New_Size(file.face(), &size) != 0)
        return false;
    // Stored before the last call can fail, so that the constructor finds it and frees it.
    size_ = size;
    // FT_Set_Char_Size changes the face's active size. Without this line it would resize another
    // DeviceFont that shares the face.
    FT_Activate_Size(size);
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 20.5 pixels
    // become 1312.
    auto to26_6 = [](Real v) { return FT_F26Dot6(real::nearbyint(v * 64)); };
    return FT_Set_Char_Size(file.face(), to26_6(xPpem), to26_6(yPpem), 72, 72) == 0;
}

// Adds the same whole-pixel advances by which drawGlyphs moves its pen, so measured and drawn
// widths agree.
std::int64_t DeviceFont::textWidth(const char* text, int length) {
    std::int64_t width = 0;
    for (int i = 0; i < length; ++i)
        width += glyph(std::uint8_t(text[i])).advance;
    return width;
}

const DeviceFont::Glyph& DeviceFont::glyph(std::uint8_t byte) {
    Glyph& g = glyphs_[byte];
    if (!g.loaded) {
        // Set before loading, so a glyph that fails to load stays blank and is not tried again at
        // every use.
        g.loaded = true;
        if (face_ != nullptr)
            loadGlyph(byte, g);
        else
            loadBoxGlyph(byte, g);
    }
    return g;
}

// Leaves `out` with rows at 0 wherever it returns early; drawGlyphs then draws nothing for it. A
// character the font lacks has index 0, the font's own missing-glyph shape.
void DeviceFont::loadGlyph(std::uint8_t byte, Glyph& out) {
    FT_Face face = face_->face();
    // Sizes of one face share its glyph slot and active size, and another font may have been used
    // since.
    FT_Activate_Size(static_cast<FT_Size>(size_));
    FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(byte));
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    // Rounds 64ths to the nearest pixel: 680, or 10.625 pixels, gives 11. It is set before
    // rendering, so a space keeps its advance although it has no bitmap.
    out.advance = int((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == nullptr)
        return;
    // A font may carry embedded bitmaps with one bit per pixel; those are widened to 0 or 255
    // below.
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.columns = int(bitmap.width);
    out.rows = int(bitmap.rows);
    // An offset, not a pointer, because the resize may move the whole buffer.
    out.offset = coverage_.size();
    coverage_.resize(out.offset + std::size_t(out.columns) * std::size_t(out.rows));
    std::uint8_t* dst = coverage_.data() + out.offset;
    for (int r = 0; r < out.rows; ++r) {
        // FreeType's rows can be padded, so the source steps by pitch while coverage_ is packed
        // without gaps.
        const unsigned char* src = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
        for (int c = 0; c < out.columns; ++c)
            *dst++ = mono ? ((src[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0) : src[c];
    }
}

// An outline standing on the baseline with a free column on each side. A cell of 24 with ascent 19
// and advance 10 gives a box 8 wide and 15 high.
void DeviceFont::loadBoxGlyph(std::uint8_t byte, Glyph& out) {
    out.advance = boxAdvance_;
    // Space and no-break space only move the pen.
    bool blank = byte == ' ' || byte == 0xA0;
    int columns = boxAdvance_ - 2, top = cellHeight_ / 5, rows = ascent_ - top;
    if (blank || columns < 1 || rows < 1)
        return;
    out.left = 1;
    out.top = ascent_ - top;
    out.columns = columns;
    out.rows = rows;
    out.offset = coverage_.size();
    coverage_.resize(out.offset + std::size_t(columns) * std::size_t(rows));
    std::uint8_t* box = coverage_.data() + out.offset;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            box[r * columns + c] =
                (r == 0 || r == rows - 1 || c == 0 || c == columns - 1) ? 255 : 0;
}

void DeviceFont::drawGlyphs(Rasteriser& raster, std::int64_t x, std::int64_t y, const char* text,
                            int length, COLORREF colour, const FilledCell* cell) {
    // y is the top of the cell, while glyph tops are measured from the baseline.
    std::int64_t penX = x, baseline = y + ascent_;
    // Right edge of the glyphs drawn so far: a glyph left of it may fall on
    // an earlier one's pixels, which are no longer the cell's colour.
    std::int64_t drawnRight = x;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t byte = std::uint8_t(text[i]);
        const Glyph& g = glyph(byte);
        if (g.rows > 0) {
            const std::int64_t left = penX + g.left, top = baseline - g.top;
            const std::int64_t right = left + g.columns, bottom = top + g.rows;
            const std::uint32_t* finished = nullptr;
            // A copy overwrites what lies beneath, so it is right only where the cell's plain
            // colour is still there. As drawnRight starts at x, a first glyph reaching left of the
            // cell fails the test too. The rest are blended, which also clips at the target's
            // edge.
            if (cell != nullptr && left >= drawnRight && right <= x + cell->width && top >= y &&
                bottom <= y + cellHeight_ && raster.inside(left, top, right, bottom))
                finished = finishedGlyph(byte, g, colour, cell->background);
            if (finished != nullptr)
                raster.copyBlock(left, top, finished, g.columns, g.rows);
            else
                raster.blendCoverage(left, top, coverage_.data() + g.offset, g.columns, g.rows,
                                     colour);
            // A narrow glyph may end left of an earlier one, so the edge must never move back.
            drawnRight = std::max(drawnRight, right);
        }
        penX += g.advance;
    }
}

// The pointer holds only until the next call, which may enlarge the pixel buffer; drawGlyphs
// copies from it at once.
const std::uint32_t* DeviceFont::finishedGlyph(std::uint8_t byte, const Glyph& g, COLORREF colour,
                                               COLORREF background) {
    auto pair = std::find_if(finished_.begin(), finished_.end(), [&](const FinishedGlyphs& f) {
        return f.colour == colour && f.background == background;
    });
    if (pair == finished_.end()) {
        // Pairs are not evicted: the first eight stay for the font's life, and text in further
        // ones is blended.
        if (finished_.size() >= kFinishedPairs)
            return nullptr;
        finished_.emplace_back();
        pair = finished_.end() - 1;
        pair->colour = colour;
        pair->background = background;
    }
    // Glyphs loaded since the pair was made extend the coverage.
    if (pair->pixels.size() < coverage_.size())
        pair->pixels.resize(coverage_.size());
    std::uint32_t* pixels = pair->pixels.data() + g.offset;
    // Resizing only adds zeros, so a flag per byte tells which glyphs have really been blended.
    if (!pair->made[byte]) {
        const std::uint32_t cellWord = CopyWord(background);
        const std::uint8_t* weights = coverage_.data() + g.offset;
        for (std::size_t i = 0, n = std::size_t(g.columns) * std::size_t(g.rows); i < n; ++i)
            pixels[i] = BlendedPixel(cellWord, colour, weights[i]);
        pair->made[byte] = true;
    }
    return pixels;
}

// --- Realised fonts ----------------------------------------------------------------

std::shared_ptr<DeviceFont> RealiseFont(const FontRequest& request, Real scale) {
    struct Entry {
        std::string face;
        std::int16_t weight;
        bool italic;
        int height;
        int width;
        std::shared_ptr<DeviceFont> font;
    };
    // Fonts no longer held by any font object are dropped once the cache
    // grows past this size (a window resized many times makes many sizes).
    constexpr std::size_t kKeep = 48;
    static std::vector<Entry> cache;
    // The default is put in before scaling, so that it grows with the device: 16 at scale 2 gives
    // 32.
    int logicalHeight = request.height == 0 ? kDefaultCellHeight : request.height;
    int height = scaled(logicalHeight, scale);
    // A small font can round to 0, which DeviceFont would take as the default height. One pixel
    // with the old sign keeps it tiny and of the same kind.
    if (height == 0)
        height = logicalHeight > 0 ? 1 : -1;
    // Negative widths become 0, the face's own proportions.
    int width = std::max(0, scaled(request.width, scale));
    for (const Entry& e : cache)
        if (e.height == height && e.width == width && e.weight == request.weight &&
            e.italic == request.italic && e.face == request.face)
            return e.font;
    if (cache.size() >= kKeep)
        std::erase_if(cache, [](const Entry& e) { return e.font.use_count() == 1; });
    auto font = std::make_shared<DeviceFont>(findFace(request), height, width);
    cache.push_back({request.face, request.weight, request.italic, height, width, font});
    return font;
}

} // namespace surface
