// The browser backend's event loop. The page turns a person's input into
// events of five numbers; the loop waits for them (ASYNCIFY) and hands each
// to the core, as the desktop backend hands it Qt's events. Before waiting,
// every pending paint runs and its pixels go to the canvases.
#include "framework/web/loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/web/page.h"
#include "surface/framebuffer.h"

namespace fw::web {

Loop& TheLoop() {
    static Loop loop;
    return loop;
}

namespace {

// The page's events: kind, window handle, three numbers.
enum EventKind {
    kMouse = 1,       // message | key state << 16, x, y (client pixels)
    kResized = 2,     // the client area changed size
    kMenu = 3,        // command id
    kScroll = 4,      // action code, thumb position
    kButton = 5,      // a click on a push button
    kDialogClick = 6, // control index
    kDialogKey = 7,   // DialogKey
    kClose = 8,       // the close box
    kEnter = 9,       // Enter in a window: its default push button
    kBoxClosed = 10,  // a message box was closed
};

struct Event {
    int kind, window, a, b, c;
};

void Dispatch(TWindow& window, std::uint16_t message, std::uint16_t wParam = 0,
              std::uint16_t lo = 0, std::uint16_t hi = 0) {
    TMessage msg;
    msg.Receiver = window.HWindow;
    msg.Message = message;
    msg.WParam = wParam;
    msg.LParamLo = lo;
    msg.LParamHi = hi;
    window.Dispatch(wm_First + message, msg);
}

// A mouse message to the window, or to the capture window while one is set
// (positions then in its client coordinates, which the page gives for every
// canvas alike as the same page point minus the canvas origin).
void SendPageMouse(WindowElement& element, int message, int x, int y, int keys) {
    DeliverMouse(MouseReceiver(element), std::uint16_t(message), std::uint16_t(keys),
                 std::int16_t(std::clamp(x, -32768, 32767)),
                 std::int16_t(std::clamp(y, -32768, 32767)));
}

void HandleEvent(const Event& e) {
    WindowElement* element = ElementOf(HWND(e.window));
    if (e.kind == kBoxClosed) {
        TheLoop().boxOpen = false;
        return;
    }
    if (element == nullptr)
        return;
    switch (e.kind) {
    case kMouse:
        SendPageMouse(*element, e.a & 0xFFFF, e.b, e.c, (e.a >> 16) & 0xFFFF);
        break;
    case kResized:
        SyncClientSize(*element);
        break;
    case kMenu:
        DeliverMenuCommand(element->owner, std::uint16_t(e.a));
        break;
    case kScroll:
        static_cast<TScrollBar&>(element->owner)
            .ScrollAction(std::uint16_t(e.a), std::int16_t(e.b));
        break;
    case kButton:
        static_cast<TButton&>(element->owner).Notify();
        break;
    case kDialogClick:
        if (e.a >= 0 && std::size_t(e.a) < element->controls.size())
            element->Dialog().ClickControl(std::size_t(e.a));
        break;
    case kDialogKey:
        HandleDialogKey(*element, DialogKey(e.a));
        break;
    case kClose:
        Dispatch(element->owner, wm_Close);
        break;
    case kEnter:
        PressDefaultButton(element->owner);
        break;
    default:
        break;
    }
}

// The block of `width` x `height` pixels at (left, top) of the framebuffer,
// its rows one after the other and each word opaque (alpha 0xFF), as the
// canvas takes it; the memory is reused by the next call.
const std::uint32_t* OpaqueBlock(const Framebuffer& fb, int left, int top, int width, int height) {
    static std::vector<std::uint32_t> block;
    block.resize(std::size_t(width) * std::size_t(height));
    std::uint32_t* to = block.data();
    for (int y = top; y < top + height; ++y) {
        const std::uint32_t* from = fb.data() + std::size_t(y) * fb.width() + left;
        for (int x = 0; x < width; ++x)
            *to++ = from[x] | 0xFF000000u;
    }
    return block.data();
}

} // namespace

void FlushScreens() {
    Loop& loop = TheLoop();
    while (!loop.dirty.empty()) {
        auto entry = loop.dirty.begin();
        const HWND window = entry->first;
        std::vector<TRect> rects = std::move(entry->second);
        loop.dirty.erase(entry);
        if (!PaintForScreen(window))
            continue;
        WindowElement* element = ElementOf(window);
        if (element == nullptr || element->fb.width() == 0 || element->fb.height() == 0)
            continue;
        const Framebuffer& fb = element->fb;
        const double scale = element->scale;
        // The rectangles are in client pixels, the framebuffer in device pixels.
        const auto down = [scale](int v) { return int(std::floor(v * scale)); };
        const auto up = [scale](int v) { return int(std::ceil(v * scale)); };
        for (const TRect& r : rects) {
            const int left = std::max(down(r.left), 0), top = std::max(down(r.top), 0);
            const int right = std::min(up(r.right), fb.width());
            const int bottom = std::min(up(r.bottom), fb.height());
            if (right <= left || bottom <= top)
                continue;
            const std::uint32_t* block = OpaqueBlock(fb, left, top, right - left, bottom - top);
            if (lv_blit(int(window), block, fb.width(), fb.height(), left, top, right - left,
                        bottom - top) == 0) {
                block = OpaqueBlock(fb, 0, 0, fb.width(), fb.height());
                lv_blit(int(window), block, fb.width(), fb.height(), 0, 0, fb.width(), fb.height());
            }
        }
    }
}

void Turn(bool wait) {
    Loop& loop = TheLoop();
    const bool ran = loop.tasks.RunAll();
    FlushScreens();
    if (ran || !loop.tasks.Empty())
        return;
    if (!wait && lv_has_event() == 0)
        return;
    int data[5] = {};
    NextPageEvent(data);
    HandleEvent({data[0], data[1], data[2], data[3], data[4]});
}

} // namespace fw::web
