// Printing. A page is painted by our own surface into a framebuffer at the
// printer's resolution (at most 300 dpi), scaled so that the printout's
// extent fits the printable page; the printer, its dialogs and placing the
// page are the print module's (print_module.h), loaded on first use.
#include "framework/printer.h"
#include "base/real.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/automation.h"
#include "framework/element.h"
#include "framework/output_file.h"
#include "framework/print_module.h"
#include "framework/window.h"
#include "surface/framebuffer.h"

// The print module's printer, made on the first print or printer set-up.
struct PrinterState {
    std::unique_ptr<fw::print::Printer> printer;
};

namespace {

constexpr const char* kCaption = "Drucken";

std::string gModuleOverride; // UsePrintModule; empty: beside the program

// The module's file: LUMVEX_PRINT_MODULE relative to the program's folder
// (the same in the build tree and when installed); empty if that folder is
// unknown, so that nothing is ever loaded relative to the working folder.
std::string ModulePath() {
    if (!gModuleOverride.empty())
        return gModuleOverride;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, std::size_t(n));
    path.erase(path.rfind('/') + 1);
    return path + LUMVEX_PRINT_MODULE;
}

// The printer factory of the module at ModulePath(), loaded on first use and
// kept loaded; nullptr while it cannot be loaded (tried again next time).
fw::print::MakePrinterFunction PrinterFactory() {
    static std::string loadedPath;
    static fw::print::MakePrinterFunction factory = nullptr;
    const std::string path = ModulePath();
    if (factory == nullptr || path != loadedPath) {
        factory = nullptr;
        loadedPath = path;
        void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr)
            factory = reinterpret_cast<fw::print::MakePrinterFunction>(
                dlsym(module, fw::print::kEntryPoint));
        if (factory == nullptr) { // the person is told in German; this is for whoever installs
            const char* reason =
                path.empty() ? "der Ordner des Programms ist unbekannt" : dlerror();
            std::fprintf(stderr, "Druckmodul nicht ladbar: %s\n",
                         reason != nullptr ? reason : path.c_str());
        }
    }
    return factory;
}

QWidget* DialogParent(TWindow* window) {
    WindowElement* element = window != nullptr ? window->Element() : nullptr;
    return element != nullptr && element->frame ? element->frame->window() : nullptr;
}

HWND HandleOf(TWindow* window) {
    return window != nullptr ? window->HWindow : 0;
}

void Fail(TWindow* parent, const QString& text) {
    fw::ShowMessage(HandleOf(parent), text.toStdString(), kCaption, true);
}

// The printer of `state`, loading the module if needed; nullptr (after a
// message) when the module cannot be loaded.
fw::print::Printer* PrinterOf(PrinterState& state, TWindow* parent) {
    if (!state.printer)
        if (const fw::print::MakePrinterFunction make = PrinterFactory())
            state.printer.reset(make());
    if (!state.printer)
        Fail(parent, QStringLiteral("Der Druck ist fehlgeschlagen."));
    return state.printer.get();
}

void FreeFramebuffer(void* fb) {
    delete static_cast<Framebuffer*>(fb);
}

// Our words 0xFFBBGGRR as Qt's 0xFFRRGGBB, in place.
void SwapRedAndBlue(Framebuffer& fb) {
    std::uint32_t* word = fb.data();
    for (std::size_t n = std::size_t(fb.width()) * std::size_t(fb.height()); n > 0; --n, ++word)
        *word = (*word & 0xFF00FF00u) | ((*word & 0xFFu) << 16) | ((*word >> 16) & 0xFFu);
}

// Page `page` of `printout` painted into a framebuffer of its extent fitted
// to `pageW` x `pageH` pixels, as a QImage::Format_RGB32 image that owns the
// framebuffer (the format Qt's PDF writer takes without a copy).
QImage RenderPage(TPrintout& printout, int page, int pageW, int pageH) {
    const TPoint extent = printout.PageExtent();
    Real scale = 1.0L;
    int imageW = pageW;
    int imageH = pageH;
    if (extent.x > 0 && extent.y > 0) {
        scale = std::min<Real>((Real)pageW / extent.x, (Real)pageH / extent.y);
        imageW = std::clamp(int(std::nearbyint(extent.x * scale)), 1, pageW);
        imageH = std::clamp(int(std::nearbyint(extent.y * scale)), 1, pageH);
    }
    auto fb = std::make_unique<Framebuffer>(imageW, imageH, RGB(255, 255, 255));
    const HDC dc = CreateDC(fb.get(), nullptr, scale);
    const TPoint logicalPage{std::int16_t(std::min<Real>(pageW / scale, 32767)),
                             std::int16_t(std::min<Real>(pageH / scale, 32767))};
    printout.PrintPage(dc, page, logicalPage);
    DeleteDC(dc);
    SwapRedAndBlue(*fb);
    Framebuffer* pixels = fb.release();
    return QImage(reinterpret_cast<const uchar*>(pixels->data()), pixels->width(), pixels->height(),
                  pixels->bytesPerLine(), QImage::Format_RGB32, FreeFramebuffer, pixels);
}

// The module's view of a job printing `printout`.
fw::print::Job JobOf(TWindow* parent, TPrintout& printout) {
    fw::print::Job job;
    job.name = fw::FromAnsi(printout.Title);
    job.parent = DialogParent(parent);
    job.renderPage = [&printout](int page, int w, int h) {
        return RenderPage(printout, page, w, h);
    };
    job.hasNextPage = [&printout](int page) { return printout.HasNextPage(page); };
    job.fail = [parent](const QString& text) { Fail(parent, text); };
    return job;
}

} // namespace

void UsePrintModule(const std::string& file) {
    gModuleOverride = file;
}

// --- TPrintout --------------------------------------------------------------------------

TPrintout::TPrintout(const char* ATitle) : Title(ATitle != nullptr ? ATitle : "") {}

TPrintout::~TPrintout() = default;

TWindowPrintout::TWindowPrintout(const char* ATitle, TWindow* AWindow)
    : TPrintout(ATitle), window_(AWindow) {}

TPoint TWindowPrintout::PageExtent() {
    const Framebuffer* fb = window_ != nullptr ? ClientFramebuffer(window_->HWindow) : nullptr;
    if (fb == nullptr)
        return {0, 0};
    return {std::int16_t(fb->width()), std::int16_t(fb->height())};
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

TPrinter::TPrinter() : state(std::make_unique<PrinterState>()) {}

TPrinter::~TPrinter() = default;

void TPrinter::Setup(TWindow* AParent) {
    const bool cancelled = fw::TakeCancelPrintDialog();
    if (fw::print::Printer* printer = PrinterOf(*state, AParent))
        printer->Setup(DialogParent(AParent), cancelled);
}

bool TPrinter::Print(TWindow* AParent, TPrintout* Printout) {
    if (Printout == nullptr)
        return false;
    std::string pdfPath;
    OutputFile* into = nullptr;
    const bool toPdf = fw::TakePrintTarget(pdfPath, into);
    const bool cancelled = !toPdf && fw::TakeCancelPrintDialog();
    fw::print::Printer* printer = PrinterOf(*state, AParent);
    if (printer == nullptr) {
        if (into != nullptr)
            into->Discard();
        return false;
    }
    const fw::print::Job job = JobOf(AParent, *Printout);
    if (!toPdf)
        return printer->Print(job, cancelled);
    if (into != nullptr)
        return printer->PrintToPdf(job, *into);
    return printer->PrintToPdfFile(job, pdfPath);
}
