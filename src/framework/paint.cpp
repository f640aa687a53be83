// The paint cycle of a client area: invalidation gathers the area to paint,
// the pending paint runs through the window's wm_Paint binding (erase in the
// class background, a fresh device context, Paint), and afterwards only the
// changed pixels are handed to the backend for the screen.
#include <cmath>

#include "framework/element.h"

#include "base/verify.h"
#include <algorithm>
#include <string_view>
#include <utility>

#include "surface/raster.h"
#include "surface/recorder.h"
#include "surface/replay.h"

namespace fw {

TRect ClientRect(const WindowElement& element) {
    return {0, 0, std::int16_t(element.clientWidth), std::int16_t(element.clientHeight)};
}

// Rounds outward, left and top down and right and bottom up, so the device box covers each pixel
// the logical one touches: {1, 1, 3, 3} at scale 1.5 becomes {1, 1, 5, 5}.
TRect ToDevice(const TRect& logical, double scale) {
    if (scale == 1)
        return logical;
    const auto down = [scale](int v) { return std::int16_t(std::floor(v * scale)); };
    const auto up = [scale](int v) { return std::int16_t(std::ceil(v * scale)); };
    return {down(logical.left), down(logical.top), up(logical.right), up(logical.bottom)};
}

// Outward again, so a round trip may grow but loses nothing: {1, 1, 5, 5} at scale 1.5 gives {0,
// 0, 4, 4}, around the {1, 1, 3, 3} it came from.
TRect ToLogical(const TRect& device, double scale) {
    if (scale == 1)
        return device;
    const auto down = [scale](int v) { return std::int16_t(std::floor(v / scale)); };
    const auto up = [scale](int v) { return std::int16_t(std::ceil(v / scale)); };
    return {down(device.left), down(device.top), up(device.right), up(device.bottom)};
}

// A null `rect` means the whole client area. An erase once asked for stays owed until BeginPaint,
// even if later calls pass false.
void Invalidate(WindowElement& element, const TRect* rect, bool erase) {
    if (!element.HasClient())
        return;
    const TRect whole = ClientRect(element);
    const TRect r = rect != nullptr ? rect->clippedTo(whole) : whole;
    if (r.empty()) {
        // A window without area still owes its first paint.
        if (rect == nullptr && !element.invalid) {
            element.invalid = true;
            element.invalidRect = r;
            element.erase = element.erase || erase;
        }
        return;
    }
    // invalidRect keeps its old value after a paint, so it counts only while `invalid` is set;
    // otherwise the new area replaces it.
    element.invalidRect = element.invalid ? element.invalidRect.united(r) : r;
    element.invalid = true;
    element.erase = element.erase || erase;
    // Only the newly added part is reported. A window that paints on demand waits for
    // RunPendingPaint instead.
    if (element.native && !element.paintsOnDemand)
        element.native->UpdateClient({&r, 1});
}

void RunPendingPaint(WindowElement& element) {
    if (!element.invalid || !element.HasClient())
        return;
    TWindow& owner = element.owner;
    // Taken before the dispatch: the handler may destroy the window, and then only the handle can
    // still be looked up.
    const HWND handle = owner.HWindow;
    TMessage msg;
    msg.Receiver = handle;
    msg.Message = wm_Paint;
    owner.Dispatch(wm_First + wm_Paint, msg);
    // Whatever the handler did, the area counts as painted now.
    if (WindowElement* still = ElementOf(handle); still == &element)
        element.invalid = false;
}

// Callers must go on with the returned element, which is null if the paint handler destroyed the
// window.
WindowElement* BeforeInput(WindowElement& element) {
    if (!element.paintsOnDemand)
        return &element;
    const HWND handle = element.owner.HWindow;
    RunPendingPaint(element);
    return ElementOf(handle);
}

WindowElement& MouseReceiver(WindowElement& element) {
    if (const HWND capture = CaptureWindow(); capture != 0)
        if (WindowElement* captured = ElementOf(capture);
            captured != nullptr && captured->HasClient())
            return *captured;
    return element;
}

// The receiver is looked up again through BeforeInput, since a pending paint runs first and may
// end the window.
void DeliverMouse(WindowElement& receiver, std::uint16_t message, std::uint16_t keys,
                  std::int16_t x, std::int16_t y) {
    WindowElement* target = BeforeInput(receiver);
    if (target == nullptr)
        return;
    TMessage msg;
    msg.Receiver = target->owner.HWindow;
    msg.Message = message;
    msg.WParam = keys;
    // The cast keeps the bits, so a position left of or above the client survives: -1 travels as
    // 65535.
    msg.LParamLo = std::uint16_t(x);
    msg.LParamHi = std::uint16_t(y);
    target->owner.Dispatch(wm_First + message, msg);
}

// True means the framebuffer is ready to show, also when nothing was pending; false means no such
// window, one that paints on demand, or one destroyed by its own paint.
bool PaintForScreen(HWND window) {
    WindowElement* element = ElementOf(window);
    if (element == nullptr || element->paintsOnDemand)
        return false;
    if (!element->invalid)
        return true;
    // Keeps EndPaint from calling UpdateClient while the backend is already showing this area.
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
    // The handler is asked to erase only where there is no class background to do it here.
    ps.fErase = element.erase && !element.hasBackground;
    if (element.erase && element.hasBackground)
        FillRect(element.fb, ToDevice(ps.rcPaint, element.scale), element.background);
    element.invalid = false;
    element.erase = false;
    if (element.recorder != nullptr)
        element.recorder->clear();
    // A full-size paint starts afresh, but every band needs the GetDC drawing again, so it is kept
    // while bands are painted.
    if (!element.paintingBands)
        element.outsidePaint.clear();
    // Logical coordinates to device pixels, as on a printer's page: pens of
    // width 1 and more and fonts scale, a width-0 pen stays one pixel.
    ps.hdc = CreateDC(&element.fb, element.recorder, Real(element.scale));
}

void EndPaint(WindowElement& element, TPaintStruct& ps) {
    DeleteDC(ps.hdc);
    ps.hdc = 0;
    TRect changed = element.fb.takeDirty();
    if (!changed.empty())
        changed = ToLogical(changed, element.scale);
    // The handler may draw outside rcPaint, so both areas count.
    changed = changed.united(ps.rcPaint);
    // While the backend puts the client on the screen, it shows the area it asked for.
    if (!element.inPaintEvent)
        ShowPixels(element, changed);
}

void ShowPixels(WindowElement& element, const TRect& rect) {
    if (rect.empty() || !element.HasClient() || !element.native || element.paintsOnDemand)
        return;
    element.native->UpdateClient({&rect, 1});
}

void ShowPixels(WindowElement& element, const Framebuffer::DirtyRects& dirty) {
    if (dirty.count == 0 || !element.HasClient() || !element.native || element.paintsOnDemand)
        return;
    if (element.scale == 1) {
        element.native->UpdateClient({dirty.rects, std::size_t(dirty.count)});
        return;
    }
    TRect logical[Framebuffer::DirtyRects::kSlots];
    for (int i = 0; i < dirty.count; ++i)
        logical[i] = ToLogical(dirty.rects[i], element.scale);
    element.native->UpdateClient({logical, std::size_t(dirty.count)});
}

namespace {

// Draws what the GetDC contexts drew since the last paint into the band the
// framebuffer holds, each context's calls on a fresh context as they were.
bool ReplayOutsidePaint(WindowElement& element) {
    constexpr std::string_view kMark = "GetDC\n";
    std::string_view calls = element.outsidePaint.text();
    bool replayed = true;
    while (replayed && calls.substr(0, kMark.size()) == kMark) {
        calls.remove_prefix(kMark.size());
        // Without another mark, find gives npos and the rest is taken. In "GetDC\nA\nGetDC\nB\n",
        // the first pass replays "A\n" and the second "B\n".
        const std::size_t next = std::min(calls.find(kMark), calls.size());
        const HDC dc = CreateDC(&element.fb, nullptr, Real(element.scale));
        replayed = ReplayCalls(dc, calls.substr(0, next));
        DeleteDC(dc);
        calls.remove_prefix(next);
    }
    // No recorded calls is a success; text that does not begin with the mark is left over and
    // fails.
    return replayed && calls.empty();
}

} // namespace

// Runs the whole paint once per band: height 100 with 40 rows gives bands at 0, 40 and 80. A false
// from `take` stops it.
bool PaintInBands(WindowElement& element, int bandRows,
                  const std::function<bool(const Framebuffer&)>& take) {
    VERIFY(element.fb.banded() && bandRows > 0);
    const HWND handle = element.owner.HWindow;
    const COLORREF fill = element.hasBackground ? element.background : RGB(255, 255, 255);
    // Detached so that the repeated paints are not recorded once per band; put back at the end.
    Recorder* const recorder = std::exchange(element.recorder, nullptr);
    bool going = true;
    for (int top = 0; going && top < element.fb.height(); top += bandRows) {
        element.fb.holdRows(top, bandRows, fill);
        // Set directly, since Invalidate would also notify the backend for each band.
        element.invalid = true;
        element.invalidRect = ClientRect(element);
        element.erase = true;
        element.paintingBands = true;
        RunPendingPaint(element);
        // Only the address is compared here; a destroyed element must not be touched, not even to
        // restore its recorder.
        if (ElementOf(handle) != &element)
            return false;
        element.paintingBands = false;
        going = ReplayOutsidePaint(element) && take(element.fb);
    }
    element.paintingBands = false;
    element.fb.holdRows(0, 0);
    element.recorder = recorder;
    return going;
}

// `rect` counts rows from the top of the full surface, the raster from the first row held: in a
// band from row 40, row 50 is raster row 10.
void FillRect(Framebuffer& fb, const TRect& rect, COLORREF colour) {
    surface::Rasteriser(fb).fillBox(rect.left, rect.top - fb.top(), rect.right,
                                    rect.bottom - fb.top(), {colour, false});
}

} // namespace fw
