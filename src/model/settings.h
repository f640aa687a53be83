// Program-wide plot settings of Lumvex: physical constants, display mode,
// the value ranges kept per mode, the range being plotted with its sampling
// and tick steps, the axis titles and the device context of the paint in
// progress. Everything lives for the whole run and starts from built-in
// values; nothing is saved between runs. Touched from one thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "surface/gdi.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "Lumvex computes in 80-bit extended reals");

namespace lumvex {

// --- Constants ---------------------------------------------------------------

// Mantissas only: every formula folds the powers of ten into its own factors.
constexpr long double h = 6.6260755L;  // action quantum, 10^-34 J s
constexpr long double c = 2.99792458L; // speed of light, 10^8 m/s
constexpr long double k = 1.38066L;    // gas constant per particle, 10^-23 J/K

constexpr std::int16_t MaxKurvenzahl = 5; // capacity of the curve store
constexpr std::int16_t Punktzahl = 500;   // sampling steps across the plotted x range

// Upper bounds offered by the value range dialog: wavelength in 1000 nm,
// frequency in 10^15 Hz, radiance in the unit of the axis title.
constexpr long double cxl2a = 2, cxl2b = 6, cxl2c = 12;
constexpr long double cxf2a = 0.5L, cxf2b = 1, cxf2c = 4;
constexpr long double cy2a = 15, cy2b = 150, cy2c = 1500, cy2d = 15000;

// Start offset of the wavelength grid: its first sample lies at Anfang + dx.
constexpr long double Anfang = 0.05L;

// --- Axis titles (Windows-1252 bytes) ----------------------------------------

inline constexpr char xl_Achsenbeschriftung[] = "Wellenl\xE4nge in 1000 nm";
inline constexpr char yl_Achsenbeschriftung[] = "Spektrale Strahldichte in W/(m*m*nm*sr)";
inline constexpr char xf_Achsenbeschriftung[] = "Frequenz in 10^15 Hz";
inline constexpr char yf_Achsenbeschriftung[] = "Spektrale Strahldichte in W/(m*m*0.1ns*sr)";

// --- Display mode ------------------------------------------------------------

// Exactly one of the two is true: the x axis shows frequency or wavelength.
extern bool Frequenz;
extern bool Wellenlaenge;

// --- Value ranges kept per mode (written by the value range dialog) ----------

extern long double xl1, xl2, yl1, yl2; // wavelength mode
extern long double xf1, xf2, yf1, yf2; // frequency mode

// --- Range being plotted (written by the axis setting) -----------------------

extern long double x1, x2; // x range being plotted
extern long double y1, y2; // radiance range being plotted
extern long double dx;     // sampling step, (x2 - x1) / Punktzahl
extern long double scalx;  // distance between tick marks on the x axis
extern long double scaly;  // distance between tick marks on the y axis

// --- Paint in progress -------------------------------------------------------

// Device context of the paint in progress; 0 outside a paint.
extern HDC WinDC;

// The first point of the sampling grid with step `schritt` in the current
// mode: `schritt` in frequency mode, Anfang + `schritt` in wavelength mode.
inline long double Gitteranfang(long double schritt) {
    return Wellenlaenge ? schritt + Anfang : schritt;
}

// Restores mode, ranges, plotted range and WinDC to their start values; the
// plotted range is the one the wavelength start ranges give.
void Einstellungen_zuruecksetzen();

} // namespace lumvex
