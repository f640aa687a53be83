// The application object of the program: its main window is TLumvexWin.
#pragma once

#include "framework/application.h"

namespace lumvex {

class TLumvexApp : public TApplication {
public:
    using TApplication::TApplication;
    void InitMainWindow() override;
};

// The caption of the main window.
inline constexpr const char* MainWindowTitle = "Lumvexsches Strahlungsgesetz";

} // namespace lumvex
