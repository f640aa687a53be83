// The print module: Qt's printer and print dialog. A page comes from the
// program as an image of its printable area at no more than 300 dpi and is
// placed on the page with QPainter at the printer's resolution. A PDF is
// painted through a QPdfWriter into an OutputFile, so that it is written
// all-or-nothing and every write is checked (Qt's own PDF output drops
// write errors).
#include <QAbstractPrintDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "framework/qt/print_module.h"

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

// How painting the pages of a job ended.
enum class Painted { Yes, CannotBegin, Failed, OutOfMemory };

QString NothingPrinted(const QString& why) {
    return why + QStringLiteral(" Es wurde nichts gedruckt.");
}

QString OutOfMemoryText() {
    return NothingPrinted(QStringLiteral("Zu wenig Speicher f\u00FCr den Druck."));
}

// A page image of the printable area at the render resolution, drawn onto
// the page at the device's resolution.
void DrawPage(QPainter& painter, const QImage& image, int deviceDpi, int renderDpi) {
    const qreal toDevice = qreal(deviceDpi) / renderDpi;
    painter.drawImage(QRectF(0, 0, image.width() * toDevice, image.height() * toDevice), image);
}

// Paints every page of `job` on `device` with one painter. The first page
// image, the largest allocation of a job, is made before the painter
// begins. Running out of memory (ours or Qt's) ends the job: a printer's
// job is aborted, and no exception leaves this function, so that no painter
// is destroyed while one unwinds.
Painted PaintPages(QPagedPaintDevice& device, int deviceDpi, const Job& job) {
    const int renderDpi = std::min(std::max(deviceDpi, 1), kMaxRenderDpi);
    const QRect printable = device.pageLayout().paintRectPixels(renderDpi);
    const int width = std::max(printable.width(), 1);
    const int height = std::max(printable.height(), 1);
    QImage image;
    try {
        image = job.renderPage(1, width, height);
    } catch (const std::bad_alloc&) {
        return Painted::OutOfMemory;
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&device) || !painter->isActive())
        return Painted::CannotBegin;
    // Line art: JPEG would blur it.
    painter->setRenderHint(QPainter::LosslessImageRendering);
    bool outOfMemory = false;
    try {
        for (int page = 1;; ++page) {
            DrawPage(*painter, image, std::max(deviceDpi, 1), renderDpi);
            image = QImage();
            if (!job.hasNextPage(page))
                break;
            device.newPage();
            image = job.renderPage(page + 1, width, height);
        }
    } catch (const std::bad_alloc&) {
        image = QImage();
        outOfMemory = true;
        if (auto* printer = dynamic_cast<QPrinter*>(&device))
            printer->abort();
    }
    bool ended = false;
    try {
        ended = painter->end();
    } catch (const std::bad_alloc&) {
        // Its destructor would end it again while memory is short: the
        // painter is left as it is.
        (void)painter.release();
        return Painted::OutOfMemory;
    }
    if (outOfMemory)
        return Painted::OutOfMemory;
    return ended ? Painted::Yes : Painted::Failed;
}

// While it lives, notes whether a paint failed in a way Qt tells only in a
// warning and then goes on: its PDF engine out of memory ("qCompress: Not
// enough memory", an error of writeCompressed) writes a broken stream; a
// painter that could not begin or is not active ("QPainter::begin: …",
// "… Painter not active") draws nothing; an image that could not be made
// ("QImage: out of memory") is an empty page. Every message still reaches
// the handler that was installed before.
class PaintWatch {
public:
    PaintWatch() {
        failed_ = false;
        previous_ = qInstallMessageHandler(Note);
    }
    ~PaintWatch() { qInstallMessageHandler(previous_); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    bool Failed() const { return failed_; }

private:
    static bool TellsAFailedPaint(const QString& message) {
        return message.startsWith(QLatin1String("qCompress: Not enough memory")) ||
               message.startsWith(QLatin1String("QPdfStream::writeCompressed: Error")) ||
               message.startsWith(QLatin1String("QPainter::begin: ")) ||
               message.endsWith(QLatin1String("Painter not active")) ||
               message.startsWith(QLatin1String("QImage: out of memory")) ||
               message.startsWith(QLatin1String("QPaintDevice: Cannot destroy paint device"));
    }

    static void Note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (TellsAFailedPaint(message))
            failed_ = true;
        if (previous_ != nullptr)
            previous_(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline bool failed_ = false;
};

// Prints every page of `job` on a real printer; reports a failure through
// the job.
bool PrintOnPrinter(QPrinter& printer, const Job& job) {
    if (!printer.isValid()) {
        job.fail(NothingPrinted(QStringLiteral("Der Drucker \u201E%1\u201C ist nicht erreichbar.")
                                    .arg(printer.printerName())));
        return false;
    }
    Painted painted = Painted::Failed;
    {
        const PaintWatch watch;
        painted = PaintPages(printer, printer.resolution(), job);
        if (painted == Painted::Yes && watch.Failed())
            painted = Painted::OutOfMemory;
    }
    switch (painted) {
    case Painted::Yes:
        return true;
    case Painted::CannotBegin:
        job.fail(NothingPrinted(
            QStringLiteral("Der Druckauftrag f\u00FCr \u201E%1\u201C kann nicht begonnen werden.")
                .arg(printer.printerName())));
        return false;
    case Painted::OutOfMemory:
        job.fail(OutOfMemoryText());
        return false;
    case Painted::Failed:
        break;
    }
    job.fail(QStringLiteral("Der Druck ist fehlgeschlagen."));
    return false;
}

// A writer of PDF bytes as a Qt device for QPdfWriter; a failed write fails
// the device (Qt's PDF engine itself drops write errors).
class WriterDevice final : public QIODevice {
public:
    explicit WriterDevice(const fw::print::ByteWriter& write) : write_(write) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~WriterDevice() override { close(); }
    bool isSequential() const override { return true; }
    bool Failed() const { return failed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed_ || !write_(data, std::size_t(size))) {
            failed_ = true;
            return -1;
        }
        return size;
    }

private:
    const fw::print::ByteWriter& write_;
    bool failed_ = false;
};

// Paints every page of `job` as a PDF into `write`.
fw::print::PdfResult PaintPdf(const QPageLayout& layout, int resolution, const Job& job,
                              const fw::print::ByteWriter& write) {
    using fw::print::PdfResult;
    WriterDevice device(write);
    const PaintWatch watch;
    Painted painted = Painted::Failed;
    {
        QPdfWriter pdf(&device);
        pdf.setPageLayout(layout);
        pdf.setResolution(resolution);
        pdf.setTitle(job.name);
        pdf.setCreator(QCoreApplication::applicationName());
        painted = PaintPages(pdf, pdf.resolution(), job);
    }
    // Qt says a failed paint under little memory only in a warning.
    if (painted == Painted::OutOfMemory || watch.Failed())
        return PdfResult::OutOfMemory;
    if (device.Failed())
        return PdfResult::WriteFailed;
    return painted == Painted::Yes ? PdfResult::Written : PdfResult::CannotBegin;
}

// The printer chosen by the person, made when it is first needed (asking
// the print system takes a moment).
class QtPrinter final : public fw::print::Printer {
public:
    void Setup(QWidget* parent) override {
        AskPrinter(Chosen(), parent, QStringLiteral("Druckereinrichtung"), QStringLiteral("OK"));
    }

    fw::print::PrintResult Print(const Job& job, std::string& pdfPath) override {
        QPrinter& printer = Chosen();
        printer.setDocName(job.name);
        ProposeFileName(printer);
        if (!AskPrinter(printer, job.parent, QStringLiteral("Drucken"), QString()))
            return fw::print::PrintResult::NotPrinted;
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            pdfPath = QFile::encodeName(printer.outputFileName()).toStdString();
            return fw::print::PrintResult::ToPdf;
        }
        return PrintOnPrinter(printer, job) ? fw::print::PrintResult::Printed
                                            : fw::print::PrintResult::NotPrinted;
    }

    fw::print::PdfResult PrintToPdf(const Job& job, const fw::print::ByteWriter& write) override {
        const QPrinter& layout = Layout();
        return PaintPdf(layout.pageLayout(), layout.resolution(), job, write);
    }

private:
    // The page layout and resolution of a PDF printed without a dialog: the
    // chosen printer's when there is one.
    const QPrinter& Layout() {
        if (printer_)
            return *printer_;
        if (!pdfDefaults_) {
            pdfDefaults_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            pdfDefaults_->setOutputFormat(QPrinter::PdfFormat);
        }
        return *pdfDefaults_;
    }

    QPrinter& Chosen() {
        if (!printer_) {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            if (QPrinterInfo::availablePrinterNames().isEmpty())
                printer_->setOutputFormat(QPrinter::PdfFormat);
        }
        return *printer_;
    }

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPrinter> pdfDefaults_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) fw::print::Printer* lumvex_make_printer() {
    return new QtPrinter;
}
