#include "tools/render/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include "base/verify.h"
#include <algorithm>
#include <csetjmp>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "surface/framebuffer.h"

namespace lumvex::render {

namespace {

// --- The image data: one zlib stream, deflated in pieces side by side ------------------

// Rows per piece at least, and pieces at most: below that, starting a thread
// costs more than it saves.
constexpr int kMinRowsPerPiece = 32;
constexpr unsigned kMaxPieces = 8;

// One horizontal strip of the image, deflated on its own. Every piece but
// the last ends on a byte boundary with an empty stored block (a sync
// flush), so the pieces joined one after another are one deflate stream.
struct Piece {
    int firstRow = 0;
    int endRow = 0;
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;          // of this piece's filtered rows
    z_off_t filteredSize = 0; // their length
    bool ok = false;
};

// A row as PNG stores it unfiltered: the filter byte 0, then R, G, B of
// each pixel (the words 0xFFBBGGRR are the bytes R, G, B, X).
void FilteredRow(const std::uint32_t* row, int width, std::uint8_t* out) {
    *out++ = 0;
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t p = row[x];
        out[0] = std::uint8_t(p);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p >> 16);
    }
}

// Deflates the piece's rows at zlib's fastest level, with the rows
// unfiltered: choosing a filter per row and deflating harder took twice the
// time for files half as large.
void DeflatePiece(const std::uint32_t* pixels, int width, bool last, Piece& piece) {
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::size_t rowBytes = 1 + std::size_t(width) * 3;
    std::vector<std::uint8_t> row(rowBytes);
    // The output grows as it comes: a figure deflates to a few per cent of
    // its rows, and a buffer for the worst case would be touched whole.
    std::vector<std::uint8_t>& out = piece.deflated;
    out.resize(std::max<std::size_t>(rowBytes, 1 << 16));
    bool ok = true;
    for (int y = piece.firstRow; y < piece.endRow && ok; ++y) {
        FilteredRow(pixels + std::size_t(y) * std::size_t(width), width, row.data());
        piece.adler = adler32(piece.adler, row.data(), uInt(rowBytes));
        stream.next_in = row.data();
        stream.avail_in = uInt(rowBytes);
        const bool lastRow = y + 1 == piece.endRow;
        const int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (stream.total_out == out.size())
                out.resize(out.size() * 2);
            stream.next_out = out.data() + stream.total_out;
            stream.avail_out = uInt(out.size() - stream.total_out);
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // Done with the row once zlib has taken it all and, for a flush,
            // still had room to spare.
            if (stream.avail_in == 0 && stream.avail_out > 0 &&
                (flush != Z_FINISH || result == Z_STREAM_END))
                break;
        }
    }
    piece.filteredSize = z_off_t(rowBytes * std::size_t(piece.endRow - piece.firstRow));
    out.resize(stream.total_out);
    deflateEnd(&stream);
    piece.ok = ok;
}

// Pixels per band of rows at most: 2 MiB of framebuffer.
constexpr int kBandPixels = 1 << 19;

int RowsPerBand(int width, int height) {
    return std::clamp(kBandPixels / std::max(width, 1), kMinRowsPerPiece, std::max(height, 1));
}

// Deflates the rows [firstRow, endRow) of the image at `pixels` (its row
// `firstRow` first) as up to kMaxPieces pieces side by side; the last
// piece of the image ends the stream. The pieces depend only on the rows'
// place in the image. False if zlib failed.
bool DeflateBand(const std::uint32_t* pixels, int width, int firstRow, int endRow, int height,
                 std::vector<Piece>& pieces) {
    const int rows = endRow - firstRow;
    const int count = std::clamp(rows / kMinRowsPerPiece, 1, int(kMaxPieces));
    pieces.assign(std::size_t(count), Piece{});
    for (int i = 0; i < count; ++i) {
        pieces[std::size_t(i)].firstRow = int(std::int64_t(rows) * i / count);
        pieces[std::size_t(i)].endRow = int(std::int64_t(rows) * (i + 1) / count);
    }
    const bool lastBand = endRow == height;
    auto deflate = [&](std::size_t i) {
        DeflatePiece(pixels, width, lastBand && i + 1 == pieces.size(), pieces[i]);
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < pieces.size(); ++i)
            helpers.emplace_back(deflate, i);
    } catch (const std::system_error&) {
        // No more threads: the pieces left are deflated here.
    }
    deflate(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (std::size_t i = helpers.size() + 1; i < pieces.size(); ++i)
        deflate(i);
    return std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.ok; });
}

// --- The file: libpng writes the chunks --------------------------------------------------

// What the write callback needs, and what it learnt.
struct SinkState {
    const ByteSink* sink;
    bool refused = false;
};

void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* state = static_cast<SinkState*>(png_get_io_ptr(png));
    if (!(*state->sink)(bytes, count)) {
        state->refused = true;
        png_error(png, "sink refused");
    }
}

void Flush(png_structp) {}

// Errors end the encoding by the long jump; the caller says why, in German.
[[noreturn]] void Fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp) {}

constexpr png_byte kImageData[5] = "IDAT";

// The header chunk. libpng reports errors by a long jump back here; nothing
// in these functions may need a destructor.
bool WriteHeader(png_structp png, png_infop info, int width, int height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

// One chunk of `type` holding `bytes`.
bool WriteChunk(png_structp png, const png_byte* type, const std::uint8_t* bytes,
                std::size_t count) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, type, bytes, count);
    return true;
}

} // namespace

struct PngBandEncoder::State {
    State(int w, int h, const ByteSink& out) : width(w), height(h), sink{&out} {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    int width;
    int height;
    int nextRow = 0;
    SinkState sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
    uLong adler = 1; // of the filtered rows so far
    std::vector<Piece> pieces;
    bool failed = false;

    ~State() { png_destroy_write_struct(&png, &info); }
};

PngBandEncoder::PngBandEncoder(int width, int height, const ByteSink& sink)
    : state_(std::make_unique<State>(width, height, sink)), bandRows_(RowsPerBand(width, height)) {
    VERIFY(width > 0 && height > 0);
}

PngBandEncoder::~PngBandEncoder() = default;

bool PngBandEncoder::Add(const std::uint32_t* pixels, int rows, std::string& error) {
    State& s = *state_;
    VERIFY(rows == std::min(bandRows_, s.height - s.nextRow));
    auto fail = [&](const char* why) {
        s.failed = true;
        error = s.sink.refused ? "Das Bild kann nicht vollständig geschrieben werden." : why;
        return false;
    };
    if (s.failed)
        return fail("Das Bild kann nicht kodiert werden.");
    if (s.nextRow == 0) {
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
        s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
        if (s.info == nullptr)
            return fail("Zu wenig Speicher für das Bild.");
        png_set_write_fn(s.png, &s.sink, WriteBytes, Flush);
        if (!WriteHeader(s.png, s.info, s.width, s.height))
            return fail("Das Bild kann nicht kodiert werden.");
    }
    const int endRow = s.nextRow + rows;
    if (!DeflateBand(pixels, s.width, s.nextRow, endRow, s.height, s.pieces))
        return fail("Das Bild kann nicht kodiert werden.");
    // The zlib header before the first piece of the image (deflate with a
    // 32 KiB window, fastest level: a multiple of 31), the Adler-32 of all
    // filtered rows after its last.
    if (s.nextRow == 0)
        s.pieces.front().deflated.insert(s.pieces.front().deflated.begin(), {0x78, 0x01});
    for (const Piece& piece : s.pieces)
        s.adler = adler32_combine(s.adler, piece.adler, piece.filteredSize);
    s.nextRow = endRow;
    if (s.nextRow == s.height)
        for (int shift = 24; shift >= 0; shift -= 8)
            s.pieces.back().deflated.push_back(std::uint8_t(s.adler >> shift));
    for (const Piece& piece : s.pieces)
        if (!WriteChunk(s.png, kImageData, piece.deflated.data(), piece.deflated.size()))
            return fail("Das Bild kann nicht kodiert werden.");
    static const png_byte kEnd[5] = "IEND";
    if (s.nextRow == s.height && !WriteChunk(s.png, kEnd, nullptr, 0))
        return fail("Das Bild kann nicht kodiert werden.");
    return true;
}

bool EncodePng(const Framebuffer& framebuffer, const ByteSink& sink, std::string& error) {
    return EncodePng(framebuffer.data(), framebuffer.width(), framebuffer.height(), sink, error);
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, const ByteSink& sink,
               std::string& error) {
    VERIFY(width > 0 && height > 0);
    PngBandEncoder encoder(width, height, sink);
    for (int top = 0; top < height; top += encoder.BandRows()) {
        const int rows = std::min(encoder.BandRows(), height - top);
        if (!encoder.Add(pixels + std::size_t(top) * std::size_t(width), rows, error))
            return false;
    }
    return true;
}

} // namespace lumvex::render
