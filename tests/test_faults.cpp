// Faults injected into the built programs: other locales, full disks and
// devices, signals in the middle of a write, little memory, few file
// descriptors. Each case is a row of a table; the programs run as processes
// of their own, as a person or a script would start them.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <locale.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app_fixture.h"
#include "framework/qt/native.h"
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
// output, and to a closed standard output (whose number a file opened by
// the run would otherwise take): status 1 and the cause, never success,
// and no file of the same run written.
TEST(FullDevice, EveryOutputKindFailsWithTheCause) {
    TempDir dir("full-device");
    for (const Kind& kind : kKinds) {
        ExpectFailure(Render(kind.args("/dev/full")), "/dev/full",
                      "Kein Platz mehr auf dem Datenträger", std::string(kind.name) + " as file");
        ExpectFailure(Render(kind.args("-"), {.stdoutPath = "/dev/full"}), "Standardausgabe",
                      "Kein Platz mehr auf dem Datenträger",
                      std::string(kind.name) + " to standard output");
        std::vector<std::string> args = kind.args("-");
        ExpectFailure(Render(args, {.closedStdout = true}), "Standardausgabe",
                      "Die Ausgabe ist geschlossen", std::string(kind.name) + " to closed output");
        const std::string beside = std::string(kind.name) == "csv" ? "--log" : "--csv";
        args.insert(args.begin(), {beside, (dir.path / "beside").string()});
        ExpectFailure(Render(args, {.closedStdout = true}), "Standardausgabe",
                      "Die Ausgabe ist geschlossen",
                      std::string(kind.name) + " to closed output beside a file");
        EXPECT_TRUE(fs::is_empty(dir.path)) << kind.name << " to closed output beside a file";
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
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0644), 0);
    fs::create_symlink("missing/y.png", dir.path / "lost-link");
    struct Row {
        fs::path target;
        const char* cause;
    } const rows[] = {
        {dir.path / "missing" / "x.png", "Ordner nicht gefunden"},
        {dir.path / "folder.png", "Ist ein Ordner"},
        {readOnly, "Keine Berechtigung"},
        {dir.path / "pipe", "Niemand liest aus der Pipe"}, // would wait for ever
        {dir.path / "lost-link", "Ordner nicht gefunden"},
    };
    const std::set<std::string> names{"folder.png", "lost-link", "pipe", "read-only.png"};
    const fs::path other = dir.path / "other.csv";
    for (const Row& row : rows)
        for (const Kind& kind : kKinds) {
            std::vector<std::string> args = kind.args(row.target.string());
            args.insert(args.begin(), {"--csv", other.string()});
            if (std::string(kind.name) == "csv")
                args.erase(args.begin(), args.begin() + 2);
            ExpectFailure(Render(args), row.target.string(), row.cause,
                          std::string(kind.name) + " into " + row.target.string());
            EXPECT_EQ(Names(dir.path), names) << kind.name << " into " << row.target;
            EXPECT_EQ(ReadFile(readOnly), "older");
        }
}

// A small file system of the test's own, full to the last byte; unmounted
// again with the object. Needs the superuser; `unavailable` says why a test
// has none.
struct FullFileSystem {
    explicit FullFileSystem(const fs::path& at) : path(at) {
        if (::geteuid() != 0) {
            unavailable = "a full file system needs the superuser to mount a small tmpfs";
            return;
        }
        fs::create_directories(path);
        mounted = ::mount("lumvex-full", path.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted)
            unavailable = "this machine does not let the test mount a tmpfs";
    }
    ~FullFileSystem() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    // Writes the older file `name` with `content`, then fills what is left;
    // returns the older file's path.
    fs::path FillAfter(const char* name, const std::string& content) {
        const fs::path older = path / name;
        WriteFile(older, content);
        Fill();
        return older;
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
    std::string unavailable;
};

// On a full disk every kind of output fails with the cause, the older file
// of the same name is unchanged and no temporary file is left behind.
TEST(FullDisk, EveryOutputKindLeavesTheOlderFile) {
    TempDir dir("full-disk");
    FullFileSystem disk(dir.path / "disk");
    if (!disk.mounted)
        GTEST_SKIP() << disk.unavailable;
    const fs::path older = disk.FillAfter("older", "the older file, whole");
    for (const Kind& kind : kKinds) {
        ExpectFailure(Render(kind.args(older.string())), older.string(),
                      "Kein Platz mehr auf dem Datenträger", kind.name);
        EXPECT_EQ(ReadFile(older), "the older file, whole") << kind.name;
        EXPECT_EQ(Names(disk.path), (std::set<std::string>{"filler", "older"})) << kind.name;
    }
}

// Under a file size limit (ulimit -f) every kind of output fails with the
// cause instead of dying by SIGXFSZ; the older file stays and no temporary
// file is left.
TEST(FileSizeLimit, EveryOutputKindSaysTheFileGrowsTooLarge) {
    TempDir dir("file-size");
    const fs::path older = dir.path / "older";
    for (const Kind& kind : kKinds) {
        WriteFile(older, "the older file, whole");
        const Outcome o = Render(kind.args(older.string()), {.fileSizeBytes = 4096});
        ExpectFailure(o, older.string(), "Die Datei wird zu groß", kind.name);
        EXPECT_EQ(ReadFile(older), "the older file, whole") << kind.name;
        EXPECT_EQ(Names(dir.path), std::set<std::string>{"older"}) << kind.name;
    }
}

// A symbolic link that leads to a file not made yet: that file is written
// and the link stays a link, for every kind of output.
TEST(Links, ADanglingLinksFileIsWrittenAndTheLinkStays) {
    TempDir dir("dangling");
    for (const Kind& kind : kKinds) {
        const fs::path link = dir.path / (std::string(kind.name) + "-link");
        const std::string file = std::string(kind.name) + "-file";
        fs::create_symlink(file, link);
        const Outcome o = Render(kind.args(link.string()));
        EXPECT_EQ(o.status, 0) << kind.name << "\n" << o.err;
        EXPECT_TRUE(fs::is_symlink(link)) << kind.name;
        EXPECT_EQ(fs::read_symlink(link), file) << kind.name;
        EXPECT_GT(ReadFile(dir.path / file).size(), 100u) << kind.name;
    }
}

// A folder of the test's own mounted a second time at `at` (or a file over
// a file); unmounted again with the object. Needs the superuser.
struct BindMount {
    BindMount(const fs::path& from, const fs::path& at) : path(at) {
        mounted =
            ::geteuid() == 0 && ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    static constexpr const char* kUnavailable =
        "a bind mount needs the superuser and a system that lets the test mount";
    fs::path path;
    bool mounted = false;
};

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

// A rename that fails in the middle of the commit (the last target is a
// file mounted over, which no rename replaces): the file already replaced is put
// back, the cause is named in German, and nothing else is left.
TEST(OutputSet, AFailedRenamePutsBackWhatWasReplaced) {
    TempDir dir("busy");
    const fs::path png = dir.path / "p.png";
    const fs::path log = dir.path / "l.txt";
    const fs::path busy = dir.path / "busy.csv";
    WriteFile(png, "older png");
    WriteFile(log, "older log");
    WriteFile(busy, "older csv");
    WriteFile(dir.path / "over", "mounted over");
    BindMount mount(dir.path / "over", busy);
    if (!mount.mounted)
        GTEST_SKIP() << BindMount::kUnavailable;
    const Outcome o =
        Render({"--png", png.string(), "--log", log.string(), "--csv", busy.string(), "temp=3000"});
    ExpectFailure(o, busy.string(), "lässt sich nicht ersetzen", "busy");
    EXPECT_EQ(o.err.find("Systemfehler"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(png), "older png");
    EXPECT_EQ(ReadFile(log), "older log");
    EXPECT_EQ(ReadFile(busy), "mounted over");
    EXPECT_EQ(Names(dir.path), (std::set<std::string>{"busy.csv", "l.txt", "over", "p.png"}));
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
        {"--png", "/dev/stdout", "--csv", "-"},
        {"print=" + a, "print=" + a},
    };
    for (const auto& args : same) {
        const Outcome o = Render(args);
        EXPECT_EQ(o.status, 2) << args[1] << " " << args.back() << "\n" << o.err;
        EXPECT_TRUE(Names(dir.path) == (std::set<std::string>{"a", "link"})) << args.back();
        EXPECT_EQ(ReadFile(a), "older");
    }
    // A new file named through a folder mounted twice.
    fs::create_directory(dir.path / "shown");
    fs::create_directory(dir.path / "again");
    if (BindMount mount(dir.path / "shown", dir.path / "again"); mount.mounted) {
        const Outcome o = Render({"--png", (dir.path / "shown" / "n.png").string(), "--csv",
                                  (dir.path / "again" / "n.png").string()});
        EXPECT_EQ(o.status, 2) << "bind mount\n" << o.err;
        EXPECT_TRUE(fs::is_empty(dir.path / "shown"));
    } else {
        std::printf("bind mount row skipped: %s\n", BindMount::kUnavailable);
    }
    fs::remove(dir.path / "shown");
    fs::remove(dir.path / "again");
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

// --- File names that are not UTF-8 ---------------------------------------------------------

// In an ISO-8859-1 locale a name with "ü" and "ß" is the bytes 0xFC and 0xDF:
// every output gets exactly that name, none with replacement characters.
TEST(FileNames, Latin1NamesAreKeptByteForByte) {
    TempDir dir("latin1");
    const std::string stem = dir.path.string() + "/gr\xFC\xDF-";
    const std::vector<std::string> names = {stem + "bild.png", stem + "werte.csv",
                                            stem + "aufrufe.log", stem + "druck.pdf"};
    const char* locale = HaveLocale("de_DE.ISO-8859-1") ? "de_DE.ISO-8859-1" : "C";
    const Outcome o = Render(
        {"--png", names[0], "--csv", names[1], "--log", names[2], "temp=3000", "print=" + names[3]},
        {.env = {{"LC_ALL", locale}}});
    ASSERT_TRUE(o.exited && o.status == 0) << o.err;
    std::set<std::string> expected;
    for (const std::string& name : names)
        expected.insert(name.substr(dir.path.string().size() + 1));
    EXPECT_EQ(Names(dir.path), expected) << "in the locale " << locale;
}

// --- Signals in the middle of a write --------------------------------------------------------

// A complete PDF or PNG: its first and its last bytes.
bool Complete(const std::string& bytes, bool pdf) {
    if (pdf)
        return bytes.rfind("%PDF", 0) == 0 && bytes.size() > 16 &&
               bytes.find("%%EOF", bytes.size() - 8) != bytes.npos;
    static const std::string end("IEND\xAE\x42\x60\x82", 8);
    return bytes.rfind("\x89PNG", 0) == 0 && bytes.size() > end.size() &&
           bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
}

// The signals that end a run, SIGKILL among them, taken in turn.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGKILL, SIGQUIT, SIGUSR1, SIGALRM};

// A large print and a large PNG, each ended by a signal (SIGTERM, SIGINT,
// SIGKILL, ...) at a random moment of its run, many times: the older file
// is either intact or replaced by a complete new one, never anything else,
// and no temporary file is left, not even after SIGKILL.
TEST(Signals, AnInterruptedWriteKeepsTheOlderFileOrACompleteNewOne) {
    struct Row {
        const char* what;
        bool pdf;
        std::vector<std::string> (*args)(const std::string& target);
    } const rows[] = {
        {"print", true,
         [](const std::string& t) {
             return std::vector<std::string>{"--size", "4096x4096", "temp=3000", "print=" + t};
         }},
        {"png", false,
         [](const std::string& t) {
             return std::vector<std::string>{"--size", "4096x4096", "temp=3000", "--png", t};
         }},
    };
    constexpr int kRuns = 18;
    TempDir dir("signals");
    TempDir io("signals-io"); // the runs' standard output and error
    const std::uint32_t seed = std::random_device{}();
    std::mt19937 random(seed);
    for (const Row& row : rows) {
        const fs::path folder = dir.path / row.what;
        fs::create_directory(folder);
        const fs::path target = folder / (row.pdf ? "w.pdf" : "w.png");
        // The older file, and how long a whole run takes on this machine now.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Render(row.args(target.string())).status, 0) << row.what;
        const auto whole = std::chrono::steady_clock::now() - start;
        std::string older = ReadFile(target);
        ASSERT_TRUE(Complete(older, row.pdf)) << row.what;
        int replaced = 0;
        auto inode = [&target] {
            struct stat st {};
            return ::stat(target.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        ino_t olderInode = inode();
        for (int run = 0; run < kRuns; ++run) {
            const int signal = kEndingSignals[run % std::size(kEndingSignals)];
            const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
                whole * std::uniform_real_distribution<double>(0.05, 1.3)(random));
            const fs::path out = io.path / "out";
            const fs::path err = io.path / "err";
            const pid_t child =
                StartProcess(LUMVEX_RENDER_PATH, row.args(target.string()), {}, out, err);
            std::this_thread::sleep_for(delay);
            ::kill(child, signal);
            const Outcome o = FinishProcess(child, out, err);
            fs::remove(out);
            fs::remove(err);
            const std::string now = ReadFile(target);
            const std::string where = std::string(row.what) + " run " + std::to_string(run) +
                                      " (seed " + std::to_string(seed) + ", signal after " +
                                      std::to_string(delay.count()) + " us)";
            EXPECT_TRUE(now == older || Complete(now, row.pdf)) << where;
            EXPECT_EQ(Names(folder), std::set<std::string>{target.filename().string()}) << where;
            EXPECT_TRUE(o.exited ? o.status == 0 : o.status == signal) << where << "\n" << o.err;
            if (inode() != olderInode) { // a rename put a new file in place
                ++replaced;
                older = now;
                olderInode = inode();
            }
        }
        std::printf("%s: %d runs, %d signals sent, %d files checked, %d replaced by a complete "
                    "file, none lost\n",
                    row.what, kRuns, kRuns, kRuns, replaced);
    }
}

// A run with three outputs whose older files exist, ended by SIGTERM or
// SIGINT at a random moment near its end, where the commit is: afterwards
// either all three files are the older ones or all three are new, never a
// mix, and no temporary file is left.
TEST(Signals, AnInterruptedSetIsAllOldOrAllNew) {
    constexpr int kRuns = 24;
    TempDir dir("signal-set");
    TempDir io("signal-set-io"); // the runs' standard output and error
    const char* const names[] = {"a.png", "b.csv", "c.log"};
    std::vector<std::string> args{"--size", "2048x2048", "temp=3000", "temp=5000"};
    for (const char* option : {"--png", "--csv", "--log"})
        args.push_back(option);
    for (std::size_t i = 0; i < 3; ++i)
        args.insert(args.begin() + 4 + 2 * std::ptrdiff_t(i) + 1, (dir.path / names[i]).string());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Render(args).status, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    auto inodes = [&] {
        std::vector<ino_t> now;
        for (const char* name : names) {
            struct stat st {};
            now.push_back(::stat((dir.path / name).c_str(), &st) == 0 ? st.st_ino : ino_t(0));
        }
        return now;
    };
    const std::uint32_t seed = std::random_device{}();
    std::mt19937 random(seed);
    int replaced = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::vector<ino_t> before = inodes();
        const int signal = run % 2 == 0 ? SIGTERM : SIGINT;
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
            whole * std::uniform_real_distribution<double>(0.6, 1.2)(random));
        const fs::path out = io.path / "out";
        const fs::path err = io.path / "err";
        const pid_t child = StartProcess(LUMVEX_RENDER_PATH, args, {}, out, err);
        std::this_thread::sleep_for(delay);
        ::kill(child, signal);
        const Outcome o = FinishProcess(child, out, err);
        fs::remove(out);
        fs::remove(err);
        const std::vector<ino_t> after = inodes();
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        const std::string where = "run " + std::to_string(run) + " (seed " + std::to_string(seed) +
                                  ", signal after " + std::to_string(delay.count()) + " us)";
        EXPECT_TRUE(changed == 0 || changed == 3) << where << ": " << changed << " of 3 new";
        EXPECT_EQ(Names(dir.path), (std::set<std::string>(std::begin(names), std::end(names))))
            << where;
        EXPECT_TRUE(o.exited ? o.status == 0 : o.status == signal) << where << "\n" << o.err;
        replaced += changed == 3;
    }
    std::printf("%d runs, %d sets replaced whole, %d kept whole, none half\n", kRuns, replaced,
                kRuns - replaced);
}

// --- Little memory ------------------------------------------------------------------------

// A PDF without its date of creation, the one part that differs between
// two runs of the same print.
std::string WithoutDate(std::string pdf) {
    const std::string key = "/CreationDate (";
    const std::size_t from = pdf.find(key);
    if (from != std::string::npos)
        pdf.erase(from + key.size(), pdf.find(')', from) - from - key.size());
    return pdf;
}

// Whether `child` ends (or has ended) within a minute, a generous guard
// against a wait for ever on a loaded machine; it is not reaped.
bool EndsWithinAMinute(pid_t child) {
    for (int tenth = 0; tenth < 600; ++tenth) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Runs a large print into `pdf` under `megabytes` of address space; a run
// still going after a minute (a second's work) waits for ever and is
// killed and reported.
Outcome PrintUnderLimit(const fs::path& pdf, std::optional<long> megabytes, const fs::path& io,
                        const std::string& what) {
    const fs::path out = io / "out";
    const fs::path err = io / "err";
    const pid_t child = StartProcess(LUMVEX_RENDER_PATH,
                                     {"--size", "4096x4096", "temp=3000", "print=" + pdf.string()},
                                     {.addressSpaceMb = megabytes}, out, err);
    const bool ended = EndsWithinAMinute(child);
    if (!ended)
        ::kill(child, SIGKILL);
    const Outcome o = FinishProcess(child, out, err);
    fs::remove(out);
    fs::remove(err);
    EXPECT_TRUE(ended) << what << ": still running after a minute\n" << o.err;
    return o;
}

// A large print in a process with little address space, from little to
// less little: each ends by itself (no wait for a thread that never
// started), never by an abort, and leaves no temporary file. Where it
// cannot fit it fails with the message and status 1, the older PDF
// unchanged; where it may just fit (which, near the edge, depends on the
// machine) it either fails so or succeeds with the whole PDF, the same as
// a run without a limit — never status 0 with a page that was not painted.
TEST(LittleMemory, APrintThatDoesNotFitSaysSoAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow memory";
#endif
    TempDir dir("memory");
    TempDir io("memory-io"); // the runs' standard output and error
    const fs::path pdf = dir.path / "m.pdf";
    const Outcome reference = PrintUnderLimit(pdf, std::nullopt, io.path, "print without a limit");
    ASSERT_TRUE(reference.exited && reference.status == 0) << reference.err;
    const std::string whole = WithoutDate(ReadFile(pdf));
    struct Row {
        long megabytes;
        bool mayFit;
    } const rows[] = {{80, false}, {120, false}, {150, false}, {200, false}, {220, true},
                      {250, true}, {280, true},  {300, true},  {450, true},  {600, true}};
    for (const Row& row : rows) {
        const std::string what = "print under " + std::to_string(row.megabytes) + " MB";
        WriteFile(pdf, "older");
        const Outcome o = PrintUnderLimit(pdf, row.megabytes, io.path, what);
        EXPECT_EQ(Names(dir.path), std::set<std::string>{"m.pdf"}) << what;
        if (row.mayFit && o.exited && o.status == 0) {
            EXPECT_EQ(WithoutDate(ReadFile(pdf)), whole) << what << ": a broken PDF\n" << o.err;
            continue;
        }
        ExpectFailure(o, "", "Zu wenig Speicher", what);
        EXPECT_EQ(ReadFile(pdf), "older") << what;
    }
}

// A private X server for one test: Xvfb on a display number it picks
// itself, ended with the object; `display` stays empty when it cannot start.
struct PrivateXServer {
    PrivateXServer() : io("xvfb") {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        const fs::path number = io.path / "display";
        pid = StartProcess("/usr/bin/Xvfb",
                           {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                           {}, number, io.path / "err");
        // Xvfb writes its display's number once it takes clients.
        for (int tenth = 0; tenth < 600 && display.empty(); ++tenth) {
            const std::string text = ReadFile(number);
            if (text.find('\n') != std::string::npos)
                display = ":" + text.substr(0, text.find('\n'));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~PrivateXServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    TempDir io;
    pid_t pid = -1;
    std::string display;
};

// Whether the main window of the program on `display` is mapped within a
// minute (xdotool waits for it).
bool MainWindowAppears(const std::string& display, const fs::path& io) {
    const pid_t search = StartProcess(
        "/usr/bin/xdotool",
        {"search", "--sync", "--onlyvisible", "--name", "Lumvexsches Strahlungsgesetz"},
        {.env = {{"DISPLAY", display}}}, io / "search-out", io / "search-err");
    const bool ended = EndsWithinAMinute(search);
    if (!ended)
        ::kill(search, SIGKILL);
    const Outcome o = FinishProcess(search, io / "search-out", io / "search-err");
    return ended && o.exited && o.status == 0;
}

// The desktop program started in little address space on an X server:
// where its start cannot fit it says so and ends with status 1 by itself
// (no hang, no crash in the toolkit); with a little more room its main
// window appears and it keeps running. At 84 MB the display's plugin no
// longer loads (below about 75 MB the program itself does not).
TEST(LittleMemory, TheDesktopProgramStartsOrSaysItCannot) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow memory";
#endif
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP()
            << "Xvfb or xdotool is not installed (scripts/install-deps test installs them)";
    const PrivateXServer x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    TempDir io("start-io");
    const std::map<std::string, std::string> env{{"DISPLAY", x.display},
                                                 {"QT_QPA_PLATFORM", "xcb"},
                                                 {"WAYLAND_DISPLAY", ""},
                                                 {"DBUS_SESSION_BUS_ADDRESS", ""}};
    struct Row {
        long megabytes;
        bool starts;
    } const rows[] = {{84, false}, {94, false}, {244, true}};
    for (const Row& row : rows) {
        const std::string what = "start under " + std::to_string(row.megabytes) + " MB";
        const pid_t program =
            StartProcess(LUMVEX_PATH, {}, {.env = env, .addressSpaceMb = row.megabytes},
                         io.path / "out", io.path / "err");
        if (row.starts) {
            const bool appeared = MainWindowAppears(x.display, io.path);
            siginfo_t info{};
            const bool running =
                ::waitid(P_PID, id_t(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == 0;
            ::kill(program, SIGTERM);
            const Outcome o = FinishProcess(program, io.path / "out", io.path / "err");
            EXPECT_TRUE(appeared) << what << ": no main window within a minute\n" << o.err;
            EXPECT_TRUE(running) << what << ": ended\n" << o.err;
            EXPECT_EQ(o.err.find("Zu wenig Speicher"), std::string::npos) << what << "\n" << o.err;
            continue;
        }
        const bool ended = EndsWithinAMinute(program);
        if (!ended)
            ::kill(program, SIGKILL);
        const Outcome o = FinishProcess(program, io.path / "out", io.path / "err");
        EXPECT_TRUE(ended) << what << ": still running after a minute\n" << o.err;
        ExpectFailure(o, "", "Zu wenig Speicher", what);
    }
}

// --- The tool's own limits ----------------------------------------------------------------

// The limits of the picture hold for its device pixels, after --scale: a
// small figure at a large scale takes the memory of its own pixels (2000 x
// 2000 in little address space), printed as well as drawn (no window the
// tool does not show takes memory at that scale), one past the limit is
// refused before anything is drawn.
TEST(Limits, TheScaledPictureIsWhatCounts) {
    TempDir dir("scale");
    const fs::path png = dir.path / "p.png";
    const fs::path pdf = dir.path / "p.pdf";
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* told;
        bool prints = false;
    } const rows[] = {
        {{"--size", "20x20", "--scale", "100"}, 0, ""},
        {{"--size", "20x20", "--scale", "100"}, 0, "", true},
        {{"--size", "640x480", "--scale", "6.4"}, 0, ""},
        {{"--size", "100x100", "--scale", "100"}, 2, "10000x10000 Bildpunkte"},
        {{"--size", "4096x4096", "--scale", "1.01"}, 2, "4137x4137 Bildpunkte"},
        {{"--size", "20x20", "--scale", "999.99"}, 2, "20000x20000 Bildpunkte"},
    };
#if defined(__SANITIZE_ADDRESS__)
    const std::optional<long> room; // the sanitizer reserves terabytes of shadow memory
#else
    const std::optional<long> room = 400;
#endif
    for (const Row& row : rows) {
        std::vector<std::string> args = row.args;
        const fs::path& file = row.prints ? pdf : png;
        if (row.prints)
            args.insert(args.end(), {"temp=3000", "print=" + pdf.string()});
        else
            args.insert(args.end(), {"--png", png.string(), "temp=3000"});
        fs::remove(file);
        const Outcome o = Render(args, {.addressSpaceMb = room});
        const std::string what =
            row.args[1] + " at " + row.args[3] + (row.prints ? " printed" : " drawn");
        EXPECT_TRUE(o.exited && o.status == row.status) << what << "\n" << o.err;
        EXPECT_NE(o.err.find(row.told), std::string::npos) << what << "\n" << o.err;
        EXPECT_EQ(fs::exists(file), row.status == 0) << what;
        if (row.prints && row.status == 0) {
            EXPECT_TRUE(ReadFile(pdf).ends_with("%%EOF\n")) << what << ": an incomplete PDF";
        }
    }
}

// With too few file descriptors the tool says so, naming no display, and
// ends by itself; no temporary file is left.
TEST(Descriptors, TooFewAreToldWithoutADisplay) {
    TempDir dir("descriptors");
    for (long limit : {4L, 5L, 6L}) {
        const Outcome o =
            Render({"--png", (dir.path / "p.png").string(), "temp=3000"}, {.openFiles = limit});
        EXPECT_TRUE(o.exited) << limit << ": ended by signal " << o.status;
        EXPECT_EQ(o.status, 1) << limit << "\n" << o.err;
        EXPECT_NE(o.err.find("Dateideskriptoren"), std::string::npos) << limit << "\n" << o.err;
        EXPECT_EQ(o.err.find("grafische Sitzung"), std::string::npos) << limit << "\n" << o.err;
        EXPECT_TRUE(fs::is_empty(dir.path)) << limit;
    }
    EXPECT_EQ(Render({"--png", (dir.path / "p.png").string()}, {.openFiles = 16}).status, 0);
}

// An ordinary run prints nothing of Qt's offscreen notes, nor of a missing
// runtime folder; with no usable font at all the tool says so once and
// still draws, also when it prints through Qt.
TEST(Messages, OnlyWhatConcernsTheRun) {
    TempDir dir("messages");
    const Outcome plain =
        Render({"--png", (dir.path / "p.png").string(), "temp=3000", "press=300,200", "release",
                "menu=201", "menu=201", "print=" + (dir.path / "p.pdf").string()},
               {.env = {{"XDG_RUNTIME_DIR", ""}}});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("XDG_RUNTIME_DIR"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find("This plugin does not support"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find("Schrift"), std::string::npos) << plain.err;
    const fs::path conf = dir.path / "fonts.conf";
    WriteFile(conf, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                        (dir.path / "cache").string() + "</cachedir></fontconfig>\n");
    for (const bool print : {false, true}) {
        std::vector<std::string> args{"--png", (dir.path / "q.png").string(), "temp=3000"};
        if (print)
            args.push_back("print=" + (dir.path / "q.pdf").string());
        fs::remove(dir.path / "q.png");
        const Outcome boxes = Render(args, {.env = {{"FONTCONFIG_FILE", conf.string()}}});
        ASSERT_EQ(boxes.status, 0) << boxes.err;
        EXPECT_TRUE(fs::exists(dir.path / "q.png"));
        const std::string warning = "Keine brauchbare Schrift";
        const auto first = boxes.err.find(warning);
        EXPECT_NE(first, std::string::npos) << "print " << print << "\n" << boxes.err;
        EXPECT_EQ(boxes.err.find(warning, first + 1), std::string::npos)
            << "print " << print << "\n"
            << boxes.err;
    }
}

// --- Very large windows -----------------------------------------------------------------

// The resident size of this process in bytes.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

class LargeWindow : public LumvexProgram {};

// The memory of a huge client area goes back once the window is small
// again.
TEST_F(LargeWindow, ShrinkingGivesTheMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory resident";
#endif
    constexpr long kMiB = 1024 * 1024;
    ClientSize(640, 480);
    const long small = ResidentBytes();
    ClientSize(7680, 4320);
    const long huge = ResidentBytes();
    ClientSize(640, 480);
    const long after = ResidentBytes();
    EXPECT_GT(huge - small, 100 * kMiB) << "the huge window took no memory";
    EXPECT_LT(after - small, 40 * kMiB)
        << small / kMiB << " MiB, then " << huge / kMiB << " MiB, then " << after / kMiB << " MiB";
}

// The main window tells the window manager its largest size, the render
// tool's limit, and a size asked beyond it (60000 x 60000, 40000 wide)
// stops there: the plot is drawn at the widest it can be, the x axis runs
// across it, and the temperature window stays on its owner's side of the
// screen.
TEST_F(LargeWindow, AHugeSizeStopsAtTheLargestWindowAndDrawsItsAxes) {
    QWidget* frame = fw::qt::TopLevelWidget(win);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->maximumSize(), QSize(kLargestWindowSide, kLargestWindowSide));
    frame->resize(60000, 60000);
    ProcessPendingEvents();
    EXPECT_EQ(frame->size(), QSize(kLargestWindowSide, kLargestWindowSide));
    frame->resize(40000, 400);
    ProcessPendingEvents();
    const Framebuffer* fb = ClientFramebuffer(win->HWindow);
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(fb->width(), kLargestWindowSide);
    EXPECT_EQ(win->WinWidth, kLargestWindowSide);
    int longest = 0;
    for (int y = 0; y < fb->height(); ++y) {
        int black = 0;
        for (int x = 0; x < fb->width(); ++x)
            black += fb->pixel(x, y) == RGB(0, 0, 0);
        longest = std::max(longest, black);
    }
    EXPECT_GT(longest, fb->width() * 3 / 4) << "no axis across the plot";
    EXPECT_GE(temp->Attr.X, 0);
}

// The address space of this process in bytes.
long AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7)) * 1024;
    return 0;
}

// A window too large for the memory there is: the step is abandoned with
// the message, nothing crashes, and once the window is small again the
// program draws as before.
TEST_F(LargeWindow, AWindowTooLargeForTheMemoryIsToldAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves terabytes of shadow memory";
#endif
    ClientSize(640, 480);
    const std::vector<std::uint32_t> before = Pixels();
    std::vector<std::string> told;
    SetMessageBoxHook(
        [&told](const std::string& text, const std::string&) { told.push_back(text); });
    rlimit old{};
    ::getrlimit(RLIMIT_AS, &old);
    const rlim_t room = rlim_t(AddressSpaceBytes()) + 160L * 1024 * 1024;
    const rlimit tight{room, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    ClientSize(30000, 30000); // the largest window: 8192 x 8172, 256 MiB of pixels
    ::setrlimit(RLIMIT_AS, &old);
    ProcessPendingEvents();
    ClientSize(640, 480);
    SetMessageBoxHook(nullptr);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find("Zu wenig Speicher"), std::string::npos) << told[0];
    EXPECT_TRUE(Pixels() == before) << "the plot is not drawn as before";
}

// --- Printing in the program -----------------------------------------------------------

class ProgramPrint : public LumvexProgram {};

// "Drucken..." into a PDF on a full disk: the message box names the cause,
// the older PDF stays, no temporary file is left, and the plot is as it was.
TEST_F(ProgramPrint, APrintOntoAFullDiskIsToldAndKeepsTheOlderFile) {
    TempDir dir("full-print");
    FullFileSystem disk(dir.path / "disk");
    if (!disk.mounted)
        GTEST_SKIP() << disk.unavailable;
    const fs::path older = disk.FillAfter("Screendump.pdf", "last week's worksheet");
    temp->AScrollBar->ScrollAction(sb_ThumbPosition, 4000);
    temp->AButton->Click();
    ProcessPendingEvents();
    const std::vector<std::uint32_t> before = Pixels();
    std::vector<std::string> told;
    SetMessageBoxHook(
        [&told](const std::string& text, const std::string&) { told.push_back(text); });
    PrintNextTo(older.string());
    ChooseMenuCommand(win->HWindow, lumvex::cm_Drucken);
    ProcessPendingEvents();
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Kein Platz mehr auf dem Datenträger"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Screendump.pdf"), std::string::npos) << told[0];
    EXPECT_EQ(ReadFile(older), "last week's worksheet");
    EXPECT_EQ(Names(disk.path), (std::set<std::string>{"Screendump.pdf", "filler"}));
    EXPECT_TRUE(Pixels() == before);
}

} // namespace
