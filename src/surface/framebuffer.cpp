#include "surface/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Runs up to this many words are written by plain stores (a multiple of 4).
constexpr std::size_t kStoredRun = 1024;

} // namespace

void FillWords(std::uint32_t* words, std::size_t count, std::uint32_t word) {
    if (count == 0)
        return;
    std::uint8_t byte = std::uint8_t(word);
    if (word == byte * 0x01010101u) {
        std::memset(words, byte, count * sizeof *words);
        return;
    }
    if (count < 4) {
        for (std::size_t i = 0; i < count; ++i)
            words[i] = word;
        return;
    }
    // Runs up to a few rows of a figure: 16-byte stores, the last one
    // overlapping the end, without calls.
    const std::uint32_t block[4] = {word, word, word, word};
    if (count <= kStoredRun) {
        for (std::size_t i = 0; i + 4 < count; i += 4)
            std::memcpy(words + i, block, sizeof block);
        std::memcpy(words + count - 4, block, sizeof block);
        return;
    }
    // Longer runs: a block copied onwards in doubling steps (memcpy speed).
    std::size_t done = kStoredRun;
    for (std::size_t i = 0; i < done; i += 4)
        std::memcpy(words + i, block, sizeof block);
    while (done < count) {
        std::size_t block = std::min(done, count - done);
        std::memcpy(words + done, words, block * sizeof *words);
        done += block;
    }
}

Framebuffer::Framebuffer(int width, int height, COLORREF fill) {
    resize(width, height, fill);
}

void Framebuffer::resize(int width, int height, COLORREF fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(std::size_t(width_) * std::size_t(height_), (fill & 0xFFFFFFu) | kOpaque);
    markDirty(0, 0, width_, height_);
}

void Framebuffer::fill(COLORREF colour) {
    FillWords(pixels_.data(), pixels_.size(), (colour & 0xFFFFFFu) | kOpaque);
    markDirty(0, 0, width_, height_);
}

TRect Framebuffer::takeDirty() {
    TRect box{std::int16_t(dirtyLeft_), std::int16_t(dirtyTop_), std::int16_t(dirtyRight_),
              std::int16_t(dirtyBottom_)};
    dirtyLeft_ = dirtyTop_ = dirtyRight_ = dirtyBottom_ = 0;
    return box;
}

void Framebuffer::markDirty(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom)
        return;
    if (dirtyLeft_ >= dirtyRight_ || dirtyTop_ >= dirtyBottom_) {
        dirtyLeft_ = left;
        dirtyTop_ = top;
        dirtyRight_ = right;
        dirtyBottom_ = bottom;
        return;
    }
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyRight_ = std::max(dirtyRight_, right);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
}
