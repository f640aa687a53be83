// The cross-hair: while the left button is held in the main window, an
// inverting mark joins the mouse point to both axes. It is drawn straight
// onto the window and removed by drawing it again, so the plot is never
// repainted for it.
#include "app/lumvexwin.h"

namespace lumvex {

namespace {

// The mouse position of a message, as signed 16-bit client coordinates.
std::int16_t MausXvon(const TMessage& Msg) {
    return std::int16_t(Msg.LParamLo);
}
std::int16_t MausYvon(const TMessage& Msg) {
    return std::int16_t(Msg.LParamHi);
}

} // namespace

void TLumvexWin::DrawMark(HDC DC) {
    SetROP2(DC, r2_NotXORPen);
    MoveTo(DC, std::int16_t(MausX + 25), MausY);
    LineTo(DC, std::int16_t(Koord.xBild(0) - 3), MausY);
    MoveTo(DC, MausX, std::int16_t(MausY - 25));
    LineTo(DC, MausX, std::int16_t(Koord.yBild(0) + 3));
}

void TLumvexWin::WMPaint(TMessage& Msg) {
    TWindow::WMPaint(Msg);
    if (!Trackmouse || HWindow == 0)
        return;
    HDC dc = GetDC(HWindow);
    DrawMark(dc);
    ReleaseDC(HWindow, dc);
}

void TLumvexWin::WMLButtonDown(TMessage& Msg) {
    Trackmouse = true;
    MausX = MausXvon(Msg);
    MausY = MausYvon(Msg);
    SetCapture(HWindow);
    HDC dc = GetDC(HWindow);
    DrawMark(dc);
    ReleaseDC(HWindow, dc);
}

void TLumvexWin::WMMouseMove(TMessage& Msg) {
    if (!Trackmouse)
        return;
    HDC dc = GetDC(HWindow);
    DrawMark(dc);
    if (MausXvon(Msg) >= 0)
        MausX = MausXvon(Msg);
    if (MausYvon(Msg) >= 0)
        MausY = MausYvon(Msg);
    DrawMark(dc);
    ReleaseDC(HWindow, dc);
}

void TLumvexWin::WMLButtonUp(TMessage& /*Msg*/) {
    if (!Trackmouse)
        return;
    Trackmouse = false;
    ReleaseCapture();
    HDC dc = GetDC(HWindow);
    DrawMark(dc);
    ReleaseDC(HWindow, dc);
}

} // namespace lumvex
