// The curve store: up to MaxKurvenzahl radiance curves, the one Wien locus and
// the order of the curves by temperature that the legend follows. The store
// owns every curve and the locus; only the operations below create, reinit or
// release them, so none can leak or be freed twice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/kurve.h"
#include "model/settings.h"
#include "model/wienkurve.h"

namespace lumvex {

// Orders the occupied slots by temperature for the legend.
class TTemperaturfolge {
public:
    // Entries 1..KurvenZahl list the occupied slots in ascending order of
    // temperature; the entries beyond hold their own slot number. Entry 0 unused.
    std::array<std::int16_t, MaxKurvenzahl + 1> WertNr{0, 1, 2, 3, 4, 5};

    // Rebuilds WertNr from KurvenZahl and the temperatures in Kurve; curves of
    // equal temperature keep ascending slot order.
    void festlegen();
};

// Curve slots 1..MaxKurvenzahl (entry 0 unused); slots 1..KurvenZahl hold curves,
// the others are empty.
extern std::array<std::unique_ptr<TKurve>, MaxKurvenzahl + 1> Kurve;
extern std::int16_t KurvenZahl; // number of curves held, 0..5
extern std::int16_t KurvenNr;   // slot of the curve added last; 0 while none was added
extern bool NewFlag;            // true until the store has filled and wraps around
extern std::unique_ptr<TWienKurve> WienKurve; // the locus; empty until created
extern TTemperaturfolge Temperaturfolge;

// Adds a curve of T kelvin computed for the current mode and range: the first
// five fill slots 1..5 with new curves, each further one reinitialises the
// oldest in place (slot 1, 2, ..., 5, 1, ...). Then re-sorts Temperaturfolge.
// Does not repaint.
void Kurve_hinzufuegen(std::int16_t T);

// Releases every curve; the store is empty and the next curve goes to slot 1.
// The locus stays.
void Kurven_loeschen();

// Recomputes every stored curve and the locus, if it exists, for the current
// mode and range; temperatures stay.
void Kurven_berechnen();

// Creates the locus for the current mode and range, replacing any previous
// one, with its display flag off.
void WienKurve_erzeugen();

// Releases the locus.
void WienKurve_freigeben();

// Returns every program-wide setting and the store to the start state: start
// mode and ranges, the plotted range of the wavelength start ranges, no
// curves, no locus, WinDC 0.
void Zustand_zuruecksetzen();

} // namespace lumvex
