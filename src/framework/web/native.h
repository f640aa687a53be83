// The native parts of the browser backend's elements: a window of its own
// (an in-page window with caption, optional menu bar and canvas client
// area), its controls (HTML controls in the client area), a modal in-page
// dialog, and the print destination (the browser's print dialog).
#pragma once

#include <memory>

#include "framework/backend.h"
#include "framework/printer.h"
#include "framework/web/page.h"

class TButton;
class TScrollBar;
struct TDialogTemplate;

namespace fw::web {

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

std::unique_ptr<NativeWindow> MakeWebWindow(WindowElement& element);
std::unique_ptr<NativeWindow> MakeWebScrollBar(WindowElement& element, TScrollBar& bar);
std::unique_ptr<NativeWindow> MakeWebButton(WindowElement& element, TButton& button);
std::unique_ptr<NativeDialog> MakeWebDialog(WindowElement& element, const TDialogTemplate& dialog);
std::unique_ptr<PrintDestination> MakeWebPrintDestination();

} // namespace fw::web
