// The main window: the plot of the radiance curves with its menu. It owns
// the coordinate system, the five curve pens, the legend font, the printer
// object and (as a child window) the temperature window.
#pragma once

#include "base/real.h"
#include "base/rounding.h"
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "framework/accessible.h"
#include "framework/printer.h"
#include "framework/window.h"
#include "interaction/ablesung.h"
#include "interaction/fadenkreuz.h"
#include "model/state.h"
#include "plot/paint.h"
#include "surface/gdi_raii.h"
#include "windiag/windiag.h"

namespace lumvex {

class TEinstellWin;

class TLumvexWin : public TWindow {
public:
    // Builds the window object with its start settings: printer, menu, outer
    // geometry 640 x 480 at (0, 0), wavelength ranges, the hidden locus, the
    // temperature window, the five pens and the legend font. It shows and
    // changes the settings and curves of `AZustand`, which must outlive it.
    TLumvexWin(TWindow* AParent, const char* ATitle, TZustand& AZustand);
    // Deletes the legend font and the pens and releases every curve and the
    // locus; the framework then destroys the temperature window.
    ~TLumvexWin() override;

    bool CanClose() override;
    // One paint: the coordinate system is set up afresh on the paint's
    // context (Diagramm_Init) and plot::Diagramm_zeichnen draws the band, the
    // curves, the legend and the locus from the state and a read-only view of
    // this window; the legend's place is kept in Legende. Then the menu's
    // on/off items and the plot's description follow (Zustand_melden).
    void Paint(HDC PaintDC, TPaintStruct& PaintInfo) override;
    void WMSize(TMessage& Msg) override;

    // Cross-hair while the left button is held: handed to Fadenkreuz; the
    // values at its point are read out beside the pointer meanwhile.
    void WMLButtonDown(TMessage& Msg);
    void WMMouseMove(TMessage& Msg);
    void WMLButtonUp(TMessage& Msg);
    // The framework's paint; while the button is held it ends by drawing the
    // mark again, so the next move or the release finds it there to remove.
    void WMPaint(TMessage& Msg);
    // The check marks of the locus and the band, and the plot's name and
    // description for screen readers, as the window shows them now.
    void Zustand_melden();
    // The values at the cross-hair's point (Ablesung), shown beside the
    // message's point.
    void Ablesung_zeigen(const TMessage& Msg);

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

    // Layout: current ranges, steps and titles (each lower end below its
    // upper end); the coordinate system on the current settings and client
    // size, drawing onto WinDC (0: set up only); pens.
    void Achseneinstellen(Real x1neu, Real x2neu, Real y1neu, Real y2neu);
    void Diagramm_Init(HDC WinDC);
    void Stifte_Farben_einstellen();

    // Invalidates the whole client area with erase and paints at once.
    void Neu_zeichnen();

    // Deletes the legend font and makes it anew for the client size:
    // height WinHeight * 26 / 480, width WinWidth * 9 / 640, rounded.
    void Legendenschrift_einstellen();

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

    // The main window's state under the names of the program's design. The
    // tools and tests read it; only the window's own methods write it: the
    // line-width dialog hands back the chosen width, the range dialog writes
    // the program-wide settings, the cross-hair keeps its own state.
    TZustand& Zustand; // the program-wide settings and curves, the application's
    bool sichtbar = false;
    std::unique_ptr<TPrinter> Printer;
    bool Ersteinstellung = false;
    Koordinatensystem Koord;
    TFadenkreuz Fadenkreuz{Koord};
    TEinstellWin* EinstellWin = nullptr; // owned by the child list
    plot::Legendenlage Legende;          // of the last paint
    std::int16_t WinWidth = 0;
    std::int16_t WinHeight = 0;
    std::int16_t Liniendicke = 2;
    std::array<COLORREF, 6> Farbe{};  // slots 1..5
    std::array<OwnedObject, 6> Pen{}; // slots 1..5
    OwnedObject Font;
    const char* x_Achsenbeschr = nullptr;
    const char* y_Achsenbeschr = nullptr;

private:
    // What the last description told: mode, ranges, each slot's temperature,
    // locus and band.
    struct Gemeldet {
        bool Frequenz;
        Real x1, x2, y1, y2;
        std::array<std::int16_t, 6> Temperaturen;
        bool Maxima, Spektrum;
        bool operator==(const Gemeldet&) const = default;
    };
    std::optional<Gemeldet> Gemeldet_;
    // The lines of the read-out, kept so that their texts' memory serves
    // every move.
    std::array<fw::PointerNoteLine, kAblesezeilen> Ablesezeilen;
};

using PLumvexWin = TLumvexWin*;

} // namespace lumvex
