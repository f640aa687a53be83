// Printing a window: the page fitted with equal factors, PDF output, failures
// told in German, cancelled dialogs, and a missing print module.
#include "framework_fixture.h"
#include "run_process.h"

namespace {

// --- Printing ---------------------------------------------------------------------------------

// Records the page size it is given and draws a frame.
class FramePrintout : public TPrintout {
public:
    FramePrintout() : TPrintout("Rahmen") {}
    void PrintPage(HDC dc, int page, TPoint size) override {
        pages.push_back(page);
        pageSize = size;
        Rectangle(dc, 0, 0, 200, 100);
    }
    TPoint PageExtent() override { return {200, 100}; }
    std::vector<int> pages;
    TPoint pageSize{};
};

class Printing : public Framework {
protected:
    void SetUp() override {
        Framework::SetUp();
        SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { messages.push_back(text); });
        path = std::filesystem::temp_directory_path() /
               ("lumvex-framework-" + std::to_string(::getpid()) + ".pdf");
        std::filesystem::remove(path);
    }
    void TearDown() override {
        std::filesystem::remove(path);
        Framework::TearDown();
    }
    std::vector<std::string> messages;
    std::filesystem::path path;
};

TEST_F(Printing, AWindowPrintsOnOnePdfPageThroughItsOwnPaint) {
    ProbeWin* win = Make("print");
    const int paints = win->paints;
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(win, &printout));
    EXPECT_EQ(win->paints, paints + 1);
    EXPECT_TRUE(messages.empty());
    const std::string pdf = testsupport::ReadFile(path);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // The job's title, as the PDF keeps it (UTF-16).
    std::string title = "\xFE\xFF";
    for (char ch : std::string("Screendump"))
        title += std::string(1, '\0') + ch;
    EXPECT_NE(pdf.find(title), std::string::npos);
    EXPECT_EQ(pdf.find("/DCTDecode"), std::string::npos); // no lossy image
}

TEST_F(Printing, ThePageShowsTheExtentAsLargeAsThePageAllows) {
    TPrinter printer;
    FramePrintout printout;
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(nullptr, &printout));
    EXPECT_EQ(printout.pages, (std::vector<int>{1}));
    // A wide extent on an upright page fills its width; the height is left over.
    EXPECT_EQ(printout.pageSize.x, 200);
    EXPECT_GT(printout.pageSize.y, 100);
}

TEST_F(Printing, AnUnwritableFileIsReportedInGermanAndNothingIsPrinted) {
    ProbeWin* win = Make("print");
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    const std::string bad = "/nonexistent-lumvex-directory/x.pdf";
    PrintNextTo(bad);
    EXPECT_FALSE(printer.Print(win, &printout));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("kann nicht geschrieben werden"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(bad), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(Printing, ACancelledPrintDialogPrintsNothingAndSaysNothing) {
    ProbeWin* win = Make("print");
    const int paints = win->paints;
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    CancelNextPrintDialog();
    EXPECT_FALSE(printer.Print(win, &printout));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(win->paints, paints);
}

// Without its print module the program still runs: printing and the printer
// set-up say in German that printing failed, and nothing is written.
TEST_F(Printing, AMissingPrintModuleIsReportedAndNothingIsPrinted) {
    ProbeWin* win = Make("print");
    UsePrintModule("/nonexistent-lumvex-directory/lumvex-print.so");
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    PrintNextTo(path.string());
    const bool printed = printer.Print(win, &printout);
    CancelNextPrintDialog();
    printer.Setup(win);
    UsePrintModule("");
    EXPECT_FALSE(printed);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(messages, std::vector<std::string>(2, "Der Druck ist fehlgeschlagen."));
    // The module is found again, and the same printer object works.
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(win, &printout));
    EXPECT_TRUE(std::filesystem::exists(path));
}

} // namespace
