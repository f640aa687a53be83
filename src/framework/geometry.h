// Window geometry rules shared by every backend: how a window's outer size
// in Attr (frame included) becomes the size of what is shown inside the
// window manager's frame, and how that size is counted back into Attr.
#pragma once

#include "surface/gdi.h"

class TWindow;

namespace fw {

// The widths of a window frame around what a backend shows, in pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

// The classic platform's caption and thin fixed border.
constexpr FrameMargins kClassicFixedFrame{1, 20, 1, 1};

// Size of a window of its own whose Attr gives none.
constexpr TPoint kDefaultInnerSize{400, 300};

// The frame that Attr's outer size is measured with. A resizable window's
// outer size includes the window manager's `real` frame; a fixed-size window
// keeps the client area its outer size gave on the classic platform, and the
// real frame grows around it, whatever the size of today's title bars.
FrameMargins SizingFrame(const TWindow& window, const FrameMargins& real);

// The size inside the frame for Attr.W x Attr.H: the outer size less the
// sizing frame, at least 1 x 1; kDefaultInnerSize where Attr gives no size.
TPoint InnerSizeFor(const TWindow& window, const FrameMargins& real);

// The outer size as Attr.W and Attr.H count it, for `inner` inside the frame.
TPoint OuterSizeFor(const TWindow& window, TPoint inner, const FrameMargins& real);

} // namespace fw
