// The calls of accessible.h, handed to the window's native part.
#include "framework/accessible.h"

#include "framework/element.h"

namespace fw {

namespace {

// Gives null both for a handle without an element and for an element that has no native part, so
// each call below does nothing in either case. The pointer is borrowed: the element owns the
// native part, so it is looked up afresh for every call and not kept.
NativeWindow* NativeOf(HWND window) {
    WindowElement* element = ElementOf(window);
    return element != nullptr ? element->native.get() : nullptr;
}

} // namespace

void SetAccessibleText(HWND window, const std::string& utf8Name,
                       const std::string& utf8Description) {
    if (NativeWindow* native = NativeOf(window))
        native->SetAccessibleText(utf8Name, utf8Description);
}

void CheckMenuItem(HWND window, std::uint16_t id, bool checked) {
    if (NativeWindow* native = NativeOf(window))
        native->CheckMenuItem(id, checked);
}

void ShowPointerNote(HWND window, TPoint client, std::span<const PointerNoteLine> lines) {
    if (NativeWindow* native = NativeOf(window))
        native->ShowPointerNote(client, lines);
}

void HidePointerNote(HWND window) {
    if (NativeWindow* native = NativeOf(window))
        native->HidePointerNote();
}

} // namespace fw
