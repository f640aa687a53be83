// The standard print destination of the Qt backend: Qt's print dialog and
// the chosen printer, in the print module (print_module.h), which is loaded
// from beside the program on the first print or printer set-up, so that a
// start maps no print library. Pages come from the core as framebuffers and
// reach the module as images without a copy.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "framework/output_file.h"
#include "framework/qt/native.h"
#include "framework/qt/print_module.h"
#include "surface/framebuffer.h"

namespace fw::qt {

namespace {

std::string gModuleOverride; // SetPrintModuleFile; empty: beside the program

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
print::MakePrinterFunction PrinterFactory() {
    static std::string loadedPath;
    static print::MakePrinterFunction factory = nullptr;
    const std::string path = ModulePath();
    if (factory == nullptr || path != loadedPath) {
        factory = nullptr;
        loadedPath = path;
        void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr)
            factory =
                reinterpret_cast<print::MakePrinterFunction>(dlsym(module, print::kEntryPoint));
        if (factory == nullptr) { // the person is told in German; this is for whoever installs
            const char* reason =
                path.empty() ? "der Ordner des Programms ist unbekannt" : dlerror();
            std::fprintf(stderr, "Druckmodul nicht ladbar: %s\n",
                         reason != nullptr ? reason : path.c_str());
        }
    }
    return factory;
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

// A page's framebuffer as a QImage::Format_RGB32 image that owns it (the
// format Qt's PDF writer takes without a copy).
QImage ImageOf(std::unique_ptr<Framebuffer> page) {
    SwapRedAndBlue(*page);
    Framebuffer* pixels = page.release();
    return QImage(reinterpret_cast<const uchar*>(pixels->data()), pixels->width(), pixels->height(),
                  pixels->bytesPerLine(), QImage::Format_RGB32, FreeFramebuffer, pixels);
}

// The module's view of `job`.
print::Job ModuleJob(const PrintJob& job) {
    print::Job m;
    m.name = QString::fromStdString(job.utf8Name);
    m.parent = TopLevelWidget(job.parent);
    m.renderPage = [&job](int page, int w, int h) { return ImageOf(job.renderPage(page, w, h)); };
    m.hasNextPage = job.hasNextPage;
    m.fail = [&job](const QString& text) { job.fail(text.toStdString()); };
    return m;
}

// A failure of a job, told through the job.
void FailNothingPrinted(const PrintJob& job, const std::string& why) {
    job.fail(why + " Es wurde nichts gedruckt.");
}

class QtPrintDestination final : public PrintDestination {
public:
    bool Prepare(TWindow* parent) override { return Printer(parent) != nullptr; }
    void Setup(TWindow* parent) override {
        if (print::Printer* printer = Printer(parent))
            printer->Setup(TopLevelWidget(parent));
    }
    bool Print(const PrintJob& job) override {
        print::Printer* printer = Printer(job.parent);
        std::string pdfPath;
        if (printer == nullptr ||
            printer->Print(ModuleJob(job), pdfPath) != print::PrintResult::ToPdf)
            return false; // printed on a printer, cancelled, or failed (and told)
        return PrintToFile(job, pdfPath);
    }
    bool PrintToFile(const PrintJob& job, const std::string& path) override {
        OutputFile file;
        if (!file.Open(path)) {
            FailNothingPrinted(job, file.Message());
            return false;
        }
        if (!PrintInto(job, file))
            return false;
        if (!file.Commit()) {
            FailNothingPrinted(job, file.Message());
            return false;
        }
        return true;
    }
    bool PrintInto(const PrintJob& job, OutputFile& file) override {
        using print::PdfResult;
        print::Printer* printer = Printer(job.parent);
        if (printer == nullptr) {
            file.Discard();
            return false;
        }
        const PdfResult result =
            printer->PrintToPdf(ModuleJob(job), [&file](const char* bytes, std::size_t count) {
                return file.Write(bytes, count);
            });
        if (result == PdfResult::Written && file.Finish())
            return true;
        const std::string why =
            result == PdfResult::OutOfMemory ? std::string("Zu wenig Speicher für den Druck.")
            : file.Failed()
                ? file.Message()
                : "Die Datei \u201E" + file.Path() + "\u201C kann nicht geschrieben werden.";
        file.Discard();
        FailNothingPrinted(job, why);
        return false;
    }

private:
    // The module's printer, loading the module if needed; nullptr (after a
    // message) when the module cannot be loaded.
    print::Printer* Printer(TWindow* parent) {
        if (!printer_)
            if (const print::MakePrinterFunction make = PrinterFactory())
                printer_.reset(make());
        if (!printer_)
            ShowMessage(parent != nullptr ? parent->HWindow : 0, "Der Druck ist fehlgeschlagen.",
                        "Drucken", true);
        return printer_.get();
    }

    std::unique_ptr<print::Printer> printer_;
};

} // namespace

void SetPrintModuleFile(const std::string& file) {
    gModuleOverride = file;
}

std::unique_ptr<PrintDestination> MakePrintDestination() {
    return std::make_unique<QtPrintDestination>();
}

} // namespace fw::qt
