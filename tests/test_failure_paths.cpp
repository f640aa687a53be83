// What the program does when the machine lets it down: no printer, a PDF
// that cannot be written, a print dialog the person cancels, no display, no
// Liberation fonts, and render sizes the tool cannot serve. Printing runs
// the real program with Qt's real print dialog, answered as a person would;
// the other cases run the built programs as processes of their own.
#include "app_fixture.h"
#include "run_process.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumvex;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// --- Printing through the real print dialog --------------------------------------------

// What Qt showed while a command ran: the print dialogs, and the texts of
// the message boxes the print dialog itself raised.
struct Modal {
    int printDialogs = 0;
    std::vector<std::string> qtMessages;
};

// Runs `command` while a person answers Qt's modal windows: a message box is
// read and closed with "No"/"Cancel"; the print dialog is accepted when
// `accept` and nothing went wrong yet, otherwise cancelled.
Modal AnswerModals(bool accept, const std::function<void()>& command) {
    Modal seen;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.qtMessages.push_back(box->text().toStdString());
            box->reject();
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            ++seen.printDialogs;
            if (accept && seen.qtMessages.empty())
                dialog->accept();
            else
                dialog->reject();
        }
    });
    person.start();
    command();
    ProcessPendingEvents();
    person.stop();
    return seen;
}

// The program on a machine without any printer, with its home folder where
// a test wants it (a PDF without a name goes there).
class NoPrinter : public LumvexProgram {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME"))
            oldHome_ = home;
        LumvexProgram::SetUp();
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            GTEST_SKIP() << "this machine has a printer";
        SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { messages.push_back(text); });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        LumvexProgram::TearDown();
        if (oldHome_)
            ::setenv("HOME", oldHome_->c_str(), 1);
    }
    static void SetHome(const fs::path& home) { ::setenv("HOME", home.c_str(), 1); }

    void Zeichnen(std::int16_t kelvin) {
        temp->AScrollBar->ScrollAction(sb_ThumbPosition, kelvin);
        temp->AButton->Click();
        ProcessPendingEvents();
    }

    // What a person sees of the program: the plot and the curve store.
    struct Seen {
        std::vector<std::uint32_t> pixels;
        int curves;
        bool frequency;
        bool operator==(const Seen&) const = default;
    };
    Seen Now() const { return {Pixels(), Z->KurvenZahl, Z->Frequenz}; }

    std::vector<std::string> messages;

private:
    std::optional<std::string> oldHome_;
};

TEST_F(NoPrinter, PrintingOffersAPdfInTheHomeFolderAndWritesIt) {
    TempDir home("home");
    SetHome(home.path);
    Zeichnen(4000);
    const Seen before = Now();
    const Modal seen = AnswerModals(true, [&] { ChooseMenuCommand(win->HWindow, cm_Drucken); });
    EXPECT_EQ(seen.printDialogs, 1);
    EXPECT_TRUE(seen.qtMessages.empty()) << seen.qtMessages.front();
    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string pdf = ReadFile(home.path / "Screendump.pdf");
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_TRUE(Now() == before);
}

TEST_F(NoPrinter, PrinterSetupThenPrintingGoesToThePdf) {
    TempDir home("setup");
    SetHome(home.path);
    const Modal setup =
        AnswerModals(true, [&] { ChooseMenuCommand(win->HWindow, cm_DruckerSetup); });
    EXPECT_EQ(setup.printDialogs, 1);
    EXPECT_FALSE(fs::exists(home.path / "Screendump.pdf")); // set-up prints nothing
    const Modal print = AnswerModals(true, [&] { ChooseMenuCommand(win->HWindow, cm_Drucken); });
    EXPECT_EQ(print.printDialogs, 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(ReadFile(home.path / "Screendump.pdf").rfind("%PDF", 0), 0u);
}

// The PDF would go to a home folder that does not exist: the person is told
// in German (by the print dialog, which stays open until it is cancelled),
// nothing is written and the program goes on as before.
TEST_F(NoPrinter, AnUnwritablePdfIsToldAndThePlotStaysAsItWas) {
    const fs::path home = "/nonexistent-lumvex-home";
    ASSERT_FALSE(fs::exists(home));
    SetHome(home);
    Zeichnen(5000);
    const Seen before = Now();
    const Modal seen = AnswerModals(true, [&] { ChooseMenuCommand(win->HWindow, cm_Drucken); });
    const std::vector<std::string> told = seen.qtMessages.empty() ? messages : seen.qtMessages;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Screendump.pdf"), std::string::npos) << told[0];
    EXPECT_TRUE(told[0].find("nicht") != std::string::npos) << "not German: " << told[0];
    EXPECT_FALSE(fs::exists(home));
    EXPECT_TRUE(Now() == before);
    Zeichnen(3000);
    EXPECT_EQ(Z->KurvenZahl, 2);
}

// A person who cancels the print or the set-up dialog gets no message and
// finds everything as it was; the next print works.
TEST_F(NoPrinter, CancelledDialogsChangeNothingAndSayNothing) {
    TempDir home("cancel");
    SetHome(home.path);
    Zeichnen(6000);
    const Seen before = Now();
    for (std::uint16_t command : {cm_Drucken, cm_DruckerSetup}) {
        const Modal seen = AnswerModals(false, [&] { ChooseMenuCommand(win->HWindow, command); });
        EXPECT_EQ(seen.printDialogs, 1) << command;
        EXPECT_TRUE(seen.qtMessages.empty()) << command;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_TRUE(fs::is_empty(home.path));
    EXPECT_TRUE(Now() == before);
    AnswerModals(true, [&] { ChooseMenuCommand(win->HWindow, cm_Drucken); });
    EXPECT_TRUE(fs::exists(home.path / "Screendump.pdf"));
}

// --- The built programs as processes ---------------------------------------------------

// Without a graphical session the program says so in one line and ends with
// status 1, by itself, not by a signal (so no core dump either).
TEST(NoDisplay, TheProgramSaysSoInOneLineAndEndsWithStatusOne) {
    struct Case {
        const char* how;
        std::map<std::string, std::string> env;
    } const cases[] = {
        {"nothing set", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}},
        {"xcb without DISPLAY",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}},
        {"wayland without WAYLAND_DISPLAY",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}}},
    };
    for (const auto& c : cases) {
        const Outcome o = RunProcess(LUMVEX_PATH, {}, {.env = c.env});
        EXPECT_TRUE(o.exited) << c.how << ": ended by signal " << o.status;
        EXPECT_EQ(o.status, 1) << c.how;
        EXPECT_EQ(o.out, "") << c.how;
        const auto lines = Lines(o.err);
        ASSERT_EQ(lines.size(), 1u) << c.how << ":\n" << o.err;
        EXPECT_NE(lines[0].find("Keine grafische Sitzung"), std::string::npos) << lines[0];
    }
}

// A display that is named but cannot be reached ends the same way: Qt's
// English lines (the display, the platform plugin) become the program's one
// German line, which names the program and the display it tried, so that a
// teacher knows what to check.
TEST(NoDisplay, AnUnreachableDisplayEndsWithStatusOneAndOneGermanLine) {
    for (const char* platform : {"", "xcb"}) {
        const Outcome o = RunProcess(LUMVEX_PATH, {},
                                     {.env = {{"DISPLAY", ":65432"},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"QT_QPA_PLATFORM", platform}}});
        EXPECT_TRUE(o.exited) << "ended by signal " << o.status << "\n" << o.err;
        EXPECT_EQ(o.status, 1);
        const auto lines = Lines(o.err);
        ASSERT_EQ(lines.size(), 1u) << o.err;
        EXPECT_EQ(lines[0], "lumvex: Die grafische Sitzung ist nicht erreichbar (DISPLAY=:65432); "
                            "das Programm wird beendet.")
            << platform << ": " << o.err;
    }
}

// --- Fonts -------------------------------------------------------------------------------

// A "TextOut X Y "text"" line of the render log.
struct Text {
    int x, y;
    std::string text;
};

std::vector<Text> TextOuts(const std::string& log) {
    std::vector<Text> texts;
    const std::regex line(R"re(^TextOut (-?\d+) (-?\d+) "(.*)"$)re");
    for (const auto& l : Lines(log)) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            texts.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3]});
    }
    return texts;
}

// Dark pixels in the cell of a short label drawn at (x, y).
int InkAt(const QImage& image, const Text& t) {
    int ink = 0;
    for (int y = t.y; y < t.y + 10 && y < image.height(); ++y)
        for (int x = t.x; x < t.x + 6 * int(t.text.size()) && x < image.width(); ++x) {
            const QRgb p = image.pixel(std::max(x, 0), std::max(y, 0));
            ink += qRed(p) + qGreen(p) + qBlue(p) < 3 * 160;
        }
    return ink;
}

// A fontconfig configuration: `fontDir` (may be empty: no fonts at all),
// the system's rules when `rules`, and a cache of its own.
fs::path FontConfig(const fs::path& dir, const std::string& fontDir, bool rules) {
    const fs::path file = dir / "fonts.conf";
    std::ofstream conf(file);
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         << "<fontconfig>\n";
    if (!fontDir.empty())
        conf << "  <dir>" << fontDir << "</dir>\n";
    if (rules)
        conf << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n";
    conf << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n</fontconfig>\n";
    return file;
}

// Without the Liberation fonts every text is still laid out and drawn: the
// same texts as with them, and ink in the cell of every number of the
// y axis (left of the axis, where nothing else is drawn).
TEST(MissingFonts, TextIsStillDrawnWithWhateverFaceThereIs) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    struct Case {
        const char* how;
        std::string fontDir; // "-": the configuration file does not exist
        bool rules;
    } const cases[] = {
        {"only DejaVu, with the system's rules", dejavu, true},
        {"only DejaVu, no rules", dejavu, false},
        {"no font at all", "", false},
        {"no configuration file", "-", false},
    };
    TempDir dir("fonts");
    const auto render = [&](const std::map<std::string, std::string>& env) {
        const Outcome o = RunProcess(
            LUMVEX_RENDER_PATH,
            {"--log", (dir.path / "log").string(), "--png", (dir.path / "plot.png").string()},
            {.env = env});
        EXPECT_TRUE(o.exited && o.status == 0) << o.err;
        return std::pair{TextOuts(ReadFile(dir.path / "log")),
                         QImage(QString::fromStdString((dir.path / "plot.png").string()))};
    };
    const auto [normal, normalImage] = render({});
    ASSERT_GT(normal.size(), 10u);
    for (const auto& c : cases) {
        if (c.fontDir == dejavu && !fs::exists(dejavu))
            continue;
        const fs::path conf =
            c.fontDir == "-" ? dir.path / "missing.conf" : FontConfig(dir.path, c.fontDir, c.rules);
        const auto [texts, image] = render({{"FONTCONFIG_FILE", conf.string()}});
        ASSERT_FALSE(image.isNull()) << c.how;
        ASSERT_EQ(texts.size(), normal.size()) << c.how;
        int labels = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, normal[i].text) << c.how;
            const std::string& t = texts[i].text;
            const bool yLabel = texts[i].x < 60 && t.find_first_of("0123456789") != t.npos &&
                                t.find_first_not_of(" 0123456789") == t.npos;
            if (!yLabel)
                continue;
            ++labels;
            EXPECT_GE(InkAt(image, texts[i]), 3) << c.how << ": \"" << texts[i].text << "\"";
        }
        EXPECT_GE(labels, 10) << c.how;
    }
}

// --- Render sizes --------------------------------------------------------------------------

// Sizes the tool cannot serve are refused before anything is allocated: in a
// process limited to 256 MB of address space the refusal still comes, with
// status 2 and the size named.
TEST(RenderSizes, SizesItCannotServeAreRefusedWithoutAllocating) {
#if defined(__SANITIZE_ADDRESS__)
    const std::optional<long> limit; // the sanitizer reserves terabytes of shadow memory
#else
    const std::optional<long> limit = 256;
#endif
    for (const char* size : {"99999x99999", "8192x8192", "65536x65536", "4096x4097", "4294967297x1",
                             "32767x32767", "1x8193"}) {
        const Outcome o = RunProcess(LUMVEX_RENDER_PATH, {"--size", size, "--png", "/dev/null"},
                                     {.addressSpaceMb = limit});
        EXPECT_TRUE(o.exited) << size << ": ended by signal " << o.status;
        EXPECT_EQ(o.status, 2) << size << "\n" << o.err;
        EXPECT_NE(o.err.find(std::string("--size: ") + size), std::string::npos) << o.err;
    }
}

} // namespace
