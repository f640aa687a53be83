// The replaced global operator new and delete behind counting_new.h. The
// memory comes from malloc; the caller's shared object decides whether an
// allocation is Qt's.
#include "support/counting_new.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUMVEX_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through the macro tested above.
#define LUMVEX_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef LUMVEX_OWN_OPERATOR_NEW
#define LUMVEX_OWN_OPERATOR_NEW 1
#endif

namespace {

// Besides marking the span between StartCounting and StopCounting, this flag keeps Count from
// entering itself.
thread_local bool tCounting = false;
thread_local long tOwn = 0;
thread_local long tQt = 0;

// The call stacks of the first counted allocations of the program's own,
// written out (without allocating) when counting stops.
constexpr int kStacks = 4, kDepth = 24;
// Fixed arrays, so that recording a stack needs no heap memory of its own.
thread_local void* tStack[kStacks][kDepth];
thread_local int tStackDepth[kStacks];

// Judges by the path of the shared object that holds the caller, such as one ending in
// /libQt6Core.so.6. An address that dladdr cannot place counts as the program's own.
bool InQt(const void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "/libQt6") != nullptr;
}

void Count(const void* caller) {
    tCounting = false; // dladdr and backtrace must not count themselves
    if (InQt(caller)) {
        ++tQt;
    } else {
        // tOwn is still the number before this allocation and so serves as the index: the first
        // four fill stacks 0 to 3, later ones are only counted.
        if (tOwn < kStacks)
            tStackDepth[tOwn] = backtrace(tStack[tOwn], kDepth);
        ++tOwn;
    }
    tCounting = true;
}

// Unused in a sanitizer build, where the operators below are not defined.
[[maybe_unused]] void* Allocate(std::size_t size, std::size_t alignment, const void* caller) {
    if (tCounting)
        Count(caller);
    // malloc(0) may return null, which operator new would take for a lack of memory.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a multiple of the alignment: 100 bytes at alignment 64 become 128. The
    // plain forms pass alignment 0 and so get malloc.
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

} // namespace

namespace lumvex::test {

bool CountingAvailable() {
    return LUMVEX_OWN_OPERATOR_NEW != 0;
}

void StartCounting() {
    tOwn = tQt = 0;
    tCounting = true;
}

Allocations StopCounting() {
    // Counting ends before the output, so nothing that printing allocates enters the result.
    tCounting = false;
    for (long i = 0; i < std::min<long>(tOwn, kStacks); ++i) {
        std::fprintf(stderr, "allocation %ld:\n", i + 1);
        backtrace_symbols_fd(tStack[i], tStackDepth[i], 2);
    }
    return {tOwn, tQt};
}

} // namespace lumvex::test

#if LUMVEX_OWN_OPERATOR_NEW
// A macro, because it must expand inside each operator: there, frame 0 returns to the code that
// called new. Inside Allocate it would name the operator instead.
#define LUMVEX_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) {
    if (void* p = Allocate(size, 0, LUMVEX_CALLER))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size, 0, LUMVEX_CALLER))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, std::size_t(alignment), LUMVEX_CALLER))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, std::size_t(alignment), LUMVEX_CALLER))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a null result to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0, LUMVEX_CALLER);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0, LUMVEX_CALLER);
}
// free takes memory from both malloc and aligned_alloc, so every form of delete can ignore size
// and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#endif
