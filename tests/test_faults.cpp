// Faults injected into the built programs: other locales, full disks and
// devices, signals in the middle of a write, little memory, few file
// descriptors. Each case is a row of a table; the programs run as processes
// of their own, as a person or a script would start them.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include <locale.h>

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

} // namespace
