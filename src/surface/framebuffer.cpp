#include "surface/framebuffer.h"

#include "base/verify.h"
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
    width = std::max(width, 0);
    height = std::max(height, 0);
    hold(width, height, 0, banded_ ? 0 : height, fill);
}

void Framebuffer::setBanded(bool on, COLORREF fill) {
    banded_ = on;
    hold(width_, height_, 0, on ? 0 : height_, fill);
}

void Framebuffer::holdRows(int top, int rows, COLORREF fill) {
    VERIFY(banded_);
    top = std::clamp(top, 0, height_);
    rows = std::clamp(rows, 0, height_ - top);
    hold(width_, height_, top, rows, fill);
}

void Framebuffer::hold(int width, int height, int top, int rows, COLORREF fill) {
    const std::size_t count = std::size_t(width) * std::size_t(rows);
    const std::uint32_t word = (fill & 0xFFFFFFu) | kOpaque;
    // The size changes only once the pixels exist: a failed allocation
    // (std::bad_alloc) leaves the buffer as it was. Memory of a much larger
    // size goes back to the system.
    if (count < pixels_.capacity() / 2)
        std::vector<std::uint32_t>(count, word).swap(pixels_);
    else
        pixels_.assign(count, word);
    width_ = width;
    height_ = height;
    top_ = top;
    rows_ = rows;
    markDirty(0, 0, width_, rows_);
}

void Framebuffer::fill(COLORREF colour) {
    FillWords(pixels_.data(), pixels_.size(), (colour & 0xFFFFFFu) | kOpaque);
    markDirty(0, 0, width_, rows_);
}

namespace {

long long Area(const TRect& r) {
    return (long long)(r.right - r.left) * (r.bottom - r.top);
}

} // namespace

TRect Framebuffer::takeDirty() {
    const DirtyRects dirty = takeDirtyRects();
    TRect box{0, 0, 0, 0};
    for (int i = 0; i < dirty.count; ++i)
        box = box.united(dirty.rects[i]);
    return box;
}

Framebuffer::DirtyRects Framebuffer::takeDirtyRects() {
    const DirtyRects dirty = dirty_;
    dirty_.count = 0;
    return dirty;
}

void Framebuffer::markDirty(int left, int top, int right, int bottom) {
    const surface::Rect<int> inside =
        surface::Rect<int>{left, top, right, bottom}.clippedTo({0, 0, width_, rows_});
    if (inside.empty())
        return;
    const TRect added{std::int16_t(inside.left), std::int16_t(inside.top),
                      std::int16_t(inside.right), std::int16_t(inside.bottom)};
    // Slots inside the new rectangle go; a slot holding it already covers it.
    int kept = 0;
    for (int i = 0; i < dirty_.count; ++i) {
        if (dirty_.rects[i].contains(added))
            return;
        if (!added.contains(dirty_.rects[i]))
            dirty_.rects[kept++] = dirty_.rects[i];
    }
    dirty_.count = kept;
    if (kept < DirtyRects::kSlots) {
        dirty_.rects[dirty_.count++] = added;
        return;
    }
    int best = 0;
    long long bestGrowth = -1;
    for (int i = 0; i < kept; ++i) {
        const long long growth = Area(dirty_.rects[i].united(added)) - Area(dirty_.rects[i]);
        if (bestGrowth < 0 || growth < bestGrowth) {
            best = i;
            bestGrowth = growth;
        }
    }
    dirty_.rects[best] = dirty_.rects[best].united(added);
}
