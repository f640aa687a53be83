// The drawing surface: device contexts, pens, brushes, fonts and the calls
// the program draws with. Everything is our own code; it draws into a
// Framebuffer (screen, image export, printer page) and/or writes each call
// to a Recorder. No Qt in this layer.
//
// Coordinates are 16-bit signed logical units; on screen one unit is one
// pixel, rows grow downwards. Handles are 16-bit values issued here; 0 is
// the null handle. Every call accepts a null or stale handle and then does
// nothing (returning 0 / false).
#pragma once

#include "base/handles.h"
#include "base/real.h"
#include <cstddef>
#include <cstdint>

#include "surface/rect.h"

// Colour with red in the lowest byte, then green, then blue; top byte 0.
constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) {
    return std::uint8_t(c);
}
constexpr std::uint8_t GetGValue(COLORREF c) {
    return std::uint8_t(c >> 8);
}
constexpr std::uint8_t GetBValue(COLORREF c) {
    return std::uint8_t(c >> 16);
}

struct TPoint {
    std::int16_t x;
    std::int16_t y;
};

// Columns [left, right) and rows [top, bottom) in logical units.
using TRect = surface::Rect<std::int16_t>;

constexpr std::int16_t ps_Solid = 0;
constexpr std::int16_t r2_NotXORPen = 10;
constexpr std::int16_t r2_CopyPen = 13;
constexpr std::uint8_t Proof_Quality = 2;
constexpr std::int16_t Transparent = 1;
constexpr std::int16_t Opaque = 2;

class Framebuffer;
class Recorder;

// --- Device contexts -------------------------------------------------------

// A fresh device context drawing into `target` (may be null: nothing is
// rasterised) and writing each call to `recorder` (may be null). Logical
// coordinates are multiplied by `scale` on the way to the device (1 on
// screen; the page factor when printing a window). The context starts in
// the default state: black solid pen 1 wide, white brush, the system font,
// black text on an opaque white background, copy mix, position (0, 0).
// The framebuffer and the recorder must outlive the context.
HDC CreateDC(Framebuffer* target, Recorder* recorder, Real scale = 1.0L);

// Releases the context; the objects selected into it are not deleted.
bool DeleteDC(HDC dc);

// Attaches a recorder to (or with nullptr detaches it from) a live context.
void SetDCRecorder(HDC dc, Recorder* recorder);

// Points a live context at another framebuffer (nullptr: nothing is
// rasterised); it must outlive the context or the next change.
void SetDCTarget(HDC dc, Framebuffer* target);

// --- Objects -----------------------------------------------------------------

// A solid pen. Width in logical units; 0 is always one device pixel.
HPEN CreatePen(std::int16_t style, std::int16_t width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);

// A font. A positive height is the cell height (ascent plus descent), a
// negative one the em height; width 0 keeps the face's own proportions,
// another width is the average width of the letters A-Z, a-z, reached by
// horizontal scaling. "TimesNewRomanPs" stands for a Times-like serif face.
HFONT CreateFont(std::int16_t height, std::int16_t width, std::int16_t escapement,
                 std::int16_t orientation, std::int16_t weight, std::uint8_t italic,
                 std::uint8_t underline, std::uint8_t strikeOut, std::uint8_t charSet,
                 std::uint8_t outputPrecision, std::uint8_t clipPrecision, std::uint8_t quality,
                 std::uint8_t pitchAndFamily, const char* face);

// Selects a pen, brush or font and returns the object of the same kind it
// replaces (0 if `dc` or `object` is not valid; nothing changes then).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Deletes a pen, brush or font. An object still selected into a live
// context, a stock object or an unknown handle is left alone (false).
bool DeleteObject(HGDIOBJ object);

// How many pens, brushes and fonts made by Create* exist right now
// (stock objects not counted).
enum class GdiKind { Pen, Brush, Font };
std::size_t GdiObjectCount(GdiKind kind);

// How many device contexts (CreateDC, GetDC) are live right now.
std::size_t GdiContextCount();

// --- Drawing -----------------------------------------------------------------

// Sets the current position and returns the previous one.
TPoint MoveTo(HDC dc, std::int16_t x, std::int16_t y);

// Line from the current position up to, not including, (x, y); then (x, y)
// becomes the current position.
bool LineTo(HDC dc, std::int16_t x, std::int16_t y);

// Joins the points in order; each segment without its end point, so inner
// vertices are drawn once and the last point not at all. The current
// position is neither used nor changed.
bool Polyline(HDC dc, const TPoint* points, std::int16_t count);

// Outline with the pen, inside with the brush; right column and bottom row
// are outside the figure; corners in the wrong order are swapped first.
bool Rectangle(HDC dc, std::int16_t left, std::int16_t top, std::int16_t right,
               std::int16_t bottom);

// Text (Windows-1252 bytes) with its top-left corner at (x, y) in the
// selected font and text colour; in opaque mode the cell box is filled with
// the background colour first.
bool TextOut(HDC dc, std::int16_t x, std::int16_t y, const char* text, std::int16_t length);

// Width in the low 16 bits, cell height in the high 16 bits, logical units.
// A null context measures 0.
std::uint32_t GetTextExtent(HDC dc, const char* text, std::int16_t length);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
std::int16_t SetBkMode(HDC dc, std::int16_t mode);

// Mix mode: r2_CopyPen (13) or r2_NotXORPen (10). Returns the previous one.
std::int16_t SetROP2(HDC dc, std::int16_t mode);

// --- Formatting --------------------------------------------------------------

// Formats `args` (16-bit integers, one per %i or %d conversion; an optional
// width such as "%6i" right-aligns) into `buffer` of `size` bytes, always
// zero-terminated and never written beyond `size`. Returns the number of
// characters written, without the terminator.
int wvsprintf(char* buffer, std::size_t size, const char* format, const std::int16_t* args);
