// Draws recorded calls again: the lines a Recorder wrote for lines,
// polylines, rectangles, pens, brushes, text colour and mix mode, replayed
// onto another device context. A figure painted band by band draws what
// was drawn outside its paint (the cross-hair) into every band this way.
#pragma once

#include <string_view>

#include "surface/gdi.h"

// Replays the recorder lines of `calls` in order onto `dc`, as the calls
// they record. Pens and brushes it makes are deleted at the end, after the
// context's own are selected back. False, after replaying the lines before
// it, at the first line it cannot replay exactly (text and fonts: their
// lines do not say everything the call was given).
bool ReplayCalls(HDC dc, std::string_view calls);
