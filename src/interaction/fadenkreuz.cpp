// The cross-hair's handlers: press, move and release of the left button.
#include "interaction/fadenkreuz.h"

namespace lumvex {

namespace {

// The mouse position of a message, as signed 16-bit client coordinates.
std::int16_t MausXvon(const TMessage& Msg) {
    // The cast restores the sign: 65535 becomes -1, a point left of the client area, which
    // WMMouseMove can then recognise.
    return std::int16_t(Msg.LParamLo);
}
std::int16_t MausYvon(const TMessage& Msg) {
    return std::int16_t(Msg.LParamHi);
}

} // namespace

void TFadenkreuz::DrawMark(HDC DC) const {
    // In this mix a second drawing of the same lines restores the pixels, so a mark must be
    // removed with the point it was drawn with.
    SetROP2(DC, r2_NotXORPen);
    MoveTo(DC, std::int16_t(MausX_ + 25), MausY_);
    LineTo(DC, std::int16_t(Koord_.xBild(0) - 3), MausY_);
    MoveTo(DC, MausX_, std::int16_t(MausY_ - 25));
    LineTo(DC, MausX_, std::int16_t(Koord_.yBild(0) + 3));
}

void TFadenkreuz::Zeichnen(HWND Fenster) const {
    HDC dc = GetDC(Fenster);
    DrawMark(dc);
    ReleaseDC(Fenster, dc);
}

void TFadenkreuz::WMLButtonDown(HWND Fenster, const TMessage& Msg) {
    Trackmouse_ = true;
    MausX_ = MausXvon(Msg);
    MausY_ = MausYvon(Msg);
    // With the capture, moves and the release reach this window even when the pointer has left it.
    SetCapture(Fenster);
    Zeichnen(Fenster);
}

void TFadenkreuz::WMMouseMove(HWND Fenster, const TMessage& Msg) {
    if (!Trackmouse_)
        return;
    HDC dc = GetDC(Fenster);
    // Removes the mark at the old point, so it has to precede the change of MausX_ and MausY_.
    DrawMark(dc);
    if (MausXvon(Msg) >= 0)
        MausX_ = MausXvon(Msg);
    if (MausYvon(Msg) >= 0)
        MausY_ = MausYvon(Msg);
    DrawMark(dc);
    ReleaseDC(Fenster, dc);
}

void TFadenkreuz::WMPaint(HWND Fenster) const {
    if (!Trackmouse_ || Fenster == 0)
        return;
    Zeichnen(Fenster);
}

void TFadenkreuz::WMLButtonUp(HWND Fenster) {
    if (!Trackmouse_)
        return;
    Trackmouse_ = false;
    ReleaseCapture();
    Zeichnen(Fenster);
}

} // namespace lumvex
