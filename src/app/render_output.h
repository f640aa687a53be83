// What lumvex-render writes: the client area as a PNG image, the recorded
// drawing calls, and the samples of the stored curves as CSV.
#pragma once

#include <string>

class Framebuffer;

namespace lumvex::render {

// Writes the framebuffer as a PNG file. On failure returns false and says why
// in `error` (German).
bool WritePng(const Framebuffer& framebuffer, const std::string& path, std::string& error);

// Writes `text` to the file `path`, or to standard output for "-". On failure
// returns false and says why in `error` (German).
bool WriteText(const std::string& path, const std::string& text, std::string& error);

// The samples of the stored curves in slot order: a header "x,T1,T2,..." and
// one line per grid point of the current mode with x and each curve's value,
// 10 significant digits, "." as decimal point, whatever the locale.
std::string CurvesCsv();

} // namespace lumvex::render
