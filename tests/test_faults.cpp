// Faults injected into the built programs: other locales, full disks and
// devices, signals in the middle of a write, little memory, few file
// descriptors. Each case is a row of a table; the programs run as processes
// of their own, as a person or a script would start them.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <locale.h>
#include <sys/mount.h>

#include "run_process.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

bool HaveLocale(const char* name) {
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, locale_t(0));
    if (locale == locale_t(0))
        return false;
    ::freelocale(locale);
    return true;
}

Outcome Render(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    return RunProcess(LUMVEX_RENDER_PATH, args, options);
}

// --- Locales ---------------------------------------------------------------------------

// In Turkish, "I" does not lower to "i": the dialogs are still found by
// their names, so "Wertebereiche" and "Linienstärke einstellen" take effect
// exactly as they do in the C locale, and differ from not using them.
TEST(Locales, TurkishDialogsOpenAndTakeEffect) {
    if (!HaveLocale("tr_TR.UTF-8"))
        GTEST_SKIP() << "the locale tr_TR.UTF-8 is not generated (scripts/install-deps makes it)";
    TempDir dir("turkish");
    struct Row {
        const char* what;
        std::vector<std::string> actions;
    } const rows[] = {
        {"ranges", {"temp=4000", "ranges=108,113,119"}},
        {"width", {"temp=4000", "width=3"}},
    };
    for (const Row& row : rows) {
        auto run = [&](const char* locale, bool withAction) {
            const fs::path log = dir.path / (std::string(row.what) + "-" + locale);
            std::vector<std::string> args{"--log", log.string()};
            args.insert(args.end(), row.actions.begin(), row.actions.end() - (withAction ? 0 : 1));
            const Outcome o = Render(args, {.env = {{"LC_ALL", locale}}});
            EXPECT_TRUE(o.exited && o.status == 0) << row.what << " " << locale << ": " << o.err;
            return ReadFile(log);
        };
        const std::string turkish = run("tr_TR.UTF-8", true);
        EXPECT_EQ(turkish, run("C.UTF-8", true)) << row.what;
        EXPECT_NE(turkish, run("tr_TR.UTF-8", false)) << row.what << " took no effect";
    }
}

// --- Outputs that cannot be written -------------------------------------------------------

// One kind of output of the tool: how its target is named on the command
// line, and what the tool is asked to draw with it.
struct Kind {
    const char* name;
    std::vector<std::string> (*args)(const std::string& target);
};

const Kind kKinds[] = {
    {"png",
     [](const std::string& t) {
         return std::vector<std::string>{"--png", t, "temp=3000"};
     }},
    {"csv",
     [](const std::string& t) {
         return std::vector<std::string>{"--csv", t, "temp=3000"};
     }},
    {"log",
     [](const std::string& t) {
         return std::vector<std::string>{"--log", t, "temp=3000"};
     }},
    {"pdf",
     [](const std::string& t) {
         return std::vector<std::string>{"temp=3000", "print=" + t};
     }},
};

// The names in `folder`.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A failed write: status 1, the target and the cause named, nothing else.
void ExpectFailure(const Outcome& o, const std::string& target, const std::string& cause,
                   const std::string& what) {
    EXPECT_TRUE(o.exited) << what << ": ended by signal " << o.status;
    EXPECT_EQ(o.status, 1) << what << "\n" << o.err;
    EXPECT_NE(o.err.find(target), std::string::npos) << what << "\n" << o.err;
    EXPECT_NE(o.err.find(cause), std::string::npos) << what << "\n" << o.err;
}

// Every kind of output into /dev/full, named as the file or as standard
// output: status 1 and the cause, never success.
TEST(FullDevice, EveryOutputKindFailsWithTheCause) {
    for (const Kind& kind : kKinds) {
        ExpectFailure(Render(kind.args("/dev/full")), "/dev/full",
                      "Kein Platz mehr auf dem Datenträger", std::string(kind.name) + " as file");
        ExpectFailure(Render(kind.args("-"), {.stdoutPath = "/dev/full"}), "Standardausgabe",
                      "Kein Platz mehr auf dem Datenträger",
                      std::string(kind.name) + " to standard output");
    }
}

// Targets that may not be written are refused before anything is drawn,
// naming the cause; an older file stays as it was, and no other output of
// the run is written either.
TEST(Unwritable, TargetsAreRefusedWithTheirCause) {
    TempDir dir("unwritable");
    const fs::path readOnly = dir.path / "read-only.png";
    WriteFile(readOnly, "older");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir.path / "folder.png");
    struct Row {
        fs::path target;
        const char* cause;
    } const rows[] = {
        {dir.path / "missing" / "x.png", "Ordner nicht gefunden"},
        {dir.path / "folder.png", "Ist ein Ordner"},
        {readOnly, "Keine Berechtigung"},
    };
    const fs::path other = dir.path / "other.csv";
    for (const Row& row : rows)
        for (const Kind& kind : kKinds) {
            std::vector<std::string> args = kind.args(row.target.string());
            args.insert(args.begin(), {"--csv", other.string()});
            if (std::string(kind.name) == "csv")
                args.erase(args.begin(), args.begin() + 2);
            ExpectFailure(Render(args), row.target.string(), row.cause,
                          std::string(kind.name) + " into " + row.target.string());
            EXPECT_EQ(Names(dir.path), (std::set<std::string>{"folder.png", "read-only.png"}))
                << kind.name << " into " << row.target;
            EXPECT_EQ(ReadFile(readOnly), "older");
        }
}

// A small file system of the test's own, full to the last byte; unmounted
// again with the object. Needs the superuser.
struct FullFileSystem {
    explicit FullFileSystem(const fs::path& at) : path(at) {
        fs::create_directories(path);
        mounted = ::mount("lumvex-full", path.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFileSystem() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    // Fills what is left with a file of its own.
    void Fill() {
        std::FILE* f = std::fopen((path / "filler").c_str(), "ab");
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
               std::fflush(f) == 0) {
        }
        std::fclose(f);
        std::FILE* g = std::fopen((path / "filler").c_str(), "ab"); // the last partial block
        while (std::fputc('x', g) != EOF && std::fflush(g) == 0) {
        }
        std::fclose(g);
    }
    fs::path path;
    bool mounted = false;
};

// On a full disk every kind of output fails with the cause, the older file
// of the same name is unchanged and no temporary file is left behind.
TEST(FullDisk, EveryOutputKindLeavesTheOlderFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a full file system needs the superuser to mount a small tmpfs";
    TempDir dir("full-disk");
    FullFileSystem disk(dir.path / "disk");
    if (!disk.mounted)
        GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    const fs::path older = disk.path / "older";
    WriteFile(older, "the older file, whole");
    disk.Fill();
    for (const Kind& kind : kKinds) {
        ExpectFailure(Render(kind.args(older.string())), older.string(),
                      "Kein Platz mehr auf dem Datenträger", kind.name);
        EXPECT_EQ(ReadFile(older), "the older file, whole") << kind.name;
        EXPECT_EQ(Names(disk.path), (std::set<std::string>{"filler", "older"})) << kind.name;
    }
}

// The outputs of a run are all-or-nothing as a set: when one of them
// fails, none of the others is replaced.
TEST(OutputSet, OneFailedOutputKeepsEveryOther) {
    TempDir dir("set");
    const fs::path png = dir.path / "p.png";
    const fs::path log = dir.path / "l.txt";
    WriteFile(png, "older png");
    WriteFile(log, "older log");
    const Outcome o = Render({"--png", png.string(), "--log", log.string(), "--csv", "/dev/full",
                              "temp=3000", "print=" + (dir.path / "new.pdf").string()});
    ExpectFailure(o, "/dev/full", "Kein Platz mehr auf dem Datenträger", "set");
    EXPECT_EQ(ReadFile(png), "older png");
    EXPECT_EQ(ReadFile(log), "older log");
    EXPECT_EQ(Names(dir.path), (std::set<std::string>{"l.txt", "p.png"}));
}

// Two outputs naming the same file are refused before anything is drawn,
// however the name is spelt; "-" is standard output for every output, the
// same bytes as the file.
TEST(OutputSet, SameTargetsAreRefusedAndDashIsStandardOutput) {
    TempDir dir("same");
    const std::string a = (dir.path / "a").string();
    WriteFile(a, "older");
    fs::create_symlink(dir.path / "a", dir.path / "link");
    const std::vector<std::vector<std::string>> same = {
        {"--png", a, "--log", a},
        {"--csv", a, "print=" + (dir.path / "." / "a").string()},
        {"--png", a, "--csv", (dir.path / "link").string()},
        {"--png", "-", "--csv", "-"},
        {"print=" + a, "print=" + a},
    };
    for (const auto& args : same) {
        const Outcome o = Render(args);
        EXPECT_EQ(o.status, 2) << args[1] << " " << args.back() << "\n" << o.err;
        EXPECT_TRUE(Names(dir.path) == (std::set<std::string>{"a", "link"})) << args.back();
        EXPECT_EQ(ReadFile(a), "older");
    }
    for (const Kind& kind : kKinds) {
        if (std::string(kind.name) == "pdf")
            continue; // a PDF holds the time it was made
        const fs::path file = dir.path / kind.name;
        const fs::path piped = dir.path / (std::string(kind.name) + ".out");
        ASSERT_EQ(Render(kind.args(file.string())).status, 0) << kind.name;
        ASSERT_EQ(Render(kind.args("-"), {.stdoutPath = piped.string()}).status, 0) << kind.name;
        EXPECT_EQ(ReadFile(piped), ReadFile(file)) << kind.name;
        EXPECT_GT(ReadFile(file).size(), 100u) << kind.name;
    }
}

} // namespace
