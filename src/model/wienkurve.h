// The locus of the maxima of all radiance curves (Wien displacement law),
// sampled on a grid twice as dense as the curve grid.
#pragma once

#include "base/real.h"
#include <array>
#include <cstdint>

#include "model/settings.h"

namespace lumvex {

// Peak radiance of the curve whose maximum lies at the frequency f (in 10^15 Hz),
// in 10^-10 W/(m*m*Hz*sr): the radiance formula with its exponent fixed at 2.821.
Real Maximum_Frequenz(Real f);

// Peak radiance of the curve whose maximum lies at the wavelength l (in 1000 nm),
// in 10 W/(m*m*nm*sr): the radiance formula with its exponent fixed at 4.96503...
Real Maximum_Wellenlaenge(Real l);

class TWienKurve {
public:
    bool zeigen = false;                 // the locus is drawn only while true
    std::array<Real, 1001> WDatensatz{}; // samples 1..Anzahl(); entry 0 unused

    // The locus computed for the mode and range of E, not shown.
    explicit TWienKurve(const TEinstellungen& E);

    // Recomputes WDatensatz on the locus grid of the mode of E: x(1) = dx in
    // frequency mode, Anfang + dx in wavelength mode, each further point dx / 2
    // on; one sample per point below x2 (at least one, at most 999). Entries
    // above the new count keep their old values; zeigen stays as it is.
    // Exactly one mode of E is set.
    void berechnen(const TEinstellungen& E);

    // Number of valid samples (entries 1..Anzahl()) of the last berechnen.
    std::int16_t Anzahl() const { return M; }

private:
    std::int16_t M = 0;

    void Frequenzblock(const TEinstellungen& E);
    void Wellenlaengenblock(const TEinstellungen& E);
};

using PWienKurve = TWienKurve*;

} // namespace lumvex
