// The calls of the page's side (page.js) that the browser backend makes:
// windows, controls and dialogs made, shown, placed and destroyed by the
// window's handle, pixels copied to a canvas, the page's messages, and the
// queue of the page's events. Texts are UTF-8; rectangles and sizes come
// back through `out` (four or two ints).
#pragma once

extern "C" {
void lv_make_window(int h, int kind, int parent, const char* title, const char* menu, int fixed);
void lv_make_scroll_bar(int h, int parent, int horizontal);
void lv_make_button(int h, int parent, const char* text, int isDefault);
void lv_make_dialog(int h, int owner, const char* title, const char* controls, int fontPx);
void lv_destroy(int h);
void lv_show(int h, int cmd);
int lv_is_visible(int h);
void lv_outer_rect(int h, int* out);
void lv_place(int h, int move, int size, int x, int y, int w, int ht);
void lv_raise(int h);
void lv_client_size(int h, int* out);
int lv_blit(int h, const void* pixels, int fbWidth, int fbHeight, int x, int y, int w, int ht);
void lv_scroll_model(int h, int lo, int hi, int pos);
void lv_focus_control(int h, int index);
int lv_focused_control(int h);
void lv_show_checked(int h, int index, int checked);
int lv_focused_window();
void lv_message_box(const char* text, const char* caption, int warning);
void lv_page_message(const char* text, int error);
void lv_take_input(int on);
void lv_print_page(const void* pixels, int w, int h, const char* title);
void lv_accessible_text(int h, const char* name, const char* description);
void lv_check_menu_item(int h, int command, int checked);
void lv_print_command(int h, int command);
void lv_pointer_note(int h, int x, int y, const char* lines);
void lv_hide_pointer_note(int h);
void lv_set_client_size(int h, int w, int ht);
double lv_device_pixel_ratio();
void lv_ended();
int lv_has_event();
}

namespace fw::web {
// Waits for the page's next event (without blocking the browser) and puts
// its five numbers into `out`.
void NextPageEvent(int* out);
} // namespace fw::web
