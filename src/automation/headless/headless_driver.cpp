// The driver calls of the render tool on the headless backend that are its
// own: posted events and the client size. The rest (menu, mouse, dialog
// clicks) reach the core as from every backend without a toolkit
// (core_input.cpp); there is no print system here: a print job fails with
// the backend's message, wherever it was to go.
#include "automation/automation.h"

#include "framework/element.h"
#include "framework/headless/backend.h"

void ProcessPendingEvents() {
    while (fw::headless::RunPostedTasks()) {
    }
}

void SetClientSize(HWND window, std::int16_t w, std::int16_t h) {
    if (WindowElement* element = fw::ElementOf(window); element != nullptr && element->HasClient())
        fw::headless::SetClientSize(*element, w, h);
}
