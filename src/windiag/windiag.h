// The diagram's coordinate system: a plot rectangle in pixels, a value range
// in world units, the linear mapping between them, and the drawing of the
// axes with arrow heads, tick marks, scale numbers and axis texts.
//
// The main window holds one Koordinatensystem by value and sets it up again
// with Init at the start of every paint, so the mapping always follows the
// current window size and value ranges; curve painting and the mouse
// read-out use xBild/yBild between two set-ups.
#pragma once

#include "base/real.h"
#include <cmath>
#include <cstdint>
#include <limits>

#include "surface/gdi.h"
#include "surface/gdi_raii.h"

namespace lumvex {

// The largest magnitude a mapped position takes: one short of the 16-bit
// limit, so a mapped value is never 32767.
constexpr Real kBildgrenze = 32766.0L;

// u clamped to [-kBildgrenze, kBildgrenze] (NaN to -kBildgrenze), then
// rounded to the nearest integer, halves to even, exactly as std::nearbyint
// (both round in the current mode, nearest-even unless a program changes
// it). Rounding first and clamping after gives the same, as the limits are
// integers. It is how every point of a paint is mapped, so on x87 one
// `fist` rounds to a 32-bit integer: no library call, no switch of the
// control word (which a cast to an integer makes) and no compare of reals
// on the common path. A value beyond 32-bit range or NaN gives the x87's
// "integer indefinite" (INT32_MIN) and sets its invalid flag (masked, as
// always in this program); the slow path sorts those out.
inline std::int16_t Bildpunkt(Real u) {
    constexpr std::int32_t kLimit = 32766;
    static_assert(kLimit == kBildgrenze);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    std::int32_t rounded;
    // "t": u on top of the x87 stack; fist leaves it there.
    asm("fistl %0" : "=m"(rounded) : "t"(u));
    if (std::uint32_t(rounded) + std::uint32_t(kLimit) <= std::uint32_t(2 * kLimit))
        return static_cast<std::int16_t>(rounded);
    return static_cast<std::int16_t>(u > kBildgrenze ? kLimit : -kLimit);
#else
    if (u > kBildgrenze)
        u = kBildgrenze;
    else if (!(u >= -kBildgrenze))
        u = -kBildgrenze;
    return static_cast<std::int16_t>(real::nearbyint(u));
#endif
}

// The design client size that the diagram's font, the legend and its font
// scale against.
constexpr Real kEntwurfsbreite = 640.0L;
constexpr Real kEntwurfshoehe = 480.0L;

// The face of every text the program draws: the diagram's, the legend's and
// the temperature window's.
inline constexpr char kSchriftart[] = "TimesNewRomanPs";

// Capacity of a scale number as drawn, in characters (without terminator).
constexpr int kWertlaenge = 10;

// Writes `v` rounded to `decimals` places as fixed-point text (leading minus
// when negative, '.' as separator, no exponent, no grouping, independent of
// the locale), padded with leading blanks to at least 3 characters, into
// `wert` and zero-terminates it. A number that does not fit 10 characters, or
// that is not finite, is written as "###". Never writes beyond `wert`.
void Skalenzahl_schreiben(Real v, int decimals, char (&wert)[kWertlaenge + 1]);

class Koordinatensystem {
public:
    // A fresh object: no mapping (all fields zero), no pen, no font.
    Koordinatensystem() = default;
    Koordinatensystem(const Koordinatensystem&) = delete;
    Koordinatensystem& operator=(const Koordinatensystem&) = delete;

    // Sets the object up afresh and draws the diagram frame on `FensterNr`:
    // stores corners, ranges, crossings, tick steps, texts (referenced, not
    // copied; a null text counts as empty) and colour codes; replaces the
    // owned axis pen (solid, 1 wide, black) and font ("TimesNewRomanPs",
    // 17 x 8 on a 640 x 480 surface, scaled with ey2 and ex2), deleting the
    // previous pair; computes the mapping; draws the axes, ticks, numbers and
    // texts. On return `FensterNr` holds the pen and font it held on entry.
    // A null `FensterNr` draws nothing but still creates pen and font and
    // computes the mapping. The caller passes positive tick steps, and
    // xo != xu, yo != yu (an empty range maps onto the margin instead of
    // dividing by zero); `KoordF` is accepted and has no effect.
    void Init(std::uint16_t ex1, std::uint16_t ey1, std::uint16_t ex2, std::uint16_t ey2, Real xu,
              Real xo, Real yu, Real yo, Real x_Sn, Real y_Sn, Real x_Skalab, Real y_Skalab,
              const char* x_Beschr, const char* y_Beschr, std::uint16_t KoordF, std::uint16_t BSchF,
              std::uint16_t GiF, std::uint16_t ZusF, std::uint16_t Rgr, const char* Zusinfo_x,
              const char* Zusinfo_y, HDC FensterNr);

    // Pixel column of world x: xuGrenze maps to 20, xoGrenze to
    // ex2 - ex1 - 20; clamped to [-32766, 32766], rounded to nearest with
    // halves to even. A NaN position counts as far out (-32766).
    std::int16_t xBild(Real x) const {
        return Bildpunkt(HorizontalFaktor_ * x + HorizontalOffset_);
    }

    // Pixel row of world y (rows grow downwards): yoGrenze maps to 25,
    // yuGrenze to ey2 - ey1 - 25; clamped and rounded as xBild.
    std::int16_t yBild(Real y) const { return Bildpunkt(VertikalOffset_ - VertikalFaktor_ * y); }

    // Draws a Rectangle on the context of the last Init between the mapped
    // corners (xBild(x1), yBild(y1)) and (xBild(x2), yBild(y2)) with the pen
    // and brush the caller has selected.
    void Rechteck(Real x1, Real y1, Real x2, Real y2) const;

    // The state of the last set-up, by the names of its fields.
    std::uint16_t Eckex1() const { return Eckex1_; }
    std::uint16_t Eckey1() const { return Eckey1_; }
    std::uint16_t Eckex2() const { return Eckex2_; }
    std::uint16_t Eckey2() const { return Eckey2_; }
    Real xuGrenze() const { return xuGrenze_; }
    Real xoGrenze() const { return xoGrenze_; }
    Real yuGrenze() const { return yuGrenze_; }
    Real yoGrenze() const { return yoGrenze_; }
    Real HorizontalFaktor() const { return HorizontalFaktor_; }
    Real VertikalFaktor() const { return VertikalFaktor_; }
    Real HorizontalOffset() const { return HorizontalOffset_; }
    Real VertikalOffset() const { return VertikalOffset_; }
    Real x_Schnitt() const { return x_Schnitt_; }
    Real y_Schnitt() const { return y_Schnitt_; }
    Real x_SkalAbst() const { return x_SkalAbst_; }
    Real y_SkalAbst() const { return y_SkalAbst_; }
    const char* x_Achsenbeschriftung() const { return x_Achsenbeschriftung_; }
    const char* y_Achsenbeschriftung() const { return y_Achsenbeschriftung_; }
    const char* Zusatzinfo_x() const { return Zusatzinfo_x_; }
    const char* Zusatzinfo_y() const { return Zusatzinfo_y_; }
    std::uint16_t BSchriftFarbe() const { return BSchriftFarbe_; }
    std::uint16_t GitterFarbe() const { return GitterFarbe_; }
    std::uint16_t ZusatzFarbe() const { return ZusatzFarbe_; }
    std::uint16_t Ringgr() const { return Ringgr_; }
    HDC WinDc() const { return WinDc_; }
    HPEN KoordPen() const { return KoordPen_.get(); }
    HFONT Font() const { return Font_.get(); }

private:
    // Draws both axes with their arrow heads in KoordPen, putting the
    // context's pen back afterwards.
    void Achsen();
    // Draws the ticks with their numbers on both axes, then the four texts,
    // in the pen and font the context holds.
    void Beschriften();
    // One tick with its number on the y axis at k steps from the crossing.
    void y_Werte(std::int16_t k);
    // One tick with its number on the x axis at k steps from the crossing.
    void x_Werte(std::int16_t k);
    // Width in pixels of `text` in the context's font (0 on a null context).
    std::uint16_t Textbreite(const char* text) const;
    // Draws `text` with its top-left corner at (x, y), or, where its cell
    // would reach below the surface's lower edge (Eckey2), just high enough
    // to show it whole; a text taller than the surface keeps its place.
    void Text_ausgeben(int x, int y, const char* text) const;
    // The top row for `text` drawn at row y by the rule above.
    int Innerhalb_unten(int y, const char* text) const;

    std::uint16_t Eckex1_ = 0;
    std::uint16_t Eckey1_ = 0;
    std::uint16_t Eckex2_ = 0;
    std::uint16_t Eckey2_ = 0;
    Real xuGrenze_ = 0;
    Real xoGrenze_ = 0;
    Real yuGrenze_ = 0;
    Real yoGrenze_ = 0;
    Real HorizontalFaktor_ = 0;
    Real VertikalFaktor_ = 0;
    Real HorizontalOffset_ = 0;
    Real VertikalOffset_ = 0;
    Real x_Schnitt_ = 0;
    Real y_Schnitt_ = 0;
    Real x_SkalAbst_ = 0;
    Real y_SkalAbst_ = 0;
    const char* x_Achsenbeschriftung_ = nullptr;
    const char* y_Achsenbeschriftung_ = nullptr;
    const char* Zusatzinfo_x_ = nullptr;
    const char* Zusatzinfo_y_ = nullptr;
    OwnedObject KoordPen_;
    std::uint16_t BSchriftFarbe_ = 0;
    std::uint16_t GitterFarbe_ = 0;
    std::uint16_t ZusatzFarbe_ = 0;
    std::uint16_t Ringgr_ = 0;
    HDC WinDc_ = 0;
    std::uint16_t Rand_x_ = 0;
    std::uint16_t Rand_y_ = 0;
    std::int16_t Spitze_l_ = 0;
    std::int16_t Spitze_b_ = 0;
    OwnedObject Font_;
};

} // namespace lumvex
