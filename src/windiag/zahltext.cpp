// German number texts, whatever the process's locale.
#include "windiag/zahltext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumvex {

namespace {

constexpr char kStrich[] = "\xE2\x80\x93";   // en dash: no value
constexpr char kMalZehn[] = " \xC2\xB7 10^"; // " · 10^"

// `v` rounded to `stellen` significant digits, as printf rounds: its
// digits, its sign and the power of ten of the first digit. One printf per
// number, whatever the process's locale (only the digits are read).
struct Ziffern {
    char ziffer[24] = {};
    int stellen = 0;
    int potenz = 0;
    bool negativ = false;
};

Ziffern Gerundet(double v, int stellen) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", stellen - 1, v);
    Ziffern z;
    z.negativ = text[0] == '-';
    const char* at = text;
    for (; *at != '\0' && *at != 'e'; ++at)
        if (*at >= '0' && *at <= '9')
            z.ziffer[z.stellen++] = *at;
    z.potenz = *at == 'e' ? std::atoi(at + 1) : 0;
    return z;
}

// Whether the rounded value is 0 as a double: it is, too, where its
// digits stand beyond the smallest double (their power of ten below
// 10^-308 as a divisor is infinite).
bool Null(const Ziffern& z) {
    bool ziffern = false;
    for (int i = 0; i < z.stellen; ++i)
        ziffern = ziffern || z.ziffer[i] != '0';
    return !ziffern || z.potenz - (z.stellen - 1) <= -309;
}

// The digits `von` .. `bis` (exclusive), zeros beyond the last.
void Anhaengen(std::string& s, const Ziffern& z, int von, int bis) {
    for (int i = von; i < bis; ++i)
        s += i < z.stellen ? z.ziffer[i] : '0';
}

// "d,dd" (mantissa) or, with the first digit's place `potenz`, the fixed
// form "0,00123", "26,9", "2550".
std::string Fest(const Ziffern& z, int potenz) {
    std::string s = z.negativ ? "-" : "";
    if (potenz < 0) {
        s += "0,";
        s.append(std::size_t(-potenz - 1), '0');
        Anhaengen(s, z, 0, z.stellen);
        return s;
    }
    Anhaengen(s, z, 0, potenz + 1);
    if (potenz + 1 < z.stellen) {
        s += ',';
        Anhaengen(s, z, potenz + 1, z.stellen);
    }
    return s;
}

// Drops trailing zeros after the comma, and the comma with them.
std::string OhneNullen(std::string s) {
    if (s.find(',') == std::string::npos)
        return s;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == ',')
        s.pop_back();
    return s;
}

std::string Text(Real wert, int stellen, bool kurz) {
    if (!std::isfinite(double(wert)))
        return kStrich;
    const Ziffern z = Gerundet(double(wert), stellen);
    if (Null(z))
        return "0";
    const int e = z.potenz;
    if (e < -3 || e >= 6) {
        const std::string mantisse = Fest(z, 0);
        return (kurz ? OhneNullen(mantisse) : mantisse) + kMalZehn + std::to_string(e);
    }
    const std::string fest = Fest(z, e);
    return kurz ? OhneNullen(fest) : fest;
}

} // namespace

std::string Zahl_signifikant(Real v, int stellen) {
    return Text(v, std::clamp(stellen, 1, 18), false);
}

std::string Zahl_kurz(Real v) {
    return Text(v, 6, true);
}

} // namespace lumvex
