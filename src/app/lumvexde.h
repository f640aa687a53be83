// The program's command identifiers (menu items of the main window).
#pragma once

#include <cstdint>

namespace lumvex {

constexpr std::uint16_t cm_neu = 101;
constexpr std::uint16_t cm_Drucken = 105;
constexpr std::uint16_t cm_DruckerSetup = 107;
constexpr std::uint16_t cm_TempFenster = 201;
constexpr std::uint16_t cm_Liniendicke = 202;
constexpr std::uint16_t cm_Wertebereiche = 203;
constexpr std::uint16_t cm_FreqOrWellenl = 301;
constexpr std::uint16_t cm_Maxima = 302;
constexpr std::uint16_t cm_sichtbar = 304;

} // namespace lumvex
