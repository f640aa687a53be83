// The read-out at the cross-hair.
#include "interaction/ablesung.h"

#include <algorithm>
#include <cmath>

#include "model/kurve.h"
#include "windiag/zahltext.h"

namespace lumvex {

namespace {

constexpr int kStellen = 3;
constexpr char kMal[] = " \xC2\xB7 ";
constexpr char kLambda[] = "\xCE\xBB"; // λ
constexpr char kNy[] = "\xCE\xBD";     // ν
constexpr char kStrich[] = "\xE2\x80\x93";

// A unit of the axes: its factor as the axis names it ("1000 nm"), and the
// same as a power of ten of the plain unit, into which a very small or very
// large value is folded ("1,46 · 10^-3 W/(m²·nm·sr)" for 1,46 · 10^-4 of
// "10 W/(m²·nm·sr)"), so that no text stacks two powers of ten.
struct Einheit {
    const char* mitFaktor;
    int potenz;
    const char* einfach;
};
constexpr Einheit kWellenlaenge{"1000 nm", 3, "nm"};
constexpr Einheit kFrequenz{"10^15 Hz", 15, "Hz"};
constexpr Einheit kStrahldichteWellenlaenge{"10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)", 1,
                                            "W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)"};
constexpr Einheit kStrahldichteFrequenz{"10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)", -10,
                                        "W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)"};

bool MitZehnerpotenz(const std::string& zahl) {
    return zahl.find("10^") != std::string::npos;
}

// 10 to the power `n`, by multiplication alone, so that it is the same in
// every build of the real type (the browser's has no pow).
Real ZehnHoch(int n) {
    Real faktor = 1;
    for (int i = 0; i < (n < 0 ? -n : n); ++i)
        faktor *= 10;
    return n < 0 ? 1 / faktor : faktor;
}

// Appends "26,9 · " and the unit to `text`, or the value folded into the
// unit's power of ten where it needs one of its own; returns whether it
// folded it.
bool Wert(std::string& text, Real v, const Einheit& einheit) {
    const std::string zahl = Zahl_signifikant(v, kStellen);
    if (!MitZehnerpotenz(zahl)) {
        text += zahl;
        text += kMal;
        text += einheit.mitFaktor;
        return false;
    }
    text += Zahl_signifikant(v * ZehnHoch(einheit.potenz), kStellen);
    text += ' ';
    text += einheit.einfach;
    return true;
}

} // namespace

Real Ablesewert_x(const Koordinatensystem& Koord, std::int16_t MausX) {
    if (Koord.HorizontalFaktor() == 0)
        return 0;
    return (Real(MausX) - Koord.HorizontalOffset()) / Koord.HorizontalFaktor();
}

Real Ablesewert_y(const Koordinatensystem& Koord, std::int16_t MausY) {
    if (Koord.VertikalFaktor() == 0)
        return 0;
    return (Koord.VertikalOffset() - Real(MausY)) / Koord.VertikalFaktor();
}

std::size_t Ablesung(const Koordinatensystem& Koord, bool frequenz, std::int16_t MausX,
                     std::int16_t MausY, std::span<const Ablesekurve> kurven,
                     std::span<fw::PointerNoteLine> zeilen) {
    const Real x = Ablesewert_x(Koord, MausX);
    const Real y = Ablesewert_y(Koord, MausY);
    const Einheit& einheit = frequenz ? kStrahldichteFrequenz : kStrahldichteWellenlaenge;
    const std::size_t anzahl = std::min(2 + kurven.size(), zeilen.size());
    for (std::size_t i = 0; i < anzahl; ++i) {
        zeilen[i].utf8Text.clear();
        zeilen[i].colour = i < 2 ? 0 : kurven[i - 2].Farbe;
    }
    std::string& ort = zeilen[0].utf8Text;
    ort += frequenz ? kNy : kLambda;
    ort += " = ";
    // A folded wavelength is in nm already.
    if (!Wert(ort, x, frequenz ? kFrequenz : kWellenlaenge) && !frequenz) {
        ort += " (";
        ort += Zahl_signifikant(x * 1000, kStellen);
        ort += " nm)";
    }
    zeilen[1].utf8Text += "Strahldichte = ";
    Wert(zeilen[1].utf8Text, y, einheit);
    for (std::size_t i = 2; i < anzahl; ++i) {
        const Ablesekurve& kurve = kurven[i - 2];
        std::string& text = zeilen[i].utf8Text;
        text += std::to_string(kurve.T);
        text += " K: ";
        if (x > 0)
            Wert(text,
                 frequenz ? Strahldichte_Frequenz(kurve.T, x)
                          : Strahldichte_Wellenlaenge(kurve.T, x),
                 einheit);
        else
            text += kStrich;
    }
    return anzahl;
}

} // namespace lumvex
