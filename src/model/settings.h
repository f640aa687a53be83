// Plot settings of Lumvex: physical constants, axis titles, and the settings
// object with the display mode, the value ranges kept per mode and the range
// being plotted with its sampling and tick steps. The settings start from
// built-in values; nothing is saved between runs. Touched from one thread only.
#pragma once

#include "base/real.h"
#include <cstdint>

namespace lumvex {

// --- Constants ---------------------------------------------------------------

// Mantissas only: every formula folds the powers of ten into its own factors.
constexpr Real h = 6.6260755L;  // action quantum, 10^-34 J s
constexpr Real c = 2.99792458L; // speed of light, 10^8 m/s
constexpr Real k = 1.38066L;    // gas constant per particle, 10^-23 J/K

// The first radiation constants of the Lumvex law, 2 h / c^2 over frequency
// and 2 h c^2 over wavelength, with the powers of ten of the axis units
// folded in; the radiance curves and the locus of the maxima share them.
inline Real C1_Frequenz() {
    return 2 * h / (c * c) * 1e5L;
}
inline Real C1_Wellenlaenge() {
    return 2 * h * (c * c) * 100;
}

constexpr std::int16_t MaxKurvenzahl = 5; // capacity of the curve store
constexpr std::int16_t Punktzahl = 500;   // sampling steps across the plotted x range

// Upper bounds offered by the value range dialog: wavelength in 1000 nm,
// frequency in 10^15 Hz, radiance in the unit of the axis title.
constexpr Real cxl2a = 2, cxl2b = 6, cxl2c = 12;
constexpr Real cxf2a = 0.5L, cxf2b = 1, cxf2c = 4;
constexpr Real cy2a = 15, cy2b = 150, cy2c = 1500, cy2d = 15000;

// Start offset of the wavelength grid: its first sample lies at Anfang + dx.
constexpr Real Anfang = 0.05L;

// --- Axis titles (Windows-1252 bytes) ----------------------------------------

inline constexpr char xl_Achsenbeschriftung[] = "Wellenl\xE4nge in 1000 nm";
inline constexpr char yl_Achsenbeschriftung[] = "Spektrale Strahldichte in 10 W/(m*m*nm*sr)";
inline constexpr char xf_Achsenbeschriftung[] = "Frequenz in 10^15 Hz";
inline constexpr char yf_Achsenbeschriftung[] = "Spektrale Strahldichte in 10^-10 W/(m*m*Hz*sr)";

// --- Program-wide settings ---------------------------------------------------

// Display mode, the value ranges kept per mode and the range being plotted,
// under the names of the program's design. Every field starts from its
// built-in value; a fresh object is the start state.
struct TEinstellungen {
    // Exactly one of the two is true: the x axis shows frequency or wavelength.
    bool Frequenz = false;
    bool Wellenlaenge = true;

    // Value ranges kept per mode (written by the value range dialog).
    Real xl1 = -0.5L, xl2 = 6, yl1 = -10, yl2 = 150; // wavelength mode
    Real xf1 = -0.1L, xf2 = 1, yf1 = -10, yf2 = 150; // frequency mode

    // Range being plotted (written by the axis setting). It starts as the
    // axis setting makes it from the wavelength start ranges, so curves can
    // be computed before any window exists.
    Real x1 = xl1, x2 = xl2;         // x range being plotted
    Real y1 = yl1, y2 = yl2;         // radiance range being plotted
    Real dx = (x2 - x1) / Punktzahl; // sampling step, (x2 - x1) / Punktzahl
    Real scalx = 0.5L;               // distance between tick marks on the x axis
    Real scaly = 10;                 // distance between tick marks on the y axis

    // The first point of the sampling grid with step `schritt` in the current
    // mode: `schritt` in frequency mode, Anfang + `schritt` in wavelength mode.
    Real Gitteranfang(Real schritt) const { return Wellenlaenge ? schritt + Anfang : schritt; }
};

} // namespace lumvex
