#include "app/png_encoder.h"

#include <png.h>

#include <cassert>
#include <csetjmp>

#include "surface/framebuffer.h"

namespace lumvex::render {

namespace {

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

// libpng reports errors by a long jump back here; nothing in this function
// may need a destructor.
bool EncodeRows(png_structp png, png_infop info, const std::uint32_t* pixels, int width,
                int height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_buffer_size(png, 1 << 17);
    png_write_info(png, info);
    // The words 0xFFBBGGRR are the bytes R, G, B, X: the X is dropped.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + std::size_t(y) * width));
    png_write_end(png, info);
    return true;
}

} // namespace

bool EncodePng(const Framebuffer& framebuffer, const ByteSink& sink, std::string& error) {
    return EncodePng(framebuffer.data(), framebuffer.width(), framebuffer.height(), sink, error);
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, const ByteSink& sink,
               std::string& error) {
    assert(width > 0 && height > 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "Zu wenig Speicher für das Bild.";
        return false;
    }
    SinkState state{&sink};
    png_set_write_fn(png, &state, WriteBytes, Flush);
    const bool done = EncodeRows(png, info, pixels, width, height);
    png_destroy_write_struct(&png, &info);
    if (!done)
        error = state.refused ? "Das Bild kann nicht vollständig geschrieben werden."
                              : "Das Bild kann nicht kodiert werden.";
    return done;
}

} // namespace lumvex::render
