// Printing in the browser: the page painted at 150 dots per inch goes to
// the browser's print dialog as one image.
#include <memory>
#include <string>

#include "framework/web/backend.h"
#include "framework/web/native.h"
#include "surface/framebuffer.h"

namespace fw::web {

namespace {

// Printing: the page, painted at 150 dots per inch on an A4 page with 1 cm
// margins, goes to the browser's print dialog as one image.
class WebPrintDestination final : public PrintDestination {
public:
    bool Prepare(TWindow*) override { return true; }
    void Setup(TWindow*) override {
        ShowPageMessage("Den Drucker wählt der Druckdialog des Browsers.", false);
    }
    bool Print(const PrintJob& job) override {
        // A4 less 1 cm on every side, at 150 dots per inch.
        constexpr int kWidth = 1122, kHeight = 1636;
        std::unique_ptr<Framebuffer> page = job.renderPage(1, kWidth, kHeight);
        if (!page) {
            job.fail("Die Seite ließ sich nicht zeichnen.");
            return false;
        }
        lv_print_page(page->data(), page->width(), page->height(), job.utf8Name.c_str());
        return true;
    }
    bool PrintToFile(const PrintJob& job, const std::string&) override {
        job.fail(kNoFiles);
        return false;
    }
    bool PrintInto(const PrintJob& job, OutputFile&) override {
        job.fail(kNoFiles);
        return false;
    }

private:
    static constexpr const char* kNoFiles =
        "Drucken in eine Datei gibt es im Browser nicht; bitte „Drucken...“ wählen.";
};

} // namespace

std::unique_ptr<PrintDestination> MakeWebPrintDestination() {
    return std::make_unique<WebPrintDestination>();
}

} // namespace fw::web
