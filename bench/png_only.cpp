// The reference for the figure benchmark: a program that only writes a
// picture as PNG, with the render tool's encoder and settings. It reads the
// pixels (words of the framebuffer's layout, as a raw file) and writes them.
//
//   bench_png_only PIXELS WIDTH HEIGHT OUT.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/png_encoder.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_png_only PIXELS WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0)
        return 2;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr || std::fread(pixels.data(), 4, pixels.size(), in) != pixels.size())
        return 1;
    std::fclose(in);
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr)
        return 1;
    std::string error;
    bool written = lumvex::render::EncodePng(
        pixels.data(), width, height,
        [out](const std::uint8_t* bytes, std::size_t count) {
            return std::fwrite(bytes, 1, count, out) == count;
        },
        error);
    written = std::fclose(out) == 0 && written;
    if (!written)
        std::fprintf(stderr, "bench_png_only: %s\n", error.c_str());
    return written ? 0 : 1;
}
