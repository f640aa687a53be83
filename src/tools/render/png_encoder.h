// The client area as a PNG image: 8-bit RGB, rows unfiltered and deflated at
// zlib's fastest level, in horizontal strips side by side on up to eight
// threads (one zlib stream, as a parallel gzip makes it). The rows may come
// band by band, so that a large figure never exists whole; the strips
// depend only on the image's size, so the file is the same either way. A figure of the
// program is mostly long runs of a few colours, which that level finds well
// enough; choosing a filter per row and deflating harder took twice the time
// for files half as large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// A PNG file written band by band: the rows come in bands of BandRows()
// (the last one may be shorter), top to bottom.
class PngBandEncoder {
public:
    // An image `width` x `height` (at least one pixel each way) into `sink`,
    // which must outlive the encoder.
    PngBandEncoder(int width, int height, const ByteSink& sink);
    ~PngBandEncoder();
    PngBandEncoder(const PngBandEncoder&) = delete;
    PngBandEncoder& operator=(const PngBandEncoder&) = delete;

    // Rows of every band but the last: about half a million pixels.
    int BandRows() const { return bandRows_; }
    // Encodes the next band: `rows` rows (BandRows(), or what is left of
    // the image) of the framebuffer's layout at `pixels`. After the last
    // band the file is complete. False once the sink refused bytes or the
    // encoder failed; then `error` says why in German.
    bool Add(const std::uint32_t* pixels, int rows, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
    int bandRows_;
};

} // namespace lumvex::render
