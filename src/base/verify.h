// VERIFY(condition): a check that stays on in every build, also the
// optimised ones with NDEBUG. For the preconditions the headers state: a
// caller that breaks one has a fault that must not go on silently. On
// failure it prints the file, the line and the condition to standard error
// and aborts the process (SIGABRT, so the handlers that clean up on it run).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace base {

// Reports a failed VERIFY and ends the process.
[[noreturn, gnu::cold]] inline void VerifyFailed(const char* condition, const char* file,
                                                 int line) {
    std::fprintf(stderr, "%s:%d: VERIFY(%s) failed\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace base

#define VERIFY(condition)                                                                          \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                           \
                                  : ::base::VerifyFailed(#condition, __FILE__, __LINE__))
