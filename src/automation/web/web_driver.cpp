// The driver calls on the browser backend that are its own: the page's
// pending events and the client size. The rest (menu, mouse, dialog clicks)
// reach the core as from every backend without a toolkit (core_input.cpp).
// The page carries out the actions of its address with them, through the
// same applier as the render tool.
#include "automation/automation.h"

#include "framework/web/backend.h"
#include "framework/window.h"

void ProcessPendingEvents() {
    fw::web::ProcessPendingEvents();
}

void SetClientSize(HWND window, std::int16_t w, std::int16_t h) {
    if (TWindow* object = WindowFromHandle(window))
        fw::web::SetClientSize(*object, w, h);
}
