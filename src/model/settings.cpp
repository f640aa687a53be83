#include "model/settings.h"
#include "base/real.h"

namespace lumvex {

namespace {
constexpr Real Start_xl1 = -0.5L, Start_xl2 = 6, Start_yl1 = -10, Start_yl2 = 150;
constexpr Real Start_xf1 = -0.1L, Start_xf2 = 1, Start_yf1 = -10, Start_yf2 = 150;
} // namespace

bool Frequenz = false;
bool Wellenlaenge = true;

Real xl1 = Start_xl1, xl2 = Start_xl2, yl1 = Start_yl1, yl2 = Start_yl2;
Real xf1 = Start_xf1, xf2 = Start_xf2, yf1 = Start_yf1, yf2 = Start_yf2;

// The plotted range as the axis setting makes it from the wavelength start
// ranges, so curves can be computed before any window exists.
Real x1 = Start_xl1, x2 = Start_xl2;
Real y1 = Start_yl1, y2 = Start_yl2;
Real dx = (Start_xl2 - Start_xl1) / Punktzahl;
Real scalx = 0.5L;
Real scaly = 10;

HDC WinDC = 0;

void Einstellungen_zuruecksetzen() {
    Frequenz = false;
    Wellenlaenge = true;
    xl1 = Start_xl1, xl2 = Start_xl2, yl1 = Start_yl1, yl2 = Start_yl2;
    xf1 = Start_xf1, xf2 = Start_xf2, yf1 = Start_yf1, yf2 = Start_yf2;
    x1 = Start_xl1, x2 = Start_xl2;
    y1 = Start_yl1, y2 = Start_yl2;
    dx = (Start_xl2 - Start_xl1) / Punktzahl;
    scalx = 0.5L;
    scaly = 10;
    WinDC = 0;
}

} // namespace lumvex
