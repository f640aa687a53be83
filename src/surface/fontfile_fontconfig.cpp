// The font file of a family as fontconfig picks it.
#include "surface/fontfile.h"

#include <cstdlib>
#include <memory>

#include <fontconfig/fontconfig.h>

namespace surface {

namespace {

// RAII for a fontconfig pattern.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Loads fontconfig's configuration once; it is released again at exit so
// that nothing of it outlives the program.
bool fontconfigReady() {
    static const bool ready = [] {
        if (FcInit() == FcFalse)
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

} // namespace

// The file fontconfig picks for a family, weight and slant.
void MatchFontFile(const std::string& family, bool bold, bool italic, std::string& path,
                   int& index) {
    path.clear();
    index = 0;
    if (!fontconfigReady())
        return;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return;
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return;
    path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
}

} // namespace surface
