// The program's resources: the menu LUMVEX and the dialog templates DIAL2
// (value ranges) and LINIEN_DIAL (line width). Texts are Windows-1252.
#pragma once

#include "framework/resource.h"

namespace lumvex {

extern const TMenuTemplate LumvexMenu;
extern const TDialogTemplate Dial2Dialog;
extern const TDialogTemplate LinienDialDialog;

// Registers the menu and both dialogs with the framework (idempotent).
void RegisterLumvexResources();

} // namespace lumvex
