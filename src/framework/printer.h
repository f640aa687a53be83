// Printing through Qt's print system: a printer object keeps the chosen
// printer and its settings; a printout paints pages on a printer context.
#pragma once

#include <memory>
#include <string>

#include "surface/gdi.h"

class TWindow;
struct PrinterState; // the Qt side; private to the framework

// A printout: a title (the print job's name) and pages painted on a device
// context whose logical size is given.
class TPrintout {
public:
    explicit TPrintout(const char* ATitle);
    virtual ~TPrintout();
    // Paints page `Page` (1-based) on `DC`; `PageSize` is the logical page size.
    virtual void PrintPage(HDC DC, int Page, TPoint PageSize) = 0;
    virtual bool HasNextPage(int Page) { return Page < 1; }
    // The logical extent a page shows, which the printer fits onto the page
    // with equal factors on both axes; {0, 0}: the whole page at one logical
    // unit per device pixel.
    virtual TPoint PageExtent() { return {0, 0}; }
    std::string Title;
};

// One page: the window's client area through the window's own Paint, scaled
// with equal factors on both axes to fit the page as large as it allows.
class TWindowPrintout : public TPrintout {
public:
    TWindowPrintout(const char* ATitle, TWindow* AWindow);
    void PrintPage(HDC DC, int Page, TPoint PageSize) override;
    // The window's client size.
    TPoint PageExtent() override;

private:
    TWindow* window_;
};

class TPrinter {
public:
    // Stands for the system's default printer (PDF when there is none).
    TPrinter();
    ~TPrinter();
    // The printer selection dialog; the choice is kept for later printing.
    void Setup(TWindow* AParent);
    // Shows the print dialog, then prints `Printout`. Failures and
    // cancelling are reported in German message boxes (none for cancel).
    // Returns whether the printout was printed.
    bool Print(TWindow* AParent, TPrintout* Printout);

    std::unique_ptr<PrinterState> state;
};
