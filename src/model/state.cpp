/*
 * Keeps up to five radiance curves in numbered slots, together with their order by temperature.
 * Adding a curve picks the slot, builds or reinitialises the curve there and only then re-sorts,
 * since the sort reads the temperatures just stored. Recomputing passes the state itself as the
 * settings, so a new mode or range has to be in place before that call.
 */
#include "model/state.h"
#include "base/verify.h"

#include <utility>

namespace lumvex {

namespace {

// True if the curve listed in entry a of WertNr is hotter than the one in entry b.
bool waermer(const TKurvenplaetze& Kurve, const std::array<std::int16_t, MaxKurvenzahl + 1>& WertNr,
             int a, int b) {
    return Kurve[WertNr[a]]->T > Kurve[WertNr[b]]->T;
}

} // namespace

void TTemperaturfolge::festlegen(const TKurvenplaetze& Kurve, std::int16_t KurvenZahl) {
    VERIFY(KurvenZahl >= 0 && KurvenZahl <= MaxKurvenzahl);
    for (std::int16_t i = 1; i <= MaxKurvenzahl; ++i) {
        WertNr[i] = i;
    }
    // Each pass carries the coolest remaining entry down to index i - 1. With 5500, 1230 and 3000
    // K in slots 1 to 3 the order goes from 1 2 3 to 2 1 3 to 2 3 1.
    if (KurvenZahl > 2) {
        for (int i = 2; i <= KurvenZahl; ++i) {
            for (int j = KurvenZahl; j >= i; --j) {
                if (waermer(Kurve, WertNr, j - 1, j)) {
                    std::swap(WertNr[j - 1], WertNr[j]);
                }
            }
        }
    }
    if (KurvenZahl == 2 && waermer(Kurve, WertNr, 1, 2)) {
        std::swap(WertNr[1], WertNr[2]);
    }
}

void TZustand::Kurve_hinzufuegen(std::int16_t T) {
    KurvenNr = KurvenNr + 1;
    if (KurvenNr > MaxKurvenzahl) {
        KurvenNr = 1;
        KurvenZahl = MaxKurvenzahl;
        NewFlag = false;
    }
    std::unique_ptr<TKurve>& Platz = Kurve[KurvenNr];
    if (NewFlag) {
        KurvenZahl = KurvenNr;
        Platz = std::make_unique<TKurve>(*this, T);
    } else {
        Platz->Init(*this, T);
    }
    Temperaturfolge.festlegen(Kurve, KurvenZahl);
}

void TZustand::Kurven_loeschen() {
    for (auto& Platz : Kurve) {
        Platz.reset();
    }
    KurvenZahl = 0;
    KurvenNr = 0;
    // Has to go with the emptied slots: while NewFlag is false, adding calls Init through the
    // slot's pointer, which is null now.
    NewFlag = true;
}

void TZustand::Kurven_berechnen() {
    for (int i = 1; i <= KurvenZahl; ++i) {
        Kurve[i]->berechnen(*this);
    }
    if (WienKurve) {
        WienKurve->berechnen(*this);
    }
}

void TZustand::WienKurve_erzeugen() {
    WienKurve = std::make_unique<TWienKurve>(*this);
    WienKurve->zeigen = false;
}

void TZustand::WienKurve_freigeben() {
    WienKurve.reset();
}

} // namespace lumvex
