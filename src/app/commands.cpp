// The main window's menu commands. Each that changes what the plot shows
// ends with a repaint that has run when the handler returns.
#include "app/lumvexwin.h"
#include "framework/application.h"
#include "interaction/dialogs.h"
#include "interaction/einstellwin.h"

namespace lumvex {

// Handles the menu commands by changing the shared Zustand or the window's own fields first and
// repainting afterwards. Handlers that touch the axes hand the current mode's limits to
// Achseneinstellen; the others that alter the plot call Neu_zeichnen. WienKurve may be absent and
// is tested before use.
void TLumvexWin::CMNeu(TMessage& /*Msg*/) {
    Zustand.Kurven_loeschen();
    if (Zustand.WienKurve)
        Zustand.WienKurve->zeigen = false;
    sichtbar = false;
    Neu_zeichnen();
}

void TLumvexWin::CMPrint(TMessage& /*Msg*/) {
    // Lives on the stack, so it is valid only until this handler returns.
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
    TZustand& Z = Zustand;
    // Both flags change together, so that exactly one is set when Achseneinstellen runs.
    if (Z.Frequenz) {
        Z.Frequenz = false;
        Z.Wellenlaenge = true;
        Achseneinstellen(Z.xl1, Z.xl2, Z.yl1, Z.yl2);
    } else {
        Z.Frequenz = true;
        Z.Wellenlaenge = false;
        Achseneinstellen(Z.xf1, Z.xf2, Z.yf1, Z.yf2);
    }
}

void TLumvexWin::CMMaxima(TMessage& /*Msg*/) {
    if (Zustand.WienKurve)
        Zustand.WienKurve->zeigen = !Zustand.WienKurve->zeigen;
    Neu_zeichnen();
}

void TLumvexWin::CMSichtbar(TMessage& /*Msg*/) {
    sichtbar = !sichtbar;
    Neu_zeichnen();
}

void TLumvexWin::CMLinienbreiten(TMessage& /*Msg*/) {
    // The dialog works from this local, so leaving it without id_Ok keeps Liniendicke as it was.
    std::int16_t breite = Liniendicke;
    if (Application->ExecDialog(new TDialog1(this, "Linien_Dial", breite)) != id_Ok)
        return;
    Liniendicke = breite;
    Stifte_Farben_einstellen();
    Neu_zeichnen();
}

void TLumvexWin::CMWertebereiche(TMessage& /*Msg*/) {
    TZustand& Z = Zustand;
    if (Application->ExecDialog(new TDialog2(this, "Dial2", Z)) != id_Ok)
        return;
    // The flags are read after the dialog has closed, and only the limits of the mode in force are
    // applied.
    if (Z.Wellenlaenge)
        Achseneinstellen(Z.xl1, Z.xl2, Z.yl1, Z.yl2);
    if (Z.Frequenz)
        Achseneinstellen(Z.xf1, Z.xf2, Z.yf1, Z.yf2);
}

} // namespace lumvex
