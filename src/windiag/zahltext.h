// Numbers as the program's texts for people write them: German notation
// with a decimal comma, independent of the process's locale.
#pragma once

#include <string>

#include "base/real.h"

namespace lumvex {

// `v` rounded to `stellen` (1..18) significant digits, trailing zeros kept:
// 0,502; 26,9; 502; 5,00. Below 0,001 or from 1000000 on in magnitude as
// mantissa and power of ten, "1,23 · 10^-7" (UTF-8). 0 is "0"; a value
// that is not finite is "–".
std::string Zahl_signifikant(Real v, int stellen);

// `v` in the shortest German notation of at most 6 significant digits, no
// trailing zeros: 0; 0,5; 15000; 1,23 · 10^-7 as above.
std::string Zahl_kurz(Real v);

} // namespace lumvex
