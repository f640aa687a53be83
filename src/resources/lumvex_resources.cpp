/*
 * Describes the menu and the two dialogs as constant tables and registers them. The tables build
 * on one another: submenus are named by the menu bar and item lists by their dialog, so the inner
 * table has to stand before the outer one. Command and control ids come from the ids header. Texts
 * are Windows-1252 bytes written as hex escapes.
 */
#include "resources/lumvex_resources.h"

#include "ids/lumvexde.h"

namespace lumvex {
namespace {

using K = TControlKind;

// --- Menu LUMVEX -------------------------------------------------------------

constexpr TMenuItemTemplate kDatei[] = {
    {"&Neu", cm_neu, {}},
    {nullptr, 0, {}},
    {"&Drucken...", cm_Drucken, {}},
    {"Drucker&installation...", cm_DruckerSetup, {}},
    {nullptr, 0, {}},
    {"&Beenden", cm_Exit, {}},
};

// Entries with a null text and id 0 separate the groups. An ampersand marks the letter that is
// underlined and picks the entry from the keyboard; it should differ from the others within one
// menu.
constexpr TMenuItemTemplate kEinstellungen[] = {
    {"&Wertebereiche", cm_Wertebereiche, {}},
    {nullptr, 0, {}},
    {"&Linienst\xE4rke einstellen", cm_Liniendicke, {}},
    {nullptr, 0, {}},
    {"Fenster f\xFCr Temperatur", cm_TempFenster, {}},
};

// Only the first entry has a marked letter; the other two are written without an ampersand.
constexpr TMenuItemTemplate kOptionen[] = {
    {"&Frequenz oder Wellenl\xE4nge", cm_FreqOrWellenl, {}},
    {nullptr, 0, {}},
    {"Wiensches Verschiebungsges.", cm_Maxima, {}},
    {nullptr, 0, {}},
    {"sichtbares Spektrum", cm_sichtbar, {}},
};

// The entries that open a submenu carry id 0, as they issue no command of their own.
constexpr TMenuItemTemplate kMenuBar[] = {
    {"&Datei", 0, kDatei},
    {"&Einstellungen", 0, kEinstellungen},
    {"&Optionen", 0, kOptionen},
};

// --- Dialog LINIEN_DIAL: line width --------------------------------------------

constexpr TDialogItemTemplate kLinienItems[] = {
    {id_Ok, "Ok", K::PushButton, false, true, 75, 58, 60, 15},
    {id_Cancel, "Abbruch", K::PushButton, false, true, 75, 33, 60, 15},
    {id_Dicke1, "  Dicke  1", K::AutoRadioButton, false, true, 13, 8, 45, 15},
    {id_Dicke2, "  Dicke  2", K::AutoRadioButton, false, true, 13, 33, 45, 15},
    {id_Dicke3, "  Dicke  3", K::AutoRadioButton, false, true, 13, 58, 45, 15},
};

// --- Dialog DIAL2: value ranges ------------------------------------------------

// The radiance group names its units once, for both axis modes; its buttons
// carry the number ranges.
constexpr TDialogItemTemplate kDial2Items[] = {
    {id_Ok, "Ok", K::PushButton, false, true, 211, 48, 39, 15},
    {id_Cancel, "Abbruch", K::PushButton, false, true, 210, 20, 40, 15},
    {id_GruppeWellenlaenge, "x-Achse (Wellenl\xE4nge)", K::GroupBox, true, false, 3, 90, 93, 60},
    {id_Wellenlaenge2000, "     0.. 2000 nm", K::AutoRadioButton, true, false, 18, 105, 65, 10},
    {id_Wellenlaenge6000, "     0.. 6000 nm", K::AutoRadioButton, false, false, 18, 120, 65, 10},
    {id_Wellenlaenge12000, "     0..12000 nm", K::AutoRadioButton, false, false, 18, 135, 65, 10},
    {id_GruppeFrequenz, "x-Achse (Frequenz)", K::GroupBox, false, false, 112, 90, 94, 60},
    {id_Frequenz50, "   0.. 50 E14  Hz", K::AutoRadioButton, true, false, 127, 105, 70, 10},
    {id_Frequenz100, "   0..100 E14  Hz", K::AutoRadioButton, false, false, 127, 120, 70, 10},
    {id_Frequenz400, "   0..400 E14  Hz", K::AutoRadioButton, false, false, 127, 135, 70, 10},
    {id_GruppeStrahldichte, "y-Achse in 10 W/(m*m*nm*sr) bzw. 10^-10 W/(m*m*Hz*sr)", K::GroupBox,
     false, false, 3, 5, 200, 75},
    {id_Strahldichte15, "  0..   15", K::AutoRadioButton, true, false, 11, 20, 155, 10},
    {id_Strahldichte150, "  0..  150", K::AutoRadioButton, false, false, 11, 35, 155, 10},
    {id_Strahldichte1500, "  0.. 1500", K::AutoRadioButton, false, false, 11, 50, 155, 10},
    {id_Strahldichte15000, "  0..15000", K::AutoRadioButton, false, false, 11, 65, 155, 10},
};

} // namespace

const TMenuTemplate LumvexMenu = {"LUMVEX", kMenuBar};

// The three widths and the two buttons share rows 25 units apart (8, 33, 58). The lowest controls
// end at 58 + 15 = 73 and the buttons at 75 + 60 = 135, inside the dialog's 149 by 82.
const TDialogTemplate LinienDialDialog = {
    "LINIEN_DIAL", "Liniendicke", "Arial", 12, true, 42, 61, 149, 82, kLinienItems};

// The items reach to 211 + 39 = 250 across and 90 + 60 = 150 down, so 252 by 154 leaves little
// room for more. The wavelength and radiance labels spell out the bounds in the settings: cxl2a =
// 2 in 1000 nm is the button for 2000 nm, cy2b = 150 the one for 150. A changed bound needs its
// label changed too. The title is split after \xE4 because b and e would extend the escape.
const TDialogTemplate Dial2Dialog = {"DIAL2",
                                     "Ma\xDFst\xE4"
                                     "be einstellen",
                                     "Arial",
                                     12,
                                     true,
                                     8,
                                     3,
                                     252,
                                     154,
                                     kDial2Items};

// Defining a template does not register it; a further menu or dialog needs its own call here.
void RegisterLumvexResources() {
    RegisterMenuResource(LumvexMenu);
    RegisterDialogResource(Dial2Dialog);
    RegisterDialogResource(LinienDialDialog);
}

} // namespace lumvex
