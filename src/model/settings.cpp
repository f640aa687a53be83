#include "model/settings.h"

namespace lumvex {

namespace {
constexpr long double Start_xl1 = -0.5L, Start_xl2 = 6, Start_yl1 = -10, Start_yl2 = 150;
constexpr long double Start_xf1 = -0.1L, Start_xf2 = 1, Start_yf1 = -10, Start_yf2 = 150;
} // namespace

bool Frequenz = false;
bool Wellenlaenge = true;

long double xl1 = Start_xl1, xl2 = Start_xl2, yl1 = Start_yl1, yl2 = Start_yl2;
long double xf1 = Start_xf1, xf2 = Start_xf2, yf1 = Start_yf1, yf2 = Start_yf2;

// The plotted range as the axis setting makes it from the wavelength start
// ranges, so curves can be computed before any window exists.
long double x1 = Start_xl1, x2 = Start_xl2;
long double y1 = Start_yl1, y2 = Start_yl2;
long double dx = (Start_xl2 - Start_xl1) / Punktzahl;
long double scalx = 0.5L;
long double scaly = 10;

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
