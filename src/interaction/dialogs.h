// The two modal dialogs of the settings menu: the curve line width
// ("Liniendicke") and the value ranges ("Maßstäbe einstellen").
#pragma once

#include <cstdint>

#include "framework/dialog.h"

namespace lumvex {

// Line width: three radio buttons 153..155 for 1..3 pixels. Ok stores the
// choice in the main window's Liniendicke and makes the pens anew.
class TDialog1 : public TDialog {
public:
    TDialog1(TWindow* AParent, const char* AName);
    // Checks the button of the current width.
    void SetupWindow() override;
    void Ok(TMessage& Msg);

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

    std::int16_t NeueBreite = 0;
};

// Value ranges: upper ends of the wavelength (106..108), frequency (111..113)
// and radiance (116..119) axes; each lower end is minus a tenth of the upper.
class TDialog2 : public TDialog {
public:
    TDialog2(TWindow* AParent, const char* AName);
    // Checks the buttons of the current ranges.
    void SetupWindow() override;
    // Writes the checked choices into the ranges of both modes.
    void Ok(TMessage& Msg);

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;
};

} // namespace lumvex
