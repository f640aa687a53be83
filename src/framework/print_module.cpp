// The print module: Qt's printer and print dialog. A page comes from the
// program as an image of its printable area at no more than 300 dpi and is
// placed on the page with QPainter at the printer's resolution.
#include <QAbstractPrintDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>

#include "framework/print_module.h"

namespace {

using fw::print::Job;

// Pages are painted at no more than this resolution: enough for paper,
// small enough for the page's framebuffer.
constexpr int kMaxRenderDpi = 300;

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
bool AskPrinter(QPrinter& printer, QWidget* parent, const QString& title, const QString& okText) {
    QPrintDialog dialog(&printer, parent);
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

// One page: the job's image of the printable area at the render resolution,
// drawn onto the page at the printer's resolution.
void PrintOnePage(QPainter& painter, const QPrinter& printer, const Job& job, int page) {
    const int deviceDpi = std::max(printer.resolution(), 1);
    const int renderDpi = std::min(deviceDpi, kMaxRenderDpi);
    const QRect printable = printer.pageLayout().paintRectPixels(renderDpi);
    const QImage image =
        job.renderPage(page, std::max(printable.width(), 1), std::max(printable.height(), 1));
    const qreal toDevice = qreal(deviceDpi) / renderDpi;
    painter.drawImage(QRectF(0, 0, image.width() * toDevice, image.height() * toDevice), image);
}

// Prints every page of `job`; reports a failure through the job.
bool PrintPages(QPrinter& printer, const Job& job) {
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (!toFile && !printer.isValid()) {
        job.fail(QStringLiteral("Der Drucker \u201E%1\u201C ist nicht erreichbar. "
                                "Es wurde nichts gedruckt.")
                     .arg(printer.printerName()));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        job.fail(toFile ? QStringLiteral("Die Datei \u201E%1\u201C kann nicht geschrieben "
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
        PrintOnePage(painter, printer, job, page);
        if (!job.hasNextPage(page))
            break;
        printer.newPage();
    }
    if (!painter.end()) {
        job.fail(QStringLiteral("Der Druck ist fehlgeschlagen."));
        return false;
    }
    return true;
}

// The printer chosen by the person, made when it is first needed (asking
// the print system takes a moment).
class QtPrinter final : public fw::print::Printer {
public:
    void Setup(QWidget* parent, bool cancelled) override {
        QPrinter& printer = Chosen();
        if (!cancelled)
            AskPrinter(printer, parent, QStringLiteral("Druckereinrichtung"), QStringLiteral("OK"));
    }

    bool Print(const Job& job, bool cancelled) override {
        QPrinter& printer = Chosen();
        printer.setDocName(job.name);
        ProposeFileName(printer);
        if (cancelled || !AskPrinter(printer, job.parent, QStringLiteral("Drucken"), QString()))
            return false;
        return PrintPages(printer, job);
    }

    bool PrintToPdf(const Job& job, const QString& path) override {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        if (printer_)
            pdf.setPageLayout(printer_->pageLayout());
        pdf.setDocName(job.name);
        return PrintPages(pdf, job);
    }

private:
    QPrinter& Chosen() {
        if (!printer_) {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (QPrinterInfo::availablePrinterNames().isEmpty())
                printer_->setOutputFormat(QPrinter::PdfFormat);
        }
        return *printer_;
    }

    std::unique_ptr<QPrinter> printer_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) fw::print::Printer* lumvex_make_printer() {
    return new QtPrinter;
}
