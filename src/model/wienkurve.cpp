/*
 * Samples the peak radiance against the position of the peak, which traces the maxima of the
 * curves of all temperatures. At a maximum the exponent is the same for every temperature, so the
 * denominator is a constant and only a power of x remains: the cube of the frequency or the
 * inverse fifth power of the wavelength. The mode selects the block that fills the samples and
 * sets their count.
 */
#include "model/wienkurve.h"
#include "base/real.h"

#include "base/verify.h"
#include <cmath>

#include "model/settings.h"

namespace lumvex {

namespace {

constexpr std::int16_t MaxSamples = 1000; // the grid stops before this index

// Exponent of the radiance formula at a curve's maximum.
constexpr Real C2_Frequenz = 2.821L;
constexpr Real C2_Wellenlaenge = 4.9650306306791325L;

// exp(C2) - 1: the denominator at every maximum.
Real cb_Frequenz() {
    return real::exp(C2_Frequenz) - 1;
}
Real cb_Wellenlaenge() {
    return real::exp(C2_Wellenlaenge) - 1;
}

Real Frequenzwert(Real C1, Real cb, Real f) {
    return C1 * f * f * f / cb;
}

Real Wellenlaengenwert(Real C1, Real cb, Real l) {
    const Real l2 = l * l;
    return ((C1 / l2) / l2) / l / cb;
}

} // namespace

Real Maximum_Frequenz(Real f) {
    return Frequenzwert(C1_Frequenz(), cb_Frequenz(), f);
}

Real Maximum_Wellenlaenge(Real l) {
    return Wellenlaengenwert(C1_Wellenlaenge(), cb_Wellenlaenge(), l);
}

TWienKurve::TWienKurve(const TEinstellungen& E) {
    berechnen(E);
}

void TWienKurve::berechnen(const TEinstellungen& E) {
    VERIFY(E.Frequenz != E.Wellenlaenge);
    if (E.Frequenz) {
        Frequenzblock(E);
    }
    if (E.Wellenlaenge) {
        Wellenlaengenblock(E);
    }
}

void TWienKurve::Frequenzblock(const TEinstellungen& E) {
    const Real dx = E.dx, x2 = E.x2;
    const Real C1 = C1_Frequenz();
    const Real cb = cb_Frequenz();
    std::int16_t i = 1;
    Real f = dx;
    do {
        WDatensatz[i] = Frequenzwert(C1, cb, f);
        f = dx / 2 + f;
        ++i;
    } while (!(f >= x2 || i >= MaxSamples));
    // i is already one past the last sample; when the index bound ends the loop it is 1000 and M
    // becomes 999.
    M = i - 1;
}

void TWienKurve::Wellenlaengenblock(const TEinstellungen& E) {
    const Real dx = E.dx, x2 = E.x2;
    const Real C1 = C1_Wellenlaenge();
    const Real cb = cb_Wellenlaenge();
    std::int16_t i = 1;
    // With the start settings dx is 6.5 / 500 = 0.013, so the grid runs from 0.063 in steps of
    // 0.0065 and the last sample below 6 is number 914.
    Real l = dx + Anfang;
    do {
        WDatensatz[i] = Wellenlaengenwert(C1, cb, l);
        l = dx / 2 + l;
        ++i;
    } while (!(l >= x2 || i >= MaxSamples));
    M = i - 1;
}

} // namespace lumvex
