// The handle and colour types every layer names: 16-bit handles of device
// contexts and drawing objects, issued by the drawing surface (0 is the null
// handle), and 32-bit colours with red in the lowest byte. Types only, so
// that a layer can hold a handle without depending on the surface.
#pragma once

#include <cstdint>

using HDC = std::uint16_t;
using HGDIOBJ = std::uint16_t;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using COLORREF = std::uint32_t;
