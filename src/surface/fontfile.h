// Where the font file of a family lives: fontconfig's choice on the desktop,
// one of the files bundled with the page in the browser.
#pragma once

#include <string>

namespace surface {

// The file and face index for `family` in the given weight and slant; `path`
// is left empty when there is no font at all.
void MatchFontFile(const std::string& family, bool bold, bool italic, std::string& path,
                   int& index);

} // namespace surface
