// One paint of the main window: coordinate system, visible band, curves,
// legend and locus, in that order of layering. Painting computes no samples;
// it maps what the curves hold through the coordinate system.
#include "base/real.h"
#include <array>
#include <cmath>
#include <cstring>

#include "app/lumvexwin.h"
#include "model/model.h"

namespace lumvex {

namespace {

// A drawing call maps at most this many points (the origin and 999 samples).
constexpr std::int16_t kPunktgrenze = 1000;

constexpr COLORREF kBandfarbe = RGB(200, 200, 180);

// Design client size the legend constants are given for.
constexpr Real kBreite0 = 100, kHoehe0 = 35;
constexpr Real kAnkerX = 530, kAnkerY = 350;
constexpr Real kSchrittX = 15, kSchrittY = 38;

// Maps samples 1.. of `werte` on the grid starting at `start` with step
// `schritt` (stopping before `xx2` or point 1000) behind the image of the
// origin, and draws them as one polyline.
template <std::size_t N>
void Abtastwerte_zeichnen(const Koordinatensystem& koord, HDC dc, const std::array<Real, N>& werte,
                          Real start, Real schritt, Real xx2) {
    std::array<TPoint, 1001> punkte;
    punkte[0] = {koord.xBild(0), koord.yBild(0)};
    Real f = start;
    std::int16_t i = 1;
    do {
        punkte[i] = {koord.xBild(f), koord.yBild(werte[std::size_t(i)])};
        f = f + schritt;
        ++i;
    } while (!(f >= xx2 || i >= kPunktgrenze));
    Polyline(dc, punkte.data(), i);
}

} // namespace

void TLumvexWin::Paint(HDC PaintDC, TPaintStruct& /*PaintInfo*/) {
    WinDC = PaintDC;
    Diagramm_Init();
    if (sichtbar)
        Sichtbaren_Bereich_zeichnen(PaintDC);
    for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
        ScopedSelect stift(PaintDC, Pen[std::size_t(i)].get());
        OldPen = stift.previous();
        Spektrale_Strahldichte_zeichnen(PaintDC, i, x2, dx);
    }
    Temperaturen_anzeigen(PaintDC);
    if (WienKurve && WienKurve->zeigen)
        Wienkurve_zeichnen(PaintDC, x2, dx);
    WinDC = 0;
}

void TLumvexWin::Spektrale_Strahldichte_zeichnen(HDC FensterDC, std::int16_t Nr, Real xx2,
                                                 Real dx) {
    const TKurve* kurve = Kurve[std::size_t(Nr)].get();
    if (kurve == nullptr)
        return;
    Abtastwerte_zeichnen(Koord, FensterDC, kurve->Datensatz, Gitteranfang(dx), dx, xx2);
}

void TLumvexWin::Wienkurve_zeichnen(HDC FensterDC, Real xx2, Real dx) {
    if (!WienKurve)
        return;
    Abtastwerte_zeichnen(Koord, FensterDC, WienKurve->WDatensatz, Gitteranfang(dx), dx / 2, xx2);
}

void TLumvexWin::Sichtbaren_Bereich_zeichnen(HDC FensterDC) {
    OwnedObject pinsel(CreateSolidBrush(kBandfarbe));
    ScopedSelect auswahl(FensterDC, pinsel.get());
    if (Wellenlaenge)
        Koord.Rechteck(0.39L, yl2, 0.78L, 0);
    if (Frequenz)
        Koord.Rechteck(0.38L, yf2, 0.78L, 0);
    auswahl.restore();
}

void TLumvexWin::Temperaturen_anzeigen(HDC Fenster) {
    const Real xFaktor = WinWidth / 640.0L;
    const Real yFaktor = WinHeight / 480.0L;
    const std::int16_t Breite = Gerundet(kBreite0 * xFaktor);
    const std::int16_t Hoehe = Gerundet(kHoehe0 * yFaktor);
    TxPos = Gerundet(kAnkerX * xFaktor);
    TyPos = Gerundet(kAnkerY * yFaktor);
    TdxPos = Gerundet(kSchrittX * xFaktor);
    TdyPos = Gerundet(kSchrittY * yFaktor);

    std::int16_t left = TxPos;
    std::int16_t top = TyPos;
    std::int16_t right = std::int16_t(left + Breite);
    std::int16_t bottom = std::int16_t(top + Hoehe);

    ScopedSelect schrift(Fenster, Font.get());
    ScopedSelect stift(Fenster, Pen[1].get());
    OldFont = schrift.previous();
    OldPen = stift.previous();
    for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
        const auto n = std::size_t(Temperaturfolge.WertNr[std::size_t(i)]);
        SelectObject(Fenster, Pen[n].get());
        SetTextColor(Fenster, Farbe[n]);
        Rectangle(Fenster, left, top, right, bottom);
        char Angabe[11];
        const std::int16_t temperatur = Kurve[n] ? Kurve[n]->T : std::int16_t(0);
        wvsprintf(Angabe, sizeof Angabe, "%6i  K", &temperatur);
        TextOut(Fenster, std::int16_t(left + 2), std::int16_t(top + 2), Angabe,
                std::int16_t(std::strlen(Angabe)));
        left = std::int16_t(left - TdxPos);
        right = std::int16_t(left + Breite);
        top = std::int16_t(top - TdyPos);
        bottom = std::int16_t(top + Hoehe);
    }
    schrift.restore();
    stift.restore();
}

} // namespace lumvex
