// The two modal dialogs of the settings menu: line width and value ranges.
#include "interaction/dialogs.h"
#include "base/real.h"

#include "base/verify.h"

#include "ids/lumvexde.h"

namespace lumvex {

namespace {

const TResponseEntry kDialog1Bindings[] = {
    {id_First + id_Ok, &Handler<TDialog1, &TDialog1::Ok>},
};

const TResponseEntry kDialog2Bindings[] = {
    {id_First + id_Ok, &Handler<TDialog2, &TDialog2::Ok>},
};

// A radio button and the upper end it stands for. Setting and reading a group use the same table,
// so a value stored by Ok and left unchanged matches the exact comparison when the dialog opens
// again.
struct Bereichswahl {
    std::int16_t button;
    Real oben;
};

constexpr Bereichswahl kWellenlaenge[] = {
    {id_Wellenlaenge2000, cxl2a}, {id_Wellenlaenge6000, cxl2b}, {id_Wellenlaenge12000, cxl2c}};
constexpr Bereichswahl kFrequenz[] = {
    {id_Frequenz50, cxf2a}, {id_Frequenz100, cxf2b}, {id_Frequenz400, cxf2c}};
constexpr Bereichswahl kStrahldichte[] = {{id_Strahldichte15, cy2a},
                                          {id_Strahldichte150, cy2b},
                                          {id_Strahldichte1500, cy2c},
                                          {id_Strahldichte15000, cy2d}};

// Unchecks every button of a group, then checks the one whose upper end
// equals `oben` exactly.
template <std::size_t N>
void Gruppe_setzen(TDialog& dialog, const Bereichswahl (&gruppe)[N], Real oben) {
    // If `oben` equals none of the table's values, the group stays without a choice, and
    // Gruppe_lesen then leaves that range alone unless a button is picked.
    for (const auto& wahl : gruppe)
        dialog.SendDlgItemMsg(wahl.button, bm_SetCheck, 0, 0);
    for (const auto& wahl : gruppe)
        if (oben == wahl.oben)
            dialog.SendDlgItemMsg(wahl.button, bm_SetCheck, 1, 0);
}

// For each checked button of a group, in order: upper end := its value,
// lower end := minus a tenth of it. No checked button leaves both as they are.
template <std::size_t N>
void Gruppe_lesen(HWND dialog, const Bereichswahl (&gruppe)[N], Real& unten, Real& oben) {
    // Should several buttons be checked, the last in table order wins, since each hit overwrites
    // both ends.
    for (const auto& wahl : gruppe)
        if (IsDlgButtonChecked(dialog, wahl.button)) {
            oben = wahl.oben;
            // Derived from the upper end just stored, so it must come second: 150 gives -15.
            unten = -(oben / 10);
        }
}

} // namespace

const TResponseTable TDialog1::Table = {&TDialog::Table, kDialog1Bindings,
                                        std::size(kDialog1Bindings)};
const TResponseTable& TDialog1::ResponseTable() const {
    return Table;
}

TDialog1::TDialog1(TWindow* AParent, const char* AName, std::int16_t& Breite)
    : TDialog(AParent, AName), NeueBreite(Breite), Breite_(Breite) {
    // SetupWindow turns the width into a control id: 2 gives 153 - 1 + 2 = 154, while 0 or 4 would
    // give 152 or 156, outside the group.
    VERIFY(Breite >= 1 && Breite <= 3);
}

void TDialog1::SetupWindow() {
    TDialog::SetupWindow();
    for (std::int16_t w = 1; w <= 3; ++w)
        SendDlgItemMsg(id_Dicke(w), bm_SetCheck, 0, 0);
    SendDlgItemMsg(id_Dicke(NeueBreite), bm_SetCheck, 1, 0);
}

void TDialog1::Ok(TMessage& /*Msg*/) {
    // NeueBreite still holds the width from the constructor, so with no button checked the old
    // width is written back.
    for (std::int16_t w = 1; w <= 3; ++w)
        if (IsDlgButtonChecked(HWindow, id_Dicke(w)))
            NeueBreite = w;
    Breite_ = NeueBreite;
    EndDlg(id_Ok);
}

const TResponseTable TDialog2::Table = {&TDialog::Table, kDialog2Bindings,
                                        std::size(kDialog2Bindings)};
const TResponseTable& TDialog2::ResponseTable() const {
    return Table;
}

TDialog2::TDialog2(TWindow* AParent, const char* AName, TEinstellungen& Einstellungen)
    : TDialog(AParent, AName), E_(Einstellungen) {}

void TDialog2::SetupWindow() {
    TDialog::SetupWindow();
    Gruppe_setzen(*this, kWellenlaenge, E_.xl2);
    Gruppe_setzen(*this, kFrequenz, E_.xf2);
    Gruppe_setzen(*this, kStrahldichte, E_.yl2);
}

void TDialog2::Ok(TMessage& /*Msg*/) {
    Gruppe_lesen(HWindow, kWellenlaenge, E_.xl1, E_.xl2);
    Gruppe_lesen(HWindow, kFrequenz, E_.xf1, E_.xf2);
    Gruppe_lesen(HWindow, kStrahldichte, E_.yl1, E_.yl2);
    // Both modes share one radiance choice, and SetupWindow shows it from yl2 alone. The copy must
    // follow the reading of that group, or the frequency mode would get the previous ends.
    E_.yf2 = E_.yl2;
    E_.yf1 = E_.yl1;
    EndDlg(id_Ok);
}

} // namespace lumvex
