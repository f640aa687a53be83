// The browser backend. Every element is a part of the page that page.js
// makes and shows, addressed by the window's handle: a window of its own is
// an in-page window (frame, caption, optional menu bar, canvas client area),
// a control an HTML control in its parent's client area, a dialog a modal
// in-page dialog. The page turns a person's input into events of five
// numbers; the event loop below waits for them (ASYNCIFY) and hands each to
// the core, as the desktop backend hands it Qt's events. Before waiting,
// every pending paint runs and its pixels go to the canvases.
#include "framework/web/backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <emscripten.h>

#include "framework/accessible.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/printer.h"
#include "framework/resource.h"
#include "surface/codepage.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"

// --- The page's side (page.js) ----------------------------------------------------------

// clang-format off
EM_JS(void, lv_make_window, (int h, int kind, int parent, const char* title, const char* menu,
                             int fixed), {
    LumvexPage.makeWindow(h, kind, parent, UTF8ToString(title), UTF8ToString(menu), !!fixed);
});
EM_JS(void, lv_make_scroll_bar, (int h, int parent, int horizontal), {
    LumvexPage.makeScrollBar(h, parent, !!horizontal);
});
EM_JS(void, lv_make_button, (int h, int parent, const char* text, int isDefault), {
    LumvexPage.makeButton(h, parent, UTF8ToString(text), !!isDefault);
});
EM_JS(void, lv_make_dialog, (int h, int owner, const char* title, const char* controls,
                             int fontPx), {
    LumvexPage.makeDialog(h, owner, UTF8ToString(title), UTF8ToString(controls), fontPx);
});
EM_JS(void, lv_destroy, (int h), { LumvexPage.destroy(h); });
EM_JS(void, lv_show, (int h, int cmd), { LumvexPage.show(h, cmd); });
EM_JS(int, lv_is_visible, (int h), { return LumvexPage.isVisible(h) ? 1 : 0; });
EM_JS(void, lv_outer_rect, (int h, int* out), {
    const r = LumvexPage.outerRect(h);
    HEAP32.set(r, out >> 2);
});
EM_JS(void, lv_place, (int h, int move, int size, int x, int y, int w, int ht), {
    LumvexPage.place(h, !!move, !!size, x, y, w, ht);
});
EM_JS(void, lv_raise, (int h), { LumvexPage.raise(h); });
EM_JS(void, lv_client_size, (int h, int* out), {
    const s = LumvexPage.clientSize(h);
    HEAP32.set(s, out >> 2);
});
// `pixels`: the opaque block of w x ht words to show at (x, y) of the
// canvas, which has the framebuffer's size; 0 when the canvas changed its
// size and wants the whole framebuffer.
EM_JS(int, lv_blit, (int h, const void* pixels, int fbWidth, int fbHeight, int x, int y, int w,
                     int ht), {
    return LumvexPage.blit(h, HEAPU8, pixels, fbWidth, fbHeight, x, y, w, ht) ? 1 : 0;
});
EM_JS(void, lv_scroll_model, (int h, int lo, int hi, int pos), {
    LumvexPage.scrollModel(h, lo, hi, pos);
});
EM_JS(void, lv_focus_control, (int h, int index), { LumvexPage.focusControl(h, index); });
EM_JS(int, lv_focused_control, (int h), { return LumvexPage.focusedControl(h); });
EM_JS(void, lv_show_checked, (int h, int index, int checked), {
    LumvexPage.showChecked(h, index, !!checked);
});
EM_JS(int, lv_focused_window, (), { return LumvexPage.focusedWindow(); });
EM_JS(void, lv_message_box, (const char* text, const char* caption, int warning), {
    LumvexPage.messageBox(UTF8ToString(text), UTF8ToString(caption), !!warning);
});
EM_JS(void, lv_page_message, (const char* text, int error), {
    LumvexPage.pageMessage(UTF8ToString(text), !!error);
});
EM_JS(void, lv_print_page, (const void* pixels, int w, int h, const char* title), {
    LumvexPage.printPage(HEAPU8, pixels, w, h, UTF8ToString(title));
});
EM_JS(void, lv_accessible_text, (int h, const char* name, const char* description), {
    LumvexPage.accessibleText(h, UTF8ToString(name), UTF8ToString(description));
});
EM_JS(void, lv_check_menu_item, (int h, int command, int checked), {
    LumvexPage.checkMenuItem(h, command, !!checked);
});
EM_JS(void, lv_print_command, (int h, int command), { LumvexPage.printCommand(h, command); });
EM_JS(void, lv_pointer_note, (int h, int x, int y, const char* lines), {
    LumvexPage.pointerNote(h, x, y, JSON.parse(UTF8ToString(lines)));
});
EM_JS(void, lv_hide_pointer_note, (int h), { LumvexPage.hidePointerNote(h); });
EM_JS(void, lv_set_client_size, (int h, int w, int ht), { LumvexPage.setClientSize(h, w, ht); });
EM_JS(double, lv_device_pixel_ratio, (), { return LumvexPage.devicePixelRatio(); });
EM_JS(void, lv_ended, (), { LumvexPage.ended(); });
EM_JS(int, lv_has_event, (), { return LumvexPage.hasEvent() ? 1 : 0; });
EM_ASYNC_JS(void, lv_next_event, (int* out), {
    const e = await LumvexPage.nextEvent();
    HEAP32.set(e, out >> 2);
});
EM_ASYNC_JS(void, lv_yield, (), { await new Promise(resolve => setTimeout(resolve, 0)); });
// clang-format on

namespace fw::web {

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

// Windows-1252 text as UTF-8 for the page.
std::string Utf8(const std::string& ansi) {
    return Cp1252ToUtf8(ansi);
}

// A JSON string literal.
std::string Json(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char ch : utf8) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

// The menu as JSON: [{text, id, popup: [...]}, null for a separator].
std::string MenuJson(std::span<const TMenuItemTemplate> items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ",";
        const TMenuItemTemplate& item = items[i];
        if (item.text == nullptr) {
            out += "null";
            continue;
        }
        out += "{\"text\":" + Json(Utf8(item.text)) + ",\"id\":" + std::to_string(item.id);
        if (!item.popup.empty())
            out += ",\"popup\":" + MenuJson(item.popup);
        out += "}";
    }
    return out + "]";
}

// The page's state on the program's side: the queue of events and tasks,
// the windows whose pixels must go to the screen, whether the loop ends.
struct Loop {
    TaskQueue tasks;
    std::map<HWND, std::vector<TRect>> dirty;
    bool quit = false;
    int exitCode = 0;
    bool boxOpen = false;
};

Loop& TheLoop() {
    static Loop loop;
    return loop;
}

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

// Runs every pending paint and hands the changed pixels to the canvases.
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

// One turn of the loop: the posted tasks, the screens, then one event of
// the page (waiting for it only when `wait` is set and no task ran: a task
// may have ended what the caller waits for, such as a modal dialog).
void Turn(bool wait) {
    Loop& loop = TheLoop();
    const bool ran = loop.tasks.RunAll();
    FlushScreens();
    if (ran || !loop.tasks.Empty())
        return;
    if (!wait && lv_has_event() == 0)
        return;
    int data[5] = {};
    lv_next_event(data);
    HandleEvent({data[0], data[1], data[2], data[3], data[4]});
}

// --- Native parts ----------------------------------------------------------------------

// What a window and a dialog on the page share: the
// handle of the page's element, its visibility, outer rectangle and stacking.
template <class Native> class PageNative : public Native {
public:
    bool IsVisible() const override { return handle_ != 0 && lv_is_visible(int(handle_)) != 0; }
    std::uint16_t State() const override { return sizeNormal; }
    TRect OuterRect() const override {
        int r[4] = {};
        if (handle_ != 0)
            lv_outer_rect(int(handle_), r);
        return {std::int16_t(r[0]), std::int16_t(r[1]), std::int16_t(r[2]), std::int16_t(r[3])};
    }
    TPoint OuterSize() const override {
        const TRect r = OuterRect();
        return {std::int16_t(r.right - r.left), std::int16_t(r.bottom - r.top)};
    }
    void Raise() override {
        if (handle_ != 0)
            lv_raise(int(handle_));
    }

protected:
    HWND handle_ = 0;
};

class WebWindow : public PageNative<NativeWindow> {
public:
    explicit WebWindow(WindowElement& element) : element_(element) {}
    ~WebWindow() override {
        if (handle_ != 0) {
            TheLoop().dirty.erase(handle_);
            lv_destroy(int(handle_));
        }
    }

    void SetHandle(HWND handle) override {
        if (handle == 0 && handle_ != 0) {
            TheLoop().dirty.erase(handle_);
            lv_destroy(int(handle_));
        }
        // The core placed the element before its handle existed.
        const bool made = handle != 0 && handle_ == 0;
        if (made)
            Make(handle);
        handle_ = handle;
        if (made)
            ApplyOuterGeometry(true, true);
    }
    void Show(std::int16_t showCmd) override {
        if (handle_ == 0)
            return;
        lv_show(int(handle_), showCmd);
        // The page shows an owned window over its owner at once.
        if (showCmd != sw_Hide && element_.kind == WindowElement::Kind::TopLevel)
            ShowPendingOwnedWindows(element_.owner);
    }
    // A fixed window's outer size is its client area in the classic frame
    // (a 20-pixel caption, 1-pixel borders), whatever the page's caption.
    TPoint OuterSize() const override {
        if (IsFixedSize(element_.owner) && element_.HasClient()) {
            const TPoint client = ClientSize();
            return {std::int16_t(client.x + 2), std::int16_t(client.y + 21)};
        }
        return PageNative::OuterSize();
    }
    void ApplyOuterGeometry(bool move, bool size) override {
        if (handle_ == 0)
            return;
        const TWindowAttr& a = element_.owner.Attr;
        lv_place(int(handle_), move, size, a.X, a.Y, a.W, a.H);
        SyncClientSize(element_);
    }
    TPoint ClientSize() const override {
        int s[2] = {};
        if (handle_ != 0 && element_.HasClient())
            lv_client_size(int(handle_), s);
        return {std::int16_t(s[0]), std::int16_t(s[1])};
    }
    // The page's device pixels per CSS pixel: the canvas gets that many
    // pixels, so the plot is drawn crisp on every screen.
    double DeviceScale() const override { return element_.HasClient() ? DevicePixelRatio() : 1.0; }
    void UpdateClient(std::span<const TRect> rects) override {
        if (handle_ == 0)
            return;
        std::vector<TRect>& pending = TheLoop().dirty[handle_];
        pending.insert(pending.end(), rects.begin(), rects.end());
    }
    // The canvas is an image with that name and description; a scroll bar
    // a slider with that name and the description as its value's text.
    void SetAccessibleText(const std::string& utf8Name,
                           const std::string& utf8Description) override {
        if (handle_ != 0)
            lv_accessible_text(int(handle_), utf8Name.c_str(), utf8Description.c_str());
    }
    void CheckMenuItem(std::uint16_t id, bool checked) override {
        if (handle_ != 0)
            lv_check_menu_item(int(handle_), id, checked);
    }
    // The read-out beside the pointer: an element over the page (page.js),
    // its lines as [{text, colour: "#rrggbb"}].
    void ShowPointerNote(TPoint client, std::span<const PointerNoteLine> lines) override {
        if (handle_ == 0 || !element_.HasClient())
            return;
        static std::string json;
        json = "[";
        for (const PointerNoteLine& line : lines) {
            char colour[8];
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", GetRValue(line.colour),
                          GetGValue(line.colour), GetBValue(line.colour));
            json += (json.size() > 1 ? ",{\"text\":" : "{\"text\":") + Json(line.utf8Text) +
                    ",\"colour\":\"" + colour + "\"}";
        }
        json += "]";
        lv_pointer_note(int(handle_), client.x, client.y, json.c_str());
    }
    void HidePointerNote() override {
        if (handle_ != 0)
            lv_hide_pointer_note(int(handle_));
    }

protected:
    virtual void Make(HWND handle) {
        TWindow& window = element_.owner;
        const int parent = window.Parent != nullptr ? int(window.Parent->HWindow) : 0;
        const TMenuTemplate* menu = MenuFromHandle(window.Attr.Menu);
        const std::string menuJson = menu != nullptr ? MenuJson(menu->items) : "null";
        const int kind = element_.kind == WindowElement::Kind::TopLevel ? 0
                         : element_.kind == WindowElement::Kind::Owned  ? 1
                                                                        : 2;
        lv_make_window(int(handle), kind, parent, Utf8(window.Attr.Title).c_str(), menuJson.c_str(),
                       IsFixedSize(window));
    }

    WindowElement& element_;
};

class WebScrollBar final : public WebWindow {
public:
    WebScrollBar(WindowElement& element, TScrollBar& bar) : WebWindow(element), bar_(bar) {}
    void ControlChanged() override {
        if (handle_ == 0)
            return;
        std::int16_t lo = 0, hi = 0;
        bar_.GetRange(lo, hi);
        lv_scroll_model(int(handle_), lo, hi, bar_.GetPosition());
    }

private:
    void Make(HWND handle) override {
        lv_make_scroll_bar(int(handle), int(bar_.Parent->HWindow), bar_.IsHorizontal());
        handle_ = handle;
        ControlChanged();
    }
    TScrollBar& bar_;
};

class WebButton final : public WebWindow {
public:
    WebButton(WindowElement& element, TButton& button) : WebWindow(element), button_(button) {}
    // The page's button is pressed as by a person: its notification follows.
    void Click() override { button_.Notify(); }

private:
    void Make(HWND handle) override {
        lv_make_button(int(handle), int(button_.Parent->HWindow), Utf8(button_.Attr.Title).c_str(),
                       button_.IsDefault());
    }
    TButton& button_;
};

// The pixels of a font's point size at the page's 96 dpi, rounded.
int PagePixels(int pointSize) {
    return (std::max(pointSize, 1) * 96 + 36) / 72;
}

const char* KindName(TControlKind kind) {
    switch (kind) {
    case TControlKind::PushButton:
        return "push";
    case TControlKind::DefPushButton:
        return "default";
    case TControlKind::AutoRadioButton:
        return "radio";
    case TControlKind::GroupBox:
        return "group";
    }
    return "push";
}

class WebDialog final : public PageNative<NativeDialog> {
public:
    WebDialog(WindowElement& element, const TDialogTemplate& tmpl)
        : element_(element), template_(tmpl) {}
    ~WebDialog() override {
        if (handle_ != 0)
            lv_destroy(int(handle_));
    }

    void SetHandle(HWND handle) override {
        if (handle == 0 && handle_ != 0)
            lv_destroy(int(handle_));
        if (handle != 0 && handle_ == 0)
            Make(handle);
        handle_ = handle;
    }
    void Show(std::int16_t showCmd) override {
        if (handle_ != 0)
            lv_show(int(handle_), showCmd);
    }
    void ApplyOuterGeometry(bool, bool) override {}
    TPoint ClientSize() const override { return {0, 0}; }
    void UpdateClient(std::span<const TRect>) override {}

    void RunModal() override {
        ended_ = false;
        if (handle_ != 0)
            lv_show(int(handle_), sw_ShowNormal);
        while (!ended_ && !TheLoop().quit)
            Turn(true);
        if (handle_ != 0)
            lv_show(int(handle_), sw_Hide);
    }
    void EndModal() override { ended_ = true; }
    bool CanFocusControl(std::size_t index) const override {
        return index < element_.controls.size() &&
               element_.controls[index].item->kind != TControlKind::GroupBox;
    }
    std::ptrdiff_t FocusedControl() const override {
        return handle_ != 0 ? lv_focused_control(int(handle_)) : -1;
    }
    void FocusControl(std::size_t index, bool) override {
        if (handle_ != 0)
            lv_focus_control(int(handle_), int(index));
    }
    void ClickControl(std::size_t index) override {
        if (index >= element_.controls.size())
            return;
        const TDialogItemTemplate& item = *element_.controls[index].item;
        if (item.kind == TControlKind::GroupBox)
            return;
        if (item.kind == TControlKind::AutoRadioButton)
            ChooseRadio(element_, index);
        NotifyDialog(element_, item.id);
    }
    void ShowChecked(std::size_t index, bool checked) override {
        if (handle_ != 0)
            lv_show_checked(int(handle_), int(index), checked);
    }

private:
    void Make(HWND handle) {
        const DialogUnits units =
            DialogUnits::OfFace(template_.fontFace, PagePixels(template_.pointSize));
        std::string controls = "[";
        for (std::size_t i = 0; i < element_.controls.size(); ++i) {
            const TDialogItemTemplate& item = *element_.controls[i].item;
            if (i > 0)
                controls += ",";
            controls += "{\"kind\":\"" + std::string(KindName(item.kind)) +
                        "\",\"text\":" + Json(Utf8(item.text != nullptr ? item.text : "")) +
                        ",\"x\":" + std::to_string(units.X(item.x)) +
                        ",\"y\":" + std::to_string(units.Y(item.y)) +
                        ",\"w\":" + std::to_string(units.X(item.cx)) +
                        ",\"h\":" + std::to_string(units.Y(item.cy)) +
                        ",\"id\":" + std::to_string(item.id) + "}";
        }
        controls += "],\"width\":" + std::to_string(units.X(template_.cx)) +
                    ",\"height\":" + std::to_string(units.Y(template_.cy));
        TWindow& owner = element_.owner;
        const int parent = owner.Parent != nullptr ? int(owner.Parent->HWindow) : 0;
        lv_make_dialog(int(handle), parent, Utf8(owner.Attr.Title).c_str(),
                       ("{\"controls\":" + controls + "}").c_str(),
                       PagePixels(template_.pointSize));
    }

    WindowElement& element_;
    const TDialogTemplate& template_;
    bool ended_ = false;
};

// Printing: the page, painted at 150 dots per inch on an A4 page with 1 cm
// margins, goes to the browser's print dialog as one image.
class WebPrintDestination final : public PrintDestination {
public:
    bool Prepare(TWindow*) override { return true; }
    void Setup(TWindow*) override {
        ShowPageMessage("Den Drucker wählt der Druckdialog des Browsers.", false);
    }
    bool Print(const PrintJob& job) override {
        // A4 less 1 cm on every side, at 150 dots per inch.
        constexpr int kWidth = 1122, kHeight = 1636;
        std::unique_ptr<Framebuffer> page = job.renderPage(1, kWidth, kHeight);
        if (!page) {
            job.fail("Die Seite ließ sich nicht zeichnen.");
            return false;
        }
        lv_print_page(page->data(), page->width(), page->height(), job.utf8Name.c_str());
        return true;
    }
    bool PrintToFile(const PrintJob& job, const std::string&) override {
        job.fail(kNoFiles);
        return false;
    }
    bool PrintInto(const PrintJob& job, OutputFile&) override {
        job.fail(kNoFiles);
        return false;
    }

private:
    static constexpr const char* kNoFiles =
        "Drucken in eine Datei gibt es im Browser nicht; bitte „Drucken...“ wählen.";
};

class Backend final : public fw::Backend {
public:
    void Start(int&, char**) override {}
    void SetApplicationName(const std::string&) override {}

    std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) override {
        return std::make_unique<WebWindow>(element);
    }
    std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar& bar) override {
        return std::make_unique<WebScrollBar>(element, bar);
    }
    std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) override {
        return std::make_unique<WebButton>(element, button);
    }
    std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element,
                                             const TDialogTemplate& dialog) override {
        return std::make_unique<WebDialog>(element, dialog);
    }

    int RunEventLoop() override {
        Loop& loop = TheLoop();
        while (!loop.quit)
            Turn(true);
        FlushScreens();
        lv_ended();
        return loop.exitCode;
    }
    void QuitEventLoop(int code) override {
        TheLoop().quit = true;
        TheLoop().exitCode = code;
    }
    void Post(std::function<void()> task) override { TheLoop().tasks.Post(std::move(task)); }
    void DeletePending() override {}
    TWindow* FocusedWindow() override { return WindowFromHandle(HWND(lv_focused_window())); }

    void MessageBox(HWND, const std::string& utf8Text, const std::string& utf8Caption,
                    bool warning) override {
        Loop& loop = TheLoop();
        loop.boxOpen = true;
        lv_message_box(utf8Text.c_str(), utf8Caption.c_str(), warning);
        while (loop.boxOpen && !loop.quit)
            Turn(true);
    }
    std::unique_ptr<PrintDestination> MakePrintDestination() override {
        return std::make_unique<WebPrintDestination>();
    }
};

} // namespace

fw::Backend& WebBackend() {
    static Backend backend;
    return backend;
}

double DevicePixelRatio() {
    return std::clamp(lv_device_pixel_ratio(), 1.0, 8.0);
}

void ShowPageMessage(const std::string& utf8Text, bool error) {
    lv_page_message(utf8Text.c_str(), error);
}

void SetClientSize(TWindow& window, std::int16_t w, std::int16_t h) {
    WindowElement* element = window.Element();
    if (element == nullptr || window.HWindow == 0)
        return;
    lv_set_client_size(int(window.HWindow), w, h);
    SyncClientSize(*element);
}

void SetPrintCommand(TWindow& window, std::uint16_t command) {
    if (window.HWindow != 0)
        lv_print_command(int(window.HWindow), command);
}

void YieldToPage() {
    lv_yield();
}

void ProcessPendingEvents() {
    Loop& loop = TheLoop();
    do {
        Turn(false);
    } while (!loop.quit && (!loop.tasks.Empty() || lv_has_event() != 0));
    FlushScreens();
}

} // namespace fw::web
