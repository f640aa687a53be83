// lumvex-stress, the actions: the random choice of one action and its text.
#include "tools/stress/lumvex_stress_aktionen.h"

#include <iterator>

#include "ids/lumvexde.h"

namespace lumvex::stress {

namespace {

// A coordinate mostly inside the window, sometimes far outside either way.
std::int16_t Koordinate(Zufall& z, int ausdehnung) {
    switch (z.between(0, 9)) {
    case 0:
        // One draw in ten lies left of or above the window, down to the smallest 16-bit value.
        return std::int16_t(z.between(-32768, -1));
    case 1:
        return std::int16_t(z.between(ausdehnung, 32767));
    default:
        // Eight draws in ten land here. For an extent of 640 the range is -30 to 670, so points
        // just over either edge occur as well.
        return std::int16_t(z.between(-30, ausdehnung + 30));
    }
}

// Clicks on any control of the range dialog (group boxes included) and keys.
std::vector<Schritt> Dialogschritte(Zufall& z, int anzahl, int idVon, int idBis) {
    std::vector<Schritt> schritte;
    // The number of steps is drawn once, before the first pass. It may be 0, and then the dialog
    // is ended without any step.
    for (int n = z.between(0, anzahl); n > 0; --n) {
        // About one step in four is a key. Key codes 0 to 8 are stored as -1 to -9, so the sign
        // alone separates them from control ids.
        if (z.between(0, 3) == 0)
            schritte.push_back(Taste(DialogKeyCode(z.between(0, 8))));
        else
            schritte.push_back(Schritt(z.between(idVon, idBis)));
    }
    return schritte;
}

} // namespace

std::string Beschreibung(const Aktion& x) {
    auto ende = [](int a) {
        constexpr const char* kEnde[] = {"?", "Ok", "Abbruch", "Schliessen", "Enter", "Escape"};
        // Any value outside 1 to 5 falls back to index 0 and prints "?", so the table is never
        // read out of bounds.
        return kEnde[a >= 1 && a <= 5 ? a : 0];
    };
    auto liste = [](const std::vector<Schritt>& schritte) {
        // Indexed by key code, so the order must follow DialogKeyCode: a stored -3 gives -1 - (-3)
        // = 2, "Up".
        constexpr const char* kTaste[] = {"Tab",   "BackTab", "Up",     "Down", "Left",
                                          "Right", "Enter",   "Escape", "Space"};
        std::string s;
        for (auto id : schritte)
            s += (s.empty() ? "" : ",") + (id > 0 ? std::to_string(id) : kTaste[-1 - id]);
        return s;
    };
    const std::string name = kArtName[std::size_t(x.art)];
    auto paar = [&](const char* sep) {
        return name + "=" + std::to_string(x.a) + sep + std::to_string(x.b);
    };
    switch (x.art) {
    case Art::Menu:
        return name + "=" + std::to_string(x.a);
    case Art::RangeDialog:
    case Art::WidthDialog:
        return name + "=" + liste(x.schritte) + " " + ende(x.a);
    case Art::Scroll:
    case Art::Press:
    case Art::Move:
    case Art::Release:
        return paar(",");
    case Art::Zeichnen:
        // A negative value means that no temperature was set, so the text says "as shown" instead
        // of printing -1.
        return x.a < 0 ? "temp=(wie angezeigt)" : name + "=" + std::to_string(x.a);
    case Art::Resize:
        return paar("x");
    case Art::Print:
        return x.a == 0 ? "print=pdf" : x.a == 1 ? "print=unwritable" : "print=cancel";
    case Art::Exit:
        return x.a == 0 ? "exit=Beenden" : "exit=Schliessfeld";
    default:
        return name;
    }
}

// The number and order of draws belong to what a seed means: main rebuilds a failing prefix by
// calling this again with a fresh generator, so a changed draw changes the sequences of existing
// seeds.
Aktion Zufallsaktion(Zufall& z) {
    constexpr int kMenue[] = {cm_neu, cm_TempFenster, cm_FreqOrWellenl, cm_Maxima, cm_sichtbar};
    // One draw is compared with rising limits, so the order of the tests matters and each band's
    // width is its share in a thousand: Menu has 120, RangeDialog 175 - 120 = 55.
    const int wahl = z.between(0, 999);
    if (wahl < 120)
        return {Art::Menu, kMenue[z.between(0, 4)]};
    if (wahl < 175)
        return {Art::RangeDialog, z.between(1, 5), 0,
                Dialogschritte(z, 6, id_GruppeWellenlaenge, id_Strahldichte15000)};
    if (wahl < 210)
        return {Art::WidthDialog, z.between(1, 5), 0,
                Dialogschritte(z, 4, id_Dicke1 - 1, id_Dicke3)};
    // Braces evaluate their elements from left to right, which fixes which draw becomes a and
    // which b. Function arguments would not guarantee that.
    if (wahl < 330)
        return {Art::Scroll, z.between(0, 8), z.between(-100, 10100)};
    if (wahl < 480) {
        if (z.between(0, 9) == 0)
            return {Art::Zeichnen, -1}; // the temperature shown: a duplicate
        // One time in ten the temperature is taken from 0 to 30, which the full range would rarely
        // hit.
        const int t = z.between(0, 9) == 0 ? z.between(0, 30) : z.between(0, 10000);
        // One in twenty becomes exactly 0. t is drawn beforehand either way, so the outcome does
        // not alter the number of draws.
        return {Art::Zeichnen, z.between(0, 19) == 0 ? 0 : t};
    }
    if (wahl < 560)
        return {Art::Press, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 740)
        return {Art::Move, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 800)
        return {Art::Release, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 900) {
        // Empty, tiny, very narrow and very flat sizes beside ordinary ones. 32767 is the largest
        // value that survives the cast to 16 bits in ausfuehren.
        constexpr int kGroessen[][2] = {{0, 0},     {1, 1},      {2, 3},     {640, 480},
                                        {4000, 40}, {40, 3000},  {320, 240}, {1280, 960},
                                        {30, 30},   {32767, 2},  {2, 32767}, {0, 480},
                                        {640, 0},   {12000, 30}, {25, 9000}};
        if (z.between(0, 2) == 0)
            return {Art::Resize, z.between(0, 1400), z.between(0, 1000)};
        // The upper bound follows the table's length, so a row can be added without touching this
        // line, though existing seeds then give other sequences.
        const auto& g = kGroessen[z.between(0, int(std::size(kGroessen)) - 1)];
        return {Art::Resize, g[0], g[1]};
    }
    if (wahl < 920)
        return {Art::Minimise};
    if (wahl < 930)
        return {Art::Maximise};
    if (wahl < 955)
        return {Art::Restore};
    if (wahl < 980)
        return {Art::CloseTempWindow};
    if (wahl < 990)
        return {Art::PrinterSetup};
    if (wahl < 996)
        return {Art::Print, z.between(0, 2)};
    // The remaining four in a thousand. The sequence goes on afterwards, because Kind starts the
    // program anew.
    return {Art::Exit, z.between(0, 1)};
}

} // namespace lumvex::stress
