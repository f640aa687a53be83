// The program's main block: one application object, its message loop, its end.
#include <cstdlib>

#include "app/lumvexapp.h"
#include "framework/automation.h"
#include "resources/lumvex_resources.h"

int main(int argc, char** argv) {
    lumvex::RegisterLumvexResources();
    lumvex::TLumvexApp LumvexApp(argc, argv);
    LumvexApp.Init("LumvexApp");
    // For start-up measurements: end once the first picture is on the screen.
    if (const char* quit = std::getenv("LUMVEX_QUIT_AFTER_FIRST_PAINT"); quit != nullptr && *quit)
        QuitAfterFirstPaint();
    LumvexApp.Run();
    return 0;
}
