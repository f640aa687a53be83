#include "app/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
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

// The image's zlib stream in pieces: a zlib header before the first, the
// Adler-32 of all filtered rows after the last. False if zlib failed.
bool DeflateImage(const std::uint32_t* pixels, int width, int height, std::vector<Piece>& pieces) {
    const unsigned threads =
        std::max(1u, std::min(std::thread::hardware_concurrency(), kMaxPieces));
    const int count = std::clamp(height / kMinRowsPerPiece, 1, int(threads));
    pieces.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        pieces[std::size_t(i)].firstRow = int(std::int64_t(height) * i / count);
        pieces[std::size_t(i)].endRow = int(std::int64_t(height) * (i + 1) / count);
    }
    std::vector<std::thread> helpers;
    try {
        for (int i = 1; i < count; ++i)
            helpers.emplace_back(DeflatePiece, pixels, width, i + 1 == count,
                                 std::ref(pieces[std::size_t(i)]));
    } catch (const std::system_error&) {
        // No more threads: the pieces left are deflated here.
    }
    DeflatePiece(pixels, width, count == 1, pieces[0]);
    for (std::thread& helper : helpers)
        helper.join();
    for (std::size_t i = helpers.size() + 1; i < pieces.size(); ++i)
        DeflatePiece(pixels, width, i + 1 == pieces.size(), pieces[i]);
    uLong adler = 1;
    for (const Piece& piece : pieces) {
        if (!piece.ok)
            return false;
        adler = adler32_combine(adler, piece.adler, piece.filteredSize);
    }
    // Header: deflate with a 32 KiB window, fastest level (a multiple of 31).
    pieces.front().deflated.insert(pieces.front().deflated.begin(), {0x78, 0x01});
    for (int shift = 24; shift >= 0; shift -= 8)
        pieces.back().deflated.push_back(std::uint8_t(adler >> shift));
    return true;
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

// The header, one image data chunk per piece, the end. libpng reports
// errors by a long jump back here; nothing in this function may need a
// destructor.
bool WriteChunks(png_structp png, png_infop info, int width, int height,
                 const std::vector<Piece>& pieces) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static const png_byte kImageData[5] = "IDAT";
    static const png_byte kEnd[5] = "IEND";
    for (const Piece& piece : pieces)
        png_write_chunk(png, kImageData, piece.deflated.data(), piece.deflated.size());
    png_write_chunk(png, kEnd, nullptr, 0);
    return true;
}

} // namespace

bool EncodePng(const Framebuffer& framebuffer, const ByteSink& sink, std::string& error) {
    return EncodePng(framebuffer.data(), framebuffer.width(), framebuffer.height(), sink, error);
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, const ByteSink& sink,
               std::string& error) {
    assert(width > 0 && height > 0);
    std::vector<Piece> pieces;
    if (!DeflateImage(pixels, width, height, pieces)) {
        error = "Das Bild kann nicht kodiert werden.";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "Zu wenig Speicher für das Bild.";
        return false;
    }
    SinkState state{&sink};
    png_set_write_fn(png, &state, WriteBytes, Flush);
    const bool done = WriteChunks(png, info, width, height, pieces);
    png_destroy_write_struct(&png, &info);
    if (!done)
        error = state.refused ? "Das Bild kann nicht vollständig geschrieben werden."
                              : "Das Bild kann nicht kodiert werden.";
    return done;
}

} // namespace lumvex::render
