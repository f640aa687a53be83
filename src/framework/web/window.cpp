// The browser backend's windows: a window of its own is an in-page window
// (frame, caption, optional menu bar, canvas client area) that page.js
// makes and shows by the window's handle; its scroll bar and push button
// are HTML controls in its client area.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "framework/accessible.h"
#include "framework/controls.h"
#include "framework/element.h"
#include "framework/resource.h"
#include "framework/web/backend.h"
#include "framework/web/loop.h"
#include "framework/web/native.h"
#include "framework/web/text.h"

namespace fw::web {

namespace {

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

} // namespace

std::unique_ptr<NativeWindow> MakeWebWindow(WindowElement& element) {
    return std::make_unique<WebWindow>(element);
}

std::unique_ptr<NativeWindow> MakeWebScrollBar(WindowElement& element, TScrollBar& bar) {
    return std::make_unique<WebScrollBar>(element, bar);
}

std::unique_ptr<NativeWindow> MakeWebButton(WindowElement& element, TButton& button) {
    return std::make_unique<WebButton>(element, button);
}

} // namespace fw::web
