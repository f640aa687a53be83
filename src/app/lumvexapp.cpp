// The application object: its main window is the plot window.
#include "app/lumvexapp.h"
#include "app/lumvexwin.h"

namespace lumvex {

TLumvexApp::~TLumvexApp() {
    delete MainWindow; // clears MainWindow
}

void TLumvexApp::InitMainWindow() {
    MainWindow = new TLumvexWin(nullptr, MainWindowTitle, Zustand);
}

} // namespace lumvex
