// Heap allocations of a repaint and of a cross-hair move, counted with the
// tests' counting operator new: once one paint has warmed the caches, a
// further paint of the main window and a cross-hair move (press, move,
// release) allocate nothing, and the cross-hair hands the screen only the
// lines it changed.
//
// AddressSanitizer brings its own operator new; under it the counting tests
// skip (the area handed to the screen is checked in every build).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app_fixture.h"
#include "framework/element.h"
#include "framework/qt/native.h"
#include "support/counting_new.h"

#include <QPaintEvent>
#include <QRegion>

namespace {

using lumvex::cm_FreqOrWellenl;
using lumvex::cm_Maxima;
using lumvex::cm_sichtbar;
using lumvex::test::Allocations;
using lumvex::test::AllocationsOf;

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
        if (!lumvex::test::CountingAvailable())
            GTEST_SKIP() << "AddressSanitizer replaces operator new itself; allocations are not "
                            "counted in this build";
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
    QWidget* client = fw::qt::WidgetsOf(win->HWindow)->client;
    client->installEventFilter(&painted);
    Mouse(wm_MouseMove, 310, 210);
    ProcessPendingEvents();
    client->removeEventFilter(&painted);
    const std::vector<std::uint32_t> after = Pixels();

    // The four lines of the two marks: the old one at (300, 200) and the new
    // one at (310, 210), each line from 25 pixels off its point to 3 pixels
    // beyond its axis (the end pixel not drawn).
    const int axisX = win->Koord.xBild(0), axisY = win->Koord.yBild(0);
    std::vector<QRect> lines;
    for (const int y : {200, 210})
        lines.emplace_back(QPoint(axisX - 3 + 1, y), QPoint(y + 100 + 25, y));
    for (const int x : {300, 310})
        lines.emplace_back(QPoint(x, x - 100 - 25), QPoint(x, axisY + 3 - 1));

    // Pixel by pixel: a pixel on an odd number of the lines is inverted, one
    // on an even number (a mark's centre, where an old line crosses a new
    // one) is as it was; every changed pixel was handed to the screen, and
    // nothing off the lines was. One box around them would be a quarter of
    // the plot.
    const int w = ClientFramebuffer(win->HWindow)->width();
    int changedPixels = 0, handedPixels = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const QPoint p(int(i % std::size_t(w)), int(i / std::size_t(w)));
        const auto on = std::count_if(lines.begin(), lines.end(),
                                      [&](const QRect& line) { return line.contains(p); });
        const bool changed = after[i] != before[i];
        const bool handed = painted.region.contains(p);
        changedPixels += changed;
        handedPixels += handed;
        ASSERT_EQ(changed, on % 2 == 1) << "pixel " << p.x() << "," << p.y();
        ASSERT_TRUE(!changed || handed) << "changed, not shown: " << p.x() << "," << p.y();
        ASSERT_TRUE(!handed || on > 0) << "shown off the lines: " << p.x() << "," << p.y();
    }
    EXPECT_GT(changedPixels, 0);
    EXPECT_GE(handedPixels, changedPixels);
    Mouse(wm_LButtonUp, 310, 210);
}

} // namespace
