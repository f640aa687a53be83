// The application object of the program: its main window is TLumvexWin. It
// owns the program-wide state and hands it to the main window.
#pragma once

#include "framework/application.h"
#include "model/state.h"

namespace lumvex {

class TLumvexApp : public TApplication {
public:
    using TApplication::TApplication;
    // Destroys the main window object, if it still exists, while the state
    // it works on is still there.
    ~TLumvexApp() override;
    void InitMainWindow() override;

    // The settings and the curve store of this run, from their start values.
    TZustand Zustand;
};

// The caption of the main window.
inline constexpr const char* MainWindowTitle = "Lumvexsches Strahlungsgesetz";

} // namespace lumvex
