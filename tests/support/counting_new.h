// Counting heap allocations in tests. counting_new.cpp replaces the global
// operator new and delete (every form) of the test program that links it;
// while a thread counts, each of its allocations is counted, apart by
// whether it was made from inside Qt's libraries or by anything else (the
// program, its framework and surface, the C++ library). Other threads are
// never counted, so Qt's helper threads cannot disturb a figure.
//
// AddressSanitizer brings its own operator new; in such a build nothing is
// replaced, CountingAvailable() is false and the counting tests skip.
#pragma once

namespace lumvex::test {

struct Allocations {
    long own = 0; // by everything but Qt's own code
    long qt = 0;  // by Qt's own code
    long total() const { return own + qt; }
};

// False where operator new is not ours (the sanitizer builds).
bool CountingAvailable();

// Counts this thread's allocations from now on (and clears the counts).
void StartCounting();
// Stops counting and returns what was counted. The call stacks of the first
// few allocations by the program's own code are written to stderr.
Allocations StopCounting();

// The allocations that `work` makes on this thread.
template <class F> Allocations AllocationsOf(F&& work) {
    StartCounting();
    work();
    return StopCounting();
}

} // namespace lumvex::test
