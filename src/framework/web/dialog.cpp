// The browser backend's dialogs: a modal in-page dialog with its controls
// placed in dialog units of its font at the page's 96 dpi; its modal loop
// turns the page's event loop until the dialog ends.
#include <algorithm>
#include <string>

#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/resource.h"
#include "framework/web/loop.h"
#include "framework/web/native.h"
#include "framework/web/text.h"

namespace fw::web {

namespace {

// The pixels of a font's point size at the page's 96 dpi, rounded.
int PagePixels(int pointSize) {
    // A point is 96/72 pixels; adding 36, half the divisor, rounds to the nearest whole pixel. For
    // 8 points, (768 + 36) / 72 gives 11. Sizes below 1 count as 1 point, which gives 1 pixel.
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
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "push";
}

// Keeps references to the element and the template, so both must outlive it. The page's dialog is
// not made by the constructor but by SetHandle, once there is a handle to address it by.
class WebDialog final : public PageNative<NativeDialog> {
public:
    WebDialog(WindowElement& element, const TDialogTemplate& tmpl)
        : element_(element), template_(tmpl) {}
    ~WebDialog() override {
        if (handle_ != 0)
            lv_destroy(int(handle_));
    }

    // Going from 0 to a handle makes the page's dialog, going back to 0 destroys it. Storing the 0
    // keeps the destructor from destroying it a second time.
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

    // Clearing ended_ first lets the same dialog run again. The handle is tested anew after the
    // loop because an event handled in a turn may have reset it. The dialog is hidden at the end,
    // not destroyed.
    void RunModal() override {
        ended_ = false;
        if (handle_ != 0)
            lv_show(int(handle_), sw_ShowNormal);
        while (!ended_ && !TheLoop().quit)
            Turn(true);
        if (handle_ != 0)
            lv_show(int(handle_), sw_Hide);
    }
    // Does not return control by itself: RunModal sees the flag once the current turn is over.
    void EndModal() override { ended_ = true; }
    bool CanFocusControl(std::size_t index) const override {
        return CanFocusModelControl(element_, index);
    }
    std::ptrdiff_t FocusedControl() const override {
        return handle_ != 0 ? lv_focused_control(int(handle_)) : -1;
    }
    void FocusControl(std::size_t index, bool) override {
        if (handle_ != 0)
            lv_focus_control(int(handle_), int(index));
    }
    void ClickControl(std::size_t index) override { ClickModelControl(element_, index); }
    void ShowChecked(std::size_t index, bool checked) override {
        if (handle_ != 0)
            lv_show_checked(int(handle_), int(index), checked);
    }

private:
    // Describes the dialog to the page as JSON. Controls are written in the order of
    // element_.controls, so an index in the page's events and in the calls above means the same
    // control on both sides. The handle is a parameter because handle_ is not set yet.
    void Make(HWND handle) {
        const DialogUnits units =
            DialogUnits::OfFace(template_.fontFace, PagePixels(template_.pointSize));
        std::string controls = "[";
        for (std::size_t i = 0; i < element_.controls.size(); ++i) {
            const TDialogItemTemplate& item = *element_.controls[i].item;
            if (i > 0)
                controls += ",";
            // The text gets no quotes here, unlike the kind, because Json supplies them; a null
            // text is sent as an empty one.
            controls += "{\"kind\":\"" + std::string(KindName(item.kind)) +
                        "\",\"text\":" + Json(Utf8(item.text != nullptr ? item.text : "")) +
                        ",\"x\":" + std::to_string(units.X(item.x)) +
                        ",\"y\":" + std::to_string(units.Y(item.y)) +
                        ",\"w\":" + std::to_string(units.X(item.cx)) +
                        ",\"h\":" + std::to_string(units.Y(item.cy)) +
                        ",\"id\":" + std::to_string(item.id) + "}";
        }
        // Closes the array and adds the size as further members; the call below puts the opening
        // brace and the "controls" key in front and the closing brace behind.
        controls += "],\"width\":" + std::to_string(units.X(template_.cx)) +
                    ",\"height\":" + std::to_string(units.Y(template_.cy));
        TWindow& owner = element_.owner;
        // 0 tells the page that the dialog has no parent window.
        const int parent = owner.Parent != nullptr ? int(owner.Parent->HWindow) : 0;
        lv_make_dialog(int(handle), parent, Utf8(owner.Attr.Title).c_str(),
                       ("{\"controls\":" + controls + "}").c_str(),
                       PagePixels(template_.pointSize));
    }

    WindowElement& element_;
    const TDialogTemplate& template_;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<NativeDialog> MakeWebDialog(WindowElement& element, const TDialogTemplate& dialog) {
    return std::make_unique<WebDialog>(element, dialog);
}

} // namespace fw::web
