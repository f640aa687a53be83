// Printing: a page is painted by our own surface into a framebuffer at the
// printer's resolution (at most 300 dpi), scaled so that the printout's
// extent fits the printable page; the printer, its dialogs and placing the
// page on paper are the print destination's.
#include "framework/printer.h"

#include <algorithm>
#include <cmath>

#include "base/real.h"
#include "framework/backend.h"
#include "framework/element.h"
#include "framework/extension.h"
#include "framework/window.h"
#include "surface/codepage.h"
#include "surface/framebuffer.h"

namespace {

constexpr const char* kCaption = "Drucken";

// The device context of a page, released also when painting the page runs
// out of memory (std::bad_alloc).
struct PageContext {
    HDC dc;
    ~PageContext() { DeleteDC(dc); }
};

// Page `page` of `printout` painted into a framebuffer of its extent fitted
// to `pageW` x `pageH` pixels.
std::unique_ptr<Framebuffer> RenderPage(TPrintout& printout, int page, int pageW, int pageH) {
    const TPoint extent = printout.PageExtent();
    Real scale = 1.0L;
    int imageW = pageW;
    int imageH = pageH;
    if (extent.x > 0 && extent.y > 0) {
        scale = std::min<Real>((Real)pageW / extent.x, (Real)pageH / extent.y);
        imageW = std::clamp(int(real::nearbyint(extent.x * scale)), 1, pageW);
        imageH = std::clamp(int(real::nearbyint(extent.y * scale)), 1, pageH);
    }
    auto fb = std::make_unique<Framebuffer>(imageW, imageH, RGB(255, 255, 255));
    const TPoint logicalPage{std::int16_t(std::min<Real>(pageW / scale, 32767)),
                             std::int16_t(std::min<Real>(pageH / scale, 32767))};
    {
        const PageContext context{CreateDC(fb.get(), nullptr, scale)};
        printout.PrintPage(context.dc, page, logicalPage);
    }
    return fb;
}

// The destination's view of a job printing `printout`.
fw::PrintJob JobOf(TWindow* parent, TPrintout& printout) {
    fw::PrintJob job;
    job.utf8Name = Cp1252ToUtf8(printout.Title);
    job.parent = parent;
    job.renderPage = [&printout](int page, int w, int h) {
        return RenderPage(printout, page, w, h);
    };
    job.hasNextPage = [&printout](int page) { return printout.HasNextPage(page); };
    job.fail = [parent](const std::string& text) {
        fw::ShowMessage(parent != nullptr ? parent->HWindow : 0, text, kCaption, true);
    };
    return job;
}

} // namespace

// --- TPrintout --------------------------------------------------------------------------

TPrintout::TPrintout(const char* ATitle) : Title(ATitle != nullptr ? ATitle : "") {}

TPrintout::~TPrintout() = default;

TWindowPrintout::TWindowPrintout(const char* ATitle, TWindow* AWindow)
    : TPrintout(ATitle), window_(AWindow) {}

TPoint TWindowPrintout::PageExtent() {
    if (window_ == nullptr)
        return {0, 0};
    const TRect client = GetClientRect(window_->HWindow);
    return {client.right, client.bottom};
}

void TWindowPrintout::PrintPage(HDC DC, int /*Page*/, TPoint /*PageSize*/) {
    if (window_ == nullptr)
        return;
    const TPoint extent = PageExtent();
    TPaintStruct ps;
    ps.hdc = DC;
    ps.rcPaint = {0, 0, extent.x, extent.y};
    window_->Paint(DC, ps);
}

// --- TPrinter ---------------------------------------------------------------------------

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() = default;

fw::PrintDestination& TPrinter::Destination(std::unique_ptr<fw::PrintDestination>& chosen,
                                            bool forSetup) {
    if (!standard_)
        standard_ = fw::CurrentBackend().MakePrintDestination();
    if (const fw::PrintDestinationChooser& chooser = fw::CurrentPrintDestinationChooser())
        chosen = chooser(*standard_, forSetup ? fw::PrintRequest::Setup : fw::PrintRequest::Print);
    return chosen ? *chosen : *standard_;
}

void TPrinter::Setup(TWindow* AParent) {
    std::unique_ptr<fw::PrintDestination> chosen;
    Destination(chosen, true).Setup(AParent);
}

bool TPrinter::Print(TWindow* AParent, TPrintout* Printout) {
    if (Printout == nullptr)
        return false;
    std::unique_ptr<fw::PrintDestination> chosen;
    fw::PrintDestination& destination = Destination(chosen, false);
    return destination.Print(JobOf(AParent, *Printout));
}
