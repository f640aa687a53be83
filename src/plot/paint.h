// One paint of the main window's plot: coordinate system, visible band,
// curves, legend and locus, in that order of layering. The drawing reads the
// program's settings and curve store and a read-only view of the main
// window's pens, colours, font and client size; it computes no samples.
#pragma once

#include "base/handles.h"
#include "base/real.h"
#include <array>
#include <cstdint>

#include "model/state.h"
#include "surface/gdi_raii.h"
#include "windiag/windiag.h"

namespace lumvex::plot {

// What a paint needs of the program, by value or as a constant reference:
// the settings and curves, and of the main window the coordinate system as
// set up for this paint, the pens and colours of slots 1..5, the legend
// font, the client size and whether the visible band is shown.
struct Ansicht {
    const TZustand& Zustand;
    const Koordinatensystem& Koord;
    const std::array<OwnedObject, 6>& Pen;
    const std::array<COLORREF, 6>& Farbe;
    HFONT Font;
    std::int16_t WinWidth;
    std::int16_t WinHeight;
    bool sichtbar;
};

// Where the legend of the last paint stands: the box of the lowest
// temperature at (TxPos, TyPos), each further box TdxPos left and TdyPos up.
struct Legendenlage {
    std::int16_t TxPos = 0;
    std::int16_t TyPos = 0;
    std::int16_t TdxPos = 0;
    std::int16_t TdyPos = 0;
};

// Draws the band, the curves, the legend and the locus onto `PaintDC`, whose
// coordinate system `ansicht.Koord` has already drawn; every selected object
// is put back. Returns the legend's placement.
Legendenlage Diagramm_zeichnen(HDC PaintDC, const Ansicht& ansicht);

// The band of visible light of the mode of E as a rectangle in the band colour.
void Sichtbaren_Bereich_zeichnen(HDC FensterDC, const Koordinatensystem& Koord,
                                 const TEinstellungen& E);
// The curve of slot `Nr` (1..5) of Z, if it holds one, as one polyline with
// the selected pen, samples up to `xx2` on the grid of step `dx` of Z's mode.
void Spektrale_Strahldichte_zeichnen(HDC FensterDC, const Koordinatensystem& Koord,
                                     const TZustand& Z, std::int16_t Nr, Real xx2, Real dx);
// The legend: one framed temperature per curve, ascending from the bottom,
// in the curves' colours.
Legendenlage Temperaturen_anzeigen(HDC Fenster, const Ansicht& ansicht);
// The locus of the maxima of Z, if it exists, sampled at half the curves' step.
void Wienkurve_zeichnen(HDC FensterDC, const Koordinatensystem& Koord, const TZustand& Z, Real xx2,
                        Real dx);

} // namespace lumvex::plot
