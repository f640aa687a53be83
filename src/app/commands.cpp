// The main window's menu commands. Each that changes what the plot shows
// ends with a repaint that has run when the handler returns.
#include "app/lumvexwin.h"
#include "framework/application.h"
#include "interaction/dialogs.h"
#include "interaction/einstellwin.h"
#include "model/model.h"

namespace lumvex {

void TLumvexWin::CMNeu(TMessage& /*Msg*/) {
    Kurven_loeschen();
    if (WienKurve)
        WienKurve->zeigen = false;
    sichtbar = false;
    Neu_zeichnen();
}

void TLumvexWin::CMPrint(TMessage& /*Msg*/) {
    TWindowPrintout printout("Screendump", this);
    Printer->Print(this, &printout);
}

void TLumvexWin::CMDruckerSetup(TMessage& /*Msg*/) {
    Printer->Setup(this);
}

void TLumvexWin::CMTempFenster(TMessage& /*Msg*/) {
    if (EinstellWin != nullptr)
        EinstellWin->An_Aus();
}

void TLumvexWin::CMFreqORWellenl(TMessage& /*Msg*/) {
    if (Frequenz) {
        Frequenz = false;
        Wellenlaenge = true;
        Achseneinstellen(xl1, xl2, yl1, yl2);
    } else {
        Frequenz = true;
        Wellenlaenge = false;
        Achseneinstellen(xf1, xf2, yf1, yf2);
    }
}

void TLumvexWin::CMMaxima(TMessage& /*Msg*/) {
    if (WienKurve)
        WienKurve->zeigen = !WienKurve->zeigen;
    Neu_zeichnen();
}

void TLumvexWin::CMSichtbar(TMessage& /*Msg*/) {
    sichtbar = !sichtbar;
    Neu_zeichnen();
}

void TLumvexWin::CMLinienbreiten(TMessage& /*Msg*/) {
    std::int16_t breite = Liniendicke;
    if (Application->ExecDialog(new TDialog1(this, "Linien_Dial", breite)) != id_Ok)
        return;
    Liniendicke = breite;
    Stifte_Farben_einstellen();
    Neu_zeichnen();
}

void TLumvexWin::CMWertebereiche(TMessage& /*Msg*/) {
    if (Application->ExecDialog(new TDialog2(this, "Dial2")) != id_Ok)
        return;
    if (Wellenlaenge)
        Achseneinstellen(xl1, xl2, yl1, yl2);
    if (Frequenz)
        Achseneinstellen(xf1, xf2, yf1, yf2);
}

} // namespace lumvex
