#include "tools/render/render_output.h"
#include "base/real.h"

#include <charconv>
#include <memory>

#include "framework/window.h"
#include "model/model.h"
#include "surface/framebuffer.h"
#include "tools/render/png_encoder.h"

namespace lumvex::render {

namespace {

// `value` with 10 significant digits in the C notation, independent of the
// locale (Qt sets the process locale from the environment).
void AppendNumber(std::string& out, Real value) {
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    if (ec != std::errc())
        out += "nan";
    else
        out.append(buffer, end);
}

// The number of grid points of the current mode and range of Z: the count
// every stored curve holds, or that of a probe curve when the store is empty.
std::int16_t GridPoints(const TZustand& Z) {
    for (std::int16_t slot = 1; slot <= Z.KurvenZahl; ++slot)
        if (Z.Kurve[std::size_t(slot)])
            return Z.Kurve[std::size_t(slot)]->Anzahl();
    return std::make_unique<TKurve>(Z, std::int16_t(0))->Anzahl();
}

} // namespace

bool WritePng(const Framebuffer& framebuffer, OutputFile& file, std::string& error) {
    std::string why;
    const bool encoded = EncodePng(
        framebuffer,
        [&file](const std::uint8_t* bytes, std::size_t count) { return file.Write(bytes, count); },
        why);
    if (encoded && !file.Failed())
        return true;
    error = file.Failed() ? file.Message() : why;
    file.Discard();
    return false;
}

bool WritePngInBands(HWND window, OutputFile& file, std::string& error) {
    const Framebuffer* area = ClientFramebuffer(window);
    if (area == nullptr || area->width() <= 0 || area->height() <= 0) {
        error = "Die Zeichenfläche des Hauptfensters fehlt.";
        file.Discard();
        return false;
    }
    const ByteSink sink = [&file](const std::uint8_t* bytes, std::size_t count) {
        return file.Write(bytes, count);
    };
    PngBandEncoder encoder(area->width(), area->height(), sink);
    std::string why;
    const bool painted =
        PaintClientInBands(window, encoder.BandRows(), [&](const Framebuffer& band) {
            return encoder.Add(band.data(), band.rows(), why);
        });
    if (painted && !file.Failed())
        return true;
    error = file.Failed() ? file.Message()
            : why.empty() ? "Die Zeichenfläche des Hauptfensters fehlt."
                          : why;
    file.Discard();
    return false;
}

bool WorthBands(int width, int height) {
    return width > 0 && height > 0 && PngBandEncoder(width, height, ByteSink{}).BandRows() < height;
}

std::string CurvesCsv(const TZustand& Z) {
    std::string out = "x";
    for (std::int16_t slot = 1; slot <= Z.KurvenZahl; ++slot) {
        out += ",T";
        out += std::to_string(Z.Kurve[std::size_t(slot)] ? Z.Kurve[std::size_t(slot)]->T : 0);
    }
    out += '\n';
    const std::int16_t points = GridPoints(Z);
    Real x = Z.Gitteranfang(Z.dx);
    for (std::int16_t i = 1; i <= points; ++i, x = x + Z.dx) {
        AppendNumber(out, x);
        for (std::int16_t slot = 1; slot <= Z.KurvenZahl; ++slot) {
            out += ',';
            const TKurve* kurve = Z.Kurve[std::size_t(slot)].get();
            AppendNumber(out, kurve != nullptr ? kurve->Datensatz[std::size_t(i)] : 0.0L);
        }
        out += '\n';
    }
    return out;
}

namespace {

std::string SameMessage(const std::string& first, const std::string& second) {
    return first == "-" && second == "-"
               ? "zwei Ausgaben gehen in die Standardausgabe (\"-\")"
               : "zwei Ausgaben gehen in dieselbe Datei: " + first + " und " + second;
}

} // namespace

std::string SameTarget(const std::vector<std::string>& paths) {
    std::vector<OutputIdentity> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const OutputIdentity id = IdentityOfOutput(paths[i]);
        for (std::size_t j = 0; j < seen.size(); ++j)
            if (seen[j] == id || (paths[i] == "-" && paths[j] == "-"))
                return SameMessage(paths[j], paths[i]);
        seen.push_back(id);
    }
    return {};
}

OutputFile* OutputSet::Add(const std::string& path, std::string& error) {
    auto file = std::make_unique<OutputFile>();
    if (!file->Open(path)) {
        error = file->Message();
        return nullptr;
    }
    // Compared again once open: the names may have changed meanwhile.
    for (const auto& other : files_)
        if (other->Identity() == file->Identity()) {
            error = SameMessage(other->Path(), path);
            sameTarget_ = true;
            return nullptr;
        }
    files_.push_back(std::move(file));
    return files_.back().get();
}

bool OutputSet::Commit(std::string& error) {
    // Nothing ends the run half-way through the commit, but SIGKILL.
    const SignalsHeld held;
    // Files first: their bytes go to the disk, where a failure is most
    // likely and still costs nothing. Then the renames, each older file kept
    // under a hidden name; then standard output and devices, whose bytes
    // cannot be taken back. A failure puts every older file back.
    std::vector<OutputFile*> replaced;
    auto fail = [&](const OutputFile& file) {
        error = file.Message();
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            (*it)->PutBackOlder();
        for (auto& other : files_)
            other->Discard();
        return false;
    };
    for (auto& file : files_)
        if (file->ByRename() && !file->Finish())
            return fail(*file);
    // An older file is kept only while something after its rename can still
    // fail: the last rename of a set with nothing else to write needs no way
    // back, so a SIGKILL there leaves no hidden name either.
    std::size_t renames = 0;
    for (const auto& file : files_)
        renames += file->ByRename() ? 1 : 0;
    const bool othersFollow = renames < files_.size();
    for (auto& file : files_)
        if (file->ByRename()) {
            const bool last = replaced.size() + 1 == renames;
            if (!file->Commit(!last || othersFollow))
                return fail(*file);
            replaced.push_back(file.get());
        }
    for (auto& file : files_)
        if (!file->ByRename() && !file->Commit())
            return fail(*file);
    for (OutputFile* file : replaced)
        file->DropOlder();
    return true;
}

} // namespace lumvex::render
