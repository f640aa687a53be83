// The half of printing that needs Qt's print support (the printer, its
// dialogs, the page painter). It is built as a module of its own that the
// Qt backend loads on the first print or printer set-up, so that a start
// maps no print library. Private to the Qt backend: the module and the
// backend are built together, from the same compiler and Qt.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace fw::print {

// One print job as the module sees it: everything that needs the program's
// own drawing or messages comes back through these calls.
struct Job {
    QString name;              // the job's document name
    QWidget* parent = nullptr; // owner of the dialogs; may be null
    // Page `page` (1-based) fitted into at most `width` x `height` pixels
    // (the printable area at the render resolution); the image's size is
    // what the page shows. Its words are 0xFFRRGGBB (QImage::Format_RGB32).
    // May throw std::bad_alloc.
    std::function<QImage(int page, int width, int height)> renderPage;
    std::function<bool(int page)> hasNextPage;
    // Shows a failure to the person (German text).
    std::function<void(const QString& text)> fail;
};

// Takes the bytes of a PDF in order; false when they could not be written
// (painting then goes on, but the job has failed).
using ByteWriter = std::function<bool(const char* bytes, std::size_t count)>;

// How painting a PDF ended.
enum class PdfResult { Written, WriteFailed, OutOfMemory, CannotBegin };

// How a job through the print dialog ended.
enum class PrintResult { Printed, NotPrinted, ToPdf };

// The printer chosen by the person and its dialogs.
class Printer {
public:
    virtual ~Printer() = default;
    // The printer selection dialog; the choice is kept for later jobs.
    virtual void Setup(QWidget* parent) = 0;
    // The print dialog, then the pages on a real printer, with every failure reported through the
    // job. When the person chose a PDF file instead, nothing is painted: ToPdf, with the file's
    // name (bytes) in `pdfPath`, for PrintToPdf.
    virtual PrintResult Print(const Job& job, std::string& pdfPath) = 0;
    // The pages as a PDF into `write`, on the page layout of the chosen
    // printer when there is one. Reports nothing: the caller, who owns the
    // file, tells the person.
    virtual PdfResult PrintToPdf(const Job& job, const ByteWriter& write) = 0;
};

// The module's one entry point: a new printer object, owned by the caller.
using MakePrinterFunction = Printer* (*)();
constexpr const char* kEntryPoint = "lumvex_make_printer";

} // namespace fw::print
