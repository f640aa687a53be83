// The main window's life: construction with its start settings, close check,
// destruction, message bindings, the paint, and the layout of the plot on the
// current settings and window size.
#include "app/lumvexwin.h"
#include "base/real.h"

#include "base/verify.h"
#include <cmath>

#include "framework/accessible.h"
#include "framework/resource.h"
#include "ids/lumvexde.h"
#include "interaction/ablesung.h"
#include "interaction/einstellwin.h"
#include "model/model.h"
#include "plot/beschreibung.h"
#include "surface/codepage.h"

namespace lumvex {

namespace {

// The five curve colours, slot 1 to 5.
constexpr std::array<COLORREF, 6> kKurvenfarben = {
    0,
    RGB(75, 0, 0),     // dark red
    RGB(0, 75, 0),     // dark green
    RGB(0, 0, 75),     // dark blue
    RGB(150, 150, 50), // olive
    RGB(0, 150, 150),  // teal
};

// The tick step of the x axis for a range of width w.
Real Skalenabstand_x(Real w) {
    // The limits are strict, so a width of exactly 3 already gets 0.5, which makes 6 steps. Below
    // a width of 25 the axis stays under 15 steps: 14 gives 14 steps of 1, while 24 gives 12 steps
    // of 2.
    if (w < 1.5L)
        return 0.1L;
    if (w < 3)
        return 0.2L;
    if (w < 7)
        return 0.5L;
    if (w < 15)
        return 1;
    if (w < 25)
        return 2;
    return 5;
}

// The new font handle passes to the caller, who must release it. The zeros leave weight, slant and
// the other attributes at their defaults.
HFONT Schrift_erzeugen(std::int16_t height, std::int16_t width) {
    return CreateFont(height, width, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, kSchriftart);
}

// A new command needs a row here as well as its cm_ constant. The offsets wm_First and cm_First
// keep window messages and menu commands apart in one table.
const TResponseEntry kBindings[] = {
    {wm_First + wm_Size, &Handler<TLumvexWin, &TLumvexWin::WMSize>},
    {wm_First + wm_Paint, &Handler<TLumvexWin, &TLumvexWin::WMPaint>},
    {wm_First + wm_MouseMove, &Handler<TLumvexWin, &TLumvexWin::WMMouseMove>},
    {wm_First + wm_LButtonDown, &Handler<TLumvexWin, &TLumvexWin::WMLButtonDown>},
    {wm_First + wm_LButtonUp, &Handler<TLumvexWin, &TLumvexWin::WMLButtonUp>},
    {cm_First + cm_neu, &Handler<TLumvexWin, &TLumvexWin::CMNeu>},
    {cm_First + cm_Drucken, &Handler<TLumvexWin, &TLumvexWin::CMPrint>},
    {cm_First + cm_DruckerSetup, &Handler<TLumvexWin, &TLumvexWin::CMDruckerSetup>},
    {cm_First + cm_TempFenster, &Handler<TLumvexWin, &TLumvexWin::CMTempFenster>},
    {cm_First + cm_Liniendicke, &Handler<TLumvexWin, &TLumvexWin::CMLinienbreiten>},
    {cm_First + cm_Wertebereiche, &Handler<TLumvexWin, &TLumvexWin::CMWertebereiche>},
    {cm_First + cm_FreqOrWellenl, &Handler<TLumvexWin, &TLumvexWin::CMFreqORWellenl>},
    {cm_First + cm_Maxima, &Handler<TLumvexWin, &TLumvexWin::CMMaxima>},
    {cm_First + cm_sichtbar, &Handler<TLumvexWin, &TLumvexWin::CMSichtbar>},
};

} // namespace

// The link to the table of TWindow keeps the base class bindings reachable for messages that have
// no row in kBindings.
const TResponseTable TLumvexWin::Table = {&TWindow::Table, kBindings, std::size(kBindings)};

const TResponseTable& TLumvexWin::ResponseTable() const {
    return Table;
}

TLumvexWin::TLumvexWin(TWindow* AParent, const char* ATitle, TZustand& AZustand)
    : TWindow(AParent, ATitle), Zustand(AZustand) {
    // While this is set, Achseneinstellen skips the curve calculation. It must be set before that
    // call and cleared once the setup is done.
    Ersteinstellung = true;
    Liniendicke = 2;
    sichtbar = false;
    Printer = std::make_unique<TPrinter>();
    Attr.Menu = LoadMenu("Lumvex");
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 640;
    Attr.H = 480;
    // Must come before Diagramm_Init, which reads the range, the tick steps and the axis captions
    // set here.
    Achseneinstellen(Zustand.xl1, Zustand.xl2, Zustand.yl1, Zustand.yl2);
    Diagramm_Init(0);
    Zustand.WienKurve_erzeugen();
    // Relies on Attr being filled in above: with W = 640 and Y = 0 the child window starts at x =
    // 455, y = 23.
    EinstellWin = new TEinstellWin(this, "Temperatur  ", std::int16_t(Attr.W - 185),
                                   std::int16_t(Attr.Y + 23), Zustand);
    Stifte_Farben_einstellen();
    Legendenschrift_einstellen();
    Ersteinstellung = false;
}

TLumvexWin::~TLumvexWin() {
    Font.reset();
    for (std::size_t i = 1; i <= 5; ++i)
        Pen[i].reset();
    // The state belongs to the application and outlives this window, so its curves are released
    // explicitly here.
    Zustand.Kurven_loeschen();
    Zustand.WienKurve_freigeben();
}

bool TLumvexWin::CanClose() {
    return true;
}

void TLumvexWin::Paint(HDC PaintDC, TPaintStruct& /*PaintInfo*/) {
    // Koord is set up again for each paint, so it takes on the current window size, ranges and
    // device context before anything is drawn.
    Diagramm_Init(PaintDC);
    Legende = plot::Diagramm_zeichnen(
        PaintDC, {Zustand, Koord, Pen, Farbe, HFONT(Font.get()), WinWidth, WinHeight, sichtbar});
    Zustand_melden();
}

void TLumvexWin::WMPaint(TMessage& Msg) {
    TWindow::WMPaint(Msg);
    // Comes after the base class has painted, so that the crosshair lands on top of the fresh
    // plot.
    Fadenkreuz.WMPaint(HWindow);
}

// Runs at the end of each paint, so a command that changes the state only has to trigger a redraw
// for the menu check marks to follow.
void TLumvexWin::Zustand_melden() {
    const bool maxima = Zustand.WienKurve && Zustand.WienKurve->zeigen;
    fw::CheckMenuItem(HWindow, cm_Maxima, maxima);
    fw::CheckMenuItem(HWindow, cm_sichtbar, sichtbar);
    // The description is made anew only when what it tells has changed, so
    // that a repaint of the same plot allocates nothing.
    Gemeldet jetzt{Zustand.Frequenz, Zustand.x1, Zustand.x2, Zustand.y1,
                   Zustand.y2,       {},         maxima,     sichtbar};
    for (std::int16_t i = 1; i <= Zustand.KurvenZahl; ++i)
        if (const auto& kurve = Zustand.Kurve[std::size_t(i)])
            jetzt.Temperaturen[std::size_t(i)] = kurve->T;
    // Without a window nothing is remembered, so the first paint with one still reports. The check
    // marks above are set before this exit and do not depend on the comparison.
    if (HWindow == 0 || (Gemeldet_ && *Gemeldet_ == jetzt))
        return;
    Gemeldet_ = jetzt;
    fw::SetAccessibleText(HWindow, "Diagramm",
                          Cp1252ToUtf8(plot::Diagrammbeschreibung(Zustand, sichtbar)));
}

// Reads the crosshair position from Fadenkreuz, so the mouse message must have gone there first.
void TLumvexWin::Ablesung_zeigen(const TMessage& Msg) {
    std::array<Ablesekurve, MaxKurvenzahl> kurven{};
    std::size_t anzahl = 0;
    for (std::int16_t i = Zustand.KurvenZahl; i >= 1; --i) {
        // WertNr maps a place in the temperature order to a curve slot. With three curves and
        // WertNr[3] = 2, the curve in slot 2 is listed first.
        const auto slot = std::size_t(Zustand.Temperaturfolge.WertNr[std::size_t(i)]);
        // Empty slots are skipped, so anzahl may end up below KurvenZahl; only the filled front
        // part of the array is passed on.
        if (Zustand.Kurve[slot] && anzahl < kurven.size())
            kurven[anzahl++] = {Zustand.Kurve[slot]->T, Farbe[slot]};
    }
    const std::size_t zeilen =
        Ablesung(Koord, Zustand.Frequenz, Fadenkreuz.MausX(), Fadenkreuz.MausY(),
                 std::span(kurven).first(anzahl), Ablesezeilen);
    // The casts restore the sign of the coordinates: 65535 becomes -1, a point just left of or
    // above the client area.
    fw::ShowPointerNote(HWindow, {std::int16_t(Msg.LParamLo), std::int16_t(Msg.LParamHi)},
                        std::span(Ablesezeilen).first(zeilen));
}

void TLumvexWin::WMLButtonDown(TMessage& Msg) {
    Fadenkreuz.WMLButtonDown(HWindow, Msg);
    Ablesung_zeigen(Msg);
}

void TLumvexWin::WMMouseMove(TMessage& Msg) {
    Fadenkreuz.WMMouseMove(HWindow, Msg);
    if (Fadenkreuz.Trackmouse())
        Ablesung_zeigen(Msg);
}

void TLumvexWin::WMLButtonUp(TMessage& /*Msg*/) {
    Fadenkreuz.WMLButtonUp(HWindow);
    fw::HidePointerNote(HWindow);
}

void TLumvexWin::Neu_zeichnen() {
    if (HWindow == 0)
        return;
    // Marks the whole client area for repainting with its background erased; UpdateWindow then
    // paints at once instead of waiting for the message queue.
    InvalidateRect(HWindow, nullptr, true);
    UpdateWindow(HWindow);
}

void TLumvexWin::Achseneinstellen(Real x1neu, Real x2neu, Real y1neu, Real y2neu) {
    // Both ranges must be strictly ascending, which also keeps dx above zero.
    VERIFY(x1neu < x2neu && y1neu < y2neu);
    TZustand& Z = Zustand;
    Z.x1 = x1neu;
    Z.x2 = x2neu;
    Z.y1 = y1neu;
    Z.y2 = y2neu;
    Z.dx = (Z.x2 - Z.x1) / Punktzahl;
    Z.scalx = Skalenabstand_x(Z.x2 - Z.x1);
    // Aims at about 15 steps between zero and y2: y2 = 30 gives a step of 2, y2 = 100 a step of 7.
    Z.scaly = real::nearbyint(Z.y2 / 15);
    if (Z.Frequenz) {
        x_Achsenbeschr = xf_Achsenbeschriftung;
        y_Achsenbeschr = yf_Achsenbeschriftung;
    }
    if (Z.Wellenlaenge) {
        x_Achsenbeschr = xl_Achsenbeschriftung;
        y_Achsenbeschr = yl_Achsenbeschriftung;
    }
    // The curves depend on the new range and must be recalculated before the redraw below shows
    // them.
    if (!Ersteinstellung)
        Z.Kurven_berechnen();
    Neu_zeichnen();
}

// Koord receives the values as they are now; a later change of range or size takes effect only
// when this is called again, as Paint does.
void TLumvexWin::Diagramm_Init(HDC WinDC) {
    const TZustand& Z = Zustand;
    Koord.Init(1, 1, std::uint16_t(WinWidth), std::uint16_t(WinHeight), Z.x1, Z.x2, Z.y1, Z.y2, 0,
               0, Z.scalx, Z.scaly, "", "", 3, 2, 5, 4, 2, x_Achsenbeschr, y_Achsenbeschr, WinDC);
}

void TLumvexWin::Stifte_Farben_einstellen() {
    Farbe = kKurvenfarben;
    // Slots count from 1, like the curves; entry 0 of the colours is a filler. The old pens are
    // released before new ones are made with the current Liniendicke.
    for (std::size_t i = 1; i <= 5; ++i)
        Pen[i].reset();
    for (std::size_t i = 1; i <= 5; ++i)
        Pen[i].reset(CreatePen(ps_Solid, Liniendicke, Farbe[i]));
}

void TLumvexWin::WMSize(TMessage& Msg) {
    TWindow::WMSize(Msg);
    WinWidth = std::int16_t(Msg.LParamLo);
    WinHeight = std::int16_t(Msg.LParamHi);
    // A size message can arrive before the settings window exists. Otherwise it is moved along
    // with the right edge: with Attr.X = 0 and a width of 800 it goes to x = 635.
    if (EinstellWin != nullptr && EinstellWin->HWindow != 0)
        SetWindowPos(EinstellWin->HWindow, 0, std::int16_t(Attr.X + WinWidth - 165),
                     std::int16_t(Attr.Y + 23), EinstellWin->Attr.W, EinstellWin->Attr.H,
                     swp_NoZOrder | swp_NoActivate);
    Legendenschrift_einstellen();
}

void TLumvexWin::Legendenschrift_einstellen() {
    Font.reset();
    // The font scales with the window: at the design size it is 26 high and 9 wide, at half the
    // design height 13 high. Height and width follow the window independently, so the letters
    // stretch with it.
    Font.reset(Schrift_erzeugen(NearestInt16(WinHeight * 26 / kEntwurfshoehe),
                                NearestInt16(WinWidth * 9 / kEntwurfsbreite)));
}

} // namespace lumvex
