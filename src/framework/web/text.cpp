// Texts for the page: UTF-8 and JSON string literals.
#include "framework/web/text.h"

#include <cstdio>

#include "surface/codepage.h"

namespace fw::web {

// Windows-1252 text as UTF-8 for the page.
std::string Utf8(const std::string& ansi) {
    return Cp1252ToUtf8(ansi);
}

// A JSON string literal.
std::string Json(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char ch : utf8) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

} // namespace fw::web
