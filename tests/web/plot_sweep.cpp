// Paints the plot for a sweep of settings, sizes and temperatures through
// the model, the diagram, the plot's paint and the surface, and prints one
// line per paint: its name and a hash of its pixels. Built natively and for
// WebAssembly; the two outputs must be the same line for line, which shows
// that reals, glyphs and lines come out identical in the browser build.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/rounding.h"
#include "model/model.h"
#include "plot/paint.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"
#include "windiag/windiag.h"

namespace lumvex {

namespace {

struct Scenario {
    int width, height;
    bool frequency;
    Real xl2, xf2, y2; // upper range ends; the lower ends are a tenth below 0
    std::vector<std::int16_t> temperatures;
    std::int16_t lineWidth;
    bool band, locus;
    Real scale; // device pixels per logical pixel
};

constexpr std::array<COLORREF, 6> kColours = {
    0, RGB(75, 0, 0), RGB(0, 75, 0), RGB(0, 0, 75), RGB(150, 150, 50), RGB(0, 150, 150)};

Real TickStep(Real w) {
    return w < 1.5L ? 0.1L : w < 3 ? 0.2L : w < 7 ? 0.5L : w < 15 ? 1 : w < 25 ? 2 : 5;
}

// The settings of a scenario, made in Z as the program's commands make them.
void Apply(const Scenario& s, TZustand& Z) {
    Z.xl2 = s.xl2;
    Z.xl1 = -(s.xl2 / 10);
    Z.xf2 = s.xf2;
    Z.xf1 = -(s.xf2 / 10);
    Z.yl2 = Z.yf2 = s.y2;
    Z.yl1 = Z.yf1 = -(s.y2 / 10);
    Z.Frequenz = s.frequency;
    Z.Wellenlaenge = !s.frequency;
    Z.x1 = s.frequency ? Z.xf1 : Z.xl1;
    Z.x2 = s.frequency ? Z.xf2 : Z.xl2;
    Z.y1 = s.frequency ? Z.yf1 : Z.yl1;
    Z.y2 = s.frequency ? Z.yf2 : Z.yl2;
    Z.dx = (Z.x2 - Z.x1) / Punktzahl;
    Z.scalx = TickStep(Z.x2 - Z.x1);
    Z.scaly = real::nearbyint(Z.y2 / 15);
    Z.WienKurve_erzeugen();
    Z.WienKurve->zeigen = s.locus;
    for (std::int16_t t : s.temperatures)
        Z.Kurve_hinzufuegen(t);
}

std::uint64_t Hash(const Framebuffer& fb) {
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            h ^= fb.pixel(x, y);
            h *= 1099511628211ull;
        }
    return h;
}

std::uint64_t Paint(const Scenario& s) {
    TZustand Z;
    Apply(s, Z);
    const int deviceW = int(real::nearbyint(s.width * s.scale));
    const int deviceH = int(real::nearbyint(s.height * s.scale));
    Framebuffer fb(deviceW, deviceH);
    const HDC dc = CreateDC(&fb, nullptr, s.scale);
    std::array<OwnedObject, 6> pens;
    for (std::size_t i = 1; i <= 5; ++i)
        pens[i].reset(CreatePen(ps_Solid, s.lineWidth, kColours[i]));
    const std::int16_t w = std::int16_t(s.width), h = std::int16_t(s.height);
    OwnedObject font(CreateFont(NearestInt16(h * 26 / 480.0L), NearestInt16(w * 9 / 640.0L), 0, 0,
                                0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, "TimesNewRomanPs"));
    {
        Koordinatensystem koord;
        koord.Init(1, 1, std::uint16_t(w), std::uint16_t(h), Z.x1, Z.x2, Z.y1, Z.y2, 0, 0, Z.scalx,
                   Z.scaly, "", "", 3, 2, 5, 4, 2,
                   s.frequency ? xf_Achsenbeschriftung : xl_Achsenbeschriftung,
                   s.frequency ? yf_Achsenbeschriftung : yl_Achsenbeschriftung, dc);
        plot::Diagramm_zeichnen(dc, {Z, koord, pens, kColours, HFONT(font.get()), w, h, s.band});
    }
    font.reset();
    for (auto& pen : pens)
        pen.reset();
    DeleteDC(dc);
    return Hash(fb);
}

std::string Name(const Scenario& s) {
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d@%g %s x%g/%g y%g w%d%s%s T", s.width, s.height,
                  double(s.scale), s.frequency ? "f" : "l", double(s.xl2), double(s.xf2),
                  double(s.y2), int(s.lineWidth), s.band ? " band" : "", s.locus ? " locus" : "");
    std::string name = text;
    for (std::int16_t t : s.temperatures)
        name += " " + std::to_string(t);
    return name;
}

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> all;
    const std::vector<std::int16_t> five = {1500, 3000, 4500, 6000, 8000};
    // Every size and range with five curves, band and locus.
    const int sizes[][2] = {{640, 480}, {333, 251}, {1000, 700}, {200, 150}, {801, 599}};
    const Real xls[] = {2, 6, 12}, xfs[] = {0.5L, 1, 4}, ys[] = {15, 150, 1500, 15000};
    for (const auto& size : sizes)
        for (bool frequency : {false, true})
            for (int r = 0; r < 3; ++r)
                for (Real y : ys)
                    all.push_back(
                        {size[0], size[1], frequency, xls[r], xfs[r], y, five, 2, true, true, 1});
    // Line widths, device scales and single curves over the temperature scale.
    for (std::int16_t width = 1; width <= 3; ++width)
        for (Real scale : {Real(1), Real(2), Real(1.5L)})
            all.push_back({640, 480, false, 6, 1, 150, five, width, false, true, scale});
    for (int t = 0; t <= 10000; t += 97)
        all.push_back({640, 480, t % 2 == 1, 6, 1, 150, {std::int16_t(t)}, 2, false, false, 1});
    return all;
}

} // namespace

} // namespace lumvex

int main() {
    using namespace lumvex;
    for (const Scenario& s : Scenarios())
        std::printf("%s %016llx\n", Name(s).c_str(), (unsigned long long)Paint(s));
    return 0;
}
