// The words an ink writes and the runs of pixels it writes them into: a
// copy stores the ink's word, the NOT-XOR mix XORs its inverted colour into
// the pixel. Short runs (the spans of a stroke) are a few overlapping
// stores, long runs go to FillWords. Shared by the rasteriser's files as
// inline code, so every caller keeps the stores in its own loop.
#pragma once

#include <cstdint>
#include <cstring>

#include "surface/framebuffer.h"
#include "surface/raster.h"

namespace surface {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// The word a copy writes, or the word a NOT-XOR mix XORs into the pixel.
inline std::uint32_t inkWord(Ink ink) {
    return ink.invertMix ? (~ink.colour & kColourBits) : ((ink.colour & kColourBits) | kOpaque);
}

template <bool Invert> inline void applyInk(std::uint32_t& pixel, std::uint32_t word) {
    if constexpr (Invert)
        pixel ^= word;
    else
        pixel = word;
}

// Writes `word` into `count` (1..16) words at `run` by two stores of one
// size that overlap in the middle: the span of a stroke, mostly 2 to 4
// pixels, then costs no loop whose end depends on its length.
inline void copyShortRun(std::uint32_t* run, int count, std::uint32_t word) {
    const std::uint32_t block[4] = {word, word, word, word};
    if (count >= 4) {
        if (count > 8) {
            std::memcpy(run + 4, block, sizeof block);
            std::memcpy(run + count - 8, block, sizeof block);
        }
        std::memcpy(run, block, sizeof block);
        std::memcpy(run + count - 4, block, sizeof block);
    } else if (count >= 2) {
        std::memcpy(run, block, 2 * sizeof word);
        std::memcpy(run + count - 2, block, 2 * sizeof word);
    } else {
        run[0] = word;
    }
}

// Writes `word` into `count` words at `run` (none if count <= 0).
inline void copyRun(std::uint32_t* run, int count, std::uint32_t word) {
    if (count <= 16) {
        if (count > 0)
            copyShortRun(run, count, word);
    } else {
        FillWords(run, std::size_t(count), word);
    }
}

template <bool Invert> void applyInkRun(std::uint32_t* row, int count, std::uint32_t word) {
    if constexpr (Invert) {
        // Two words per 64-bit operation: a long run (the cross-hair, the
        // axes) costs half the loads and stores.
        const std::uint64_t pair = std::uint64_t(word) << 32 | word;
        int i = 0;
        for (; i + 2 <= count; i += 2) {
            std::uint64_t two;
            std::memcpy(&two, row + i, sizeof two);
            two ^= pair;
            std::memcpy(row + i, &two, sizeof two);
        }
        if (i < count)
            row[i] ^= word;
    } else {
        copyRun(row, count, word);
    }
}

} // namespace surface
