// The read-out at the cross-hair.
#include "interaction/ablesung.h"

#include "model/kurve.h"
#include "windiag/zahltext.h"

namespace lumvex {

namespace {

constexpr int kStellen = 3;
constexpr char kMal[] = " \xC2\xB7 ";
constexpr char kEinheitWellenlaenge[] = "1000 nm";
constexpr char kEinheitFrequenz[] = "10^15 Hz";
constexpr char kStrahldichteWellenlaenge[] = "10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)";
constexpr char kStrahldichteFrequenz[] = "10^-10 W/(m\xC2\xB2\xC2\xB7Hz\xC2\xB7sr)";
constexpr char kLambda[] = "\xCE\xBB"; // λ
constexpr char kNy[] = "\xCE\xBD";     // ν
constexpr char kStrich[] = "\xE2\x80\x93";

std::string Wert(Real v, const char* einheit) {
    return Zahl_signifikant(v, kStellen) + kMal + einheit;
}

} // namespace

Real Ablesewert_x(const Koordinatensystem& Koord, std::int16_t MausX) {
    if (Koord.HorizontalFaktor() == 0)
        return 0;
    return (Real(MausX) - Koord.HorizontalOffset()) / Koord.HorizontalFaktor();
}

Real Ablesewert_y(const Koordinatensystem& Koord, std::int16_t MausY) {
    if (Koord.VertikalFaktor() == 0)
        return 0;
    return (Koord.VertikalOffset() - Real(MausY)) / Koord.VertikalFaktor();
}

std::vector<Ablesezeile> Ablesung(const Koordinatensystem& Koord, bool frequenz, std::int16_t MausX,
                                  std::int16_t MausY, std::span<const Ablesekurve> kurven) {
    const Real x = Ablesewert_x(Koord, MausX);
    const Real y = Ablesewert_y(Koord, MausY);
    const char* einheit = frequenz ? kStrahldichteFrequenz : kStrahldichteWellenlaenge;
    std::vector<Ablesezeile> zeilen;
    if (frequenz)
        zeilen.push_back({std::string(kNy) + " = " + Wert(x, kEinheitFrequenz), 0});
    else
        zeilen.push_back({std::string(kLambda) + " = " + Wert(x, kEinheitWellenlaenge) + " (" +
                              Zahl_signifikant(x * 1000, kStellen) + " nm)",
                          0});
    zeilen.push_back({"Strahldichte = " + Wert(y, einheit), 0});
    for (const Ablesekurve& kurve : kurven) {
        std::string text = std::to_string(kurve.T) + " K: ";
        if (x > 0)
            text += Wert(frequenz ? Strahldichte_Frequenz(kurve.T, x)
                                  : Strahldichte_Wellenlaenge(kurve.T, x),
                         einheit);
        else
            text += kStrich;
        zeilen.push_back({std::move(text), kurve.Farbe});
    }
    return zeilen;
}

} // namespace lumvex
