// The program's real number: 80-bit extended precision (a 64-bit mantissa)
// in every computation, sample, range, tick step and mapping factor.
// Everything that computes with reals names this type, so that a target
// without a native 80-bit type can substitute one of its own here.
#pragma once

#include <limits>

using Real = long double;

static_assert(std::numeric_limits<Real>::digits == 64, "reals need a 64-bit mantissa");
