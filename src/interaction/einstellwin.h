// The temperature window: a small tool window owned by the main window that
// proposes a temperature (0 to 10000 K, chosen with a scroll bar) and adds
// its radiance curve to the plot when "Zeichnen" is pressed. Closing it only
// hides it.
#pragma once

#include <cstdint>

#include "framework/controls.h"
#include "framework/window.h"
#include "ids/lumvexde.h"
#include "model/state.h"
#include "surface/gdi_raii.h"

namespace lumvex {

class TEinstellWin : public TWindow {
public:
    // A visible 170 x 100 window at screen position (PosX, PosY) with its
    // scroll bar and button; owned by AParent. Its curves go into the store
    // of `Zustand`, which must outlive the window.
    TEinstellWin(TWindow* AParent, const char* Title, std::int16_t PosX, std::int16_t PosY,
                 TZustand& Zustand);
    ~TEinstellWin() override;

    const char* GetClassName() override;
    // The default class with the background of active window borders.
    void GetWindowClass(TWndClass& WndClass) override;
    // Scroll bar range 0..10000, steps 10 and 500, position 3000.
    void SetupWindow() override;
    // Hides the window and refuses to close.
    bool CanClose() override;
    // The framed box with the proposed temperature.
    void Paint(HDC PaintDC, TPaintStruct& PaintInfo) override;

    // After every scroll action: shows the new position at once.
    void UpDate(TMessage& Msg);
    // Adds the curve of the proposed temperature and repaints the main window.
    void Neue_Kurve(TMessage& Msg);
    // Hides a shown window, shows a hidden one.
    void An_Aus();

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

    // The read-out is painted only: the scroll bar tells a screen reader
    // its name "Temperatur" and the read-out ("3000 K").
    void Temperatur_melden() const;

    std::int16_t TVorschlag = 0;
    TScrollBar* AScrollBar = nullptr; // owned by the child list
    TButton* AButton = nullptr;       // owned by the child list
    OwnedObject Font1;
    bool sichtbar = true;

private:
    TZustand& Zustand_;
};

using PEinstellWin = TEinstellWin*;

} // namespace lumvex
