// The application object: its main window is the plot window.
#include "app/lumvexapp.h"
#include "app/lumvexwin.h"

namespace lumvex {

void TLumvexApp::InitMainWindow() {
    MainWindow = new TLumvexWin(nullptr, MainWindowTitle);
}

} // namespace lumvex
