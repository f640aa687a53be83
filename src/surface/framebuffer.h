// A 32-bit framebuffer: one word per pixel, 0xFFBBGGRR (red in the lowest
// byte, top byte always 0xFF), rows top to bottom without padding. It is
// what a window's client area, an exported image and a printed page are
// drawn into. A framebuffer may hold only a band of its area's rows (a
// figure painted band by band): drawing then lands in those rows alone,
// in the area's coordinates.
#pragma once

#include "base/verify.h"
#include <cstdint>
#include <vector>

#include "surface/gdi.h"

// Writes `word` into `count` consecutive words at `words`: memset when all
// its bytes are equal, otherwise a short run copied onwards in doubling
// blocks, so long fills run at memory speed.
void FillWords(std::uint32_t* words, std::size_t count, std::uint32_t word);

class Framebuffer {
public:
    Framebuffer() = default;
    Framebuffer(int width, int height, COLORREF fill = RGB(255, 255, 255));

    // The size of the area the buffer stands for.
    int width() const { return width_; }
    int height() const { return height_; }
    // The rows of the area held: [top(), top() + rows()); all of them
    // unless the buffer is banded.
    int top() const { return top_; }
    int rows() const { return rows_; }

    // Resizes (contents become `fill`); negative sizes count as 0. A banded
    // buffer then holds no rows. A size well below the memory held gives
    // that memory back. Throws std::bad_alloc, with the buffer unchanged,
    // when the pixels cannot be had.
    void resize(int width, int height, COLORREF fill = RGB(255, 255, 255));

    // With `on`, the buffer holds only the rows holdRows picks (none until
    // then); off, all rows again, in `fill`.
    void setBanded(bool on, COLORREF fill = RGB(255, 255, 255));
    bool banded() const { return banded_; }
    // A banded buffer holds rows [top, top + rows) of its area (cut to it),
    // all in `fill`; the rows held before are gone.
    void holdRows(int top, int rows, COLORREF fill = RGB(255, 255, 255));

    // Fills the whole buffer with one colour.
    void fill(COLORREF colour);

    // The pixel as a colour (top byte cleared); (x, y), in the area's
    // coordinates, must lie in the rows held.
    COLORREF pixel(int x, int y) const {
        VERIFY(x >= 0 && x < width_ && y >= top_ && y < top_ + rows_);
        return pixels_[std::size_t(y - top_) * width_ + x] & 0xFFFFFF;
    }
    // The rows held, from row top().
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t* data() { return pixels_.data(); }
    int bytesPerLine() const { return width_ * 4; }

    // The areas written since the last take (in the coordinates of the rows
    // held; by drawing calls or fill), as
    // a few rectangles that may overlap: a rectangle inside another is
    // dropped, and once all slots are taken a new one joins the slot it
    // grows least. So thin lines far apart stay thin rectangles.
    struct DirtyRects {
        static constexpr int kSlots = 8;
        TRect rects[kSlots];
        int count = 0;
    };
    // The bounding box of the areas written; empty (left >= right) if none.
    TRect takeDirty();
    DirtyRects takeDirtyRects();
    void markDirty(int left, int top, int right, int bottom);

private:
    // Holds rows [top, top + rows) of `height`, filled with `fill`.
    void hold(int width, int height, int top, int rows, COLORREF fill);

    int width_ = 0;
    int height_ = 0;
    int top_ = 0;
    int rows_ = 0;
    bool banded_ = false;
    std::vector<std::uint32_t> pixels_;
    DirtyRects dirty_;
};
