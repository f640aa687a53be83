/*
 * Lets the user pick a temperature with a scroll bar and add its curve to the shared state with a
 * button. A scroll action repaints the window at once; Paint copies the scroll position into
 * TVorschlag, and the button passes that value on, so the curve drawn belongs to the number last
 * painted. Closing merely hides the window, and An_Aus toggles it, both recording the result in
 * `sichtbar`.
 */
#include "interaction/einstellwin.h"

#include <cstring>
#include <string>

#include "framework/accessible.h"

#include "windiag/windiag.h"

namespace lumvex {

namespace {

const TResponseEntry kBindings[] = {
    {id_First + id_ScrollBar, &Handler<TEinstellWin, &TEinstellWin::UpDate>},
    {id_First + id_Button, &Handler<TEinstellWin, &TEinstellWin::Neue_Kurve>},
};

} // namespace

const TResponseTable TEinstellWin::Table = {&TWindow::Table, kBindings, std::size(kBindings)};

const TResponseTable& TEinstellWin::ResponseTable() const {
    return Table;
}

TEinstellWin::TEinstellWin(TWindow* AParent, const char* Title, std::int16_t PosX,
                           std::int16_t PosY, TZustand& Zustand)
    : TWindow(AParent, Title), Zustand_(Zustand) {
    sichtbar = true;
    Attr.W = 170;
    Attr.H = 100;
    Attr.Style |= ws_Overlapped | ws_SysMenu | ws_Visible;
    Attr.X = PosX;
    Attr.Y = PosY;
    AScrollBar = new TScrollBar(this, id_ScrollBar, 12, 32, 140, 16, true);
    AButton = new TButton(this, id_Button, "Zeichnen", 33, 53, 100, 23, true);
    Font1.reset(CreateFont(21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Proof_Quality, 0, kSchriftart));
}

TEinstellWin::~TEinstellWin() {
    Font1.reset();
}

const char* TEinstellWin::GetClassName() {
    return "EinstellWin";
}

void TEinstellWin::GetWindowClass(TWndClass& WndClass) {
    TWindow::GetWindowClass(WndClass);
    // A system colour given in place of a brush handle is its index plus one, so that index 0
    // differs from no brush.
    WndClass.hbrBackground = color_ActiveBorder + 1;
}

void TEinstellWin::SetupWindow() {
    TWindow::SetupWindow();
    AScrollBar->SetRange(0, 10000);
    AScrollBar->LineMagnitude = 10;
    AScrollBar->PageMagnitude = 500;
    AScrollBar->SetPosition(3000);
    Temperatur_melden();
}

bool TEinstellWin::CanClose() {
    Show(sw_Hide);
    sichtbar = false;
    // Refusing the close keeps the window and its scroll position for the next An_Aus.
    return false;
}

void TEinstellWin::Paint(HDC PaintDC, TPaintStruct& /*PaintInfo*/) {
    TVorschlag = AScrollBar->GetPosition();
    Rectangle(PaintDC, 19, 4, 150, 27);
    char Angabe[21];
    // The number is right-aligned in six places: 3000 takes nine characters with the unit, well
    // within the 21 bytes.
    wvsprintf(Angabe, sizeof Angabe, "%6i  K", &TVorschlag);
    ScopedSelect schrift(PaintDC, Font1.get());
    TextOut(PaintDC, 45, 5, Angabe, std::int16_t(std::strlen(Angabe)));
    Temperatur_melden();
}

void TEinstellWin::Temperatur_melden() const {
    fw::SetAccessibleText(AScrollBar->HWindow, "Temperatur",
                          std::to_string(AScrollBar->GetPosition()) + " K");
}

void TEinstellWin::UpDate(TMessage& /*Msg*/) {
    if (HWindow == 0)
        return;
    // No erasing is needed, because the filled rectangle in Paint covers the old digits.
    // UpdateWindow then paints without waiting, which also brings TVorschlag up to date.
    InvalidateRect(HWindow, nullptr, false);
    UpdateWindow(HWindow);
}

void TEinstellWin::Neue_Kurve(TMessage& /*Msg*/) {
    Zustand_.Kurve_hinzufuegen(TVorschlag);
    if (Parent != nullptr && Parent->HWindow != 0) {
        InvalidateRect(Parent->HWindow, nullptr, true);
        UpdateWindow(Parent->HWindow);
    }
}

void TEinstellWin::An_Aus() {
    // The window's real state: the person or the window manager may have
    // minimised it, or closed it without the program's knowledge.
    if (HWindow != 0)
        sichtbar = IsWindowVisible(HWindow) && !IsIconic(HWindow);
    // A minimised window was counted as hidden above, so it is restored here instead of being
    // hidden.
    if (sichtbar) {
        Show(sw_Hide);
        sichtbar = false;
    } else {
        Show(sw_ShowNormal);
        sichtbar = true;
    }
}

} // namespace lumvex
