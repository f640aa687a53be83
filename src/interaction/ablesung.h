// The values at the cross-hair: the pointer's place in the axes' units and
// in SI, and each curve's radiance there, computed from the model. Text
// only (UTF-8, German notation, three significant digits); the backends
// show it beside the pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/accessible.h"
#include "model/settings.h"
#include "surface/gdi.h"
#include "windiag/windiag.h"

namespace lumvex {

// A curve drawn: its temperature and colour.
struct Ablesekurve {
    std::int16_t T = 0;
    COLORREF Farbe = 0;
};

// Room for every line of a read-out: the place, the radiance and one line
// per curve.
constexpr std::size_t kAblesezeilen = 2 + MaxKurvenzahl;

// The world values of client point (MausX, MausY) on `Koord`'s last set-up:
// what the axes would read there, also in the margin.
Real Ablesewert_x(const Koordinatensystem& Koord, std::int16_t MausX);
Real Ablesewert_y(const Koordinatensystem& Koord, std::int16_t MausY);

// Writes the read-out at client point (MausX, MausY) in the mode
// `frequenz` into the first lines of `zeilen` (reusing their texts'
// memory, so that a warm read-out allocates nothing) and returns how many
// it wrote:
// "λ = 0,502 · 1000 nm (502 nm)" (or "ν = 0,341 · 10^15 Hz"), then
// "Strahldichte = 26,9 · 10 W/(m²·nm·sr)" (10^-10 W/(m²·Hz·sr)), both in
// black, then for each of `kurven` "3000 K: 26,9 · 10 W/(m²·nm·sr)" in its
// colour: its radiance at the pointer's x, or "–" where the x is 0 or
// less and the curve has no value. `kurven` holds at most MaxKurvenzahl
// curves and `zeilen` room for kAblesezeilen lines.
std::size_t Ablesung(const Koordinatensystem& Koord, bool frequenz, std::int16_t MausX,
                     std::int16_t MausY, std::span<const Ablesekurve> kurven,
                     std::span<fw::PointerNoteLine> zeilen);

} // namespace lumvex
