// Printing: a printer object sends its set-up and its printouts to a print
// destination (by default the backend's: the print dialog and the chosen
// printer); a printout paints pages on a printer context, which our own
// surface draws into a framebuffer at the page's resolution.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "surface/gdi.h"

class Framebuffer;
class OutputFile;
class TWindow;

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

namespace fw {

// One print job as a destination sees it.
struct PrintJob {
    std::string utf8Name;      // the job's document name
    TWindow* parent = nullptr; // owner of dialogs and messages; may be null
    // Page `page` (1-based) fitted into at most `width` x `height` pixels
    // (the printable area at the render resolution); the framebuffer's size
    // is what the page shows. May throw std::bad_alloc.
    std::function<std::unique_ptr<Framebuffer>(int page, int width, int height)> renderPage;
    std::function<bool(int page)> hasNextPage;
    // Shows a failure to the person (German text, UTF-8).
    std::function<void(const std::string& utf8Text)> fail;
};

// Where a printer's set-up and jobs go.
class PrintDestination {
public:
    virtual ~PrintDestination() = default;
    // Makes ready what any dialog or job needs (a module, a connection);
    // false, after telling the person, if there is no printing at all.
    virtual bool Prepare(TWindow* parent) = 0;
    // The printer selection; the choice is kept for later jobs.
    virtual void Setup(TWindow* parent) = 0;
    // Prints the job (after the print dialog, where there is one). Returns
    // whether it was printed; a failure has been reported through the job,
    // a cancel reports nothing.
    virtual bool Print(const PrintJob& job) = 0;
    // Prints the job into the PDF file `path` (bytes, as given) without a
    // dialog, on the page layout of the chosen printer when there is one;
    // the file is written all-or-nothing.
    virtual bool PrintToFile(const PrintJob& job, const std::string& path) = 0;
    // As PrintToFile, into `file` (open), which is finished but left for
    // the caller to commit; on a failure it is discarded.
    virtual bool PrintInto(const PrintJob& job, OutputFile& file) = 0;
};

} // namespace fw

class TPrinter {
public:
    // Stands for the system's default printer (PDF when there is none).
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;
    // The printer selection dialog; the choice is kept for later printing.
    void Setup(TWindow* AParent);
    // Shows the print dialog, then prints `Printout`. Failures are reported
    // in German message boxes (none for cancel). Returns whether the
    // printout was printed.
    bool Print(TWindow* AParent, TPrintout* Printout);

private:
    // The destination of this set-up or print: the chooser's (extension.h)
    // if it picks one, else the standard one, made on first use.
    fw::PrintDestination& Destination(std::unique_ptr<fw::PrintDestination>& chosen, bool forSetup);

    std::unique_ptr<fw::PrintDestination> standard_;
};
