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

class OutputFile;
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

// The printer chosen by the person and its dialogs.
class Printer {
public:
    virtual ~Printer() = default;
    // The printer selection dialog; the choice is kept for later jobs.
    virtual void Setup(QWidget* parent) = 0;
    // The print dialog, then the pages; a PDF
    // file is written all-or-nothing. Returns whether the job was printed;
    // every failure has been reported through the job.
    virtual bool Print(const Job& job) = 0;
    // No dialog: the pages go as a PDF into `file` (open), on the page
    // layout of the chosen printer when there is one, and `file` is
    // finished but not committed. Returns whether every byte is on its
    // way; a failure has been reported through the job and `file` is
    // discarded.
    virtual bool PrintToPdf(const Job& job, OutputFile& file) = 0;
    // As PrintToPdf, into the file `path` (bytes, as given), committed.
    virtual bool PrintToPdfFile(const Job& job, const std::string& path) = 0;
};

// The module's one entry point: a new printer object, owned by the caller.
using MakePrinterFunction = Printer* (*)();
constexpr const char* kEntryPoint = "lumvex_make_printer";

} // namespace fw::print
