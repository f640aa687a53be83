/*
 * Puts the state of the plot into German sentences: mode, horizontal axis, vertical axis, curves,
 * then the optional overlays. The text is assembled from left to right; each axis sentence ends
 * with a blank, while the curve sentence does not, so the overlay sentences bring their own
 * leading blank.
 */
#include "plot/beschreibung.h"

#include <cstdio>
#include <string>

namespace lumvex::plot {

namespace {

// A range end as a person reads it: at most four decimals, no trailing
// zeros, a decimal comma.
std::string Zahl(Real wert) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(wert));
    std::string s = text;
    // The four decimals stand behind a point, so stripping zeros stops there and never reaches the
    // integer digits: 150.0000 becomes 150. and then 150.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.00001 prints as -0.0000 and is cut down to -0.
    if (s == "-0")
        s = "0";
    for (char& ch : s)
        if (ch == '.')
            ch = ',';
    return s;
}

std::string Achse(const char* name, const char* titel, Real von, Real bis) {
    return std::string(name) + ": " + titel + " von " + Zahl(von) + " bis " + Zahl(bis) + ". ";
}

// "Keine Kurve.", "Eine Kurve für 3000 K.", "3 Kurven für 1230 K, 3000 K und 5500 K."
std::string Kurven(const TZustand& Z) {
    // Also keeps the index into WertNr below within the array.
    if (Z.KurvenZahl <= 0 || Z.KurvenZahl > MaxKurvenzahl)
        return "Keine Kurve.";
    std::string text =
        Z.KurvenZahl == 1 ? "Eine Kurve f\xFCr " : std::to_string(Z.KurvenZahl) + " Kurven f\xFCr ";
    for (std::int16_t i = 1; i <= Z.KurvenZahl; ++i) {
        const std::int16_t nr = Z.Temperaturfolge.WertNr[std::size_t(i)];
        // Slot number and pointer are both checked, so an entry without a curve reads as "? K"
        // instead of being dereferenced.
        const TKurve* kurve =
            nr >= 1 && nr <= MaxKurvenzahl ? Z.Kurve[std::size_t(nr)].get() : nullptr;
        if (i > 1)
            text += i == Z.KurvenZahl ? " und " : ", ";
        text += (kurve != nullptr ? std::to_string(kurve->T) : std::string("?")) + " K";
    }
    return text + ".";
}

} // namespace

std::string Diagrammbeschreibung(const TZustand& Z, bool sichtbar) {
    // The literals are split after \xFC because the following b and e are hex digits and would
    // otherwise be read as part of the escape.
    std::string text = Z.Frequenz ? "Spektrale Strahldichte \xFC"
                                    "ber der Frequenz. "
                                  : "Spektrale Strahldichte \xFC"
                                    "ber der Wellenl\xE4nge. ";
    text += Achse("Waagrechte Achse", Z.Frequenz ? xf_Achsenbeschriftung : xl_Achsenbeschriftung,
                  Z.x1, Z.x2);
    text += Achse("Senkrechte Achse", Z.Frequenz ? yf_Achsenbeschriftung : yl_Achsenbeschriftung,
                  Z.y1, Z.y2);
    text += Kurven(Z);
    if (Z.WienKurve && Z.WienKurve->zeigen)
        text += " Wiensches Verschiebungsgesetz eingeblendet.";
    if (sichtbar)
        text += " Sichtbares Spektrum eingeblendet.";
    return text;
}

} // namespace lumvex::plot
