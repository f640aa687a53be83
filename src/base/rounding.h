// Rounding a real to a 16-bit layout size or position: the nearest integer,
// a half going to the even neighbour (never std::round, which rounds halves
// away from 0).
#pragma once

#include "base/real.h"
#include <cstdint>

namespace lumvex {

inline std::int16_t NearestInt16(Real value) {
    return std::int16_t(real::nearbyint(value));
}

} // namespace lumvex
