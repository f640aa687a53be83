// Texts for the page: the program's Windows-1252 texts as UTF-8, and JSON
// string literals of them.
#pragma once

#include <string>

namespace fw::web {

// Windows-1252 text as UTF-8 for the page.
std::string Utf8(const std::string& ansi);

// A JSON string literal.
std::string Json(const std::string& utf8);

} // namespace fw::web
