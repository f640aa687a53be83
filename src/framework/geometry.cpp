// The geometry rules between a window's outer size in Attr and the size
// inside its frame: the classic frame for fixed-size windows, the real one
// for resizable windows, and the default size of a window without one.
#include "framework/geometry.h"

#include <algorithm>

#include "framework/element.h"

namespace fw {

FrameMargins SizingFrame(const TWindow& window, const FrameMargins& real) {
    return IsFixedSize(window) ? kClassicFixedFrame : real;
}

TPoint InnerSizeFor(const TWindow& window, const FrameMargins& real) {
    const FrameMargins m = SizingFrame(window, real);
    const TWindowAttr& attr = window.Attr;
    const int w = attr.W > 0 ? std::max(attr.W - m.left - m.right, 1) : kDefaultInnerSize.x;
    const int h = attr.H > 0 ? std::max(attr.H - m.top - m.bottom, 1) : kDefaultInnerSize.y;
    return {std::int16_t(w), std::int16_t(h)};
}

TPoint OuterSizeFor(const TWindow& window, TPoint inner, const FrameMargins& real) {
    const FrameMargins m = SizingFrame(window, real);
    return {std::int16_t(inner.x + m.left + m.right), std::int16_t(inner.y + m.top + m.bottom)};
}

} // namespace fw
