// The font file of a family as fontconfig picks it. The program's own faces
// (the Liberation faces for the names it asks for) are found without
// starting fontconfig, whose start (reading its configuration and caches)
// is the largest part of a figure's time, where they lie where Debian's
// fonts-liberation2 puts them and nothing that commonly makes fontconfig
// choose another file is there (see OnlyPackagedFaces); fontconfig decides
// every other case.
#include "surface/fontfile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// Loads fontconfig's configuration once. It is not released at exit: the
// process ends there and the system takes the memory back at once.
bool fontconfigReady() {
    static const bool ready = FcInit() != FcFalse;
    return ready;
}

// --- The program's own faces --------------------------------------------------------

constexpr const char* kLiberationFolder = "/usr/share/fonts/truetype/liberation2/";

// A family the program asks for and the Liberation face fontconfig's
// standard configuration gives it (its metric aliases).
struct OwnFamily {
    const char* family; // lower case
    const char* face;   // the file name without style and extension
};
constexpr OwnFamily kOwnFamilies[] = {
    {"times new roman", "LiberationSerif"},
    {"liberation serif", "LiberationSerif"},
    {"arial", "LiberationSans"},
    {"liberation sans", "LiberationSans"},
};

// `text` in ASCII lower case, as fontconfig compares family names.
std::string Lowered(const std::string& text) {
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return lowered;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Whether a folder exists and holds anything.
bool HoldsAnything(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir.get()))
        if (std::string name = entry->d_name; name != "." && name != "..")
            return true;
    return false;
}

// Whether a font file's name is that of a real Arial or Times New Roman
// (arial.ttf, Arial Bold.ttf, times.ttf, TimesNewRoman.ttf): one an
// administrator copied would be fontconfig's choice for these names.
bool NamedLikeTheRealFaces(const std::string& file) {
    const std::string name = Lowered(file);
    return name.starts_with("arial") || name.starts_with("times");
}

// Whether any file under `folder`, at any depth (symbolic links to folders
// not followed), is named like a real Arial or Times New Roman.
bool HoldsRealFaces(const std::string& folder, int depth = 0) {
    constexpr int kDeepest = 8;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir || depth > kDeepest)
        return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type == DT_DIR ? HoldsRealFaces(folder + "/" + name, depth + 1)
                                    : NamedLikeTheRealFaces(name))
            return true;
    }
    return false;
}

// Whether every entry of fontconfig's system configuration folder is one
// a package puts there: a link to a file of the configurations packages
// bring (conf.avail), or its README. A file of the administrator's own
// could alias these names to other faces.
bool OnlyPackagedConfiguration() {
    constexpr const char* kConfigFolder = "/etc/fonts/conf.d";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(kConfigFolder), closedir);
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "README")
            continue;
        const std::string path = std::string(kConfigFolder) + "/" + name;
        char target[4096];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return false;
        const std::string to(target, std::size_t(length));
        if (!to.starts_with("../conf.avail/") && !to.starts_with("/etc/fonts/conf.avail/") &&
            !to.starts_with("/usr/share/fontconfig/conf.avail/"))
            return false;
    }
    return true;
}

// The value of an environment variable, or `otherwise` when it is unset
// or empty.
std::string Env(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

// Whether fontconfig runs on its system configuration alone and finds no
// fonts but the system's packages: no configuration or font folder of the
// user's or the administrator's, no file in /etc/fonts/conf.d but the
// packages' links, no file under /usr/share/fonts named like a real Arial
// or Times New Roman, and none of the packages that bring other faces of
// these names (the real Times New Roman and Arial, the older Liberation
// release, the croscore faces with the same metrics). A face of another
// file name that calls itself Arial is not looked for: that needs
// fontconfig's own start.
bool OnlyPackagedFaces() {
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (std::getenv(variable) != nullptr)
            return false;
    const std::string home = Env("HOME", "");
    if (home.empty())
        return false;
    const std::string config = Env("XDG_CONFIG_HOME", home + "/.config");
    const std::string data = Env("XDG_DATA_HOME", home + "/.local/share");
    for (const std::string& path : {config + "/fontconfig", home + "/.fonts.conf",
                                    home + "/.fonts.conf.d", std::string("/etc/fonts/local.conf"),
                                    std::string("/usr/share/fonts/truetype/msttcorefonts"),
                                    std::string("/usr/share/fonts/truetype/liberation"),
                                    std::string("/usr/share/fonts/truetype/croscore")})
        if (Exists(path))
            return false;
    for (const std::string& folder :
         {data + "/fonts", home + "/.fonts", std::string("/usr/local/share/fonts")})
        if (HoldsAnything(folder))
            return false;
    return OnlyPackagedConfiguration() && !HoldsRealFaces("/usr/share/fonts");
}

// The packaged file of one of the program's own families, or "" when the
// family is another or fontconfig has to decide.
std::string OwnFaceFile(const std::string& family, bool bold, bool italic) {
    const std::string wanted = Lowered(family);
    const auto own = std::find_if(std::begin(kOwnFamilies), std::end(kOwnFamilies),
                                  [&](const OwnFamily& f) { return wanted == f.family; });
    if (own == std::end(kOwnFamilies))
        return {};
    static const bool packagedOnly = OnlyPackagedFaces();
    if (!packagedOnly)
        return {};
    const char* style = bold && italic ? "BoldItalic"
                        : bold         ? "Bold"
                        : italic       ? "Italic"
                                       : "Regular";
    std::string path = std::string(kLiberationFolder) + own->face + "-" + style + ".ttf";
    return Exists(path) ? path : std::string();
}

} // namespace

// The file fontconfig picks for a family, weight and slant.
void MatchFontFile(const std::string& family, bool bold, bool italic, std::string& path,
                   int& index) {
    path = OwnFaceFile(family, bold, italic);
    index = 0;
    if (!path.empty())
        return;
    MatchFontFileByFontconfig(family, bold, italic, path, index);
}

void MatchFontFileByFontconfig(const std::string& family, bool bold, bool italic, std::string& path,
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
