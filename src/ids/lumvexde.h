// The program's identifiers: the menu commands of the main window and the
// control ids of the temperature window and of both dialogs. A leaf: it
// includes nothing of ours, so that the resources, the windows, the tools
// and the tests name the same numbers from one place.
#pragma once

#include <cstdint>

namespace lumvex {

// --- Menu commands -----------------------------------------------------------

constexpr std::uint16_t cm_neu = 101;
constexpr std::uint16_t cm_Drucken = 105;
constexpr std::uint16_t cm_DruckerSetup = 107;
constexpr std::uint16_t cm_TempFenster = 201;
constexpr std::uint16_t cm_Liniendicke = 202;
constexpr std::uint16_t cm_Wertebereiche = 203;
constexpr std::uint16_t cm_FreqOrWellenl = 301;
constexpr std::uint16_t cm_Maxima = 302;
constexpr std::uint16_t cm_sichtbar = 304;

// --- Temperature window ------------------------------------------------------

constexpr std::int16_t id_ScrollBar = 100;
constexpr std::int16_t id_Button = 101;

// --- Dialog LINIEN_DIAL: one radio button per line width 1..3 ----------------

constexpr std::int16_t id_Dicke1 = 153;
constexpr std::int16_t id_Dicke2 = 154;
constexpr std::int16_t id_Dicke3 = 155;

// The radio button of line width `w`, 1 to 3.
constexpr std::int16_t id_Dicke(std::int16_t w) {
    return std::int16_t(id_Dicke1 - 1 + w);
}

// --- Dialog DIAL2: upper ends of the three axes ------------------------------

constexpr std::int16_t id_GruppeWellenlaenge = 105;
constexpr std::int16_t id_Wellenlaenge2000 = 106;
constexpr std::int16_t id_Wellenlaenge6000 = 107;
constexpr std::int16_t id_Wellenlaenge12000 = 108;
constexpr std::int16_t id_GruppeFrequenz = 110;
constexpr std::int16_t id_Frequenz50 = 111;
constexpr std::int16_t id_Frequenz100 = 112;
constexpr std::int16_t id_Frequenz400 = 113;
constexpr std::int16_t id_GruppeStrahldichte = 115;
constexpr std::int16_t id_Strahldichte15 = 116;
constexpr std::int16_t id_Strahldichte150 = 117;
constexpr std::int16_t id_Strahldichte1500 = 118;
constexpr std::int16_t id_Strahldichte15000 = 119;

// True for the radio buttons of DIAL2 (not its group boxes or push buttons).
constexpr bool IstBereichsknopf(std::int16_t id) {
    return (id >= id_Wellenlaenge2000 && id <= id_Wellenlaenge12000) ||
           (id >= id_Frequenz50 && id <= id_Frequenz400) ||
           (id >= id_Strahldichte15 && id <= id_Strahldichte15000);
}

} // namespace lumvex
