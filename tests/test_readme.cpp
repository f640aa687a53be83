// The README stays true: its render command makes its picture, pixel for
// pixel; every command and link it shows is one the tool takes; its menu
// table is the program's menu; and every program text that it or
// lumvex-render --help quotes is the program's own, so that a changed menu
// or dialog text cannot leave a stale copy behind.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "run_process.h"
#include "surface/codepage.h"
#include "tools/render/render_options.h"

namespace {

// The source tree, or LUMVEX_README_DIR when set (to try the checks on a
// changed copy of the README and its picture).
std::filesystem::path SourceDir() {
    const char* dir = std::getenv("LUMVEX_README_DIR");
    return dir != nullptr ? dir : LUMVEX_SOURCE_DIR;
}

std::string Readme() {
    return testsupport::ReadFile(SourceDir() / "README.md");
}

// The part of the README for people who use the program (everything before
// the developers' part).
std::string UsersPart() {
    const std::string readme = Readme();
    return readme.substr(0, readme.find("\n## For developers"));
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string Trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A text of the resources as the screen shows it: UTF-8, without the mark
// of the underlined letter, without the blanks around it.
std::string Shown(const char* text) {
    std::string shown = Cp1252ToUtf8(text);
    std::erase(shown, '&');
    return Trimmed(shown);
}

// The lines of the README's code blocks.
std::vector<std::string> CodeLines(const std::string& text) {
    std::vector<std::string> code;
    bool inBlock = false;
    for (const std::string& line : testsupport::Lines(text)) {
        if (line.rfind("```", 0) == 0)
            inBlock = !inBlock;
        else if (inBlock)
            code.push_back(line);
    }
    return code;
}

// Every text in double quotes ("..." or „...“) outside code blocks and code
// spans.
std::vector<std::string> Quotes(const std::string& text) {
    std::string prose;
    bool inBlock = false;
    for (const std::string& line : testsupport::Lines(text)) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            continue;
        }
        if (inBlock)
            continue;
        bool inSpan = false;
        for (const char c : line) {
            if (c == '`')
                inSpan = !inSpan;
            else if (!inSpan)
                prose += c;
        }
        prose += '\n';
    }
    std::vector<std::string> quotes;
    const std::string open = "\xE2\x80\x9E", close = "\xE2\x80\x9C"; // „ “
    for (std::size_t at = 0; at < prose.size(); ++at) {
        std::size_t end = std::string::npos, from = 0;
        if (prose[at] == '"') {
            from = at + 1;
            end = prose.find('"', from);
        } else if (prose.compare(at, open.size(), open) == 0) {
            from = at + open.size();
            end = prose.find(close, from);
        }
        if (end == std::string::npos)
            continue;
        // A quote wrapped onto the next line reads with a space there.
        std::string quote = prose.substr(from, end - from);
        std::replace(quote.begin(), quote.end(), '\n', ' ');
        quotes.push_back(quote);
        at = end;
    }
    return quotes;
}

// The texts of the running program: its menu, both dialogs, the captions
// of both windows and the button of the temperature window.
class ProgramTexts : public LumvexProgram {
protected:
    std::set<std::string> Texts() {
        std::set<std::string> texts{Trimmed(win->Attr.Title), Trimmed(temp->Attr.Title),
                                    Trimmed(temp->AButton->Attr.Title)};
        for (const TMenuItemTemplate& menu : lumvex::LumvexMenu.items) {
            texts.insert(Shown(menu.text));
            for (const TMenuItemTemplate& item : menu.popup)
                if (item.text != nullptr)
                    texts.insert(Shown(item.text));
        }
        for (const TDialogTemplate* dialog : {&lumvex::Dial2Dialog, &lumvex::LinienDialDialog}) {
            texts.insert(Shown(dialog->caption));
            for (const TDialogItemTemplate& item : dialog->items)
                texts.insert(Shown(item.text));
        }
        return texts;
    }

    // Whether `quote` is a text of the program, or a path of them through
    // the menu ("Datei → Drucken...").
    bool IsProgramText(const std::set<std::string>& texts, const std::string& quote) {
        const std::string arrow = " \xE2\x86\x92 ";
        std::size_t from = 0;
        for (std::size_t at; (at = quote.find(arrow, from)) != std::string::npos;
             from = at + arrow.size())
            if (!texts.contains(quote.substr(from, at - from)))
                return false;
        return texts.contains(quote.substr(from));
    }
};

// The README's own command makes the picture the README shows.
TEST(Readme, ItsRenderCommandMakesItsPicture) {
    const std::string command = "build/default/bin/lumvex-render --png docs/lumvex.png ";
    std::vector<std::string> args;
    for (const std::string& line : CodeLines(Readme()))
        if (line.rfind(command, 0) == 0)
            args = Words(line);
    ASSERT_FALSE(args.empty()) << "the README shows no command starting with " << command;
    testsupport::TempDir dir("readme");
    args.erase(args.begin());
    args[1] = (dir.path / "lumvex.png").string();
    const auto run = testsupport::RunProcess(LUMVEX_RENDER_PATH, args);
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;

    const QImage made =
        QImage(QString::fromStdString(args[1])).convertToFormat(QImage::Format_RGB32);
    const QImage shown = QImage(QString::fromStdString((SourceDir() / "docs/lumvex.png").string()))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(made.isNull());
    ASSERT_EQ(made.size(), shown.size());
    int differing = 0;
    for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x)
            differing += made.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels of docs/lumvex.png differ from what the README's command "
                               "draws; make the picture anew with that command";
}

// Every lumvex-render command the README and the help show, and the link,
// is one the tool takes as it stands.
TEST(Readme, EveryCommandAndLinkItShowsIsTaken) {
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> code = CodeLines(Readme());
    for (const std::string& line : testsupport::Lines(lumvex::render::UsageText()))
        if (line.find("  lumvex-render ") == 0)
            code.push_back(Trimmed(line));
    for (const std::string& line : code) {
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && words[0].ends_with("lumvex-render"))
            calls.emplace_back(words.begin() + 1, words.end());
        if (line.rfind("index.html?", 0) == 0) {
            // The page's arguments: size=BxH as --size, the rest as it is.
            std::vector<std::string> args;
            std::istringstream parts(line.substr(line.find('?') + 1));
            for (std::string part; std::getline(parts, part, '&');) {
                if (part.rfind("size=", 0) == 0) {
                    args.push_back("--size");
                    args.push_back(part.substr(5));
                } else {
                    args.push_back(part);
                }
            }
            calls.push_back(args);
        }
    }
    ASSERT_GE(calls.size(), 3u);
    for (const auto& call : calls) {
        const auto parsed = lumvex::render::ParseArguments(call);
        std::string joined;
        for (const std::string& arg : call)
            joined += " " + arg;
        EXPECT_TRUE(parsed.options) << joined << ": " << parsed.error;
    }
}

// The menu table lists the program's menu exactly: every item, in order,
// under its menu, with its text as the menu shows it.
TEST_F(ProgramTexts, TheReadmesMenuTableIsTheMenu) {
    std::vector<std::string> rows;
    bool inTable = false;
    for (const std::string& line : testsupport::Lines(UsersPart())) {
        if (line.rfind("| Men\xC3\xBC | Punkt |", 0) == 0)
            inTable = true;
        else if (inTable && line.rfind("|---", 0) != 0 && line.rfind("|", 0) == 0)
            rows.push_back(line);
        else if (inTable && line.rfind("|", 0) != 0)
            break;
    }
    std::vector<std::string> expected;
    for (const TMenuItemTemplate& menu : lumvex::LumvexMenu.items)
        for (const TMenuItemTemplate& item : menu.popup)
            if (item.text != nullptr)
                expected.push_back(Shown(menu.text) + " | " + Shown(item.text));
    std::vector<std::string> listed;
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::istringstream in(row.substr(1));
        for (std::string cell; std::getline(in, cell, '|');)
            cells.push_back(Trimmed(cell));
        ASSERT_GE(cells.size(), 2u) << row;
        listed.push_back(cells[0] + " | " + cells[1]);
    }
    EXPECT_EQ(listed, expected);
}

// A quoted text of the README or the help is one of the program's texts;
// the few quotes that are not are named here with what they are.
TEST_F(ProgramTexts, EveryQuotedTextIsTheProgramsOwn) {
    const std::set<std::string> notTheProgramsTexts = {
        "In PDF-Datei drucken", // the print dialog's choice, Qt's German text
        "x,T3000,T5000,...",    // the head of lumvex-render's CSV
        "-",                    // the file name of standard output
    };
    const std::set<std::string> texts = Texts();
    struct Source {
        const char* name;
        std::string text;
    } const sources[] = {{"README.md", UsersPart()},
                         {"lumvex-render --help", lumvex::render::UsageText()}};
    for (const Source& source : sources) {
        const std::vector<std::string> quotes = Quotes(source.text);
        EXPECT_GE(quotes.size(), 5u) << source.name;
        for (const std::string& quote : quotes)
            EXPECT_TRUE(notTheProgramsTexts.contains(quote) || IsProgramText(texts, quote))
                << source.name << " quotes \"" << quote << "\", which is no text of the program";
    }
}

} // namespace
