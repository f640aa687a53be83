// Tests of OutputFile on its own, with failures of the system calls
// injected: a failed write, flush to the disk or rename says why, leaves
// the file that was there as it was and leaves nothing behind at once, not
// only when the object goes; a commit flushes the bytes before the new file
// takes the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/output_file.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Which system call fails, on which of its calls (1-based), with which errno;
// every call is logged by name.
struct Injection {
    std::string call; // "write", "fsync", "rename" or "" for none
    int on = 1;
    int error = 0; // 0 for a write: it takes no byte
    std::vector<std::string> log{};
    int count = 0;

    bool FailsNow(const char* name) {
        log.push_back(name);
        if (call != name || ++count != on)
            return false;
        errno = error;
        return true;
    }
};

Injection gInjection;
int gShortWrites = 0; // > 0: every write takes at most this many bytes, after an EINTR

ssize_t InjectedWrite(int fd, const void* data, std::size_t size) {
    if (gInjection.FailsNow("write"))
        return gInjection.error == 0 ? 0 : -1;
    if (gShortWrites > 0) {
        static bool interrupted = false;
        if ((interrupted = !interrupted)) {
            errno = EINTR;
            return -1;
        }
        size = std::min<std::size_t>(size, std::size_t(gShortWrites));
    }
    return ::write(fd, data, size);
}

int InjectedFsync(int fd) {
    return gInjection.FailsNow("fsync") ? -1 : ::fsync(fd);
}

int InjectedRename(const char* from, const char* to) {
    return gInjection.FailsNow("rename") ? -1 : std::rename(from, to);
}

const OutputFile::SystemCalls kInjected{InjectedWrite, InjectedFsync, InjectedRename};

// The file's descriptors in use now.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The names in `folder`, hidden ones included.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of its own with the system calls injected while it lives.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        gInjection = {};
        gShortWrites = 0;
        OutputFile::UseSystemCalls(&kInjected);
    }
    void TearDown() override { OutputFile::UseSystemCalls(nullptr); }

    TempDir dir{"output-file"};
    const fs::path target = dir.path / "bild.png";
};

TEST_F(OutputFileTest, ACommitFlushesTheBytesBeforeTheNewFileTakesTheName) {
    WriteFile(target, "alt");
    OutputFile file;
    ASSERT_TRUE(file.Open(target.string()));
    ASSERT_TRUE(file.Write("neu"));
    EXPECT_EQ(ReadFile(target), "alt"); // nothing replaced before the commit
    ASSERT_TRUE(file.Commit()) << file.Message();
    EXPECT_EQ(ReadFile(target), "neu");
    EXPECT_EQ(gInjection.log, (std::vector<std::string>{"write", "fsync", "rename"}));
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"bild.png"}));
}

TEST_F(OutputFileTest, ShortAndInterruptedWritesStillWriteEveryByte) {
    gShortWrites = 3;
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    OutputFile file;
    ASSERT_TRUE(file.Open(target.string()));
    ASSERT_TRUE(file.Write(bytes));
    ASSERT_TRUE(file.Commit()) << file.Message();
    EXPECT_EQ(ReadFile(target), bytes);
}

// Each failure of a system call, onto a file that exists and onto a new one:
// the call that fails reports its cause in German, the older file keeps its
// bytes (a new one does not appear), and the moment the failure is known
// there is no temporary file left, neither by name in the folder nor as an
// open descriptor, while the object still lives. A later call fails with the
// first cause.
TEST_F(OutputFileTest, AFailedCallSaysWhyKeepsTheOlderFileAndLeavesNothing) {
    struct Case {
        const char* name;
        Injection injection;
        bool exists;
        bool writeFails; // else the commit fails
        int error;
        const char* cause;
    };
    const Case cases[] = {
        {"full disk on the first write",
         {"write", 1, ENOSPC},
         true,
         true,
         ENOSPC,
         "Kein Platz mehr auf dem Datentr\u00e4ger"},
        {"full disk on a later write",
         {"write", 3, ENOSPC},
         true,
         true,
         ENOSPC,
         "Kein Platz mehr auf dem Datentr\u00e4ger"},
        {"a write that takes nothing",
         {"write", 2, 0},
         false,
         true,
         ENOSPC,
         "Kein Platz mehr auf dem Datentr\u00e4ger"},
        {"disk error on the write",
         {"write", 1, EIO},
         false,
         true,
         EIO,
         "Ein- oder Ausgabefehler des Datentr\u00e4gers"},
        {"flush to the disk fails",
         {"fsync", 1, EIO},
         true,
         false,
         EIO,
         "Ein- oder Ausgabefehler des Datentr\u00e4gers"},
        {"flush of a new file fails",
         {"fsync", 1, ENOSPC},
         false,
         false,
         ENOSPC,
         "Kein Platz mehr auf dem Datentr\u00e4ger"},
        {"rename refused", {"rename", 1, EACCES}, true, false, EACCES, "Keine Berechtigung"},
        {"rename onto a read-only disk",
         {"rename", 1, EROFS},
         true,
         false,
         EROFS,
         "Der Datentr\u00e4ger ist schreibgesch\u00fctzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        if (c.exists)
            WriteFile(target, "alt");
        const std::vector<std::string> before = Names(dir.path);
        const std::size_t descriptors = OpenDescriptors();
        gInjection = c.injection;

        OutputFile file;
        ASSERT_TRUE(file.Open(target.string()));
        bool written = true;
        for (int i = 0; i < 4 && written; ++i)
            written = file.Write("Teil ");
        EXPECT_EQ(written, !c.writeFails);
        const bool committed = file.Commit();
        EXPECT_FALSE(committed);

        EXPECT_TRUE(file.Failed());
        EXPECT_EQ(file.Error(), c.error);
        EXPECT_NE(file.Message().find(c.cause), std::string::npos) << file.Message();
        EXPECT_NE(file.Message().find("bild.png"), std::string::npos) << file.Message();
        EXPECT_EQ(Names(dir.path), before);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        if (c.exists) {
            EXPECT_EQ(ReadFile(target), "alt");
        }
        EXPECT_FALSE(file.Write("mehr"));
        EXPECT_EQ(file.Error(), c.error);
        EXPECT_FALSE(file.Committed());
        if (c.injection.call != "rename") {
            EXPECT_EQ(std::count(gInjection.log.begin(), gInjection.log.end(), "rename"), 0)
                << "renamed after a failure";
        }
    }
}

} // namespace
