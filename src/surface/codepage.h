// Windows-1252 text: the byte encoding of every text the program draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of one Windows-1252 byte. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number.
char32_t Cp1252ToUnicode(std::uint8_t byte);

// Appends the UTF-8 form of one code point to `out`.
void AppendUtf8(std::string& out, char32_t codePoint);

// The UTF-8 form of Windows-1252 bytes (0xE4 becomes "ä").
std::string Cp1252ToUtf8(std::string_view bytes);
