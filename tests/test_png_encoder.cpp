// The PNG encoder of the render tool: what it writes decodes to the
// framebuffer's pixels, and a sink that stops taking bytes stops it.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <vector>

#include "surface/framebuffer.h"
#include "tools/render/png_encoder.h"

using lumvex::render::EncodePng;

namespace {

std::vector<std::uint8_t> Encode(const Framebuffer& fb) {
    std::vector<std::uint8_t> out;
    std::string error;
    const bool done = EncodePng(
        fb,
        [&](const std::uint8_t* bytes, std::size_t count) {
            out.insert(out.end(), bytes, bytes + count);
            return true;
        },
        error);
    EXPECT_TRUE(done) << error;
    return out;
}

// Decodes `file` with libpng into 0xBBGGRR colours, row by row; empty if
// it is not a PNG of that size.
std::vector<COLORREF> Decode(const std::vector<std::uint8_t>& file, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    if (int(image.width) != width || int(image.height) != height) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    std::vector<COLORREF> colours;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
    return colours;
}

// Long runs of one colour (as a figure has), stretches of pixels that all
// differ (every value of every channel), and single odd pixels. Wide ones
// deflate to more than an encoder's first output buffer.
Framebuffer Picture(int width, int height) {
    Framebuffer fb(width, height, RGB(255, 255, 255));
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            if (y % 3 == 0)
                fb.data()[std::size_t(y) * width + x] = 0xFF000000u | (seed >> 8);
            else if (x % 17 == 5)
                fb.data()[std::size_t(y) * width + x] = 0xFF000000u | RGB(x & 255, y & 255, 7);
        }
    return fb;
}

std::vector<COLORREF> Colours(const Framebuffer& fb) {
    std::vector<COLORREF> colours;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            colours.push_back(fb.pixel(x, y));
    return colours;
}

} // namespace

TEST(PngEncoder, DecodesToTheSamePixels) {
    struct Case {
        int width, height;
    } const cases[] = {
        {1, 1},    {3, 2},      {640, 480},  {1921, 7},
        {2, 1000}, {3000, 100}, {1000, 1100}}; // the last: three bands, the last one short
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Framebuffer fb = Picture(c.width, c.height);
        EXPECT_EQ(Decode(Encode(fb), c.width, c.height), Colours(fb));
    }
}

TEST(PngEncoder, StopsWhenTheSinkRefuses) {
    const Framebuffer fb = Picture(300, 200);
    const std::size_t whole = Encode(fb).size();
    for (std::size_t refuseAt : {std::size_t(0), std::size_t(8), whole / 2, whole - 1}) {
        SCOPED_TRACE(refuseAt);
        std::size_t taken = 0;
        bool calledAfterRefusal = false, refused = false;
        std::string error;
        const bool done = EncodePng(
            fb,
            [&](const std::uint8_t*, std::size_t count) {
                calledAfterRefusal |= refused;
                if (taken + count > refuseAt)
                    return !(refused = true);
                taken += count;
                return true;
            },
            error);
        EXPECT_FALSE(done);
        EXPECT_FALSE(calledAfterRefusal);
        EXPECT_FALSE(error.empty());
    }
}
