// The spectral radiance curve of one temperature, sampled on the x grid of
// the current display mode.
#pragma once

#include "base/real.h"
#include <array>
#include <cstdint>

#include "model/settings.h"

namespace lumvex {

// Spectral radiance of a black body of T kelvin at the frequency f (in 10^15 Hz),
// in 10^-10 W/(m*m*Hz*sr). Finite and >= 0 for every T >= 0 and f > 0: at T = 0 and
// where exp(h f / k T) would overflow it is the limit 0.
Real Strahldichte_Frequenz(std::int16_t T, Real f);

// Spectral radiance of a black body of T kelvin at the wavelength l (in 1000 nm),
// in 10 W/(m*m*nm*sr). Finite and >= 0 for every T >= 0 and l > 0: at T = 0 and
// where exp(h c / k T l) would overflow it is the limit 0.
Real Strahldichte_Wellenlaenge(std::int16_t T, Real l);

class TKurve {
public:
    std::int16_t T = 0;                 // temperature in kelvin
    std::array<Real, 1001> Datensatz{}; // samples 1..Anzahl(); entry 0 unused

    // A curve of NewTemperatur kelvin (>= 0), computed for the mode and range of E.
    TKurve(const TEinstellungen& E, std::int16_t NewTemperatur);

    // Takes NewTemperatur (>= 0) and recomputes the samples in place for E.
    void Init(const TEinstellungen& E, std::int16_t NewTemperatur);

    // Recomputes Datensatz for T on the grid of the mode of E: x(1) = dx in
    // frequency mode, Anfang + dx in wavelength mode, each further point dx on;
    // one sample per point up to x2 (at least one, at most 1000). Entries above
    // the new count keep their old values. Exactly one mode of E is set.
    void berechnen(const TEinstellungen& E);

    // Number of valid samples (entries 1..Anzahl()) of the last berechnen.
    std::int16_t Anzahl() const { return N; }

private:
    std::int16_t N = 0;

    void Frequenzblock(const TEinstellungen& E);
    void Wellenlaengenblock(const TEinstellungen& E);
};

using PKurve = TKurve*;

} // namespace lumvex
