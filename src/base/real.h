// The program's real number: 80-bit extended precision (a 64-bit mantissa)
// in every computation, sample, range, tick step and mapping factor.
// Everything that computes with reals names this type and calls the
// functions of `real` below, so that a target without a native 80-bit type
// substitutes one of its own here: in WebAssembly, where long double is
// binary128 with a double-precision exponential, base::Extended.
#pragma once

#include <charconv>
#include <cmath>
#include <limits>

#if defined(__EMSCRIPTEN__)
#include "base/extended.h"
using Real = base::Extended<long double>;
#else
using Real = long double;
#endif

static_assert(std::numeric_limits<Real>::digits == 64, "reals need a 64-bit mantissa");

namespace real {

#if defined(__EMSCRIPTEN__)

inline Real exp(Real x) {
    return base::Exp(x);
}
inline Real log(Real x) {
    return base::Log(x);
}
inline Real nearbyint(Real x) {
    return base::NearbyInt(x);
}
inline Real trunc(Real x) {
    return base::Trunc(x);
}
inline Real fmod(Real x, Real y) {
    return base::Fmod(x, y);
}
inline bool isfinite(Real x) {
    return base::IsFinite(x);
}
// `v` in fixed notation with `decimals` places (std::to_chars, fixed).
inline std::to_chars_result to_chars_fixed(char* first, char* last, Real v, int decimals) {
    return base::ToCharsFixed(first, last, v, decimals);
}

#else

inline Real exp(Real x) {
    return std::exp(x);
}
inline Real log(Real x) {
    return std::log(x);
}
inline Real nearbyint(Real x) {
    return std::nearbyint(x);
}
inline Real trunc(Real x) {
    return std::trunc(x);
}
inline Real fmod(Real x, Real y) {
    return std::fmod(x, y);
}
inline bool isfinite(Real x) {
    return std::isfinite(x);
}
inline std::to_chars_result to_chars_fixed(char* first, char* last, Real v, int decimals) {
    return std::to_chars(first, last, v, std::chars_format::fixed, decimals);
}

#endif

} // namespace real
