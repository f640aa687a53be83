#include "windiag/windiag.h"
#include "base/real.h"

#include "base/verify.h"
#include <charconv>
#include <cmath>
#include <cstring>

namespace lumvex {

namespace {

// Inner margins of the plot rectangle and the arrow head size, in pixels.
constexpr std::uint16_t kRandX = 20;
constexpr std::uint16_t kRandY = 25;
constexpr std::int16_t kSpitzeL = 9;
constexpr std::int16_t kSpitzeB = 4;

// Long tick length and unit of the text offsets, and short tick length.
constexpr int kA = 4;
constexpr int kB = 2;

// Font size of the diagram on the design surface.
constexpr Real kSchrifthoehe = 17.0L;
constexpr Real kSchriftbreite = 8.0L;

// A derived drawing position saturated to the 16-bit coordinate range, so
// offsets from a clamped position never flip to the other side.
std::int16_t Gesaettigt(int v) {
    if (v > INT16_MAX)
        return INT16_MAX;
    if (v < INT16_MIN)
        return INT16_MIN;
    return static_cast<std::int16_t>(v);
}

// Pixels available inside the margins between two corners; a rectangle
// smaller than both margins together has no extent (0), never a negative one.
Real Ausdehnung(std::uint16_t lower, std::uint16_t upper, std::uint16_t margin) {
    const int extent = int(upper) - int(lower) - 2 * int(margin);
    return extent > 0 ? extent : 0;
}

// Pixels per world unit; an empty world range gives 0 instead of a division
// by zero.
Real Massstab(Real extent, Real span) {
    return span != 0 ? extent / span : 0;
}

// The low 16 bits of an integral real, taken as a signed number; 0 when it
// is not finite.
std::int16_t Untere_16_Bit(Real integral) {
    if (!real::isfinite(integral))
        return 0;
    Real m = real::fmod(integral, 65536.0L);
    if (m < 0)
        m += 65536.0L;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(m));
}

// Ticks between the crossing and the upper range end: every multiple of the
// step lying at least half a step inside the end.
std::int16_t Striche_oben(Real upper, Real step) {
    return Untere_16_Bit(real::trunc(upper / step - 0.5L));
}

// Ticks between the crossing and the lower range end, likewise.
std::int16_t Striche_unten(Real lower, Real step) {
    return Untere_16_Bit(-real::trunc(lower / step + 0.5L));
}

// Font size from a surface size: rounded to nearest, halves to even.
std::int16_t Schriftgroesse(Real design, std::uint16_t actual, Real designActual) {
    return static_cast<std::int16_t>(real::nearbyint(design * actual / designActual));
}

// Length of a text for the drawing calls; a null text counts as empty.
std::int16_t Textlaenge(const char* text) {
    if (text == nullptr)
        return 0;
    const std::size_t length = std::strlen(text);
    return static_cast<std::int16_t>(length > INT16_MAX ? INT16_MAX : length);
}

// v halved downwards, also for negative values.
int Haelfte_abgerundet(int v) {
    return v >> 1;
}

} // namespace

void Skalenzahl_schreiben(Real v, int decimals, char (&wert)[kWertlaenge + 1]) {
    char digits[kWertlaenge];
    const auto [end, error] = real::isfinite(v)
                                  ? real::to_chars_fixed(digits, digits + kWertlaenge, v, decimals)
                                  : std::to_chars_result{digits, std::errc::value_too_large};
    if (error != std::errc{}) {
        std::strcpy(wert, "###");
        return;
    }
    const int length = int(end - digits);
    const int padding = length < 3 ? 3 - length : 0;
    std::memset(wert, ' ', padding);
    std::memcpy(wert + padding, digits, length);
    wert[padding + length] = '\0';
}

void Koordinatensystem::Init(std::uint16_t ex1, std::uint16_t ey1, std::uint16_t ex2,
                             std::uint16_t ey2, Real xu, Real xo, Real yu, Real yo, Real x_Sn,
                             Real y_Sn, Real x_Skalab, Real y_Skalab, const char* x_Beschr,
                             const char* y_Beschr, std::uint16_t /*KoordF*/, std::uint16_t BSchF,
                             std::uint16_t GiF, std::uint16_t ZusF, std::uint16_t Rgr,
                             const char* Zusinfo_x, const char* Zusinfo_y, HDC FensterNr) {
    VERIFY(x_Skalab > 0 && y_Skalab > 0);
    Eckex1_ = ex1;
    Eckey1_ = ey1;
    Eckex2_ = ex2;
    Eckey2_ = ey2;
    xuGrenze_ = xu;
    xoGrenze_ = xo;
    yuGrenze_ = yu;
    yoGrenze_ = yo;
    x_Schnitt_ = x_Sn;
    y_Schnitt_ = y_Sn;
    x_SkalAbst_ = x_Skalab;
    y_SkalAbst_ = y_Skalab;

    // The previous pen and font go before their successors are made.
    KoordPen_.reset();
    KoordPen_.reset(CreatePen(ps_Solid, 1, RGB(0, 0, 0)));

    BSchriftFarbe_ = BSchF;
    GitterFarbe_ = GiF;
    ZusatzFarbe_ = ZusF;
    Ringgr_ = Rgr;
    x_Achsenbeschriftung_ = x_Beschr;
    y_Achsenbeschriftung_ = y_Beschr;
    Zusatzinfo_x_ = Zusinfo_x;
    Zusatzinfo_y_ = Zusinfo_y;

    Font_.reset();
    Font_.reset(CreateFont(Schriftgroesse(kSchrifthoehe, Eckey2_, kEntwurfshoehe),
                           Schriftgroesse(kSchriftbreite, Eckex2_, kEntwurfsbreite), 0, 0, 0, 0, 0,
                           0, 0, 0, 0, Proof_Quality, 0, kSchriftart));

    WinDc_ = FensterNr;
    const ScopedSelect fontSelection(WinDc_, Font_.get());

    Rand_x_ = kRandX;
    Rand_y_ = kRandY;
    Spitze_l_ = kSpitzeL;
    Spitze_b_ = kSpitzeB;

    HorizontalFaktor_ = Massstab(Ausdehnung(Eckex1_, Eckex2_, Rand_x_), xoGrenze_ - xuGrenze_);
    VertikalFaktor_ = Massstab(Ausdehnung(Eckey1_, Eckey2_, Rand_y_), yoGrenze_ - yuGrenze_);
    HorizontalOffset_ = Rand_x_ - xuGrenze_ * HorizontalFaktor_;
    VertikalOffset_ = Rand_y_ + yoGrenze_ * VertikalFaktor_;

    if (WinDc_ == 0)
        return;
    Achsen();
    Beschriften();
    // fontSelection puts the context's own font back here.
}

void Koordinatensystem::Rechteck(Real x1, Real y1, Real x2, Real y2) const {
    Rectangle(WinDc_, xBild(x1), yBild(y1), xBild(x2), yBild(y2));
}

void Koordinatensystem::Achsen() {
    const int x0 = xBild(x_Schnitt_);
    const int y0 = yBild(y_Schnitt_);
    const int xu = xBild(xuGrenze_);
    const int xo = xBild(xoGrenze_);
    const int yu = yBild(yuGrenze_);
    const int yo = yBild(yoGrenze_);
    const int l = Spitze_l_;
    const int b = Spitze_b_;

    const ScopedSelect penSelection(WinDc_, KoordPen_.get());

    MoveTo(WinDc_, Gesaettigt(xu), Gesaettigt(y0));
    LineTo(WinDc_, Gesaettigt(xo), Gesaettigt(y0));
    LineTo(WinDc_, Gesaettigt(xo - l), Gesaettigt(y0 - b));
    MoveTo(WinDc_, Gesaettigt(xo), Gesaettigt(y0));
    LineTo(WinDc_, Gesaettigt(xo - l), Gesaettigt(y0 + b));

    MoveTo(WinDc_, Gesaettigt(x0), Gesaettigt(yu));
    LineTo(WinDc_, Gesaettigt(x0), Gesaettigt(yo));
    LineTo(WinDc_, Gesaettigt(x0 - b), Gesaettigt(yo + l));
    MoveTo(WinDc_, Gesaettigt(x0), Gesaettigt(yo));
    LineTo(WinDc_, Gesaettigt(x0 + b), Gesaettigt(yo + l));
}

void Koordinatensystem::Beschriften() {
    const std::int16_t above = Striche_oben(yoGrenze_, y_SkalAbst_);
    for (int i = 1; i <= above; ++i)
        y_Werte(static_cast<std::int16_t>(i));
    const std::int16_t below = Striche_unten(yuGrenze_, y_SkalAbst_);
    for (int i = 1; i <= below; ++i)
        y_Werte(static_cast<std::int16_t>(-i));
    const std::int16_t right = Striche_oben(xoGrenze_, x_SkalAbst_);
    for (int i = 1; i <= right; ++i)
        x_Werte(static_cast<std::int16_t>(i));
    const std::int16_t left = Striche_unten(xuGrenze_, x_SkalAbst_);
    for (int i = 1; i <= left; ++i)
        x_Werte(static_cast<std::int16_t>(-i));

    const int x0 = xBild(x_Schnitt_);
    const int y0 = yBild(y_Schnitt_);

    // Centred in the surface's width; a text wider than the surface stays
    // centred and overhangs both sides.
    const int widthX = Textbreite(Zusatzinfo_x_);
    Text_ausgeben(Haelfte_abgerundet(int(Eckex2_) - widthX), yBild(yuGrenze_) + 3, Zusatzinfo_x_);
    Text_ausgeben(x0 + kA, 4, Zusatzinfo_y_);
    Text_ausgeben(xBild(xoGrenze_) - 5 * kA, y0 + kA, x_Achsenbeschriftung_);
    Text_ausgeben(x0 - 4 * kA, yBild(yoGrenze_) - 3 * kA, y_Achsenbeschriftung_);
}

void Koordinatensystem::y_Werte(std::int16_t k) {
    const Real v = k * y_SkalAbst_;
    const int x0 = xBild(x_Schnitt_);
    const int y = yBild(y_Schnitt_ + v);
    MoveTo(WinDc_, Gesaettigt(x0 - kA), Gesaettigt(y));
    LineTo(WinDc_, Gesaettigt(x0 + kB), Gesaettigt(y));

    char wert[kWertlaenge + 1];
    Skalenzahl_schreiben(v, 0, wert);
    const int l = Textbreite(wert);
    Text_ausgeben(x0 - l - 2 * kA, y - 8, wert);
}

void Koordinatensystem::x_Werte(std::int16_t k) {
    const Real v = k * x_SkalAbst_;
    const int x = xBild(x_Schnitt_ + v);
    const int y0 = yBild(y_Schnitt_);
    MoveTo(WinDc_, Gesaettigt(x), Gesaettigt(y0 - kB));
    LineTo(WinDc_, Gesaettigt(x), Gesaettigt(y0 + kA));

    char wert[kWertlaenge + 1];
    Skalenzahl_schreiben(v, 1, wert);
    const int l = Textbreite(wert);
    Text_ausgeben(x - l / 2, y0 + 2 * kA, wert);
}

std::uint16_t Koordinatensystem::Textbreite(const char* text) const {
    const std::int16_t length = Textlaenge(text);
    if (length == 0)
        return 0;
    return static_cast<std::uint16_t>(GetTextExtent(WinDc_, text, length) & 0xFFFFu);
}

int Koordinatensystem::Innerhalb_unten(int y, const char* text) const {
    const std::int16_t length = Textlaenge(text);
    if (length == 0)
        return y;
    const int height = int(GetTextExtent(WinDc_, text, length) >> 16);
    const int bottom = int(Eckey2_);
    if (y + height <= bottom || height > bottom)
        return y;
    return bottom - height;
}

void Koordinatensystem::Text_ausgeben(int x, int y, const char* text) const {
    TextOut(WinDc_, Gesaettigt(x), Gesaettigt(Innerhalb_unten(y, text)),
            text == nullptr ? "" : text, Textlaenge(text));
}

} // namespace lumvex
