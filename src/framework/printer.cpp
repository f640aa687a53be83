// Printing through Qt's print system. A page is painted by our own surface
// into a framebuffer at the printer's resolution (at most 300 dpi), scaled
// so that the printout's extent fits the printable page, and then placed on
// the page with QPainter.
#include "framework/printer.h"

#include <QAbstractPrintDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "framework/element.h"
#include "framework/window.h"
#include "surface/framebuffer.h"

// The printer chosen by the person, made when it is first needed (asking
// the print system takes a moment).
struct PrinterState {
    std::unique_ptr<QPrinter> printer;

    QPrinter& Printer() {
        if (!printer) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (QPrinterInfo::availablePrinterNames().isEmpty())
                printer->setOutputFormat(QPrinter::PdfFormat);
        }
        return *printer;
    }
};

namespace {

// Pages are painted at no more than this resolution: enough for paper,
// small enough for the page's framebuffer.
constexpr int kMaxRenderDpi = 300;

constexpr const char* kCaption = "Drucken";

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

// A PDF without a file name goes to the home folder, named after the job.
// A name that is only a folder (Qt's print dialog proposes one when the
// printer set-up is accepted before any job) gets the job's file in it.
void ProposeFileName(QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return;
    const QString name = printer.outputFileName();
    const QString file = printer.docName() + ".pdf";
    if (name.isEmpty())
        printer.setOutputFileName(QDir::home().filePath(file));
    else if (name.endsWith(QLatin1Char('/')) || QFileInfo(name).isDir())
        printer.setOutputFileName(QDir(name).filePath(file));
}

// The print dialog; false if the person cancels it.
bool AskPrinter(QPrinter& printer, TWindow* parent, const QString& title, const QString& okText) {
    if (fw::TakeCancelPrintDialog())
        return false;
    QPrintDialog dialog(&printer, DialogParent(parent));
    dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (!okText.isEmpty())
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(okText);
    return dialog.exec() == QDialog::Accepted;
}

// One page: the printout painted into a framebuffer of its extent fitted to
// the printable area, then drawn onto the page at the printer's resolution.
void PrintOnePage(QPainter& painter, const QPrinter& printer, TPrintout& printout, int page) {
    const int deviceDpi = std::max(printer.resolution(), 1);
    const int renderDpi = std::min(deviceDpi, kMaxRenderDpi);
    const QRect printable = printer.pageLayout().paintRectPixels(renderDpi);
    const int pageW = std::max(printable.width(), 1);
    const int pageH = std::max(printable.height(), 1);

    const TPoint extent = printout.PageExtent();
    long double scale = 1.0L;
    int imageW = pageW;
    int imageH = pageH;
    if (extent.x > 0 && extent.y > 0) {
        scale = std::min<long double>((long double)pageW / extent.x, (long double)pageH / extent.y);
        imageW = std::clamp(int(std::nearbyint(extent.x * scale)), 1, pageW);
        imageH = std::clamp(int(std::nearbyint(extent.y * scale)), 1, pageH);
    }
    Framebuffer fb(imageW, imageH, RGB(255, 255, 255));
    const HDC dc = CreateDC(&fb, nullptr, scale);
    const TPoint logicalPage{std::int16_t(std::min<long double>(pageW / scale, 32767)),
                             std::int16_t(std::min<long double>(pageH / scale, 32767))};
    printout.PrintPage(dc, page, logicalPage);
    DeleteDC(dc);

    const QImage image(reinterpret_cast<const uchar*>(fb.data()), fb.width(), fb.height(),
                       fb.bytesPerLine(), QImage::Format_RGBX8888);
    const qreal toDevice = qreal(deviceDpi) / renderDpi;
    painter.drawImage(QRectF(0, 0, imageW * toDevice, imageH * toDevice), image);
}

// Prints every page of `printout`; reports a failure in a message box.
bool PrintPages(QPrinter& printer, TPrintout& printout, TWindow* parent) {
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (!toFile && !printer.isValid()) {
        Fail(parent, QStringLiteral("Der Drucker \u201E%1\u201C ist nicht erreichbar. "
                                    "Es wurde nichts gedruckt.")
                         .arg(printer.printerName()));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        Fail(parent, toFile ? QStringLiteral("Die Datei \u201E%1\u201C kann nicht geschrieben "
                                             "werden. Es wurde nichts gedruckt.")
                                  .arg(printer.outputFileName())
                            : QStringLiteral("Der Druckauftrag f\u00FCr \u201E%1\u201C kann nicht "
                                             "begonnen werden. Es wurde nichts gedruckt.")
                                  .arg(printer.printerName()));
        return false;
    }
    // Line art: JPEG would blur it.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (int page = 1;; ++page) {
        PrintOnePage(painter, printer, printout, page);
        if (!printout.HasNextPage(page))
            break;
        printer.newPage();
    }
    if (!painter.end()) {
        Fail(parent, QStringLiteral("Der Druck ist fehlgeschlagen."));
        return false;
    }
    return true;
}

} // namespace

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
    QPrinter& printer = state->Printer();
    AskPrinter(printer, AParent, QStringLiteral("Druckereinrichtung"), QStringLiteral("OK"));
}

bool TPrinter::Print(TWindow* AParent, TPrintout* Printout) {
    if (Printout == nullptr)
        return false;
    const QString job = fw::FromAnsi(Printout->Title);
    std::string pdfPath;
    if (fw::TakePrintTarget(pdfPath)) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(QString::fromStdString(pdfPath));
        if (state->printer)
            pdf.setPageLayout(state->printer->pageLayout());
        pdf.setDocName(job);
        return PrintPages(pdf, *Printout, AParent);
    }
    QPrinter& printer = state->Printer();
    printer.setDocName(job);
    ProposeFileName(printer);
    if (!AskPrinter(printer, AParent, QStringLiteral("Drucken"), QString()))
        return false;
    return PrintPages(printer, *Printout, AParent);
}
