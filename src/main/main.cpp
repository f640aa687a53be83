// The program's main block: one application object, its message loop, its end.
#include "app/lumvexapp.h"
#include "framework/output_file.h"
#include "framework/qt/backend.h"
#include "framework/qt/desktop_identity.h"
#include "resources/lumvex_resources.h"

namespace lumvex {
extern const char kProgramIconSvg[]; // packaging/lumvex.svg, built in
}

int main(int argc, char** argv) {
    // A PDF being written when the program is interrupted leaves nothing.
    OutputFile::RemoveTemporariesOnSignals();
    lumvex::RegisterLumvexResources();
    fw::SetBackend(fw::qt::QtBackend());
    lumvex::TLumvexApp LumvexApp(argc, argv);
    fw::qt::SetDesktopIdentity("lumvex", LUMVEX_INSTALLED_ICON, lumvex::kProgramIconSvg);
    LumvexApp.Init("LumvexApp");
    return LumvexApp.Run();
}
