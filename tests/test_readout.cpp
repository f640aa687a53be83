// The texts that tell a person more than the pixels: the values at the
// cross-hair (checked against the radiation law worked out here by hand,
// not through the model's code) and the German number notation.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "interaction/ablesung.h"
#include "windiag/zahltext.h"

namespace lumvex {
namespace {

struct Zahlfall {
    double wert;
    const char* signifikant; // three significant digits
};

TEST(Zahltext, ThreeSignificantDigitsWithDecimalComma) {
    const Zahlfall faelle[] = {
        {0.50249, "0,502"},
        {26.94, "26,9"},
        {502.4, "502"},
        {2549, "2550"},
        {5, "5,00"},
        {0.99951, "1,00"},
        {-0.1, "-0,100"},
        {0.001, "0,00100"},
        {0.00012345, "1,23 \xC2\xB7 10^-4"},
        {1234567, "1,23 \xC2\xB7 10^6"},
        {0, "0"},
        {NAN, "\xE2\x80\x93"},
    };
    for (const Zahlfall& fall : faelle)
        EXPECT_EQ(Zahl_signifikant(Real(fall.wert), 3), fall.signifikant) << fall.wert;
}

TEST(Zahltext, ShortestFormDropsTrailingZeros) {
    EXPECT_EQ(Zahl_kurz(-0.5L), "-0,5");
    EXPECT_EQ(Zahl_kurz(15000), "15000");
    EXPECT_EQ(Zahl_kurz(6), "6");
    EXPECT_EQ(Zahl_kurz(0.25L), "0,25");
}

// A plot of 1000 pixels for 0..10 on x (20 + 100 x) and 0..100 on y
// (1025 - 10 y): every pixel is an exact value.
class Ablesen : public ::testing::Test {
protected:
    void SetUp() override {
        Koord.Init(0, 0, 1040, 1050, 0, 10, 0, 100, 0, 0, 1, 10, "", "", 3, 2, 5, 4, 2, "", "", 0);
    }

    std::vector<std::string> Texte(bool frequenz, std::int16_t x, std::int16_t y,
                                   std::vector<Ablesekurve> kurven) {
        const std::size_t anzahl = Ablesung(Koord, frequenz, x, y, kurven, zeilen);
        std::vector<std::string> texte;
        for (std::size_t i = 0; i < anzahl; ++i)
            texte.push_back(zeilen[i].utf8Text);
        return texte;
    }

    Koordinatensystem Koord;
    std::array<fw::PointerNoteLine, kAblesezeilen> zeilen;
};

// The radiance over wavelength of the law itself, 2 h c^2 / l^5 /
// (exp(h c / (l k T)) - 1), in 10 W/(m^2 nm sr): 26,0 for 3000 K and
// 1210 for 5000 K at 500 nm.
TEST_F(Ablesen, WavelengthModeAgainstTheRadiationLaw) {
    EXPECT_EQ(Texte(false, 70, 756, {{5000, RGB(255, 0, 0)}, {3000, RGB(0, 0, 255)}}),
              (std::vector<std::string>{
                  "\xCE\xBB = 0,500 \xC2\xB7 1000 nm (500 nm)",
                  "Strahldichte = 26,9 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)",
                  "5000 K: 1210 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)",
                  "3000 K: 26,0 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)",
              }));
}

// Over frequency, 2 h f^3 / c^2 / (exp(h f / (k T)) - 1) in
// 10^-10 W/(m^2 Hz sr): 153 for 5000 K and 6,19 for 3000 K at 0,5 10^15 Hz.
TEST_F(Ablesen, FrequencyModeAgainstTheRadiationLaw) {
    EXPECT_EQ(Texte(true, 70, 1005, {{5000, 0}, {3000, 0}}),
              (std::vector<std::string>{
                  "\xCE\xBD = 0,500 \xC2\xB7 10^15 Hz",
                  "Strahldichte = 2,00 \xC2\xB7 10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)",
                  "5000 K: 153 \xC2\xB7 10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)",
                  "3000 K: 6,19 \xC2\xB7 10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)",
              }));
}

// A value that needs a power of ten of its own is folded into the unit's
// (10 W/..., 10^-10 W/...), so that no text stacks two of them; a small
// value that needs none keeps the axis's unit. By the law as above.
TEST_F(Ablesen, SmallRadiancesNeedOnlyOnePowerOfTen) {
    struct Fall {
        bool frequenz;
        std::int16_t x; // 70: 0,5; 120: 1,0
        std::int16_t T;
        const char* zeile;
    } const faelle[] = {
        {false, 70, 1000, "1000 K: 1,21 \xC2\xB7 10^-6 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)"},
        {false, 120, 700, "700 K: 1,41 \xC2\xB7 10^-4 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)"},
        {false, 120, 1000, "1000 K: 0,00672 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)"},
        {false, 70, 10000, "10000 K: 22700 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)"},
        {true, 70, 1000, "1000 K: 6,99 \xC2\xB7 10^-17 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)"},
        {true, 70, 700, "700 K: 2,39 \xC2\xB7 10^-21 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)"},
    };
    for (const Fall& fall : faelle)
        EXPECT_EQ(Texte(fall.frequenz, fall.x, 756, {{fall.T, 0}}).back(), fall.zeile);
}

// In the margin the read-out says what the axes would read there; a curve
// has no value at a wavelength of 0 or less.
TEST_F(Ablesen, MarginReadsOnBeyondTheAxes) {
    EXPECT_EQ(Texte(false, 10, 1035, {{3000, 0}}),
              (std::vector<std::string>{
                  "\xCE\xBB = -0,100 \xC2\xB7 1000 nm (-100 nm)",
                  "Strahldichte = -1,00 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)",
                  "3000 K: \xE2\x80\x93",
              }));
}

TEST_F(Ablesen, EachCurveLineInTheCurvesColour) {
    const std::vector<Ablesekurve> kurven{{4000, RGB(1, 2, 3)}, {2000, RGB(4, 5, 6)}};
    ASSERT_EQ(Ablesung(Koord, false, 500, 500, kurven, zeilen), 4u);
    EXPECT_EQ(zeilen[0].colour, RGB(0, 0, 0));
    EXPECT_EQ(zeilen[1].colour, RGB(0, 0, 0));
    EXPECT_EQ(zeilen[2].colour, RGB(1, 2, 3));
    EXPECT_EQ(zeilen[3].colour, RGB(4, 5, 6));
}

// A read-out written again over a longer one keeps none of the old text.
TEST_F(Ablesen, WrittenAgainReplacesEveryLine) {
    Texte(false, 500, 500, {{4000, 0}, {2000, 0}, {6000, 0}});
    EXPECT_EQ(Texte(true, 70, 1005, {{5000, 0}}).back(),
              "5000 K: 153 \xC2\xB7 10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)");
}

// Qt sets the process's locale from the environment: a German locale's own
// decimal comma must not change the texts.
TEST(Zahltext, SameTextsUnderALocaleWithADecimalComma) {
    const char* vorher = std::setlocale(LC_NUMERIC, nullptr);
    const std::string alt = vorher != nullptr ? vorher : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.ISO-8859-1") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(Zahl_signifikant(0.50249L, 3), "0,502");
    EXPECT_EQ(Zahl_signifikant(2549, 3), "2550");
    EXPECT_EQ(Zahl_kurz(-0.5L), "-0,5");
    std::setlocale(LC_NUMERIC, alt.c_str());
}

} // namespace
} // namespace lumvex
