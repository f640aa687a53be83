// What lumvex-render writes: the client area as a PNG image, the recorded
// drawing calls, the samples of the stored curves as CSV, and printouts as
// PDF. Every output is an OutputFile of one set, committed together at the
// end of a run or not at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/message.h"
#include "framework/output_file.h"
#include "model/state.h"

class Framebuffer;

namespace lumvex::render {

// Writes the framebuffer as a PNG image into `file`. On failure returns
// false with the reason in `error` (German), and `file` is discarded.
bool WritePng(const Framebuffer& framebuffer, OutputFile& file, std::string& error);

// Paints the client area of `window` (banded, see SetClientBanded) band by
// band and writes it as a PNG image into `file`, each band encoded as it
// comes. The same file as WritePng of the whole area; on failure false with
// the reason in `error`, and `file` is discarded.
bool WritePngInBands(HWND window, OutputFile& file, std::string& error);

// Whether a figure of `width` x `height` is painted band by band: only
// when it is larger than one band of the encoder.
bool WorthBands(int width, int height);

// The samples of the curves stored in Z in slot order: a header
// "x,T1,T2,..." and one line per grid point of Z's mode with x and each
// curve's value, 10 significant digits, "." as decimal point, whatever the locale.
std::string CurvesCsv(const TZustand& Z);

// A message naming two of `paths` that are the same file (also through a
// symbolic link, another spelling of the folder, a bind mount, or both
// standard output, as "-" or by a name of its own); empty if all differ.
std::string SameTarget(const std::vector<std::string>& paths);

// The outputs of one run, all-or-nothing as a set.
class OutputSet {
public:
    // Opens `path` for writing; nullptr, with the reason in `error`, when it
    // may not be written or is the same as an output already added
    // (SameTarget() then).
    OutputFile* Add(const std::string& path, std::string& error);
    // Whether Add refused an output for being another's target.
    bool SameTarget() const { return sameTarget_; }
    // Every file finished, then all renamed into place, then standard
    // output and devices get their bytes: only once every file is safely on
    // the disk. On a failure every file that was replaced is put back, and
    // `error` says why. The signals that end the process wait meanwhile.
    bool Commit(std::string& error);

private:
    std::vector<std::unique_ptr<OutputFile>> files_;
    bool sameTarget_ = false;
};

} // namespace lumvex::render
