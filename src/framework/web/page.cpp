// The page's side of the browser backend as C functions: each calls the
// function of the same name of page.js (LumvexPage), the last two wait for
// the page without blocking the browser (ASYNCIFY).
#include "framework/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "framework/web/backend.h"
#include "framework/window.h"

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
EM_JS(void, lv_take_input, (int on), { LumvexPage.takeInput(!!on); });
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

// The backend's calls that are page calls alone live here: every program of
// the backend uses them, so the linker takes this file, and with it the
// page's functions above, into it. The waiting calls are called only here,
// where their import carries its name.
namespace fw::web {

double DevicePixelRatio() {
    return std::clamp(lv_device_pixel_ratio(), 1.0, 8.0);
}
void ShowPageMessage(const std::string& utf8Text, bool error) {
    lv_page_message(utf8Text.c_str(), error);
}
void SetPrintCommand(TWindow& window, std::uint16_t command) {
    if (window.HWindow != 0)
        lv_print_command(int(window.HWindow), command);
}
void TakeInput(bool on) {
    lv_take_input(on ? 1 : 0);
}
void YieldToPage() {
    lv_yield();
}

void NextPageEvent(int* out) {
    lv_next_event(out);
}

} // namespace fw::web
