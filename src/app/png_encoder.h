// The client area as a PNG image: 8-bit RGB, rows unfiltered and deflated at
// zlib's fastest level, in horizontal strips side by side on up to eight
// threads (one zlib stream, as a parallel gzip makes it). A figure of the
// program is mostly long runs of a few colours, which that level finds well
// enough; choosing a filter per row and deflating harder took twice the time
// for files half as large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Framebuffer;

namespace lumvex::render {

// Receives the encoded bytes in order; returns false if it could not take
// them (the encoding then stops).
using ByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

// Encodes `framebuffer` (at least one pixel each way) as a PNG file into
// `sink`. Returns false if the sink refused bytes or the encoder failed;
// then `error` says why in German.
bool EncodePng(const Framebuffer& framebuffer, const ByteSink& sink, std::string& error);

// The same for `width` x `height` words of the framebuffer's layout (one
// 0xFFBBGGRR word per pixel, rows without padding) at `pixels`.
bool EncodePng(const std::uint32_t* pixels, int width, int height, const ByteSink& sink,
               std::string& error);

} // namespace lumvex::render
