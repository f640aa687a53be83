/*
 * Turns the program's results into output: pixels pass through EncodePng into a C file, and text
 * goes to standard output or a file. CurvesCsv writes nothing itself but returns a string that
 * still has to be handed to a writer. It reads the curve slots and the step dx from program-wide
 * state, so mode and range must be set before the call.
 */
#include "app/render_output.h"
#include "base/real.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/png_encoder.h"
#include "model/model.h"
#include "surface/framebuffer.h"

namespace lumvex::render {

namespace {

// `value` with 10 significant digits in the C notation, independent of the
// locale (Qt sets the process locale from the environment).
void AppendNumber(std::string& out, Real value) {
    // Ten digits need little room: -1.234567891e-4000 takes 18 characters.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    if (ec != std::errc())
        out += "nan";
    else
        out.append(buffer, end);
}

// The number of grid points of the current mode and range: the count every
// stored curve holds, or that of a probe curve when the store is empty.
std::int16_t GridPoints() {
    for (std::int16_t slot = 1; slot <= KurvenZahl; ++slot)
        if (Kurve[std::size_t(slot)])
            return Kurve[std::size_t(slot)]->Anzahl();
    return std::make_unique<TKurve>(std::int16_t(0))->Anzahl();
}

} // namespace

bool WritePng(const Framebuffer& framebuffer, const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::string why;
    // The size test comes before EncodePng, which asserts at least one pixel each way.
    bool written = file != nullptr && framebuffer.width() > 0 && framebuffer.height() > 0 &&
                   EncodePng(
                       framebuffer,
                       [file](const std::uint8_t* bytes, std::size_t count) {
                           return std::fwrite(bytes, 1, count, file) == count;
                       },
                       why);
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written) {
        error = "Das Bild kann nicht nach " + path + " geschrieben werden.";
        return false;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (std::fflush(stdout) != 0) {
            error = "Die Standardausgabe kann nicht geschrieben werden.";
            return false;
        }
        return true;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    // A failed open, write or close leaves the stream in a failed state, so one test covers all
    // three.
    if (!file) {
        error = "Die Datei " + path + " kann nicht geschrieben werden.";
        return false;
    }
    return true;
}

std::string CurvesCsv() {
    std::string out = "x";
    for (std::int16_t slot = 1; slot <= KurvenZahl; ++slot) {
        out += ",T";
        // An empty slot keeps its column, headed T0 and filled with zeros, so the number of
        // columns is fixed.
        out += std::to_string(Kurve[std::size_t(slot)] ? Kurve[std::size_t(slot)]->T : 0);
    }
    out += '\n';
    const std::int16_t points = GridPoints();
    Real x = Gitteranfang(dx);
    // Samples are counted from 1: sample 1 lies at the grid's start, sample 3 two steps dx further
    // on.
    for (std::int16_t i = 1; i <= points; ++i, x = x + dx) {
        AppendNumber(out, x);
        for (std::int16_t slot = 1; slot <= KurvenZahl; ++slot) {
            out += ',';
            const TKurve* kurve = Kurve[std::size_t(slot)].get();
            AppendNumber(out, kurve != nullptr ? kurve->Datensatz[std::size_t(i)] : 0.0L);
        }
        out += '\n';
    }
    return out;
}

} // namespace lumvex::render
