#include "tools/render/render_output.h"
#include "base/real.h"

#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <cstdlib>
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
    if (encoded && !file.failed())
        return true;
    error = file.failed() ? file.Message() : why;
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
        PaintClientInBands(window, encoder.bandRows(), [&](const Framebuffer& band) {
            return encoder.add(band.data(), band.rows(), why);
        });
    if (painted && !file.failed())
        return true;
    error = file.failed() ? file.Message()
            : why.empty() ? "Die Zeichenfläche des Hauptfensters fehlt."
                          : why;
    file.Discard();
    return false;
}

bool WorthBands(int width, int height) {
    return width > 0 && height > 0 && PngBandEncoder(width, height, ByteSink{}).bandRows() < height;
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

// What makes two output paths the same file: the folder with its links
// resolved and the name in it, or the device and inode of a file that
// exists already.
struct Identity {
    std::string place;
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;

    bool operator==(const Identity& other) const {
        return place == other.place ||
               (exists && other.exists && device == other.device && inode == other.inode);
    }
};

Identity IdentityOf(const std::string& path) {
    Identity id;
    if (path == "-") {
        id.place = "-";
        return id;
    }
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    id.place = (::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder) +
               "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

} // namespace

std::string SameTarget(const std::vector<std::string>& paths) {
    std::vector<Identity> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Identity id = IdentityOf(paths[i]);
        for (std::size_t j = 0; j < seen.size(); ++j)
            if (seen[j] == id)
                return paths[i] == "-" ? "zwei Ausgaben gehen in die Standardausgabe (\"-\")"
                                       : "zwei Ausgaben gehen in dieselbe Datei: " + paths[j] +
                                             " und " + paths[i];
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
    files_.push_back(std::move(file));
    return files_.back().get();
}

bool OutputSet::Commit(std::string& error) {
    // Files first: their bytes go to the disk, where a failure is most
    // likely and still costs nothing; then standard output and devices,
    // whose bytes cannot be taken back; then the renames.
    auto finish = [&](bool temporary) {
        for (auto& file : files_)
            if (file->byRename() == temporary && !file->Finish()) {
                error = file->Message();
                return false;
            }
        return true;
    };
    if (!finish(true) || !finish(false)) {
        for (auto& file : files_)
            file->Discard();
        return false;
    }
    for (auto& file : files_)
        if (!file->Commit()) {
            error = file->Message();
            return false;
        }
    return true;
}

} // namespace lumvex::render
