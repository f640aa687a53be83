#include "model/wienkurve.h"

#include <cmath>

#include "model/settings.h"

namespace lumvex {

namespace {

constexpr std::int16_t MaxSamples = 1000; // the grid stops before this index

// Exponent of the radiance formula at a curve's maximum.
constexpr long double C2_Frequenz = 2.821L;
constexpr long double C2_Wellenlaenge = 4.9650306306791325L;

long double C1_Frequenz() {
    return 2 * h / (c * c) * 1e5L;
}
long double C1_Wellenlaenge() {
    return 2 * h * (c * c) * 100;
}

// exp(C2) - 1: the denominator at every maximum.
long double cb_Frequenz() {
    return std::exp(C2_Frequenz) - 1;
}
long double cb_Wellenlaenge() {
    return std::exp(C2_Wellenlaenge) - 1;
}

long double Frequenzwert(long double C1, long double cb, long double f) {
    return C1 * f * f * f / cb;
}

long double Wellenlaengenwert(long double C1, long double cb, long double l) {
    const long double l2 = l * l;
    return ((C1 / l2) / l2) / l / cb;
}

} // namespace

long double Maximum_Frequenz(long double f) {
    return Frequenzwert(C1_Frequenz(), cb_Frequenz(), f);
}

long double Maximum_Wellenlaenge(long double l) {
    return Wellenlaengenwert(C1_Wellenlaenge(), cb_Wellenlaenge(), l);
}

TWienKurve::TWienKurve() {
    berechnen();
}

void TWienKurve::berechnen() {
    if (Frequenz) {
        Frequenzblock();
    }
    if (Wellenlaenge) {
        Wellenlaengenblock();
    }
}

void TWienKurve::Frequenzblock() {
    const long double C1 = C1_Frequenz();
    const long double cb = cb_Frequenz();
    std::int16_t i = 1;
    long double f = dx;
    do {
        WDatensatz[i] = Frequenzwert(C1, cb, f);
        f = dx / 2 + f;
        ++i;
    } while (!(f >= x2 || i >= MaxSamples));
    M = i - 1;
}

void TWienKurve::Wellenlaengenblock() {
    const long double C1 = C1_Wellenlaenge();
    const long double cb = cb_Wellenlaenge();
    std::int16_t i = 1;
    long double l = dx + Anfang;
    do {
        WDatensatz[i] = Wellenlaengenwert(C1, cb, l);
        l = dx / 2 + l;
        ++i;
    } while (!(l >= x2 || i >= MaxSamples));
    M = i - 1;
}

} // namespace lumvex
