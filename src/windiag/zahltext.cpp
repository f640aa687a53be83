// German number texts, whatever the process's locale.
#include "windiag/zahltext.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace lumvex {

namespace {

constexpr char kStrich[] = "\xE2\x80\x93";   // en dash: no value
constexpr char kMalZehn[] = " \xC2\xB7 10^"; // " · 10^"

enum class Form { Fest, Exponent };

// `v` with `stellen` digits after the point, '.' as the point whatever
// the process's locale.
std::string Punkt(double v, Form form, int stellen) {
    char text[400];
    std::snprintf(text, sizeof text, form == Form::Fest ? "%.*f" : "%.*e", stellen, v);
    std::string s(text);
    const char* punkt = std::localeconv()->decimal_point;
    if (punkt != nullptr && *punkt != '\0' && std::string_view(punkt) != ".")
        if (const std::size_t at = s.find(punkt); at != std::string::npos)
            s.replace(at, std::strlen(punkt), ".");
    return s;
}

// As Punkt, with the decimal comma.
std::string Chars(double v, Form form, int stellen) {
    std::string s = Punkt(v, form, stellen);
    for (char& ch : s)
        if (ch == '.')
            ch = ',';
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

// `v` rounded to `stellen` significant digits.
double Gerundet(double v, int stellen) {
    // "-d.dde+XX": the digits as a whole number times a power of ten.
    const std::string e = Punkt(v, Form::Exponent, stellen - 1);
    const std::size_t at = e.find('e');
    double ziffern = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (e[i] >= '0' && e[i] <= '9')
            ziffern = ziffern * 10 + (e[i] - '0');
    const int potenz = std::atoi(e.c_str() + at + 1) - (stellen - 1);
    const double betrag =
        potenz >= 0 ? ziffern * std::pow(10.0, potenz) : ziffern / std::pow(10.0, -potenz);
    return e[0] == '-' ? -betrag : betrag;
}

// The power of ten of `v` once rounded to `stellen` significant digits.
int Zehnerpotenz(double v, int stellen) {
    const std::string e = Punkt(v, Form::Exponent, stellen - 1);
    return std::atoi(e.c_str() + e.find('e') + 1);
}

std::string Text(Real wert, int stellen, bool kurz) {
    if (!std::isfinite(double(wert)))
        return kStrich;
    const double v = Gerundet(double(wert), stellen);
    if (v == 0)
        return "0";
    const int e = Zehnerpotenz(v, stellen);
    if (e < -3 || e >= 6) {
        std::string mantisse = Chars(v / std::pow(10.0, e), Form::Fest, stellen - 1);
        if (kurz)
            mantisse = OhneNullen(mantisse);
        return mantisse + kMalZehn + std::to_string(e);
    }
    const std::string fest = Chars(v, Form::Fest, std::max(stellen - 1 - e, 0));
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
