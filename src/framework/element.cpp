// Window elements: making the element of a plain window through the
// backend with its class record, and following the client size: the
// framebuffer keeps its old pixels or is repainted whole by the class's
// redraw styles, and the window gets its size message. Enter's default push
// button for windows that are not dialogs lives here too.
#include "framework/element.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/backend.h"
#include "framework/controls.h"

namespace {

// The largest framebuffer in device pixels (SetFramebufferLimit); no limit
// at start.
int gLimitSide = 0;
long long gLimitPixels = 0;

bool WithinFramebufferLimit(int width, int height, double scale) {
    if (gLimitSide <= 0)
        return true;
    const double w = std::nearbyint(width * scale);
    const double h = std::nearbyint(height * scale);
    return w <= gLimitSide && h <= gLimitSide && w * h <= double(gLimitPixels);
}

// The framebuffer follows a new client size (logical pixels) and device
// scale. With the class's redraw style for a changed direction, or a new
// scale, the whole area is repainted; otherwise the old pixels stay and only
// the uncovered strips are painted.
void ResizeFramebufferTo(WindowElement& element, int width, int height, double scale) {
    Framebuffer& fb = element.fb;
    const int oldW = element.clientWidth;
    const int oldH = element.clientHeight;
    const int oldDeviceW = fb.width();
    const int oldDeviceH = fb.height();
    const COLORREF fill = element.hasBackground ? element.background : RGB(255, 255, 255);
    const bool whole = fb.banded() || oldW == 0 || oldH == 0 || scale != element.scale ||
                       (width != oldW && (element.classStyle & cs_HRedraw)) ||
                       (height != oldH && (element.classStyle & cs_VRedraw));
    const int deviceW = int(std::nearbyint(width * scale));
    const int deviceH = int(std::nearbyint(height * scale));
    element.clientWidth = width;
    element.clientHeight = height;
    element.scale = scale;
    if (whole) {
        fb.resize(deviceW, deviceH, fill);
        fw::Invalidate(element, nullptr, true);
        return;
    }
    std::vector<std::uint32_t> old(fb.data(), fb.data() + std::size_t(oldDeviceW) * oldDeviceH);
    fb.resize(deviceW, deviceH, fill);
    const int w = std::min(oldDeviceW, deviceW);
    for (int y = 0; y < std::min(oldDeviceH, deviceH); ++y)
        std::copy_n(old.data() + std::size_t(y) * oldDeviceW, w,
                    fb.data() + std::size_t(y) * deviceW);
    (void)fb.takeDirty();
    if (width > oldW) {
        const TRect strip{std::int16_t(oldW), 0, std::int16_t(width), std::int16_t(height)};
        fw::Invalidate(element, &strip, true);
    }
    if (height > oldH) {
        const TRect strip{0, std::int16_t(oldH), std::int16_t(width), std::int16_t(height)};
        fw::Invalidate(element, &strip, true);
    }
}

// As ResizeFramebufferTo; when the memory for the new size cannot be had,
// the window keeps no pixels (so it holds no memory), is painted again once
// a later size fits, and the person is told.
void ResizeFramebuffer(WindowElement& element, int width, int height, double scale) {
    if (!WithinFramebufferLimit(width, height, scale)) {
        // Held empty until a size within the limit comes: a tool sizes its
        // window before it paints, and a size past the limit is never drawn.
        element.fb.resize(0, 0);
        element.clientWidth = 0;
        element.clientHeight = 0;
        element.scale = scale;
        fw::Invalidate(element, nullptr, true);
        return;
    }
    try {
        ResizeFramebufferTo(element, width, height, scale);
    } catch (const std::bad_alloc&) {
        element.fb.resize(0, 0);
        element.clientWidth = 0; // tried again at the next size
        element.clientHeight = 0;
        fw::Invalidate(element, nullptr, true);
        fw::ReportOutOfMemory(element.owner.HWindow);
    }
}

bool gOutOfMemoryPending = false; // one message at a time

void ApplyClass(TWindow& window, WindowElement& element) {
    TWndClass wc;
    window.GetWindowClass(wc);
    element.classStyle = wc.style;
    element.hasBackground = wc.hbrBackground > 0;
    if (element.hasBackground)
        element.background = GetSysColor(std::int16_t(wc.hbrBackground - 1));
}

} // namespace

WindowElement::WindowElement(TWindow& window, Kind k) : owner(window), kind(k) {}

WindowElement::~WindowElement() {
    if (native)
        native->SetHandle(0);
    for (const auto* list : {&usedDCs, &freeDCs})
        for (HDC dc : *list)
            DeleteDC(dc);
}

fw::NativeDialog& WindowElement::Dialog() const {
    return static_cast<fw::NativeDialog&>(*native);
}

namespace fw {

std::unique_ptr<WindowElement> MakeWindowElement(TWindow& window) {
    const bool child = (window.Attr.Style & ws_Child) && window.Parent != nullptr;
    WindowElement* parentElement = window.Parent != nullptr ? window.Parent->Element() : nullptr;
    if (child && (parentElement == nullptr || !parentElement->HasClient()))
        return nullptr;
    const auto kind = child                      ? WindowElement::Kind::Child
                      : parentElement != nullptr ? WindowElement::Kind::Owned
                                                 : WindowElement::Kind::TopLevel;
    auto element = std::make_unique<WindowElement>(window, kind);
    ApplyClass(window, *element);
    element->native = CurrentBackend().MakeWindow(*element);
    if (!element->native)
        return nullptr;
    element->native->ApplyOuterGeometry(true, true);
    return element;
}

bool IsFixedSize(const TWindow& window) {
    return !(window.Attr.Style & ws_ThickFrame);
}

bool InNormalState(const WindowElement& element) {
    return element.native && element.native->State() == sizeNormal;
}

void NotePosition(WindowElement& element) {
    const bool ownWindow = element.kind == WindowElement::Kind::TopLevel ||
                           element.kind == WindowElement::Kind::Owned ||
                           element.kind == WindowElement::Kind::Dialog;
    if (!ownWindow || !InNormalState(element))
        return;
    const TRect outer = element.native->OuterRect();
    element.owner.Attr.X = outer.left;
    element.owner.Attr.Y = outer.top;
}

void ShowPendingOwnedWindows(TWindow& owner) {
    std::vector<HWND> pending;
    for (const auto& child : owner.Children())
        if (const WindowElement* e = child->Element(); e != nullptr && e->showPending)
            pending.push_back(child->HWindow);
    for (const HWND handle : pending)
        if (TWindow* window = WindowFromHandle(handle); window != nullptr && window->Element()) {
            window->Element()->showPending = false;
            window->Show(window->Element()->pendingShowCmd);
        }
}

void SyncClientSize(WindowElement& element, bool stateChanged) {
    if (!element.HasClient() || !element.native)
        return;
    const TPoint size = element.native->ClientSize();
    const double scale = element.native->DeviceScale();
    const bool resized = size.x != element.clientWidth || size.y != element.clientHeight;
    if (resized || scale != element.scale)
        ResizeFramebuffer(element, size.x, size.y, scale);
    // Size messages start once the window exists with its children.
    if (element.owner.HWindow == 0 || (!resized && !stateChanged && element.sizeSent))
        return;
    element.sizeSent = true;
    // A drag of the left or top edge brings the resize before the move: the
    // size handler already sees the new position.
    NotePosition(element);
    TMessage msg;
    msg.Receiver = element.owner.HWindow;
    msg.Message = wm_Size;
    msg.WParam = element.native->State();
    msg.LParamLo = std::uint16_t(size.x);
    msg.LParamHi = std::uint16_t(size.y);
    element.owner.Dispatch(wm_First + wm_Size, msg);
}

void ReportOutOfMemory(HWND window) {
    if (gOutOfMemoryPending)
        return;
    try {
        // Shown from the event loop: the step that ran out may be a paint.
        CurrentBackend().Post([window] {
            gOutOfMemoryPending = false;
            ShowMessage(window, kOutOfMemoryText, "Lumvex", true);
        });
        gOutOfMemoryPending = true;
    } catch (const std::bad_alloc&) {
        // Not even the message fits; the step has been abandoned all the same.
    }
}

bool PressDefaultButton(TWindow& window) {
    for (const auto& child : window.Children()) {
        auto* button = dynamic_cast<TButton*>(child.get());
        if (button != nullptr && button->IsDefault() && IsWindowVisible(button->HWindow)) {
            button->Click();
            return true;
        }
    }
    return false;
}

} // namespace fw

void SetFramebufferLimit(int maxSide, long long maxPixels) {
    gLimitSide = maxSide;
    gLimitPixels = maxPixels;
}
