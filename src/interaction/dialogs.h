// The two modal dialogs of the settings menu: the curve line width
// ("Liniendicke") and the value ranges ("Maßstäbe einstellen").
#pragma once

#include <cstdint>

#include "framework/dialog.h"
#include "model/settings.h"

namespace lumvex {

// Line width: three radio buttons, one per width 1..3. The dialog shows the
// width in `Breite` and, on Ok, stores the checked one there; Abbruch leaves
// it as it was. The caller makes the pens anew.
class TDialog1 : public TDialog {
public:
    // `Breite` must outlive the dialog and hold 1, 2 or 3.
    TDialog1(TWindow* AParent, const char* AName, std::int16_t& Breite);
    // Checks the button of the shown width.
    void SetupWindow() override;
    void Ok(TMessage& Msg);

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

    // The width being chosen; written back to the caller's on Ok.
    std::int16_t NeueBreite = 0;

private:
    std::int16_t& Breite_;
};

// Value ranges: upper ends of the wavelength (106..108), frequency (111..113)
// and radiance (116..119) axes; each lower end is minus a tenth of the upper.
class TDialog2 : public TDialog {
public:
    // Shows and writes the value ranges of `Einstellungen`, which must outlive
    // the dialog.
    TDialog2(TWindow* AParent, const char* AName, TEinstellungen& Einstellungen);
    // Checks the buttons of the current ranges.
    void SetupWindow() override;
    // Writes the checked choices into the ranges of both modes.
    void Ok(TMessage& Msg);

    const TResponseTable& ResponseTable() const override;
    static const TResponseTable Table;

private:
    TEinstellungen& E_;
};

} // namespace lumvex
