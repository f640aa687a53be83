// The program-wide state of Lumvex: the plot settings and the curve store of
// up to MaxKurvenzahl radiance curves, the one Wien locus and the order of the
// curves by temperature that the legend follows. The application owns one
// and hands it to the model, the plot and the windows; a test makes a fresh
// one. The store owns every curve and the locus; only the operations below
// create, reinit or release them, so none can leak or be freed twice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/kurve.h"
#include "model/settings.h"
#include "model/wienkurve.h"

namespace lumvex {

// Curve slots 1..MaxKurvenzahl (entry 0 unused).
using TKurvenplaetze = std::array<std::unique_ptr<TKurve>, MaxKurvenzahl + 1>;

// Orders the occupied slots by temperature for the legend.
class TTemperaturfolge {
public:
    // Entries 1..KurvenZahl list the occupied slots in ascending order of
    // temperature; the entries beyond hold their own slot number. Entry 0 unused.
    std::array<std::int16_t, MaxKurvenzahl + 1> WertNr{0, 1, 2, 3, 4, 5};

    // Rebuilds WertNr from KurvenZahl (0..MaxKurvenzahl) and the temperatures
    // of slots 1..KurvenZahl of Kurve, which must hold curves; curves of equal
    // temperature keep ascending slot order.
    void festlegen(const TKurvenplaetze& Kurve, std::int16_t KurvenZahl);
};

class TZustand : public TEinstellungen {
public:
    // The start state: start mode and ranges, the plotted range of the
    // wavelength start ranges, no curves, no locus.
    TZustand() = default;
    TZustand(const TZustand&) = delete;
    TZustand& operator=(const TZustand&) = delete;

    // Slots 1..KurvenZahl hold curves, the others are empty.
    TKurvenplaetze Kurve;
    std::int16_t KurvenZahl = 0;           // number of curves held, 0..5
    std::int16_t KurvenNr = 0;             // slot of the curve added last; 0 while none was added
    bool NewFlag = true;                   // true until the store has filled and wraps around
    std::unique_ptr<TWienKurve> WienKurve; // the locus; empty until created
    TTemperaturfolge Temperaturfolge;

    // Adds a curve of T (>= 0) kelvin computed for the current mode and range:
    // the first five fill slots 1..5 with new curves, each further one
    // reinitialises the oldest in place (slot 1, 2, ..., 5, 1, ...). Then
    // re-sorts Temperaturfolge. Does not repaint.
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
};

} // namespace lumvex
