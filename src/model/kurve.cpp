#include "model/kurve.h"
#include "base/real.h"

#include "base/verify.h"
#include <cmath>
#include <limits>

#include "model/settings.h"

namespace lumvex {

namespace {

constexpr std::int16_t MaxSamples = 1000;

// Largest argument for which exp stays finite in extended precision (about 11356.5).
Real Exponentengrenze() {
    static const Real Grenze = real::log(std::numeric_limits<Real>::max());
    return Grenze;
}

// Zaehler / (exp(Exponent) - 1), or its limit 0 where the exponential overflows.
Real Strahlungsbruch(Real Zaehler, Real Exponent) {
    if (Exponent > Exponentengrenze()) {
        return 0;
    }
    return Zaehler / (real::exp(Exponent) - 1);
}

// The factors of the two formulas, shared by the single values and the
// sampling blocks so that both compute every sample alike.
Real FrequenzC2(std::int16_t T) {
    return (h / k) / T * 1e4L;
}
Real FrequenzZaehler(Real f) {
    return C1_Frequenz() * f * f * f;
}
Real WellenlaengenC2(std::int16_t T) {
    return (h * c / k * 1000) / T;
}
Real WellenlaengenZaehler(Real l) {
    const Real l2 = l * l;
    return ((C1_Wellenlaenge() / l2) / l2) / l;
}

// The numerators of one grid: they do not depend on the temperature, so the
// curves computed on the same grid (mode, first point, step, number of
// points) share them, computed once by the same operations as for a single
// sample.
struct Zaehlertafel {
    bool frequenz = false;
    Real start = 0, schritt = 0;
    std::int16_t n = 0; // 0: not made yet
    std::array<Real, 1001> werte{};
};

template <class Zaehler>
const Zaehlertafel& ZaehlerAufGitter(bool frequenz, Real start, Real dx, std::int16_t n,
                                     Zaehler zaehler) {
    static Zaehlertafel tafel;
    if (tafel.n == n && tafel.frequenz == frequenz && tafel.start == start && tafel.schritt == dx) {
        return tafel;
    }
    Real x = start;
    for (std::size_t j = 1; j <= std::size_t(n); ++j) {
        tafel.werte[j] = zaehler(x);
        x = x + dx;
    }
    tafel.frequenz = frequenz;
    tafel.start = start;
    tafel.schritt = dx;
    tafel.n = n;
    return tafel;
}

// Fills werte[1..N] on the grid x(1) = start, x(i+1) = x(i) + dx, up to x2
// (dx and x2 of E; at least one sample, at most 1000) with Strahlungsbruch(zaehler(x),
// exponent(x)), or 0 for T = 0, and returns N. Every sample is the value of
// the same operations on the same numbers as one sample at a time; they only
// run in passes (exponents, exponentials, quotients), so that the
// exponentials, the costly part, follow each other without waiting for
// divisions, and the numerators come from the grid's shared table. Where the
// exponential would overflow, the first pass leaves infinity, whose
// exponential is infinity again; the finite numerator divided by it is
// exactly the limit 0, with no exception raised.
template <class Exponent, class Zaehler>
std::int16_t Abtasten(const TEinstellungen& E, std::array<Real, 1001>& werte, std::int16_t T,
                      Real start, Exponent exponent, Zaehler zaehler) {
    const Real dx = E.dx, x2 = E.x2;
    const Real grenze = Exponentengrenze();
    std::int16_t i = 1;
    Real x = start;
    do {
        const Real e = T == 0 ? 0 : exponent(x);
        werte[std::size_t(i)] = e > grenze ? std::numeric_limits<Real>::infinity() : e;
        x = x + dx;
        ++i;
    } while (!(x > x2 || i > MaxSamples));
    const std::int16_t n = std::int16_t(i - 1);
    if (T == 0) {
        return n;
    }
    for (std::size_t j = 1; j <= std::size_t(n); ++j) {
        werte[j] = real::exp(werte[j]);
    }
    const Zaehlertafel& tafel = ZaehlerAufGitter(E.Frequenz, start, dx, n, zaehler);
    for (std::size_t j = 1; j <= std::size_t(n); ++j) {
        werte[j] = tafel.werte[j] / (werte[j] - 1);
    }
    return n;
}

} // namespace

Real Strahldichte_Frequenz(std::int16_t T, Real f) {
    if (T == 0) {
        return 0;
    }
    return Strahlungsbruch(FrequenzZaehler(f), FrequenzC2(T) * f);
}

Real Strahldichte_Wellenlaenge(std::int16_t T, Real l) {
    if (T == 0) {
        return 0;
    }
    return Strahlungsbruch(WellenlaengenZaehler(l), WellenlaengenC2(T) / l);
}

TKurve::TKurve(const TEinstellungen& E, std::int16_t NewTemperatur) {
    Init(E, NewTemperatur);
}

void TKurve::Init(const TEinstellungen& E, std::int16_t NewTemperatur) {
    VERIFY(NewTemperatur >= 0);
    T = NewTemperatur;
    berechnen(E);
}

void TKurve::berechnen(const TEinstellungen& E) {
    VERIFY(E.Frequenz != E.Wellenlaenge);
    if (E.Frequenz) {
        Frequenzblock(E);
    }
    if (E.Wellenlaenge) {
        Wellenlaengenblock(E);
    }
}

void TKurve::Frequenzblock(const TEinstellungen& E) {
    const Real C2 = T == 0 ? 0 : FrequenzC2(T);
    N = Abtasten(
        E, Datensatz, T, E.dx, [C2](Real f) { return C2 * f; }, FrequenzZaehler);
}

void TKurve::Wellenlaengenblock(const TEinstellungen& E) {
    const Real C2 = T == 0 ? 0 : WellenlaengenC2(T);
    N = Abtasten(
        E, Datensatz, T, E.dx + Anfang, [C2](Real l) { return C2 / l; }, WellenlaengenZaehler);
}

} // namespace lumvex
