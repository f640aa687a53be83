// The reference for the figure benchmark: a program that only writes a
// picture as PNG, with the render tool's encoder and settings. It reads the
// pixels (words of the framebuffer's layout, as a raw file, mapped from the
// page cache so that reading them costs next to nothing) and writes them.
//
//   bench_png_only PIXELS WIDTH HEIGHT OUT.png
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/render/png_encoder.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_png_only PIXELS WIDTH HEIGHT OUT.png\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0)
        return 2;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    const int in = open(argv[1], O_RDONLY);
    if (in < 0 || lseek(in, 0, SEEK_END) < off_t(bytes))
        return 1;
    void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    close(in);
    if (mapped == MAP_FAILED)
        return 1;
    const auto* pixels = static_cast<const std::uint32_t*>(mapped);
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr)
        return 1;
    std::string error;
    bool written = lumvex::render::EncodePng(
        pixels, width, height,
        [out](const std::uint8_t* bytes, std::size_t count) {
            return std::fwrite(bytes, 1, count, out) == count;
        },
        error);
    written = std::fclose(out) == 0 && written;
    if (!written)
        std::fprintf(stderr, "bench_png_only: %s\n", error.c_str());
    return written ? 0 : 1;
}
