// The drawings of one paint of the plot. Painting computes no samples; it
// maps what the curves hold through the coordinate system.
#include "plot/paint.h"
#include "base/real.h"
#include "base/rounding.h"

#include "base/verify.h"
#include <cstring>

#include "surface/gdi_raii.h"

namespace lumvex::plot {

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
    // Index 0 is the image of the origin, so punkte and werte share the same index for a sample.
    // The grid must be the one the samples were computed on, since the values carry no x of their
    // own.
    std::array<TPoint, 1001> punkte;
    punkte[0] = {koord.xBild(0), koord.yBild(0)};
    Real f = start;
    std::int16_t i = 1;
    do {
        punkte[i] = {koord.xBild(f), koord.yBild(werte[std::size_t(i)])};
        f = f + schritt;
        ++i;
    } while (!(f >= xx2 || i >= kPunktgrenze));
    // i is one past the last filled index and therefore the number of points including the origin.
    // For a curve with the start settings (first x 0.063, step 0.013, end 6) that is 457 samples
    // and 458 points.
    Polyline(dc, punkte.data(), i);
}

} // namespace

Legendenlage Diagramm_zeichnen(HDC PaintDC, const Ansicht& ansicht) {
    const TZustand& Z = ansicht.Zustand;
    // The order of the calls is the layering: the filled band goes first so that it cannot cover
    // the curves, the legend boxes lie over the curves, and the locus comes last.
    if (ansicht.sichtbar)
        Sichtbaren_Bereich_zeichnen(PaintDC, ansicht.Koord, Z);
    for (std::int16_t i = 1; i <= Z.KurvenZahl; ++i) {
        // Lives for one pass of the loop, so the pen is put back before the next curve selects its
        // own.
        ScopedSelect stift(PaintDC, ansicht.Pen[std::size_t(i)].get());
        Spektrale_Strahldichte_zeichnen(PaintDC, ansicht.Koord, Z, i, Z.x2, Z.dx);
    }
    const Legendenlage lage = Temperaturen_anzeigen(PaintDC, ansicht);
    if (Z.WienKurve && Z.WienKurve->zeigen)
        Wienkurve_zeichnen(PaintDC, ansicht.Koord, Z, Z.x2, Z.dx);
    return lage;
}

void Spektrale_Strahldichte_zeichnen(HDC FensterDC, const Koordinatensystem& Koord,
                                     const TZustand& Z, std::int16_t Nr, Real xx2, Real dx) {
    VERIFY(Nr >= 1 && Nr <= MaxKurvenzahl);
    const TKurve* kurve = Z.Kurve[std::size_t(Nr)].get();
    if (kurve == nullptr)
        return;
    Abtastwerte_zeichnen(Koord, FensterDC, kurve->Datensatz, Z.Gitteranfang(dx), dx, xx2);
}

void Wienkurve_zeichnen(HDC FensterDC, const Koordinatensystem& Koord, const TZustand& Z, Real xx2,
                        Real dx) {
    if (!Z.WienKurve)
        return;
    // Start and step repeat the grid of TWienKurve: the first point lies where the first curve
    // point lies, but the step is dx / 2. Passing the full dx would stretch the locus along the x
    // axis.
    Abtastwerte_zeichnen(Koord, FensterDC, Z.WienKurve->WDatensatz, Z.Gitteranfang(dx), dx / 2,
                         xx2);
}

void Sichtbaren_Bereich_zeichnen(HDC FensterDC, const Koordinatensystem& Koord,
                                 const TEinstellungen& E) {
    OwnedObject pinsel(CreateSolidBrush(kBandfarbe));
    // Declared after pinsel and hence destroyed before it; GDI objects must not be deleted while
    // they are selected into a device context.
    ScopedSelect auswahl(FensterDC, pinsel.get());
    // 390 to 780 nm in the axis unit of 1000 nm. The frequency limits below are about the same
    // band, as c / 780 nm is roughly 0.384 and c / 390 nm roughly 0.769 in 10^15 Hz.
    if (E.Wellenlaenge)
        Koord.Rechteck(0.39L, E.yl2, 0.78L, 0);
    if (E.Frequenz)
        Koord.Rechteck(0.38L, E.yf2, 0.78L, 0);
    auswahl.restore();
}

Legendenlage Temperaturen_anzeigen(HDC Fenster, const Ansicht& ansicht) {
    // Position, box size and steps all scale with the client area, x and y independently. At the
    // design size the first box spans (530, 350) to (630, 385) and the fifth starts at (470, 198);
    // the vertical step of 38 against a height of 35 leaves a gap of 3.
    const Real xFaktor = ansicht.WinWidth / kEntwurfsbreite;
    const Real yFaktor = ansicht.WinHeight / kEntwurfshoehe;
    const std::int16_t Breite = NearestInt16(kBreite0 * xFaktor);
    const std::int16_t Hoehe = NearestInt16(kHoehe0 * yFaktor);
    Legendenlage lage;
    lage.TxPos = NearestInt16(kAnkerX * xFaktor);
    lage.TyPos = NearestInt16(kAnkerY * yFaktor);
    lage.TdxPos = NearestInt16(kSchrittX * xFaktor);
    lage.TdyPos = NearestInt16(kSchrittY * yFaktor);

    std::int16_t left = lage.TxPos;
    std::int16_t top = lage.TyPos;
    std::int16_t right = std::int16_t(left + Breite);
    std::int16_t bottom = std::int16_t(top + Hoehe);

    ScopedSelect schrift(Fenster, ansicht.Font);
    // Selecting any pen here keeps hold of the one the device context had. The loop then changes
    // pens with plain SelectObject calls, and the single restore at the end brings the first one
    // back.
    ScopedSelect stift(Fenster, ansicht.Pen[1].get());
    const TZustand& Z = ansicht.Zustand;
    for (std::int16_t i = 1; i <= Z.KurvenZahl; ++i) {
        // i is the rank by temperature, n the slot; pen, colour and curve must all be taken by n
        // so that a box matches its curve.
        const auto n = std::size_t(Z.Temperaturfolge.WertNr[std::size_t(i)]);
        SelectObject(Fenster, ansicht.Pen[n].get());
        SetTextColor(Fenster, ansicht.Farbe[n]);
        Rectangle(Fenster, left, top, right, bottom);
        char Angabe[11];
        const std::int16_t temperatur = Z.Kurve[n] ? Z.Kurve[n]->T : std::int16_t(0);
        // 3000 gives two blanks, the digits, two blanks and K. Every 16-bit value fits the six
        // places, so the text has 9 characters and needs 10 bytes with its terminator.
        wvsprintf(Angabe, sizeof Angabe, "%6i  K", &temperatur);
        TextOut(Fenster, std::int16_t(left + 2), std::int16_t(top + 2), Angabe,
                std::int16_t(std::strlen(Angabe)));
        // Right and bottom are derived again from the moved corner, which keeps each box at the
        // same size.
        left = std::int16_t(left - lage.TdxPos);
        right = std::int16_t(left + Breite);
        top = std::int16_t(top - lage.TdyPos);
        bottom = std::int16_t(top + Hoehe);
    }
    schrift.restore();
    stift.restore();
    return lage;
}

} // namespace lumvex::plot
