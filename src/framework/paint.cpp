// The paint cycle of a client area: invalidation gathers the area to paint,
// the pending paint runs through the window's wm_Paint binding (erase in the
// class background, a fresh device context, Paint), and afterwards only the
// changed pixels are handed to the backend for the screen.
#include <algorithm>

#include "framework/element.h"
#include "surface/recorder.h"

namespace {

bool IsEmpty(const TRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

TRect Union(const TRect& a, const TRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

TRect Clip(const TRect& r, const TRect& bounds) {
    return {std::max(r.left, bounds.left), std::max(r.top, bounds.top),
            std::min(r.right, bounds.right), std::min(r.bottom, bounds.bottom)};
}

} // namespace

namespace fw {

TRect ClientRect(const WindowElement& element) {
    return {0, 0, std::int16_t(element.fb.width()), std::int16_t(element.fb.height())};
}

void Invalidate(WindowElement& element, const TRect* rect, bool erase) {
    if (!element.HasClient())
        return;
    const TRect whole = ClientRect(element);
    const TRect r = rect != nullptr ? Clip(*rect, whole) : whole;
    if (IsEmpty(r)) {
        // A window without area still owes its first paint.
        if (rect == nullptr && !element.invalid) {
            element.invalid = true;
            element.invalidRect = r;
            element.erase = element.erase || erase;
        }
        return;
    }
    element.invalidRect =
        element.invalid && !IsEmpty(element.invalidRect) ? Union(element.invalidRect, r) : r;
    element.invalid = true;
    element.erase = element.erase || erase;
    if (element.native && !element.paintsOnDemand)
        element.native->UpdateClient({&r, 1});
}

void RunPendingPaint(WindowElement& element) {
    if (!element.invalid || !element.HasClient())
        return;
    TWindow& owner = element.owner;
    const HWND handle = owner.HWindow;
    TMessage msg;
    msg.Receiver = handle;
    msg.Message = wm_Paint;
    owner.Dispatch(wm_First + wm_Paint, msg);
    // Whatever the handler did, the area counts as painted now.
    if (WindowElement* still = ElementOf(handle); still == &element)
        element.invalid = false;
}

WindowElement* BeforeInput(WindowElement& element) {
    if (!element.paintsOnDemand)
        return &element;
    const HWND handle = element.owner.HWindow;
    RunPendingPaint(element);
    return ElementOf(handle);
}

bool PaintForScreen(HWND window) {
    WindowElement* element = ElementOf(window);
    if (element == nullptr || element->paintsOnDemand)
        return false;
    if (!element->invalid)
        return true;
    element->inPaintEvent = true;
    RunPendingPaint(*element);
    element = ElementOf(window);
    if (element == nullptr)
        return false;
    element->inPaintEvent = false;
    return true;
}

void BeginPaint(WindowElement& element, TPaintStruct& ps) {
    ps.rcPaint = element.invalid ? element.invalidRect : ClientRect(element);
    ps.fErase = element.erase && !element.hasBackground;
    if (element.erase && element.hasBackground)
        FillRect(element.fb, ps.rcPaint, element.background);
    element.invalid = false;
    element.erase = false;
    if (element.recorder != nullptr)
        element.recorder->clear();
    ps.hdc = CreateDC(&element.fb, element.recorder, 1.0L);
}

void EndPaint(WindowElement& element, TPaintStruct& ps) {
    DeleteDC(ps.hdc);
    ps.hdc = 0;
    TRect changed = element.fb.takeDirty();
    if (!IsEmpty(ps.rcPaint))
        changed = IsEmpty(changed) ? ps.rcPaint : Union(changed, ps.rcPaint);
    // While the backend puts the client on the screen, it shows the area it asked for.
    if (!element.inPaintEvent)
        ShowPixels(element, changed);
}

void ShowPixels(WindowElement& element, const TRect& rect) {
    if (IsEmpty(rect) || !element.HasClient() || !element.native || element.paintsOnDemand)
        return;
    element.native->UpdateClient({&rect, 1});
}

void ShowPixels(WindowElement& element, const Framebuffer::DirtyRects& dirty) {
    if (dirty.count == 0 || !element.HasClient() || !element.native || element.paintsOnDemand)
        return;
    element.native->UpdateClient({dirty.rects, std::size_t(dirty.count)});
}

void FillRect(Framebuffer& fb, const TRect& rect, COLORREF colour) {
    const int left = std::max<int>(rect.left, 0);
    const int top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, fb.width());
    const int bottom = std::min<int>(rect.bottom, fb.height());
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t word = 0xFF000000u | (colour & 0xFFFFFFu);
    // Whole rows are one run of words; FillWords fills at memory speed.
    if (left == 0 && right == fb.width())
        FillWords(fb.data() + std::size_t(top) * fb.width(), std::size_t(bottom - top) * fb.width(),
                  word);
    else
        for (int y = top; y < bottom; ++y)
            FillWords(fb.data() + std::size_t(y) * fb.width() + left, std::size_t(right - left),
                      word);
    fb.markDirty(left, top, right, bottom);
}

} // namespace fw
