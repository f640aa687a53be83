// The cross-hair of the main window: while the left button is held in the
// plot, an inverting mark joins the mouse point to both axes. It is drawn
// straight onto the window and removed by drawing it again, so the plot is
// never repainted for it.
#pragma once

#include <cstdint>

#include "framework/window.h"
#include "windiag/windiag.h"

namespace lumvex {

class TFadenkreuz {
public:
    // A cross-hair on the plot that `Koord` maps; `Koord` must outlive it.
    explicit TFadenkreuz(const Koordinatensystem& Koord) : Koord_(Koord) {}

    // The left button went down at the message's client point in `Fenster`:
    // the window captures the mouse and the mark appears there.
    void WMLButtonDown(HWND Fenster, const TMessage& Msg);
    // While the button is held: the mark follows to the message's point
    // (a negative coordinate keeps the previous one).
    void WMMouseMove(HWND Fenster, const TMessage& Msg);
    // After a paint of the window while the button is held: draws the mark
    // again, so the next move or the release finds it there to remove.
    void WMPaint(HWND Fenster) const;
    // The button went up: the mark is removed and the capture released.
    void WMLButtonUp(HWND Fenster);
    // Draws (or, drawn again, removes) the mark for (MausX, MausY) in the
    // inverting mix.
    void DrawMark(HDC DC) const;

    // True from a press of the left button until its release; the mark is
    // on the screen exactly while it is true.
    bool Trackmouse() const { return Trackmouse_; }
    // Client point of the mark.
    std::int16_t MausX() const { return MausX_; }
    std::int16_t MausY() const { return MausY_; }

private:
    // Draws the mark once on a device context of the window.
    void Zeichnen(HWND Fenster) const;

    const Koordinatensystem& Koord_;
    bool Trackmouse_ = false;
    std::int16_t MausX_ = 0;
    std::int16_t MausY_ = 0;
};

} // namespace lumvex
