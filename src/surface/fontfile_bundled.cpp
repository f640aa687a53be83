// The font file of a family in the browser, where the page bundles the
// faces that fontconfig picks on the desktop and puts them under /fonts:
// the metric-compatible Liberation faces for Times New Roman and Arial, and
// DejaVu Sans, fontconfig's default face, for every other name.
#include "surface/fontfile.h"

#include <algorithm>
#include <cctype>

namespace surface {

namespace {

struct Alias {
    const char* family;
    const char* file;
};

constexpr Alias kAliases[] = {
    {"times new roman", "LiberationSerif-Regular.ttf"},
    {"liberation serif", "LiberationSerif-Regular.ttf"},
    {"times", "LiberationSerif-Regular.ttf"},
    {"arial", "LiberationSans-Regular.ttf"},
    {"liberation sans", "LiberationSans-Regular.ttf"},
    {"helvetica", "LiberationSans-Regular.ttf"},
};
constexpr const char* kDefaultFile = "DejaVuSans.ttf";
constexpr const char* kFolder = "/fonts/";

// `text` in ASCII lower case, as fontconfig compares family names.
std::string Lowered(const std::string& text) {
    std::string lowered = text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return lowered;
}

} // namespace

// Only the regular faces are bundled; weight and slant do not change the file.
void MatchFontFile(const std::string& family, bool /*bold*/, bool /*italic*/, std::string& path,
                   int& index) {
    const std::string wanted = Lowered(family);
    const char* file = kDefaultFile;
    for (const Alias& alias : kAliases)
        if (wanted == alias.family)
            file = alias.file;
    path = std::string(kFolder) + file;
    index = 0;
}

} // namespace surface
