// Where the font file of a family lives: fontconfig's choice on the desktop,
// one of the files bundled with the page in the browser.
#pragma once

#include <string>

namespace surface {

// The file and face index for `family` in the given weight and slant; `path`
// is left empty when there is no font at all.
void MatchFontFile(const std::string& family, bool bold, bool italic, std::string& path,
                   int& index);

#if !defined(__EMSCRIPTEN__)
// What fontconfig itself picks, always after starting it: the answer that
// MatchFontFile's faster way to the program's own faces must equal.
void MatchFontFileByFontconfig(const std::string& family, bool bold, bool italic, std::string& path,
                               int& index);
#endif

} // namespace surface
