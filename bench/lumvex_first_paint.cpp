// The program's own start for start-up measurements: the same main block
// as the installed program, ended once the main window's first picture has
// reached the screen (closed as the person would close it).
#include "app/lumvexapp.h"
#include "automation/automation.h"
#include "framework/qt/backend.h"
#include "resources/lumvex_resources.h"

int main(int argc, char** argv) {
    lumvex::RegisterLumvexResources();
    fw::SetBackend(fw::qt::QtBackend());
    lumvex::TLumvexApp LumvexApp(argc, argv);
    LumvexApp.Init("LumvexApp");
    QuitAfterFirstPaint();
    LumvexApp.Run();
    return 0;
}
