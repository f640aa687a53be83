// Tests of the radiation model: radiance curves and Wien locus on the grids
// the program offers, the curve store with its wrap-around, the temperature
// order, and the behaviour at very low temperatures.
#include "base/real.h"
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"

namespace lumvex {
namespace {

// One x range the program offers, with what a curve and the locus make of it.
struct Range {
    const char* name;
    bool frequency;
    Real lower, upper;
    std::int16_t curveSamples;
    Real firstX, lastX; // first and last curve grid point
    std::int16_t locusSamples;
};

// The start ranges of both modes and the choices of the value range dialog.
const Range kOfferedRanges[] = {
    {"wavelength start", false, -0.5L, 6, 457, 0.063L, 5.991L, 914},
    {"wavelength 0..2000 nm", false, -0.2L, 2, 443, 0.0544L, 1.9992L, 885},
    {"wavelength 0..6000 nm", false, -0.6L, 6, 450, 0.0632L, 5.9900L, 900},
    {"wavelength 0..12000 nm", false, -1.2L, 12, 452, 0.0764L, 11.9828L, 904},
    {"frequency start / 0..100 E14 Hz", true, -0.1L, 1, 454, 0.0022L, 0.9988L, 908},
    {"frequency 0..50 E14 Hz", true, -0.05L, 0.5L, 454, 0.0011L, 0.4994L, 908},
    {"frequency 0..400 E14 Hz", true, -0.4L, 4, 454, 0.0088L, 3.9952L, 908},
};

// Makes a mode and x range current as the axis setting does.
void UseRange(TEinstellungen& Z, bool frequency, Real lower, Real upper) {
    Z.Frequenz = frequency;
    Z.Wellenlaenge = !frequency;
    Z.x1 = lower;
    Z.x2 = upper;
    Z.dx = (Z.x2 - Z.x1) / Punktzahl;
}

void UseRange(TEinstellungen& Z, const Range& r) {
    UseRange(Z, r.frequency, r.lower, r.upper);
}

// The grid point of index i (1-based) built by repeated addition, as the curves walk it.
Real GridPoint(const TEinstellungen& Z, int i, Real step) {
    Real x = Z.Frequenz ? Z.dx : Anfang + Z.dx;
    for (int n = 1; n < i; ++n) {
        x = step + x;
    }
    return x;
}

Real Radiance(const TEinstellungen& Z, std::int16_t T, Real x) {
    return Z.Frequenz ? Strahldichte_Frequenz(T, x) : Strahldichte_Wellenlaenge(T, x);
}

Real Peak(const TEinstellungen& Z, Real x) {
    return Z.Frequenz ? Maximum_Frequenz(x) : Maximum_Wellenlaenge(x);
}

// Every test starts from a fresh program-wide state.
class Model : public ::testing::Test {
protected:
    TZustand Z;
};

// --- Radiance formula ----------------------------------------------------------

struct FormulaCase {
    bool frequency;
    std::int16_t T;
    Real x;
    Real expected; // evaluated independently with 40 digits
};

TEST(RadianceFormula, MatchesReferenceValues) {
    const FormulaCase cases[] = {
        {false, 3000, 1, 99.2438495820614512L},
        {false, 3000, 0.063L, 1.04343148039214758e-23L},
        {false, 3000, 0.96L, 99.5194506527327795L},
        {false, 3000, 5.991L, 1.25804699092111291L},
        {false, 6000, 0.5L, 3175.80318662596644L},
        {false, 1000, 3, 0.408410903629882515L},
        {true, 3000, 0.0022L, 0.0438305794942436286L},
        {true, 3000, 0.176L, 51.1946556108330632L},
        {true, 3000, 0.9988L, 0.016898629993975531L},
        {true, 6000, 0.5L, 344.109691638795342L},
        {true, 1000, 0.05L, 1.83966430888437799L},
    };
    for (const auto& fc : cases) {
        const Real got = fc.frequency ? Strahldichte_Frequenz(fc.T, fc.x)
                                      : Strahldichte_Wellenlaenge(fc.T, fc.x);
        EXPECT_NEAR(double(got / fc.expected), 1.0, 1e-14)
            << (fc.frequency ? "frequency " : "wavelength ") << double(fc.x) << " at " << fc.T;
    }
}

// --- Radiance curve on the offered grids ---------------------------------------

TEST_F(Model, CurveSamplesEveryGridPointUpToTheUpperBound) {
    for (const auto& r : kOfferedRanges) {
        SCOPED_TRACE(r.name);
        UseRange(Z, r);
        TKurve curve(Z, 3000);
        const int n = curve.Anzahl();
        ASSERT_EQ(n, r.curveSamples);
        EXPECT_NEAR(double(GridPoint(Z, 1, Z.dx)), double(r.firstX), 1e-12);
        EXPECT_NEAR(double(GridPoint(Z, n, Z.dx)), double(r.lastX), 1e-12);
        EXPECT_LE(GridPoint(Z, n, Z.dx), Z.x2);
        EXPECT_GT(GridPoint(Z, n + 1, Z.dx), Z.x2);
        Real x = GridPoint(Z, 1, Z.dx);
        for (int i = 1; i <= n; ++i, x = x + Z.dx) {
            ASSERT_EQ(curve.Datensatz[i], Radiance(Z, 3000, x)) << "sample " << i;
        }
    }
}

TEST_F(Model, CurveMaximumOnTheStartGrids) {
    struct Case {
        bool frequency;
        Real lower, upper;
        Real peakX, peakValue;
    };
    const Case cases[] = {{false, -0.5L, 6, 0.96L, 99.52L}, {true, -0.1L, 1, 0.176L, 51.19L}};
    for (const auto& cs : cases) {
        UseRange(Z, cs.frequency, cs.lower, cs.upper);
        TKurve curve(Z, 3000);
        int best = 1;
        for (int i = 2; i <= curve.Anzahl(); ++i) {
            if (curve.Datensatz[i] > curve.Datensatz[best]) {
                best = i;
            }
        }
        EXPECT_NEAR(double(GridPoint(Z, best, Z.dx)), double(cs.peakX), 1e-12);
        EXPECT_NEAR(double(curve.Datensatz[best]), double(cs.peakValue), 0.005);
    }
}

TEST_F(Model, SampleCountsStopAtTheArrayEnds) {
    // A narrow range far from 0 needs more grid points than the arrays hold.
    UseRange(Z, true, 0.9L, 1);
    TKurve curve(Z, 3000);
    TWienKurve locus(Z);
    EXPECT_EQ(curve.Anzahl(), 1000);
    EXPECT_EQ(locus.Anzahl(), 999);
    EXPECT_GT(curve.Datensatz[1000], 0);
}

// dx = 1/64 and x2 exactly on a grid point as the grid walks to it, in both
// modes: on point 64 of the curve grid, which the curve samples, and on
// point 127 of the locus grid, which the locus does not.
TEST_F(Model, GridPointExactlyOnTheUpperBound) {
    for (const bool frequency : {true, false}) {
        SCOPED_TRACE(frequency ? "frequency" : "wavelength");
        Z.Frequenz = frequency;
        Z.Wellenlaenge = !frequency;
        Z.dx = 1.0L / 64;
        Z.x2 = GridPoint(Z, 64, Z.dx);
        EXPECT_EQ(TKurve(Z, 3000).Anzahl(), 64);
        Z.x2 = GridPoint(Z, 127, Z.dx / 2);
        EXPECT_EQ(TWienKurve(Z).Anzahl(), 126);
    }
}

TEST_F(Model, OnlyTheFirstSampleWhenTheRangeEndsBeforeTheGrid) {
    UseRange(Z, false, -0.5L, 0.01L);
    TKurve curve(Z, 3000);
    TWienKurve locus(Z);
    EXPECT_EQ(curve.Anzahl(), 1);
    EXPECT_EQ(locus.Anzahl(), 1);
    EXPECT_EQ(curve.Datensatz[1], Strahldichte_Wellenlaenge(3000, Anfang + Z.dx));
}

TEST_F(Model, EntryZeroIsNeverWritten) {
    TKurve curve(Z, 3000);
    TWienKurve locus(Z);
    curve.Datensatz[0] = -1;
    locus.WDatensatz[0] = -1;
    for (const auto& r : kOfferedRanges) {
        UseRange(Z, r);
        curve.berechnen(Z);
        locus.berechnen(Z);
    }
    EXPECT_EQ(curve.Datensatz[0], -1);
    EXPECT_EQ(locus.WDatensatz[0], -1);
}

TEST_F(Model, InitInPlaceReplacesTemperatureAndSamples) {
    TKurve curve(Z, 3000);
    const TKurve* const address = &curve;
    curve.Init(Z, 5000);
    const TKurve fresh(Z, 5000);
    EXPECT_EQ(address, &curve);
    EXPECT_EQ(curve.T, 5000);
    ASSERT_EQ(curve.Anzahl(), fresh.Anzahl());
    for (int i = 1; i <= curve.Anzahl(); ++i) {
        ASSERT_EQ(curve.Datensatz[i], fresh.Datensatz[i]) << "sample " << i;
    }
    EXPECT_NE(curve.Datensatz[70], TKurve(Z, 3000).Datensatz[70]);
}

// A precondition a header states holds in every build, the optimised one
// included: a negative temperature ends the program with the place and the
// condition, instead of a curve of nonsense.
TEST(ModelDeathTest, ANegativeTemperatureIsRefusedInEveryBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TEinstellungen E;
    EXPECT_DEATH(TKurve(E, -1), "kurve\\.cpp:[0-9]+: VERIFY\\(NewTemperatur >= 0\\) failed");
}

// --- Low temperatures ----------------------------------------------------------

TEST_F(Model, EverySampleIsFiniteAndNonNegativeForEveryOfferedTemperature) {
    for (const auto& r : kOfferedRanges) {
        SCOPED_TRACE(r.name);
        UseRange(Z, r);
        std::feclearexcept(FE_ALL_EXCEPT);
        TKurve curve(Z, 0);
        for (int T = 0; T <= 10000; ++T) {
            curve.Init(Z, std::int16_t(T));
            for (int i = 1; i <= curve.Anzahl(); ++i) {
                const Real v = curve.Datensatz[i];
                if (!std::isfinite(v) || v < 0) {
                    FAIL() << "T = " << T << ", sample " << i << " = " << double(v);
                }
            }
        }
        // The limit 0 is taken without ever producing an infinity on the way.
        EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID));
    }
}

TEST_F(Model, SamplesTendToZeroWhereTheExponentialOverflows) {
    struct Case {
        bool frequency;
        std::int16_t T;
        int sample; // on the start grid of the mode
        bool zero;
    };
    // Wavelength, first sample at 0.063: exponent 11419 at 20 K, 10875 at 21 K.
    // Frequency, last sample at 0.9988: exponent 11983 at 4 K, 9587 at 5 K.
    const Case cases[] = {
        {false, 0, 1, true},    {false, 0, 457, true}, {false, 20, 1, true}, {false, 21, 1, false},
        {false, 1, 457, false}, {true, 0, 1, true},    {true, 0, 454, true}, {true, 4, 454, true},
        {true, 5, 454, false},  {true, 1, 1, false},
    };
    for (const auto& cs : cases) {
        TZustand Z;
        if (cs.frequency) {
            UseRange(Z, true, Z.xf1, Z.xf2);
        }
        const TKurve curve(Z, cs.T);
        const Real v = curve.Datensatz[cs.sample];
        if (cs.zero) {
            EXPECT_EQ(v, 0) << "T = " << cs.T << ", sample " << cs.sample;
        } else {
            EXPECT_GT(v, 0) << "T = " << cs.T << ", sample " << cs.sample;
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// --- Wien locus ----------------------------------------------------------------

TEST_F(Model, LocusSamplesTheHalfStepGridBelowTheUpperBound) {
    for (const auto& r : kOfferedRanges) {
        SCOPED_TRACE(r.name);
        UseRange(Z, r);
        TWienKurve locus(Z);
        const int m = locus.Anzahl();
        ASSERT_EQ(m, r.locusSamples);
        EXPECT_LT(GridPoint(Z, m, Z.dx / 2), Z.x2);
        EXPECT_GE(GridPoint(Z, m + 1, Z.dx / 2), Z.x2);
        Real x = GridPoint(Z, 1, Z.dx / 2);
        for (int i = 1; i <= m; ++i, x = Z.dx / 2 + x) {
            ASSERT_EQ(locus.WDatensatz[i], Peak(Z, x)) << "sample " << i;
        }
    }
}

TEST_F(Model, LocusGridEndsOnTheStartRanges) {
    TWienKurve locus(Z);
    EXPECT_NEAR(double(GridPoint(Z, locus.Anzahl(), Z.dx / 2)), 5.9975, 1e-12);
    EXPECT_NEAR(double(locus.WDatensatz[1]), 8.43297171574418488e7, 1e-5);
    UseRange(Z, true, Z.xf1, Z.xf2);
    locus.berechnen(Z);
    EXPECT_NEAR(double(GridPoint(Z, locus.Anzahl(), Z.dx / 2)), 0.9999, 1e-12);
}

TEST(WienLocus, EqualsEachCurveAtItsMaximum) {
    const std::int16_t temperatures[] = {500, 3000, 6000, 10000};
    for (const std::int16_t T : temperatures) {
        const Real l = 2897.8L / T;
        const Real f = 2.821L * T / 47992.087117755275L;
        EXPECT_NEAR(double(Maximum_Wellenlaenge(l) / Strahldichte_Wellenlaenge(T, l)), 1.0, 1e-15);
        EXPECT_NEAR(double(Maximum_Frequenz(f) / Strahldichte_Frequenz(T, f)), 1.0, 1e-15);
        // It is the maximum: the curve is lower a little to either side.
        EXPECT_LT(Strahldichte_Wellenlaenge(T, l * 0.999L), Strahldichte_Wellenlaenge(T, l));
        EXPECT_LT(Strahldichte_Wellenlaenge(T, l * 1.001L), Strahldichte_Wellenlaenge(T, l));
        EXPECT_LT(Strahldichte_Frequenz(T, f * 0.999L), Strahldichte_Frequenz(T, f));
        EXPECT_LT(Strahldichte_Frequenz(T, f * 1.001L), Strahldichte_Frequenz(T, f));
    }
    EXPECT_NEAR(double(Maximum_Wellenlaenge(2897.8L / 3000)), 99.5285378807449515, 1e-12);
    EXPECT_NEAR(double(Maximum_Frequenz(2.821L * 3000 / 47992.087117755275L)), 51.1949305922259824,
                1e-12);
}

// --- Curve store ---------------------------------------------------------------

std::vector<int> SlotTemperatures(const TZustand& Z) {
    std::vector<int> temps;
    for (int i = 1; i <= Z.KurvenZahl; ++i) {
        temps.push_back(Z.Kurve[i]->T);
    }
    return temps;
}

TEST_F(Model, SixthCurveReplacesTheOldestInPlace) {
    for (int T = 1000; T <= 5000; T += 1000) {
        Z.Kurve_hinzufuegen(std::int16_t(T));
    }
    EXPECT_TRUE(Z.NewFlag);
    const TKurve* const first = Z.Kurve[1].get();
    Z.Kurve_hinzufuegen(6000);
    EXPECT_EQ(SlotTemperatures(Z), (std::vector<int>{6000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(Z.KurvenNr, 1);
    EXPECT_EQ(Z.KurvenZahl, 5);
    EXPECT_FALSE(Z.NewFlag);
    EXPECT_EQ(Z.Kurve[1].get(), first);
    EXPECT_EQ(Z.Kurve[1]->Datensatz[70], TKurve(Z, 6000).Datensatz[70]);

    Z.Kurve_hinzufuegen(7000);
    EXPECT_EQ(SlotTemperatures(Z), (std::vector<int>{6000, 7000, 3000, 4000, 5000}));
    EXPECT_EQ(Z.KurvenNr, 2);
}

TEST_F(Model, ClearingAfterWrapAroundStartsAgainInSlotOne) {
    Z.WienKurve_erzeugen();
    Z.WienKurve->zeigen = true;
    for (int n = 0; n < 7; ++n) {
        Z.Kurve_hinzufuegen(3000);
    }
    Z.Kurven_loeschen();
    EXPECT_EQ(Z.KurvenZahl, 0);
    EXPECT_EQ(Z.KurvenNr, 0);
    EXPECT_TRUE(Z.NewFlag);
    for (const auto& slot : Z.Kurve) {
        EXPECT_EQ(slot, nullptr);
    }
    ASSERT_NE(Z.WienKurve, nullptr);
    EXPECT_TRUE(Z.WienKurve->zeigen);

    Z.Kurve_hinzufuegen(4000);
    EXPECT_EQ(Z.KurvenZahl, 1);
    EXPECT_EQ(Z.KurvenNr, 1);
    EXPECT_EQ(SlotTemperatures(Z), (std::vector<int>{4000}));
}

TEST_F(Model, TemperatureOrderListsSlotsFromColdToHot) {
    struct Case {
        std::vector<int> added;
        std::array<int, 5> order;
    };
    const Case cases[] = {
        {{}, {1, 2, 3, 4, 5}},
        {{3000}, {1, 2, 3, 4, 5}},
        {{4000, 3000}, {2, 1, 3, 4, 5}},
        {{3000, 4000}, {1, 2, 3, 4, 5}},
        {{3000, 3000}, {1, 2, 3, 4, 5}},
        {{5000, 3000, 4000}, {2, 3, 1, 4, 5}},
        {{5000, 4000, 3000, 2000, 1000}, {5, 4, 3, 2, 1}},
        {{2000, 1000, 2000, 1000, 1500}, {2, 4, 5, 1, 3}},
        {{1000, 2000, 3000, 4000, 5000, 6000}, {2, 3, 4, 5, 1}},
        {{1000, 2000, 3000, 4000, 5000, 500, 0}, {2, 1, 3, 4, 5}},
    };
    for (const auto& cs : cases) {
        Z.Kurven_loeschen();
        Z.Temperaturfolge.festlegen(Z.Kurve, Z.KurvenZahl);
        for (const int T : cs.added) {
            Z.Kurve_hinzufuegen(std::int16_t(T));
        }
        const auto& w = Z.Temperaturfolge.WertNr;
        EXPECT_EQ((std::array<int, 5>{w[1], w[2], w[3], w[4], w[5]}), cs.order)
            << cs.added.size() << " curves";
    }
}

TEST_F(Model, RecomputingFollowsTheModeAndKeepsTheTemperatures) {
    Z.Kurve_hinzufuegen(5000);
    Z.Kurve_hinzufuegen(3000);
    Z.Kurve_hinzufuegen(4000);
    Z.WienKurve_erzeugen();
    UseRange(Z, true, Z.xf1, Z.xf2);
    Z.Kurven_berechnen();

    EXPECT_EQ(SlotTemperatures(Z), (std::vector<int>{5000, 3000, 4000}));
    for (int s = 1; s <= Z.KurvenZahl; ++s) {
        const TKurve fresh(Z, Z.Kurve[s]->T);
        ASSERT_EQ(Z.Kurve[s]->Anzahl(), 454);
        for (int i = 1; i <= 454; ++i) {
            ASSERT_EQ(Z.Kurve[s]->Datensatz[i], fresh.Datensatz[i]) << "slot " << s;
        }
    }
    EXPECT_EQ(Z.WienKurve->Anzahl(), 908);
    EXPECT_EQ(Z.WienKurve->WDatensatz[908], TWienKurve(Z).WDatensatz[908]);

    Z.WienKurve_freigeben();
    EXPECT_EQ(Z.WienKurve, nullptr);
    UseRange(Z, false, Z.xl1, Z.xl2);
    Z.Kurven_berechnen();
    EXPECT_EQ(Z.Kurve[3]->Anzahl(), 457);
}

TEST_F(Model, NewLocusStartsHidden) {
    Z.WienKurve_erzeugen();
    ASSERT_NE(Z.WienKurve, nullptr);
    EXPECT_FALSE(Z.WienKurve->zeigen);
    EXPECT_EQ(Z.WienKurve->Anzahl(), 914);
}

TEST_F(Model, AFreshStateIsTheStartState) {
    EXPECT_FALSE(Z.Frequenz);
    EXPECT_TRUE(Z.Wellenlaenge);
    const Real ranges[] = {Z.xl1, Z.xl2, Z.yl1, Z.yl2, Z.xf1, Z.xf2, Z.yf1, Z.yf2};
    const Real start[] = {-0.5L, 6, -10, 150, -0.1L, 1, -10, 150};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ranges[i], start[i]) << "range " << i;
    }
    EXPECT_EQ(Z.x1, -0.5L);
    EXPECT_EQ(Z.x2, 6);
    EXPECT_EQ(Z.y1, -10);
    EXPECT_EQ(Z.y2, 150);
    EXPECT_EQ(Z.dx, (6 + 0.5L) / Punktzahl);
    EXPECT_EQ(Z.scalx, 0.5L);
    EXPECT_EQ(Z.scaly, 10);
    EXPECT_EQ(Z.KurvenZahl, 0);
    EXPECT_EQ(Z.Kurve[1], nullptr);
    EXPECT_EQ(Z.WienKurve, nullptr);
}

TEST(AxisTitles, AreWindows1252Bytes) {
    EXPECT_EQ(std::strcmp(xl_Achsenbeschriftung, "Wellenl\xE4nge in 1000 nm"), 0);
    EXPECT_EQ(static_cast<unsigned char>(xl_Achsenbeschriftung[7]), 0xE4);
    EXPECT_EQ(sizeof xl_Achsenbeschriftung, 23u);
    EXPECT_STREQ(xf_Achsenbeschriftung, "Frequenz in 10^15 Hz");
}

// The factor a radiance title puts before its unit: "in 10 W/..." is 10,
// "in 10^-10 W/..." is 1e-10.
double TitleFactor(const std::string& title) {
    const std::size_t in = title.find(" in 10");
    const std::size_t unit = title.find(" W/(m*m*");
    if (in == std::string::npos || unit == std::string::npos || unit < in + 6)
        return 0;
    const std::string power = title.substr(in + 6, unit - in - 6);
    return power.empty()              ? 10
           : power.rfind('^', 0) == 0 ? std::pow(10.0, std::stod(power.substr(1)))
                                      : 0;
}

// The black-body law in SI units, from the physical constants of today.
double RadiancePerMetre(double T, double lambda) { // W/(m^2 m sr)
    constexpr double h = 6.62607015e-34, c = 2.99792458e8, kB = 1.380649e-23;
    return 2 * h * c * c / std::pow(lambda, 5) / std::expm1(h * c / (lambda * kB * T));
}
double RadiancePerHertz(double T, double nu) { // W/(m^2 Hz sr)
    constexpr double h = 6.62607015e-34, c = 2.99792458e8, kB = 1.380649e-23;
    return 2 * h * nu * nu * nu / (c * c) / std::expm1(h * nu / (kB * T));
}

// A teacher checks a plotted value against a textbook: the number times the
// factor of the axis title, in the title's unit, is the true radiance.
TEST(AxisTitles, RadianceTitlesNameTheUnitOfThePlottedNumbers) {
    struct Case {
        const char* title;
        const char* unit; // the title's unit without factor
        double plotted;   // the program's number
        double truth;     // the radiance in that unit
    };
    const Case cases[] = {
        {yl_Achsenbeschriftung, " W/(m*m*nm*sr)", double(Strahldichte_Wellenlaenge(3000, 1)),
         RadiancePerMetre(3000, 1e-6) * 1e-9},
        {yl_Achsenbeschriftung, " W/(m*m*nm*sr)", double(Strahldichte_Wellenlaenge(6000, 0.5L)),
         RadiancePerMetre(6000, 0.5e-6) * 1e-9},
        {yf_Achsenbeschriftung, " W/(m*m*Hz*sr)", double(Strahldichte_Frequenz(3000, 0.2L)),
         RadiancePerHertz(3000, 0.2e15)},
        {yf_Achsenbeschriftung, " W/(m*m*Hz*sr)", double(Strahldichte_Frequenz(6000, 0.5L)),
         RadiancePerHertz(6000, 0.5e15)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.title);
        const std::string title = t.title;
        EXPECT_NE(title.find(t.unit), std::string::npos);
        const double factor = TitleFactor(title);
        ASSERT_GT(factor, 0);
        // The program's older constants agree with today's to a few in 10^5.
        EXPECT_NEAR(t.plotted * factor / t.truth, 1.0, 1e-4);
    }
}

// A random mix of every store operation, checked step by step against a plain
// model of the slots. Run under the sanitizer build it also proves that no
// curve leaks or is freed twice.
TEST_F(Model, RandomOperationSequenceKeepsTheStoreConsistent) {
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> operation(0, 18);
    std::uniform_int_distribution<int> temperature(0, 10000);
    std::array<int, MaxKurvenzahl + 1> expectedT{};
    int expectedCount = 0, expectedNr = 0;
    bool expectedNew = true, expectedLocus = false;

    for (int step = 0; step < 4000; ++step) {
        const int op = operation(random);
        if (op < 12) {
            const int T = temperature(random);
            Z.Kurve_hinzufuegen(std::int16_t(T));
            if (++expectedNr > MaxKurvenzahl) {
                expectedNr = 1;
                expectedCount = MaxKurvenzahl;
                expectedNew = false;
            }
            if (expectedNew) {
                expectedCount = expectedNr;
            }
            expectedT[expectedNr] = T;
        } else if (op < 14) {
            Z.Kurven_loeschen();
            expectedCount = expectedNr = 0;
            expectedNew = true;
        } else if (op < 16) {
            const bool frequency = !Z.Frequenz;
            UseRange(Z, frequency, frequency ? Z.xf1 : Z.xl1, frequency ? Z.xf2 : Z.xl2);
            Z.Kurven_berechnen();
        } else if (op < 18) {
            Z.WienKurve_erzeugen();
            expectedLocus = true;
        } else {
            Z.WienKurve_freigeben();
            expectedLocus = false;
        }

        ASSERT_EQ(Z.KurvenZahl, expectedCount) << "step " << step;
        ASSERT_EQ(Z.KurvenNr, expectedNr) << "step " << step;
        ASSERT_EQ(Z.NewFlag, expectedNew) << "step " << step;
        ASSERT_EQ(Z.WienKurve != nullptr, expectedLocus) << "step " << step;
        for (int s = 1; s <= MaxKurvenzahl; ++s) {
            if (s <= expectedCount) {
                ASSERT_NE(Z.Kurve[s], nullptr) << "step " << step;
                ASSERT_EQ(Z.Kurve[s]->T, expectedT[s]) << "step " << step;
                ASSERT_EQ(Z.Kurve[s]->Anzahl(), Z.Frequenz ? 454 : 457) << "step " << step;
            } else {
                ASSERT_EQ(Z.Kurve[s], nullptr) << "step " << step;
            }
        }
        if (op < 12) {
            // The legend order: a permutation of the slots, coldest first,
            // equal temperatures in slot order.
            const auto& w = Z.Temperaturfolge.WertNr;
            std::vector<bool> seen(MaxKurvenzahl + 1, false);
            for (int e = 1; e <= Z.KurvenZahl; ++e) {
                ASSERT_FALSE(seen[w[e]]) << "step " << step;
                seen[w[e]] = true;
                if (e > 1) {
                    const int a = Z.Kurve[w[e - 1]]->T, b = Z.Kurve[w[e]]->T;
                    ASSERT_TRUE(a < b || (a == b && w[e - 1] < w[e])) << "step " << step;
                }
            }
        }
    }
}

} // namespace
} // namespace lumvex
