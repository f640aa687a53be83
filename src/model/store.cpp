/*
 * Holds the curve store as namespace-wide variables and the functions that fill, recompute and
 * empty it. KurvenNr, KurvenZahl and NewFlag change together: they decide whether the next curve
 * is built in an empty slot or takes over an existing object. The sort reads the store directly,
 * so it runs after the slot has been written.
 */
#include "model/store.h"

#include <utility>

namespace lumvex {

std::array<std::unique_ptr<TKurve>, MaxKurvenzahl + 1> Kurve;
std::int16_t KurvenZahl = 0;
std::int16_t KurvenNr = 0;
bool NewFlag = true;
std::unique_ptr<TWienKurve> WienKurve;
TTemperaturfolge Temperaturfolge;

namespace {

// True if the curve listed in entry a of WertNr is hotter than the one in entry b.
bool waermer(const std::array<std::int16_t, MaxKurvenzahl + 1>& WertNr, int a, int b) {
    return Kurve[WertNr[a]]->T > Kurve[WertNr[b]]->T;
}

} // namespace

void TTemperaturfolge::festlegen() {
    for (std::int16_t i = 1; i <= MaxKurvenzahl; ++i) {
        WertNr[i] = i;
    }
    if (KurvenZahl > 2) {
        for (int i = 2; i <= KurvenZahl; ++i) {
            for (int j = KurvenZahl; j >= i; --j) {
                if (waermer(WertNr, j - 1, j)) {
                    std::swap(WertNr[j - 1], WertNr[j]);
                }
            }
        }
    }
    // Two curves need a single comparison; with none or one the slot order stands.
    if (KurvenZahl == 2 && waermer(WertNr, 1, 2)) {
        std::swap(WertNr[1], WertNr[2]);
    }
}

void Kurve_hinzufuegen(std::int16_t T) {
    KurvenNr = KurvenNr + 1;
    // The sixth call arrives here with 6, returns to slot 1 and clears NewFlag, so this and later
    // calls reuse the objects in place until the store is emptied.
    if (KurvenNr > MaxKurvenzahl) {
        KurvenNr = 1;
        KurvenZahl = MaxKurvenzahl;
        NewFlag = false;
    }
    std::unique_ptr<TKurve>& Platz = Kurve[KurvenNr];
    if (NewFlag) {
        KurvenZahl = KurvenNr;
        Platz = std::make_unique<TKurve>(T);
    } else {
        Platz->Init(T);
    }
    Temperaturfolge.festlegen();
}

void Kurven_loeschen() {
    for (auto& Platz : Kurve) {
        Platz.reset();
    }
    KurvenZahl = 0;
    KurvenNr = 0;
    NewFlag = true;
}

void Kurven_berechnen() {
    for (int i = 1; i <= KurvenZahl; ++i) {
        Kurve[i]->berechnen();
    }
    if (WienKurve) {
        WienKurve->berechnen();
    }
}

void WienKurve_erzeugen() {
    WienKurve = std::make_unique<TWienKurve>();
    WienKurve->zeigen = false;
}

void WienKurve_freigeben() {
    WienKurve.reset();
}

void Zustand_zuruecksetzen() {
    Einstellungen_zuruecksetzen();
    Kurven_loeschen();
    WienKurve_freigeben();
    // Emptying the store leaves WertNr as the last sort made it, so the order 1 to 5 is put back
    // separately.
    Temperaturfolge = TTemperaturfolge{};
}

} // namespace lumvex
