#include "model/kurve.h"

#include <cmath>
#include <limits>

#include "model/settings.h"

namespace lumvex {

namespace {

constexpr std::int16_t MaxSamples = 1000;

// Largest argument for which exp stays finite in extended precision (about 11356.5).
long double Exponentengrenze() {
    static const long double Grenze = std::log(std::numeric_limits<long double>::max());
    return Grenze;
}

// Zaehler / (exp(Exponent) - 1), or its limit 0 where the exponential overflows.
long double Planckbruch(long double Zaehler, long double Exponent) {
    if (Exponent > Exponentengrenze()) {
        return 0;
    }
    return Zaehler / (std::exp(Exponent) - 1);
}

} // namespace

long double Strahldichte_Frequenz(std::int16_t T, long double f) {
    if (T == 0) {
        return 0;
    }
    const long double C1 = 2 * h / (c * c) * 1e5L;
    const long double C2 = (h / k) / T * 1e4L;
    return Planckbruch(C1 * f * f * f, C2 * f);
}

long double Strahldichte_Wellenlaenge(std::int16_t T, long double l) {
    if (T == 0) {
        return 0;
    }
    const long double C1 = 2 * h * (c * c) * 100;
    const long double C2 = (h * c / k * 1000) / T;
    const long double l2 = l * l;
    return Planckbruch(((C1 / l2) / l2) / l, C2 / l);
}

TKurve::TKurve(std::int16_t NewTemperatur) {
    Init(NewTemperatur);
}

void TKurve::Init(std::int16_t NewTemperatur) {
    T = NewTemperatur;
    berechnen();
}

void TKurve::berechnen() {
    if (Frequenz) {
        Frequenzblock();
    }
    if (Wellenlaenge) {
        Wellenlaengenblock();
    }
}

void TKurve::Frequenzblock() {
    std::int16_t i = 1;
    long double f = dx;
    do {
        Datensatz[i] = Strahldichte_Frequenz(T, f);
        f = f + dx;
        ++i;
    } while (!(f > x2 || i > MaxSamples));
    N = i - 1;
}

void TKurve::Wellenlaengenblock() {
    std::int16_t i = 1;
    long double l = dx + Anfang;
    do {
        Datensatz[i] = Strahldichte_Wellenlaenge(T, l);
        l = l + dx;
        ++i;
    } while (!(l > x2 || i > MaxSamples));
    N = i - 1;
}

} // namespace lumvex
