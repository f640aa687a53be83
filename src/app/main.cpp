// The program's main block: one application object, its message loop, its end.
#include "app/lumvexapp.h"
#include "resources/lumvex_resources.h"

int main(int argc, char** argv) {
    lumvex::RegisterLumvexResources();
    lumvex::TLumvexApp LumvexApp(argc, argv);
    LumvexApp.Init("LumvexApp");
    LumvexApp.Run();
    return 0;
}
