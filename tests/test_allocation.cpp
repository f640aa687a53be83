// Heap allocations of a repaint and of a cross-hair move, counted with a
// replaced global operator new: once one paint has warmed the caches, a
// further paint of the main window and a cross-hair move (press, move,
// release) allocate nothing, and the cross-hair hands the screen only the
// lines it changed.
//
// AddressSanitizer brings its own operator new; under it the counting tests
// skip (the area handed to the screen is checked in every build).
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app_fixture.h"
#include "framework/element.h"

#include <QPaintEvent>
#include <QRegion>

#if defined(__SANITIZE_ADDRESS__)
#define LUMVEX_OWN_OPERATOR_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVEX_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef LUMVEX_OWN_OPERATOR_NEW
#define LUMVEX_OWN_OPERATOR_NEW 1
#endif

namespace {

// Counting is per thread: only the thread that measures counts, so Qt's
// helper threads cannot disturb a figure. An allocation made by Qt's own
// code (its repaint manager taking the dirty rectangle and posting the
// update request for the screen) is counted apart from the program's: the
// program, its framework and its surface must allocate nothing, whatever
// the version of Qt does inside QWidget::update.
thread_local bool tCounting = false;
thread_local long tOwn = 0;
thread_local long tQt = 0;

// The call stacks of the first counted allocations of the program's own,
// written out (without allocating) when a test finds any.
constexpr int kStacks = 4, kDepth = 24;
thread_local void* tStack[kStacks][kDepth];
thread_local int tStackDepth[kStacks];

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
        if (tOwn < kStacks)
            tStackDepth[tOwn] = backtrace(tStack[tOwn], kDepth);
        ++tOwn;
    }
    tCounting = true;
}

[[maybe_unused]] void* Allocate(std::size_t size, std::size_t alignment, const void* caller) {
    if (tCounting)
        Count(caller);
    if (size == 0)
        size = 1;
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

struct Allocations {
    long own = 0; // by the program, the framework, the surface, the C++ library
    long qt = 0;  // by Qt's own code
};

// Allocations made by `work` on this thread.
template <class F> Allocations AllocationsOf(F&& work) {
    tOwn = tQt = 0;
    tCounting = true;
    work();
    tCounting = false;
    for (long i = 0; i < std::min<long>(tOwn, kStacks); ++i) {
        std::fprintf(stderr, "allocation %ld:\n", i + 1);
        backtrace_symbols_fd(tStack[i], tStackDepth[i], 2);
    }
    return {tOwn, tQt};
}

} // namespace

#if LUMVEX_OWN_OPERATOR_NEW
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
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0, LUMVEX_CALLER);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0, LUMVEX_CALLER);
}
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

namespace {

using lumvex::cm_FreqOrWellenl;
using lumvex::cm_Maxima;
using lumvex::cm_sichtbar;

// The program with its full plot, driven by the mouse messages the
// framework delivers.
class PlotWindow : public LumvexProgram {
protected:
    // Five curves, the locus and the band at 640 x 480.
    void FullPlot() {
        ClientSize(640, 480);
        for (std::int16_t kelvin : {1000, 3000, 5000, 7000, 9000})
            Zeichnen(kelvin);
        ChooseMenuCommand(win->HWindow, cm_Maxima);
        ChooseMenuCommand(win->HWindow, cm_sichtbar);
        ProcessPendingEvents();
    }

    void Mouse(std::uint16_t message, std::int16_t x, std::int16_t y) {
        TMessage msg;
        msg.Receiver = win->HWindow;
        msg.Message = message;
        msg.WParam = message == wm_LButtonUp ? 0 : mk_LButton;
        msg.LParamLo = std::uint16_t(x);
        msg.LParamHi = std::uint16_t(y);
        win->Dispatch(wm_First + message, msg);
    }

    void CrossHairStroke() {
        Mouse(wm_LButtonDown, 300, 200);
        Mouse(wm_MouseMove, 310, 210);
        Mouse(wm_MouseMove, 320, 190);
        Mouse(wm_LButtonUp, 320, 190);
    }
};

// Counting tests: skipped where operator new is not ours.
class Allocation : public PlotWindow {
protected:
    void SetUp() override {
#if !LUMVEX_OWN_OPERATOR_NEW
        GTEST_SKIP() << "AddressSanitizer replaces operator new itself; allocations are not "
                        "counted in this build";
#endif
        PlotWindow::SetUp();
        started_ = true;
    }

    void TearDown() override {
        if (started_)
            PlotWindow::TearDown();
    }

private:
    bool started_ = false;
};

struct PlotCase {
    const char* name;
    std::vector<std::uint16_t> commands; // menu commands after the full plot
    std::int16_t width, height;
};

void PrintTo(const PlotCase& c, std::ostream* os) {
    *os << c.name;
}

class RepaintAllocation : public Allocation, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(RepaintAllocation, AWarmRepaintAllocatesNothing) {
    FullPlot();
    for (std::uint16_t id : GetParam().commands)
        ChooseMenuCommand(win->HWindow, id);
    ClientSize(GetParam().width, GetParam().height);
    win->Neu_zeichnen();
    ProcessPendingEvents();

    const Allocations paint = AllocationsOf([&] { win->Neu_zeichnen(); });
    EXPECT_EQ(paint.own, 0);
    RecordProperty("qt_allocations", int(paint.qt));
    // Again while Qt still owes the screen the last picture.
    EXPECT_EQ(AllocationsOf([&] { win->Neu_zeichnen(); }).own, 0);
}

INSTANTIATE_TEST_SUITE_P(Plots, RepaintAllocation,
                         ::testing::Values(PlotCase{"FiveCurvesLocusBand", {}, 640, 480},
                                           PlotCase{"Frequency", {cm_FreqOrWellenl}, 640, 480},
                                           PlotCase{"Large", {}, 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Allocation, AWarmCrossHairStrokeAllocatesNothing) {
    FullPlot();
    CrossHairStroke();
    ProcessPendingEvents();

    const Allocations stroke = AllocationsOf([&] { CrossHairStroke(); });
    EXPECT_EQ(stroke.own, 0);
    RecordProperty("qt_allocations", int(stroke.qt));
}

// Records the area of every paint event Qt delivers to a widget.
class PaintedArea : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(PlotWindow, ACrossHairMoveHandsTheScreenOnlyTheLinesItChanged) {
    FullPlot();
    Mouse(wm_LButtonDown, 300, 200);
    ProcessPendingEvents();
    const std::vector<std::uint32_t> before = Pixels();

    PaintedArea painted;
    QWidget* client = fw::ElementOf(win->HWindow)->client;
    client->installEventFilter(&painted);
    Mouse(wm_MouseMove, 310, 210);
    ProcessPendingEvents();
    client->removeEventFilter(&painted);
    const std::vector<std::uint32_t> after = Pixels();

    // Every changed pixel reached the screen ...
    const int w = ClientFramebuffer(win->HWindow)->width();
    QRect changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed |= QRect(int(i % std::size_t(w)), int(i / std::size_t(w)), 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(painted.region.contains(changed)) << "changed pixels not shown";
    // ... and nothing beyond the four lines of the two marks: the old one at
    // (300, 200) and the new one at (310, 210), each line from 25 pixels off
    // its point to 3 pixels beyond its axis (the end pixel not drawn). One
    // box around them would be a quarter of the plot.
    const int axisX = win->Koord.xBild(0), axisY = win->Koord.yBild(0);
    QRegion lines;
    for (const int y : {200, 210})
        lines += QRect(QPoint(axisX - 3 + 1, y), QPoint(y + 100 + 25, y));
    for (const int x : {300, 310})
        lines += QRect(QPoint(x, x - 100 - 25), QPoint(x, axisY + 3 - 1));
    const QRegion beyond = painted.region - lines;
    EXPECT_TRUE(beyond.isEmpty()) << "shown beyond the lines: " << beyond.boundingRect().x() << ","
                                  << beyond.boundingRect().y() << " "
                                  << beyond.boundingRect().width() << "x"
                                  << beyond.boundingRect().height();
    Mouse(wm_LButtonUp, 310, 210);
}

} // namespace
