// The main window: the plot of the radiance curves with its menu. It owns
// the coordinate system, the five curve pens, the legend font, the printer
// object and (as a child window) the temperature window.
#pragma once

#include "base/real.h"
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "framework/printer.h"
#include "framework/window.h"
#include "surface/gdi_raii.h"
#include "windiag/windiag.h"

namespace lumvex {

class TEinstellWin;

// A layout size or position from a real: the nearest integer, halves to the
// even neighbour.
inline std::int16_t Gerundet(Real value) {
    return std::int16_t(std::nearbyint(value));
}

class TLumvexWin : public TWindow {
public:
    // Builds the window object with its start settings: printer, menu, outer
    // geometry 640 x 480 at (0, 0), wavelength ranges, the hidden locus, the
    // temperature window, the five pens and the legend font.
    TLumvexWin(TWindow* AParent, const char* ATitle);
    // Deletes the legend font and the pens and releases every curve and the
    // locus; the framework then destroys the temperature window.
    ~TLumvexWin() override;

    bool CanClose() override;
    void Paint(HDC PaintDC, TPaintStruct& PaintInfo) override;
    void WMSize(TMessage& Msg) override;

    // Cross-hair while the left button is held.
    void WMLButtonDown(TMessage& Msg);
    void WMMouseMove(TMessage& Msg);
    void WMLButtonUp(TMessage& Msg);
    // Draws (or, drawn again, removes) the mark for (MausX, MausY) in the
    // inverting mix.
    void DrawMark(HDC DC);
    // The framework's paint; while the button is held it ends by drawing the
    // mark again, so the next move or the release finds it there to remove.
    void WMPaint(TMessage& Msg);

    // Menu commands.
    void CMNeu(TMessage& Msg);
    void CMPrint(TMessage& Msg);
    void CMDruckerSetup(TMessage& Msg);
    void CMTempFenster(TMessage& Msg);
    void CMFreqORWellenl(TMessage& Msg);
    void CMMaxima(TMessage& Msg);
    void CMSichtbar(TMessage& Msg);
    void CMLinienbreiten(TMessage& Msg);
    void CMWertebereiche(TMessage& Msg);

    // Layout: current ranges, steps and titles; the coordinate system; pens.
    void Achseneinstellen(Real x1neu, Real x2neu, Real y1neu, Real y2neu);
    void Diagramm_Init();
    void Stifte_Farben_einstellen();

    // The drawings of one paint, in their order of layering.
    void Sichtbaren_Bereich_zeichnen(HDC FensterDC);
    void Spektrale_Strahldichte_zeichnen(HDC FensterDC, std::int16_t Nr, Real xx2, Real dx);
    void Temperaturen_anzeigen(HDC Fenster);
    void Wienkurve_zeichnen(HDC FensterDC, Real xx2, Real dx);

    // Invalidates the whole client area with erase and paints at once.
    void Neu_zeichnen();

    // Deletes the legend font and makes it anew for the client size:
    // height WinHeight * 26 / 480, width WinWidth * 9 / 640, rounded.
    void Legendenschrift_einstellen();

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

    bool sichtbar = false;
    std::unique_ptr<TPrinter> Printer;
    bool Trackmouse = false;
    std::int16_t MausX = 0;
    std::int16_t MausY = 0;
    std::int16_t MausXa = 0;
    std::int16_t MausYa = 0;
    bool Ersteinstellung = false;
    Koordinatensystem Koord;
    TEinstellWin* EinstellWin = nullptr; // owned by the child list
    std::int16_t TxPos = 0;
    std::int16_t TdxPos = 0;
    std::int16_t TyPos = 0;
    std::int16_t TdyPos = 0;
    std::int16_t WinWidth = 0;
    std::int16_t WinHeight = 0;
    std::int16_t Liniendicke = 2;
    std::array<COLORREF, 6> Farbe{};  // slots 1..5
    std::array<OwnedObject, 6> Pen{}; // slots 1..5
    OwnedObject Font;
    HFONT OldFont = 0;
    HPEN OldPen = 0;
    const char* x_Achsenbeschr = nullptr;
    const char* y_Achsenbeschr = nullptr;
};

using PLumvexWin = TLumvexWin*;

} // namespace lumvex
