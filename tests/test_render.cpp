// lumvex-render: the strict command line, and the tool run as a whole
// process writing its image, log and samples.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "run_process.h"
#include "tools/render/render_options.h"

using namespace lumvex::render;

namespace {

ParseResult Parse(std::initializer_list<const char*> args) {
    return ParseArguments(std::vector<std::string>(args.begin(), args.end()));
}

} // namespace

TEST(RenderOptions, AcceptsEveryOptionAndAction) {
    const auto r = Parse({"--size",
                          "800x600",
                          "--png",
                          "a.png",
                          "--log",
                          "-",
                          "--csv",
                          "c.csv",
                          "temp=0",
                          "temp=10000",
                          "menu=101",
                          "menu=201",
                          "menu=301",
                          "menu=302",
                          "menu=304",
                          "ranges=108,119,113",
                          "ranges-cancel=106",
                          "width=3",
                          "press=-5,20",
                          "move=900,-32768",
                          "release",
                          "print=out.pdf"});
    ASSERT_TRUE(r.options) << r.error;
    const Options& o = *r.options;
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.png, "a.png");
    EXPECT_EQ(o.log, "-");
    EXPECT_EQ(o.csv, "c.csv");
    ASSERT_EQ(o.actions.size(), 14u);
    EXPECT_EQ(o.actions[0].kind, ActionKind::Temp);
    EXPECT_EQ(o.actions[1].a, 10000);
    EXPECT_EQ(o.actions[7].ids, (std::vector<std::int16_t>{108, 119, 113}));
    EXPECT_EQ(o.actions[8].kind, ActionKind::RangesCancel);
    EXPECT_EQ(o.actions[9].a, 3);
    EXPECT_EQ(o.actions[10].a, -5);
    EXPECT_EQ(o.actions[11].b, -32768);
    EXPECT_EQ(o.actions[12].kind, ActionKind::Release);
    EXPECT_EQ(o.actions[13].file, "out.pdf");
}

TEST(RenderOptions, RefusesMalformedInputNamingIt) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } const cases[] = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"temp=10001"}, "temp=10001"},
        {{"temp=-1"}, "temp=-1"},
        {{"temp=3000K"}, "temp=3000K"},
        {{"temp="}, "temp="},
        {{"menu=105"}, "menu=105"},
        {{"menu=203"}, "menu=203"},
        {{"ranges=105"}, "ranges=105"},
        {{"ranges=108,"}, "ranges=108,"},
        {{"width=0"}, "width=0"},
        {{"width=4"}, "width=4"},
        {{"press=1"}, "press=1"},
        {{"move=1,2,3"}, "move=1,2,3"},
        {{"press=40000,1"}, "press=40000,1"},
        {{"release=1"}, "release=1"},
        {{"print="}, "print="},
        {{"--size", "0x480"}, "0x480"},
        {{"--size", "640"}, "640"},
        {{"--size", "9000x10"}, "9000x10"},
        {{"--size", "8192x8192"}, "8192x8192"},
        {{"--scale", "0"}, "0"},
        {{"--scale", "0.00"}, "0.00"},
        {{"--scale", "-1"}, "-1"},
        {{"--scale", "1.255"}, "1.255"},
        {{"--scale", "1."}, "1."},
        {{"--scale", ".5"}, ".5"},
        {{"--scale", "1,5"}, "1,5"},
        {{"--scale", "1e1"}, "1e1"},
        {{"--scale", "abc"}, "abc"},
        {{"--scale", "1000"}, "unter 1000"},
        {{"--scale"}, "--scale"},
        {{"--size", "8192x10", "--scale", "1.01"}, "8274x10"},
        {{"--size", "4096x4096", "--scale", "1.5"}, "6144x6144"},
        {{"--png"}, "--png"},
        {{"--png", "a.png", "--png", "b.png"}, "zweimal angegeben: a.png und b.png"},
        {{"--csv", "a.csv", "temp=1", "--csv", "a.csv"}, "--csv ist zweimal"},
        {{"--log", "-", "--log", "b.log"}, "--log ist zweimal"},
        {{"zeichnen"}, "zeichnen"},
    };
    for (const auto& c : cases) {
        const auto r = ParseArguments(c.args);
        EXPECT_FALSE(r.options) << c.named;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    }
}

// Every menu= and ranges= id has a readable name; the help lists it with its
// number and the text of the menu item or radio button it stands for.
TEST(RenderOptions, ReadableNamesStandForTheirIdsAndAreListedInTheHelp) {
    struct Case {
        const char* name;
        const char* number;
        std::int16_t id;
        const char* listed; // the name and number as the help lists them
        const char* choice; // and what they stand for, after the blanks of the column
    } const cases[] = {
        {"menu=neu", "menu=101", 101, "neu (101)", "\"Neu\""},
        {"menu=temperaturfenster", "menu=201", 201, "temperaturfenster (201)",
         "\"Fenster f\xC3\xBCr Temperatur\""},
        {"menu=frequenz", "menu=301", 301, "frequenz (301)",
         "\"Frequenz oder Wellenl\xC3\xA4nge\""},
        {"menu=wien", "menu=302", 302, "wien (302)", "\"Wiensches Verschiebungsges.\""},
        {"menu=spektrum", "menu=304", 304, "spektrum (304)", "\"sichtbares Spektrum\""},
        {"ranges=w2000", "ranges=106", 106, "w2000 (106)", "0.. 2000 nm"},
        {"ranges=w6000", "ranges=107", 107, "w6000 (107)", "0.. 6000 nm"},
        {"ranges=w12000", "ranges=108", 108, "w12000 (108)", "0..12000 nm"},
        {"ranges=f50", "ranges=111", 111, "f50 (111)", "0.. 50 E14  Hz"},
        {"ranges=f100", "ranges=112", 112, "f100 (112)", "0..100 E14  Hz"},
        {"ranges=f400", "ranges=113", 113, "f400 (113)", "0..400 E14  Hz"},
        {"ranges=y15", "ranges=116", 116, "y15 (116)", "0..   15"},
        {"ranges=y150", "ranges=117", 117, "y150 (117)", "0..  150"},
        {"ranges=y1500", "ranges=118", 118, "y1500 (118)", "0.. 1500"},
        {"ranges=y15000", "ranges=119", 119, "y15000 (119)", "0..15000"},
    };
    const std::string help = UsageText();
    // The text after `listed` and the blanks that follow it, to the line's end.
    const auto choiceOf = [&help](const std::string& listed) {
        const std::size_t at = help.find(" " + listed + " ");
        if (at == std::string::npos)
            return std::string("(not listed)");
        const std::size_t from = help.find_first_not_of(' ', at + listed.size() + 1);
        return help.substr(from, help.find('\n', from) - from);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto byName = Parse({c.name});
        const auto byNumber = Parse({c.number});
        ASSERT_TRUE(byName.options) << byName.error;
        ASSERT_TRUE(byNumber.options) << byNumber.error;
        const Action& named = byName.options->actions.at(0);
        const Action& numbered = byNumber.options->actions.at(0);
        EXPECT_EQ(named.kind, numbered.kind);
        EXPECT_EQ(named.kind == ActionKind::Menu ? named.a : named.ids.at(0), c.id);
        EXPECT_EQ(named.a, numbered.a);
        EXPECT_EQ(named.ids, numbered.ids);
        EXPECT_EQ(choiceOf(c.listed), c.choice) << help;
    }
    const auto mixed = Parse({"ranges-cancel=y150,108,f50"});
    ASSERT_TRUE(mixed.options) << mixed.error;
    EXPECT_EQ(mixed.options->actions.at(0).ids, (std::vector<std::int16_t>{117, 108, 111}));
}

// A refused action or option says what it would have taken.
TEST(RenderOptions, RefusedActionsSayWhatIsAllowed) {
    struct Case {
        const char* arg;
        const char* allowed;
    } const cases[] = {
        {"temp=12000", "(erlaubt: Temperatur 0 bis 10000 K)"},
        {"temp=abc", "Temperatur 0 bis 10000 K"},
        {"menu=203", "neu, temperaturfenster, frequenz, wien, spektrum oder eine der Nummern 101, "
                     "201, 301, 302, 304"},
        {"menu=Wien", "wien"},
        {"ranges=y150,y", "w2000, w6000, w12000, f50, f100, f400, y15, y150, y1500, y15000"},
        {"ranges-cancel=105", "106, 107, 108, 111, 112, 113, 116, 117, 118, 119"},
        {"width=4", "Dicke 1 bis 3"},
        {"press=1", "-32768 bis 32767"},
        {"release=1", "release ohne Wert"},
        {"print=", "Dateiname"},
        {"zeichnen",
         "temp=, menu=, ranges=, ranges-cancel=, width=, press=, move=, release, print="},
        {"--frobnicate", "--size, --scale, --png, --log, --csv, --help"},
    };
    for (const Case& c : cases) {
        const auto r = Parse({c.arg});
        EXPECT_FALSE(r.options) << c.arg;
        EXPECT_NE(r.error.find(c.arg), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.allowed), std::string::npos) << r.error;
    }
}

// The browser page hands its address's size=WxH on as "--size", "WxH": a
// refusal names the address's keys, never an option of the tool, which an
// address cannot give.
TEST(RenderOptions, AnAddressIsRefusedInTheAddresssOwnKeys) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } const cases[] = {
        {{"--size", "9000x100"}, "ungültige Größe: size=9000x100"},
        {{"--size", ""}, "ungültige Größe: size= "},
        {{"--size", "8192x8192", "temp=3000"}, "size=8192x8192"},
        {{"--png=a.png"}, "unbekannte Aktion: --png=a.png (erlaubt: size=, temp=,"},
        {{"--help="}, "unbekannte Aktion: --help= (erlaubt: size=, temp=,"},
        {{"zeichnen"}, "unbekannte Aktion: zeichnen (erlaubt: size=, temp=,"},
        {{"temp=3000", "--scale", "2"}, "unbekannte Aktion: --scale"},
    };
    for (const auto& c : cases) {
        const auto r = ParseArguments(c.args, Syntax::Address);
        EXPECT_FALSE(r.options) << c.named;
        EXPECT_FALSE(r.help) << c.named;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find("--size"), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find("--scale,"), std::string::npos) << r.error;
    }
    // The same size on the command line names the tool's option.
    EXPECT_NE(Parse({"--size", "9000x100"}).error.find("für --size: 9000x100"), std::string::npos);
}

TEST(RenderOptions, ScaleTakesARealAboveZeroWithAtMostTwoDecimals) {
    struct Case {
        const char* text;
        double factor;
    } const cases[] = {{"1", 1},     {"2", 2},       {"1.5", 1.5}, {"1.25", 1.25},
                       {"0.5", 0.5}, {"0.01", 0.01}, {"3.10", 3.1}};
    for (const Case& c : cases) {
        const auto r = ParseArguments({"--scale", c.text, "temp=3000"});
        ASSERT_TRUE(r.options) << c.text << ": " << r.error;
        EXPECT_EQ(r.options->scale, c.text);
        EXPECT_EQ(ScaleFactor(c.text), c.factor) << c.text;
    }
}

TEST(RenderOptions, HelpExplainsEveryActionWithAnExample) {
    EXPECT_TRUE(Parse({"--help"}).help);
    const std::string text = UsageText();
    for (const char* word :
         {"--size", "--scale", "--png", "--log", "--csv", "temp=", "menu=", "ranges=",
          "ranges-cancel=", "width=", "press=", "move=", "release", "print=", "Beispiel"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}

// Every size the help offers is one the tool takes; the largest square it
// would refuse is not offered.
TEST(RenderOptions, HelpStatesTheSizesTheToolTakes) {
    const std::string text = UsageText();
    EXPECT_NE(text.find(std::to_string(MaxPixels)), std::string::npos) << text;
    for (const char* size : {"4096x4096", "8192x2048"}) {
        EXPECT_NE(text.find(size), std::string::npos) << size;
        EXPECT_TRUE(Parse({"--size", size}).options) << size;
    }
    const std::string square = std::to_string(MaxSide) + "x" + std::to_string(MaxSide);
    EXPECT_EQ(text.find(square), std::string::npos) << text;
    EXPECT_FALSE(Parse({"--size", square.c_str()}).options);
}

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumvex-render-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the tool with `args`; returns its exit status.
    int Run(const std::string& args) {
        const std::string command =
            std::string(LUMVEX_RENDER_PATH) + " " + args + " 2>" + (dir / "stderr.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Read(const std::string& name) { return testsupport::ReadFile(dir / name); }

    std::filesystem::path dir;
};

TEST_F(RenderTool, WritesTheImageOfTheClientArea) {
    ASSERT_EQ(Run("--size 500x400 --png " + (dir / "p.png").string() + " temp=3000 temp=5000"), 0)
        << Read("stderr.txt");
    QImage image((dir / "p.png").c_str());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 500);
    EXPECT_EQ(image.height(), 400);
    // Both curves' colours appear.
    bool slot1 = false, slot2 = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            slot1 |= p == 0x4B0000;
            slot2 |= p == 0x004B00;
        }
    EXPECT_TRUE(slot1);
    EXPECT_TRUE(slot2);
}

TEST_F(RenderTool, LogHoldsTheLastPaintAndTheCrossHairAfterIt) {
    ASSERT_EQ(Run("--log " + (dir / "log.txt").string() + " temp=3000 press=300,200"), 0)
        << Read("stderr.txt");
    const std::string log = Read("log.txt");
    EXPECT_NE(log.find("Polyline "), std::string::npos);
    EXPECT_NE(log.find("TextOut 532 352 \"  3000  K\""), std::string::npos) << log;
    const std::size_t mark = log.find("SetROP2 10\nMoveTo 325 200\n");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_GT(mark, log.rfind("Polyline "));
}

// The radiance axis names the unit of its numbers, in both axis modes.
TEST_F(RenderTool, LogShowsTheAxisTitlesWithTheirUnits) {
    struct Case {
        const char* actions;
        const char* xTitle;
        const char* yTitle;
    };
    const Case cases[] = {
        {"temp=3000", "Wellenl\xC3\xA4nge in 1000 nm",
         "Spektrale Strahldichte in 10 W/(m*m*nm*sr)"},
        {"temp=3000 menu=301", "Frequenz in 10^15 Hz",
         "Spektrale Strahldichte in 10^-10 W/(m*m*Hz*sr)"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.actions);
        ASSERT_EQ(Run("--log " + (dir / "log.txt").string() + " " + t.actions), 0)
            << Read("stderr.txt");
        const std::string log = Read("log.txt");
        EXPECT_NE(log.find(std::string("\"") + t.xTitle + "\""), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("\"") + t.yTitle + "\""), std::string::npos) << log;
    }
}

// The x-axis title's font grows with the client height while its place
// below the axis does not: on a maximised window its cell would cross the
// bottom edge. There it stands just high enough to be whole (its cell, the
// diagram font's height, ends at the last row); where it fits it keeps the
// place 23 rows above the edge.
TEST_F(RenderTool, TheXAxisTitleIsWholeAtTheBottomEdge) {
    struct Case {
        int width, height, top;
    };
    const Case cases[] = {
        {640, 480, 457},         // fits: 17 rows from row 457
        {1280, 600, 577},        // fits: a cell of 21
        {1920, 1042, 1042 - 37}, // a cell of 37 would end 14 rows below the edge
        {1280, 781, 781 - 28},   // a cell of 28
        {1920, 1080, 1080 - 38},
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        ASSERT_EQ(Run("--size " + size + " --log " + (dir / "log.txt").string() + " --png " +
                      (dir / "p.png").string() + " temp=3000"),
                  0)
            << Read("stderr.txt");
        const std::string log = Read("log.txt");
        int cell = 0;
        ASSERT_EQ(std::sscanf(log.c_str(), "SelectObject font %d", &cell), 1) << log;
        const std::size_t title = log.find(" \"Wellenl\xC3\xA4nge in 1000 nm\"");
        ASSERT_NE(title, std::string::npos) << log;
        const std::size_t line = log.rfind("TextOut ", title);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(log.c_str() + line, "TextOut %d %d", &x, &y), 2);
        EXPECT_EQ(y, c.top);
        EXPECT_LE(y + cell, c.height) << "the title's cell crosses the bottom edge";
        // On the picture: the title's ink reaches into its cell's lower part
        // (the descender of the g), and no row below the cell exists.
        QImage image((dir / "p.png").c_str());
        ASSERT_EQ(image.height(), c.height);
        int inkRows = 0;
        for (int row = y; row < c.height; ++row)
            for (int col = x; col < image.width(); ++col)
                if ((image.pixel(col, row) & 0xFFFFFF) != 0xFFFFFF) {
                    ++inkRows;
                    break;
                }
        EXPECT_GE(inkRows, cell * 3 / 4) << "rows of the title's cell with ink";
    }
}

// At a scale factor the picture has the device pixels of the screen, the
// layout stays the 1x layout: the drawing calls (in logical pixels) are the
// same, mouse positions included.
TEST_F(RenderTool, AScaleFactorMakesDevicePixelsWithTheSameLayout) {
    const std::string actions = " temp=3000 press=300,200";
    ASSERT_EQ(Run("--size 500x400 --log " + (dir / "1.txt").string() + actions), 0);
    ASSERT_EQ(Run("--size 500x400 --scale 1.5 --png " + (dir / "s.png").string() + " --log " +
                  (dir / "s.txt").string() + actions),
              0)
        << Read("stderr.txt");
    // Text is measured at the device's finer resolution, so a label that is
    // placed by its width may move by one logical pixel; nothing else moves.
    std::istringstream one(Read("1.txt")), scaled(Read("s.txt"));
    std::string a, b;
    int lines = 0;
    while (std::getline(one, a)) {
        ASSERT_TRUE(std::getline(scaled, b)) << "the scaled paint has fewer calls";
        ++lines;
        if (a == b)
            continue;
        int ax = 0, ay = 0, bx = 0, by = 0;
        char at[200] = "", bt[200] = "";
        ASSERT_EQ(std::sscanf(a.c_str(), "TextOut %d %d %199[^\n]", &ax, &ay, at), 3) << a;
        ASSERT_EQ(std::sscanf(b.c_str(), "TextOut %d %d %199[^\n]", &bx, &by, bt), 3) << b;
        EXPECT_EQ(ay, by) << a << " / " << b;
        EXPECT_STREQ(at, bt);
        EXPECT_LE(std::abs(ax - bx), 1) << a << " / " << b;
    }
    EXPECT_FALSE(std::getline(scaled, b)) << "the scaled paint has more calls";
    EXPECT_GT(lines, 50);
    QImage image((dir / "s.png").c_str());
    EXPECT_EQ(image.size(), QSize(750, 600));
}

TEST_F(RenderTool, CsvHoldsTheSamplesOfEveryCurve) {
    ASSERT_EQ(Run("--csv " + (dir / "c.csv").string() + " temp=3000 temp=6000"), 0)
        << Read("stderr.txt");
    std::istringstream csv(Read("c.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "x,T3000,T6000");
    std::getline(csv, line);
    // First grid point of the start ranges: Anfang + dx = 0.05 + 0.013.
    EXPECT_EQ(line.substr(0, line.find(',')), "0.063");
    int rows = 1;
    while (std::getline(csv, line))
        ++rows;
    EXPECT_EQ(rows, 457);
}

TEST_F(RenderTool, RefusesBadInputWithStatusTwoAndDrawsNothing) {
    const std::string png = (dir / "never.png").string();
    EXPECT_EQ(Run("--png " + png + " temp=3000 menu=999"), 2);
    EXPECT_NE(Read("stderr.txt").find("menu=999"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_EQ(Run("--size 100000x2 --png " + png), 2);
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_EQ(Run("--scale 1.255 --png " + png), 2);
    EXPECT_NE(Read("stderr.txt").find("1.255"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(png));
}

// A run that names no output would draw for nothing: it is refused.
TEST_F(RenderTool, RefusesARunWithoutAnyOutput) {
    for (const char* args : {"", "temp=3000 menu=wien", "--size 300x200 --scale 2 temp=3000"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 2);
        const std::string error = Read("stderr.txt");
        EXPECT_NE(error.find("keine Ausgabe"), std::string::npos) << error;
        EXPECT_NE(error.find("--png"), std::string::npos) << error;
    }
    EXPECT_EQ(Run("--help >/dev/null"), 0);
}

TEST_F(RenderTool, PrintsToAPdfFile) {
    const auto pdf = dir / "p.pdf";
    ASSERT_EQ(Run("temp=3000 print=" + pdf.string()), 0) << Read("stderr.txt");
    EXPECT_EQ(Read("p.pdf").rfind("%PDF", 0), 0u);
    EXPECT_NE(Run("temp=3000 print=/nonexistent-directory/x.pdf"), 0);
}
