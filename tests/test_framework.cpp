// The application framework through its real widgets on Qt's offscreen
// platform, with small windows and dialogs of the test's own: message
// binding, size messages and outer geometry, paints and device contexts,
// mouse capture, child objects, scroll bar and button, template dialogs,
// menus, closing, printing, and start-up without a graphical session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "automation/automation.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/printer.h"
#include "framework/qt/native.h"
#include "framework/resource.h"
#include "framework/window.h"
#include "support/counting_new.h"
#include "surface/framebuffer.h"
#include "surface/recorder.h"

namespace {

// --- Test windows ---------------------------------------------------------------------

struct Mouse {
    // keys takes WParam, and x and y take the two halves of LParam as signed values. The defaulted
    // comparison lets a test match a whole sequence of messages with one EXPECT_EQ.
    std::uint16_t message, keys;
    std::int16_t x, y;
    bool operator==(const Mouse&) const = default;
};

// One size message as the window saw it. fbW and fbH are -1 when the window had no framebuffer,
// which keeps that case apart from a framebuffer of 0 by 0 pixels.
struct Size {
    std::uint16_t kind, w, h;
    int fbW, fbH; // the framebuffer when the message came
    int paintsBefore;
    bool operator==(const Size&) const = default;
};

// A window that records what reaches it.
class ProbeWin : public TWindow {
public:
    // The rectangle goes into Attr before Create is called, so these are the outer position and
    // size the window is made with. The count raised here falls again in the destructor, and the
    // fixture checks it at the end of each test.
    ProbeWin(TWindow* parent, const char* title, std::int16_t x = 10, std::int16_t y = 20,
             std::int16_t w = 300, std::int16_t h = 200)
        : TWindow(parent, title) {
        Attr.X = x;
        Attr.Y = y;
        Attr.W = w;
        Attr.H = h;
        ++alive;
    }
    ~ProbeWin() override { --alive; }

    // The line is drawn before the context is spoiled. A mix or pen that leaked into the next
    // paint would therefore show up in that paint's line, not in this one's.
    void Paint(HDC dc, TPaintStruct& ps) override {
        ++paints;
        lastPaint = ps.rcPaint;
        if (paintLine) {
            MoveTo(dc, 0, 0);
            LineTo(dc, 5, 0);
        }
        if (spoilContext) {
            SetROP2(dc, r2_NotXORPen);
            SelectObject(dc, pen);
        }
    }
    // The base handler runs first, so the entry describes the window once the framework has dealt
    // with the message. Storing the paint count lets a test prove that the paint came after the
    // message.
    void WMSize(TMessage& msg) override {
        TWindow::WMSize(msg);
        const Framebuffer* fb = ClientFramebuffer(HWindow);
        sizes.push_back({msg.WParam, msg.LParamLo, msg.LParamHi, fb ? fb->width() : -1,
                         fb ? fb->height() : -1, paints});
    }
    // One handler serves press, move and release, and msg.Message tells them apart. The casts
    // restore the sign: a low half of 0xFFF9 is stored as -7, where the plain unsigned value would
    // read 65529.
    void WMMouse(TMessage& msg) {
        paintsAtMouse.push_back(paints);
        mouse.push_back(
            {msg.Message, msg.WParam, std::int16_t(msg.LParamLo), std::int16_t(msg.LParamHi)});
    }
    // Bound to two commands. It stores WParam, not the index it was dispatched by, so a test that
    // calls Dispatch directly finds here whatever it put into the message.
    void CMProbe(TMessage& msg) { commands.push_back(msg.WParam); }
    // Keeps a copy of the whole message, since a test looks at the code, the thumb position and
    // the handle only after the control's action has returned.
    void Notified(TMessage& msg) { notes.push_back(msg); }
    // Counts each question before answering it, so a test can tell a refused close from one that
    // never reached the window.
    bool CanClose() override {
        ++closeAsks;
        return allowClose;
    }
    // Records the message first and then hands it on, so the window still behaves normally. What
    // is stored is msg.Message, not the dispatch index: an unbound command leaves wm_Command here.
    void DefaultProcessing(TMessage& msg) override {
        defaults.push_back(msg.Message);
        TWindow::DefaultProcessing(msg);
    }
    // The base fills the record and the two static values then replace single fields, -1 meaning
    // that the base's choice stays. They are static because Make constructs and creates a window
    // in one step, leaving a test no object to set them on beforehand. Once set, they apply to
    // every later ProbeWin of that test, until SetUp resets them.
    void GetWindowClass(TWndClass& wc) override {
        TWindow::GetWindowClass(wc);
        if (classStyle >= 0)
            wc.style = std::uint16_t(classStyle);
        if (background >= 0)
            wc.hbrBackground = std::int16_t(background);
    }

    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;

    // Living ProbeWin objects, derived ones included. A count above zero after a test means that a
    // window was not destroyed with its owner or by the fixture.
    static inline int alive = 0;
    static inline int classStyle = -1; // the class record of the next window made
    static inline int background = -1;

    int paints = 0;
    TRect lastPaint{};
    bool paintLine = false;
    bool spoilContext = false;
    // Selected only when spoilContext is set. The window does not own it: the test that creates
    // the pen also deletes it.
    HPEN pen = 0;
    std::vector<Size> sizes;
    std::vector<Mouse> mouse;
    std::vector<int> paintsAtMouse; // paints before each mouse message
    std::vector<std::uint16_t> commands;
    std::vector<TMessage> notes;
    std::vector<std::uint16_t> defaults;
    int closeAsks = 0;
    bool allowClose = true;
};

// The two command numbers play different parts: kProbeCommand is bound in ProbeWin alone, while
// kDerivedCommand is bound in ProbeWin and again in DerivedWin, to show which binding wins.
constexpr std::uint16_t kProbeCommand = 500;
constexpr std::uint16_t kDerivedCommand = 600;
constexpr std::int16_t kBarId = 70;
constexpr std::int16_t kButtonId = 71;

// Window messages, commands and child ids share one index space, each kind starting at its own
// base. That is why an entry adds wm_First, cm_First or id_First to the plain number, and why a
// test calling Dispatch has to do the same.
const TResponseEntry kProbeBindings[] = {
    {wm_First + wm_Size, &Handler<ProbeWin, &ProbeWin::WMSize>},
    {wm_First + wm_LButtonDown, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {wm_First + wm_MouseMove, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {wm_First + wm_LButtonUp, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {cm_First + kProbeCommand, &Handler<ProbeWin, &ProbeWin::CMProbe>},
    {cm_First + kDerivedCommand, &Handler<ProbeWin, &ProbeWin::CMProbe>},
    {id_First + kBarId, &Handler<ProbeWin, &ProbeWin::Notified>},
    {id_First + kButtonId, &Handler<ProbeWin, &ProbeWin::Notified>},
};
// The first member links to the base class's table, where the search goes on when these entries
// hold no match. The length comes from std::size, so an entry can be added above without a change
// here.
const TResponseTable ProbeWin::Table = {&TWindow::Table, kProbeBindings, std::size(kProbeBindings)};

// Binds one more command and takes over one of its base's.
class DerivedWin : public ProbeWin {
public:
    using ProbeWin::ProbeWin;
    // Writes to a list of its own, so that a test can see whether this handler or the inherited
    // CMProbe took the command.
    void CMDerived(TMessage& msg) { derived.push_back(msg.WParam); }
    // Without this override the object would hand out ProbeWin's table, and the bindings below
    // would never be looked at.
    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;
    std::vector<std::uint16_t> derived;
};
// The first entry repeats an index that kProbeBindings also holds, the second adds one found
// nowhere else. Together they cover taking over a command and adding one.
const TResponseEntry kDerivedBindings[] = {
    {cm_First + kDerivedCommand, &Handler<DerivedWin, &DerivedWin::CMDerived>},
    {cm_First + kDerivedCommand + 1, &Handler<DerivedWin, &DerivedWin::CMDerived>},
};
// Links to ProbeWin's table, which links to TWindow's, so a lookup can pass through three levels.
const TResponseTable DerivedWin::Table = {&ProbeWin::Table, kDerivedBindings,
                                          std::size(kDerivedBindings)};

// Counts destructions of child objects.
class CountedChild : public TWindow {
public:
    // Passing the parent to the base constructor puts the object into the parent's list of
    // children, and from then on the parent destroys it.
    CountedChild(TWindow* parent, int& counter) : TWindow(parent, "child"), counter_(counter) {}
    ~CountedChild() override { ++counter_; }

private:
    // Refers to the test's own variable, which has to outlive the child because the destructor
    // writes to it.
    int& counter_;
};

// --- Fixture ----------------------------------------------------------------------------

class Framework : public ::testing::Test {
protected:
    // The static class values are reset first, as the previous test may have changed them and they
    // outlive its windows. The backend is set before the application object is constructed.
    void SetUp() override {
        ProbeWin::classStyle = -1;
        ProbeWin::background = -1;
        fw::SetBackend(fw::qt::QtBackend());
        app_ = std::make_unique<TApplication>(argc_, argv_);
    }
    // Everything that could reach into the finished test goes first: the message box hook, which
    // may capture the fixture, and the mouse capture. The windows follow while the application
    // still exists, and the count of living windows is read last, after pending events have run.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        ReleaseCapture();
        // The fixture keeps handles, not pointers, because a test may have destroyed a window
        // itself. Such a handle no longer finds an object, and deleting the resulting null pointer
        // does nothing.
        for (HWND h : made_)
            delete WindowFromHandle(h);
        app_.reset();
        ProcessPendingEvents();
        EXPECT_EQ(ProbeWin::alive, 0);
    }

    // A shown top-level window, events delivered.
    template <class W = ProbeWin, class... A> W* Make(A&&... args) {
        // With no parent the window is a top-level one that nobody else owns, so the fixture takes
        // care of it through made_.
        auto* win = new W(nullptr, std::forward<A>(args)...);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer does not allow.
        EXPECT_TRUE(win->Create());
        win->Show(sw_ShowNormal);
        ProcessPendingEvents();
        // Noted only after Create, since the handle is what the fixture destroys the window by.
        made_.push_back(win->HWindow);
        return win;
    }

    TApplication& App() { return *app_; }
    // Destroyed with the fixture.
    void Keep(const TWindow* win) { made_.push_back(win->HWindow); }

private:
    // Qt requires the argument count and array handed to a QApplication to stay valid as long as
    // it exists. Static storage outlives every fixture object, and the array ends with a null
    // pointer as in main.
    static inline int argc_ = 1;
    static inline char arg0_[] = "test_framework";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<TApplication> app_;
    std::vector<HWND> made_;
};

// Dereferences without a check, so the window must have been created. The call is more than a
// lookup while paints on demand are switched on: it runs the pending paint, and some tests call it
// for that effect alone.
Framebuffer& Fb(const TWindow* win) {
    return *ClientFramebuffer(win->HWindow);
}

// --- Message binding --------------------------------------------------------------------

TEST_F(Framework, DispatchWalksTheBaseTablesThenDefaultProcessing) {
    DerivedWin* win = Make<DerivedWin>("dispatch");
    // Each case gives a dispatch index and how often the base handler, the derived handler and the
    // default processing should run. Exactly one of the three is 1 in every row, so a message
    // handled twice fails as well.
    struct Case {
        std::uint16_t index;
        int base, derived, defaults;
    } const cases[] = {
        {cm_First + kProbeCommand, 1, 0, 0},       // bound in the base only
        {cm_First + kDerivedCommand, 0, 1, 0},     // the derived binding wins
        {cm_First + kDerivedCommand + 1, 0, 1, 0}, // bound in the derived only
        {cm_First + kDerivedCommand + 2, 0, 0, 1}, // bound nowhere
        {wm_First + 0x0100, 0, 0, 1},              // an unbound window message
    };
    for (const auto& c : cases) {
        win->commands.clear();
        win->derived.clear();
        win->defaults.clear();
        // The message is the same in every round, even for the index that stands for a window
        // message. Only the index passed to Dispatch can decide which handler runs.
        TMessage msg;
        msg.Message = wm_Command;
        msg.WParam = 7;
        win->Dispatch(c.index, msg);
        EXPECT_EQ(int(win->commands.size()), c.base) << c.index;
        EXPECT_EQ(int(win->derived.size()), c.derived) << c.index;
        EXPECT_EQ(int(win->defaults.size()), c.defaults) << c.index;
    }
    // The search runs from a class towards its bases and never the other way, so TWindow's table
    // knows nothing of a command bound in ProbeWin. In the next line cm_Exit is bound in neither
    // table of this test, so finding it from DerivedWin proves that the chain is followed beyond
    // ProbeWin.
    EXPECT_EQ(FindHandler(TWindow::Table, cm_First + kProbeCommand), nullptr);
    EXPECT_NE(FindHandler(DerivedWin::Table, cm_First + cm_Exit), nullptr);
}

// --- Size, geometry, paint ------------------------------------------------------------

TEST_F(Framework, SizeMessagesCarryTheClientSizeAndAttrKeepsTheOuterRectangle) {
    ProbeWin* win = Make("size", 10, 20, 300, 200);
    ASSERT_FALSE(win->sizes.empty());
    // A copy and not a reference, because the vector grows with each later size message and may
    // move its elements.
    const Size first = win->sizes.back();
    EXPECT_EQ(first.kind, sizeNormal);
    EXPECT_EQ(first.w, Fb(win).width());
    EXPECT_EQ(first.h, Fb(win).height());
    EXPECT_LT(first.w, 300); // the frame is outside the client area
    EXPECT_EQ(win->Attr.X, 10);
    EXPECT_EQ(win->Attr.Y, 20);
    EXPECT_EQ(win->Attr.W, 300);
    EXPECT_EQ(win->Attr.H, 200);
    // What the frame adds is measured here, not written as fixed numbers, as it depends on how the
    // frame is drawn. The outer size expected later is the client size plus this: a client width
    // of 250 must give Attr.W as 250 + frameW.
    const int frameW = 300 - first.w;
    const int frameH = 200 - first.h;

    // The last two sizes are the edge cases. A client area of 0 by 0 must still have a framebuffer
    // object, since Size records -1 when there is none and the test expects 0.
    struct Case {
        std::int16_t w, h;
    } const cases[] = {{250, 150}, {640, 480}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SetClientSize(win->HWindow, c.w, c.h);
        ProcessPendingEvents();
        ASSERT_FALSE(win->sizes.empty());
        const Size s = win->sizes.back();
        EXPECT_EQ(s.kind, sizeNormal);
        EXPECT_EQ(s.w, c.w);
        EXPECT_EQ(s.h, c.h);
        // The framebuffer follows before the message, the paint after it.
        EXPECT_EQ(s.fbW, c.w);
        EXPECT_EQ(s.fbH, c.h);
        EXPECT_EQ(win->Attr.W, c.w + frameW);
        EXPECT_EQ(win->Attr.H, c.h + frameH);
    }

    // SetWindowPos takes the outer rectangle where SetClientSize takes the inner one. The
    // subtraction therefore runs the other way here: an outer width of 330 leaves 330 - frameW for
    // the client.
    EXPECT_TRUE(SetWindowPos(win->HWindow, 0, 40, 50, 330, 220, swp_NoZOrder));
    ProcessPendingEvents();
    EXPECT_EQ(win->Attr.X, 40);
    EXPECT_EQ(win->Attr.Y, 50);
    EXPECT_EQ(win->Attr.W, 330);
    EXPECT_EQ(win->Attr.H, 220);
    EXPECT_EQ(win->sizes.back().w, 330 - frameW);
    EXPECT_EQ(win->sizes.back().h, 220 - frameH);
}

TEST_F(Framework, MinimisingReportsIconicAndKeepsTheNormalRectangle) {
    ProbeWin* win = Make("iconic", 10, 20, 300, 200);
    ShowWindow(win->HWindow, sw_ShowMinimized);
    ProcessPendingEvents();
    ASSERT_FALSE(win->sizes.empty());
    // The size message tells that the window is iconic, while Attr must go on holding 300 by 200.
    // Otherwise the size to restore would be lost.
    EXPECT_EQ(win->sizes.back().kind, sizeIconic);
    EXPECT_EQ(win->Attr.W, 300);
    EXPECT_EQ(win->Attr.H, 200);
    ShowWindow(win->HWindow, sw_ShowNormal);
    ProcessPendingEvents();
    EXPECT_EQ(win->sizes.back().kind, sizeNormal);
}

TEST_F(Framework, ResizeRepaintsAllWithRedrawStylesAndOnlyTheNewStripWithout) {
    ProbeWin* redraw = Make("redraw");
    // Brings the client area to a known 200 by 100 before the step under test, so the strip added
    // later can be written down exactly.
    SetClientSize(redraw->HWindow, 200, 100);
    ProcessPendingEvents();
    const int paints = redraw->paints;
    SetClientSize(redraw->HWindow, 260, 100);
    ProcessPendingEvents();
    EXPECT_EQ(redraw->paints, paints + 1);
    // paintsBefore was taken inside the size handler. Being equal to the count from before the
    // resize, it shows that the one new paint came after the message.
    EXPECT_EQ(redraw->sizes.back().paintsBefore, paints); // paint after the size message
    const TRect all{0, 0, 260, 100};
    // Compares the four edges in one go. This holds only as long as TRect has no padding bytes.
    EXPECT_EQ(std::memcmp(&redraw->lastPaint, &all, sizeof all), 0);

    // Must be set before Make, because the class record is asked for while the window is being
    // created. The window above keeps the redraw styles it was created with.
    ProbeWin::classStyle = 0;
    ProbeWin* plain = Make("plain");
    SetClientSize(plain->HWindow, 200, 100);
    ProcessPendingEvents();
    // Marks the top left pixel directly in memory, outside any paint. Growing the window must
    // carry the old pixels over and paint only x from 200 to 260, so the mark has to be there
    // afterwards.
    Fb(plain).data()[0] = 0xFF123456; // survives a resize without redraw style
    SetClientSize(plain->HWindow, 260, 100);
    ProcessPendingEvents();
    const TRect strip{200, 0, 260, 100};
    EXPECT_EQ(std::memcmp(&plain->lastPaint, &strip, sizeof strip), 0);
    EXPECT_EQ(Fb(plain).pixel(0, 0), 0x123456u);
}

TEST_F(Framework, UpdateWindowPaintsAtOnceAndErasesInTheClassColour) {
    // A class background given as a system colour is the colour's index plus one, the Windows
    // convention that keeps 0 free to mean no brush.
    ProbeWin::background = color_BtnFace + 1;
    ProbeWin* win = Make("paint");
    win->paintLine = true;
    const COLORREF grey = RGB(192, 192, 192);
    EXPECT_EQ(GetSysColor(color_BtnFace), grey);
    EXPECT_EQ(GetSysColor(color_ActiveBorder), grey);
    EXPECT_EQ(GetSysColor(color_Window), RGB(255, 255, 255));

    // The three cases are a paint with erasing, one without, and one with erasing while the window
    // is hidden. The hidden case shows that the framebuffer is kept up to date even when nothing
    // is on the screen.
    struct Case {
        bool erase, hidden;
        COLORREF spot; // the pixel at (20, 20) after the paint
    } const cases[] = {{true, false, grey}, {false, false, RGB(1, 2, 3)}, {true, true, grey}};
    for (const auto& c : cases) {
        win->Show(c.hidden ? sw_Hide : sw_ShowNormal);
        ProcessPendingEvents();
        Framebuffer& fb = Fb(win);
        // The buffer holds rows of width() pixels without gaps, so (20, 20) lies at 20 * width +
        // 20. A pixel is 0xFF in the top byte above a COLORREF, whose lowest byte is red:
        // 0xFF030201 reads back as RGB(1, 2, 3).
        fb.data()[20 * fb.width() + 20] = 0xFF030201;
        const int paints = win->paints;
        // A null rectangle marks the whole client area. Invalidating only notes the area and the
        // erase flag, which is why the paint count must not move until UpdateWindow.
        InvalidateRect(win->HWindow, nullptr, c.erase);
        EXPECT_EQ(win->paints, paints); // nothing yet
        UpdateWindow(win->HWindow);
        EXPECT_EQ(win->paints, paints + 1) << c.erase << c.hidden;
        // Paint draws only in the top row, so the spot at (20, 20) shows what erasing did: grey
        // when asked for, the untouched mark otherwise.
        EXPECT_EQ(fb.pixel(20, 20), c.spot) << c.erase << c.hidden;
        // A fresh context in its default state: black pen, copy mix.
        EXPECT_EQ(fb.pixel(4, 0), RGB(0, 0, 0));
        // LineTo leaves out its end point. The line from (0, 0) to (5, 0) covers x from 0 to 4,
        // and after an erase (5, 0) holds the background.
        EXPECT_EQ(fb.pixel(5, 0), c.erase ? grey : fb.pixel(5, 0));
        UpdateWindow(win->HWindow); // nothing pending: no paint
        EXPECT_EQ(win->paints, paints + 1);
    }
}

TEST_F(Framework, PaintsOnDemandWaitUntilThePixelsAreRead) {
    ProbeWin* win = Make("on demand");
    win->paintLine = true;
    ProcessPendingEvents();
    SetPaintsOnDemand(win->HWindow, true);
    const int paints = win->paints;
    // Three rounds of invalidating, updating and running events, any of which would paint in the
    // normal mode. They must add up to a single pending paint.
    for (int i = 0; i < 3; ++i) {
        InvalidateRect(win->HWindow, nullptr, true);
        UpdateWindow(win->HWindow);
        ProcessPendingEvents();
    }
    EXPECT_EQ(win->paints, paints) << "no paint while nothing reads the pixels";
    // Reading the framebuffer runs the one pending paint, once.
    Fb(win);
    EXPECT_EQ(win->paints, paints + 1);
    // Reading again with nothing invalidated in between must not paint again.
    Fb(win);
    EXPECT_EQ(win->paints, paints + 1);

    // A mouse message and GetDC find the paint done before they act.
    InvalidateRect(win->HWindow, nullptr, true);
    // The paint count goes up by one at each step: +1 from the read above, +2 here. The handler
    // notes the count when the message arrives, so a value of paints + 2 shows that the paint ran
    // before the handler and not after it.
    MousePress(win->HWindow, 10, 10);
    ASSERT_EQ(win->paintsAtMouse.size(), 1u);
    EXPECT_EQ(win->paintsAtMouse[0], paints + 2);
    MouseRelease(win->HWindow, 10, 10);
    InvalidateRect(win->HWindow, nullptr, true);
    // Taking a context is also a way to the pixels. If the pending paint came later, it would wipe
    // out what the caller had drawn through the context.
    const HDC dc = GetDC(win->HWindow);
    EXPECT_EQ(win->paints, paints + 3);
    ReleaseDC(win->HWindow, dc);
    InvalidateRect(win->HWindow, nullptr, true);
    // Asks for the pending paint outright, without reading a pixel or sending a mouse message.
    PaintNow(win->HWindow);
    EXPECT_EQ(win->paints, paints + 4);

    SetPaintsOnDemand(win->HWindow, false);
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    EXPECT_EQ(win->paints, paints + 5) << "at once again";
}

TEST_F(Framework, EveryPaintGetsAFreshContext) {
    ProbeWin* win = Make("fresh");
    HPEN red = CreatePen(ps_Solid, 1, RGB(255, 0, 0));
    win->pen = red;
    win->paintLine = true;
    win->spoilContext = true; // changes the mix and the pen after drawing
    // The first round ends with the red pen and the inverting mix selected. The second round is
    // the real check: its line comes out black only if it started from a fresh context.
    for (int i = 0; i < 2; ++i) {
        InvalidateRect(win->HWindow, nullptr, true);
        UpdateWindow(win->HWindow);
        EXPECT_EQ(Fb(win).pixel(2, 0), RGB(0, 0, 0)) << i;
    }
    // A last paint that selects nothing, so that the pen can be deleted. As in the Windows GDI, an
    // object must not be selected in a context at the time it is deleted.
    win->spoilContext = false;
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    EXPECT_TRUE(DeleteObject(red)); // no longer selected anywhere
}

TEST_F(Framework, GetDCDrawsStraightIntoTheFramebufferAndIsRecorded) {
    ProbeWin* win = Make("getdc");
    Recorder recorder;
    // The window now refers to a recorder that lives on this test's stack. It has to be taken away
    // again before the test ends, because the window itself is destroyed only later, in TearDown.
    SetWindowRecorder(win->HWindow, &recorder);
    const int paints = win->paints;
    HDC dc = GetDC(win->HWindow);
    ASSERT_NE(dc, 0);
    MoveTo(dc, 10, 10);
    LineTo(dc, 30, 10);
    EXPECT_EQ(ReleaseDC(win->HWindow, dc), 1);
    EXPECT_EQ(Fb(win).pixel(15, 10), RGB(0, 0, 0));
    // Drawing through GetDC goes straight to the pixels and is no paint, so the count stays where
    // it was.
    EXPECT_EQ(win->paints, paints);
    EXPECT_EQ(recorder.text(), "MoveTo 10 10\nLineTo 30 10\n");
    // A paint starts the record anew.
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    // paintLine is off, so the repaint draws nothing through its context, and the two lines
    // recorded before must be gone.
    EXPECT_EQ(recorder.text(), "");
    SetWindowRecorder(win->HWindow, nullptr);
    // There is no context for handle 0: GetDC answers 0 and does not fall back to the whole
    // screen. Releasing context 0 reports failure the same way.
    EXPECT_EQ(GetDC(0), 0);
    EXPECT_EQ(ReleaseDC(win->HWindow, 0), 0);
}

TEST_F(Framework, EveryGetDCStartsInTheDefaultState) {
    ProbeWin* win = Make("getdc-state");
    const HWND h = win->HWindow;
    // Three pixels wide on purpose. If the pen were carried over, the later line would also reach
    // into row 1, which is checked to be white.
    const HPEN red = CreatePen(ps_Solid, 3, RGB(255, 0, 0));
    HDC dc = GetDC(h);
    // Changes three parts of the state: pen, mix and current position. Each would spoil the second
    // line in its own way, by colour and width, by inverting, or by starting at (50, 50).
    SelectObject(dc, red);
    SetROP2(dc, r2_NotXORPen);
    MoveTo(dc, 50, 50);
    ReleaseDC(h, dc); // left as it was: the next context starts afresh
    EXPECT_TRUE(DeleteObject(red));
    InvalidateRect(h, nullptr, true);
    UpdateWindow(h);
    dc = GetDC(h);
    // No MoveTo before it: the line has to start at the default position (0, 0). It then covers x
    // 0, 1 and 2 and leaves (3, 0) white, as the end point is not drawn.
    LineTo(dc, 3, 0);
    ReleaseDC(h, dc);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Fb(win).pixel(x, 0), RGB(0, 0, 0)) << x;
    EXPECT_EQ(Fb(win).pixel(3, 0), RGB(255, 255, 255));
    EXPECT_EQ(Fb(win).pixel(0, 1), RGB(255, 255, 255)); // one pixel wide
}

TEST_F(Framework, GetDCAndReleaseDCAllocateNothingOnceWarm) {
    if (!lumvex::test::CountingAvailable())
        GTEST_SKIP() << "allocations are counted only without the sanitizers";
    ProbeWin* win = Make("getdc-alloc");
    const HWND h = win->HWindow;
    // One whole cycle as for a mark drawn by inverting: take a context, set the mix, draw, give
    // the context back. The handle is captured by value, so the lambda does not depend on the
    // window object.
    auto mark = [h](std::int16_t x) {
        HDC dc = GetDC(h);
        SetROP2(dc, r2_NotXORPen);
        MoveTo(dc, x, 5);
        LineTo(dc, std::int16_t(x + 20), 5);
        ReleaseDC(h, dc);
    };
    mark(10); // the first context and the first screen update
    // Repeats the cycle at shifting positions. The total over all 50 rounds has to be 0, so a
    // single allocation in one of them is enough to fail.
    const auto counted = lumvex::test::AllocationsOf([&] {
        for (std::int16_t i = 0; i < 50; ++i)
            mark(std::int16_t(10 + i));
    });
    EXPECT_EQ(counted.total(), 0);
}

// --- Mouse ------------------------------------------------------------------------------

TEST_F(Framework, MouseMessagesCarrySignedClientCoordinatesAndFollowTheCapture) {
    ProbeWin* a = Make("a", 0, 0, 300, 200);
    ProbeWin* b = Make("b", 400, 300, 300, 200);
    MousePress(a->HWindow, 12, 34);
    // The button stays down between press and release, so the moves carry mk_LButton. The release
    // itself already carries 0, as the button is up by then.
    MouseMove(a->HWindow, -7, 5);
    // Far outside the 300 by 200 window, with y at the smallest value 16 bits can hold. After the
    // press the window still gets these messages, and neither coordinate may be cut off at the
    // window's edge.
    MouseMove(a->HWindow, 500, -32768);
    MouseRelease(a->HWindow, 500, 600);
    MouseMove(a->HWindow, 1, 2);
    const std::vector<Mouse> expected = {{wm_LButtonDown, mk_LButton, 12, 34},
                                         {wm_MouseMove, mk_LButton, -7, 5},
                                         {wm_MouseMove, mk_LButton, 500, -32768},
                                         {wm_LButtonUp, 0, 500, 600},
                                         {wm_MouseMove, 0, 1, 2}};
    EXPECT_EQ(a->mouse, expected);

    // While b holds the capture, a's mouse goes to b in b's client pixels.
    a->mouse.clear();
    // Returns the window that held the capture before. 0 shows that the press and release above
    // left none behind.
    EXPECT_EQ(SetCapture(b->HWindow), 0);
    MouseMove(a->HWindow, 450, 340);
    EXPECT_TRUE(a->mouse.empty());
    ASSERT_EQ(b->mouse.size(), 1u);
    const Framebuffer& fbA = Fb(a);
    // Both windows have side borders of the same width, so their client areas are as far apart as
    // their outer edges: 400 - 0 = 400. The move to x = 450 in a must reach b as 50.
    const int dx = b->Attr.X - a->Attr.X;
    // The client area sits at the bottom of the frame, so its top is the outer bottom edge less
    // the client height, up to a bottom border that cancels out. With equal client heights this
    // gives 500 - 200 = 300, and y = 340 arrives as 40.
    const int dy =
        (b->Attr.Y + b->Attr.H - Fb(b).height()) - (a->Attr.Y + a->Attr.H - fbA.height());
    EXPECT_EQ(b->mouse[0].x, 450 - dx);
    EXPECT_EQ(b->mouse[0].y, 340 - dy);
    ReleaseCapture();
    MouseMove(a->HWindow, 3, 4);
    EXPECT_EQ(a->mouse.size(), 1u);
    EXPECT_EQ(b->mouse.size(), 1u);
}

// --- Owned windows under a window manager ------------------------------------------------

// A window manager reads the owner link when a window is mapped: an owned
// window made visible before its owner is shown waits for the owner.
TEST_F(Framework, AnOwnedWindowIsShownOnlyAfterItsOwner) {
    // Make would show the window at once. Here creating and showing must be separate steps, as the
    // test looks at the tool window in between.
    auto* owner = new ProbeWin(nullptr, "owner", 0, 0, 400, 300);
    auto* tool = new ProbeWin(owner, "tool", 200, 30, 170, 100);
    // The style is read when the window is created, and creating the owner creates its children
    // too. It therefore has to be set before owner->Create().
    tool->Attr.Style |= ws_SysMenu | ws_Visible;
    ASSERT_TRUE(owner->Create());
    // Only the owner is handed to the fixture. The tool window is destroyed along with it, so
    // keeping both would name one object twice.
    Keep(owner);
    ProcessPendingEvents();
    EXPECT_FALSE(IsWindowVisible(tool->HWindow));
    owner->Show(sw_ShowNormal);
    EXPECT_FALSE(IsWindowVisible(tool->HWindow)); // not before the owner's map request
    ProcessPendingEvents();
    EXPECT_TRUE(IsWindowVisible(tool->HWindow));
    // Hidden before its owner came up, it stays hidden.
    auto* second = new ProbeWin(nullptr, "owner 2", 0, 0, 400, 300);
    auto* hidden = new ProbeWin(second, "tool 2", 200, 30, 170, 100);
    hidden->Attr.Style |= ws_SysMenu | ws_Visible;
    ASSERT_TRUE(second->Create());
    Keep(second);
    // Hiding must cancel the show that waits for the owner. Otherwise the window would appear with
    // its owner in spite of the explicit sw_Hide.
    hidden->Show(sw_Hide);
    second->Show(sw_ShowNormal);
    ProcessPendingEvents();
    EXPECT_FALSE(IsWindowVisible(hidden->HWindow));
}

// A fixed-size window keeps the client area its outer size gave on the
// classic frame (a 20-pixel caption, 1-pixel borders), through moves,
// sizes from Attr and hiding and showing.
TEST_F(Framework, AFixedWindowKeepsItsClassicClientArea) {
    ProbeWin* owner = Make("owner", 0, 0, 400, 300);
    auto* tool = new ProbeWin(owner, "tool", 200, 30, 170, 100);
    tool->Attr.Style |= ws_SysMenu | ws_Visible;
    ASSERT_TRUE(tool->Create());
    ProcessPendingEvents();
    // Reads the size from the widget anew at each call, since a value taken once would not show a
    // later change.
    const auto client = [&] { return fw::qt::Widgets(*tool->Element()).client->size(); };
    // The width is 170 less two borders of 1 pixel, which is 168. The height is 100 less the
    // 20-pixel caption and the lower border, which is 79; the caption's 20 pixels already take in
    // the upper edge.
    EXPECT_EQ(client(), QSize(168, 79));
    // Each round feeds Attr.W and Attr.H back into SetWindowPos. An error of one pixel in
    // converting between outer and client size would add up from round to round, which a single
    // pass could miss.
    for (int round = 0; round < 3; ++round) {
        SetWindowPos(tool->HWindow, 0, std::int16_t(210 + round), 40, tool->Attr.W, tool->Attr.H,
                     swp_NoZOrder | swp_NoActivate);
        tool->Show(sw_Hide);
        tool->Show(sw_ShowNormal);
        ProcessPendingEvents();
        EXPECT_EQ(client(), QSize(168, 79));
        EXPECT_EQ(tool->Attr.W, 170);
        EXPECT_EQ(tool->Attr.H, 100);
    }
}

// --- Children -------------------------------------------------------------------------

TEST_F(Framework, ChildObjectsGoWithTheirParentAndAnEarlyOneLeavesTheList) {
    int destroyed = 0;
    auto* parent = new ProbeWin(nullptr, "parent");
    auto* first = new CountedChild(parent, destroyed);
    // The pointer is not kept because the parent owns the object from its constructor on.
    new CountedChild(parent, destroyed);
    auto* third = new CountedChild(parent, destroyed);
    ASSERT_EQ(parent->Children().size(), 3u);
    ASSERT_TRUE(parent->Create());
    // Taken while the child exists, so that the lookup after the deletion can show that the handle
    // is no longer in use.
    const HWND firstHandle = first->HWindow;
    EXPECT_NE(firstHandle, 0); // made with the parent
    // The parent holds owning pointers to its children. A child deleted directly has to take
    // itself out of that list, or the parent would delete it a second time.
    delete first;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(WindowFromHandle(firstHandle), nullptr);
    ASSERT_EQ(parent->Children().size(), 2u);
    EXPECT_EQ(parent->Children().back().get(), third);
    const HWND parentHandle = parent->HWindow;
    delete parent;
    // One from the direct deletion and two from the parent, 3 in all. A higher number would mean a
    // child destroyed twice.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(WindowFromHandle(parentHandle), nullptr);
}

TEST_F(Framework, AnOwnedWindowIsAFixedToolWindowOverItsOwner) {
    ProbeWin* owner = Make("owner", 0, 0, 400, 300);
    auto* tool = new ProbeWin(owner, "tool", 200, 30, 170, 100);
    tool->Attr.Style |= ws_SysMenu | ws_Visible;
    // Here the owner is already on the screen, so the window is created on its own and shows as
    // soon as events have run.
    ASSERT_TRUE(tool->Create());
    ProcessPendingEvents();
    EXPECT_TRUE(IsWindowVisible(tool->HWindow));
    fw::qt::QtWindow* element = fw::qt::WidgetsOf(tool->HWindow);
    ASSERT_NE(element, nullptr);
    QWidget* frame = element->frame;
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    // The owner becomes the Qt parent of the frame. That keeps the tool window above it although
    // it is a window of its own.
    EXPECT_EQ(frame->parentWidget(), fw::qt::Widgets(*owner->Element()).frame.data());
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()); // fixed size
    EXPECT_FALSE(frame->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(tool->Attr.W, 170);
    EXPECT_EQ(tool->Attr.H, 100);
    EXPECT_EQ(tool->Attr.X, 200);
    // Closing asks the tool window; refusing keeps it.
    tool->allowClose = false;
    // The close request has to come through the tool window's own CanClose. As that refuses, the
    // object stays in the owner's list.
    frame->close();
    EXPECT_EQ(tool->closeAsks, 1);
    EXPECT_EQ(owner->Children().size(), 1u);
    tool->allowClose = true;
    // This time the close is accepted and the object is destroyed. From here on tool is not to be
    // used, so the check looks at the owner's list alone.
    frame->close();
    EXPECT_TRUE(owner->Children().empty());
}

// --- Scroll bar and button -------------------------------------------------------------

class Controls : public Framework {
protected:
    // The base set-up comes first, since the controls need the application. Both controls are
    // constructed before host->Create(), so they are created together with the window; the range
    // is set after that.
    void SetUp() override {
        Framework::SetUp();
        host = new ProbeWin(nullptr, "host");
        bar = new TScrollBar(host, kBarId, 10, 10, 140, 16, true);
        button = new TButton(host, kButtonId, "&Zeichnen", 10, 40, 100, 23, true);
        ASSERT_TRUE(host->Create());
        host->Show(sw_ShowNormal);
        ProcessPendingEvents();
        bar->SetRange(0, 1000);
        bar->LineMagnitude = 10;
        bar->PageMagnitude = 100;
    }
    // The host was not made with Make, so the fixture does not know it. It has to go before
    // Framework::TearDown, which destroys the application and then expects no living ProbeWin.
    void TearDown() override {
        delete host;
        Framework::TearDown();
    }
    QScrollBar* BarWidget() const {
        // A control's frame is the Qt widget itself. The dynamic cast yields null if the bar were
        // built from another kind of widget.
        return dynamic_cast<QScrollBar*>(fw::qt::Widgets(*bar->Element()).frame.data());
    }

    ProbeWin* host = nullptr;
    TScrollBar* bar = nullptr;
    TButton* button = nullptr;
};

// Line steps are 10 and page steps 100 here, and results stay within 0 to 1000. So 500 with a line
// up gives 490, 950 with a page down stops at 1000, and a thumb position of -5 ends at 0.
TEST_F(Controls, ScrollActionsMoveClampAndNotifyTheParent) {
    struct Case {
        std::int16_t start;
        std::uint16_t code;
        std::int16_t thumb, expected;
    } const cases[] = {
        {500, sb_LineUp, 0, 490},
        {500, sb_LineDown, 0, 510},
        {500, sb_PageUp, 0, 400},
        {500, sb_PageDown, 0, 600},
        {5, sb_LineUp, 0, 0},
        {950, sb_PageDown, 0, 1000},
        {500, sb_ThumbTrack, 321, 321},
        {500, sb_ThumbPosition, 77, 77},
        {500, sb_ThumbTrack, -5, 0},
        {500, sb_ThumbPosition, 32000, 1000},
        {500, sb_Top, 0, 0},
        {500, sb_Bottom, 0, 1000},
        {500, sb_EndScroll, 9, 500},
    };
    for (const auto& c : cases) {
        // The start position is set before the notes are cleared, so that only messages caused by
        // the scroll action are counted.
        bar->SetPosition(c.start);
        host->notes.clear();
        bar->ScrollAction(c.code, c.thumb);
        EXPECT_EQ(bar->GetPosition(), c.expected) << c.start << " code " << c.code;
        EXPECT_EQ(BarWidget()->value(), c.expected);
        ASSERT_EQ(host->notes.size(), 1u);
        EXPECT_EQ(host->notes[0].Message, wm_HScroll);
        EXPECT_EQ(host->notes[0].WParam, c.code);
        // The parent gets the thumb value as it was passed in, not the clamped position. For -5
        // the message says -5 while the bar stands at 0, and a line or page step carries its 0
        // along unused.
        EXPECT_EQ(std::int16_t(host->notes[0].LParamLo), c.thumb);
        EXPECT_EQ(host->notes[0].LParamHi, bar->HWindow);
    }
    bar->SetPosition(4000);
    EXPECT_EQ(bar->GetPosition(), 1000);
    // Narrowing the range moves a position that now lies outside it: the bar goes from 1000 to 100
    // without another SetPosition.
    bar->SetRange(0, 100);
    EXPECT_EQ(bar->GetPosition(), 100);
}

TEST_F(Controls, APersonsKeysAndArrowClicksBecomeScrollActions) {
    bar->SetPosition(500);
    QScrollBar* widget = BarWidget();
    // Returns the codes received since the last call and empties the list, so each check sees only
    // its own events.
    auto codes = [&] {
        std::vector<std::uint16_t> out;
        for (const auto& n : host->notes)
            out.push_back(n.WParam);
        host->notes.clear();
        return out;
    };
    // The cases build on each other and must stay in this order. From 500, End leads to 1000, Home
    // to 0, Right to 10, PageDown to 110, Left to 100 and PageUp back to 0. The press gives the
    // action, and the release gives sb_EndScroll.
    struct KeyCase {
        int key;
        std::vector<std::uint16_t> codes;
        std::int16_t expected;
    } const keys[] = {{Qt::Key_End, {sb_Bottom, sb_EndScroll}, 1000},
                      {Qt::Key_Home, {sb_Top, sb_EndScroll}, 0},
                      {Qt::Key_Right, {sb_LineDown, sb_EndScroll}, 10},
                      {Qt::Key_PageDown, {sb_PageDown, sb_EndScroll}, 110},
                      {Qt::Key_Left, {sb_LineUp, sb_EndScroll}, 100},
                      {Qt::Key_PageUp, {sb_PageUp, sb_EndScroll}, 0}};
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
        // sendEvent delivers at once and leaves the event with the caller, so both events can live
        // on the stack and the notes are complete when it returns.
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        EXPECT_EQ(codes(), k.codes) << k.key;
        EXPECT_EQ(bar->GetPosition(), k.expected) << k.key;
    }
    // A click on the right arrow: one line, then the end of scrolling.
    bar->SetPosition(500);
    host->notes.clear();
    // Three pixels in from the right edge at half height, which lies on the arrow button at that
    // end of a horizontal bar.
    const QPointF arrow(widget->width() - 3, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, widget->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, widget->mapToGlobal(arrow),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(codes(), (std::vector<std::uint16_t>{sb_LineDown, sb_EndScroll}));
    EXPECT_EQ(bar->GetPosition(), 510);
}

TEST_F(Controls, AButtonClickAndEnterNotifyTheParent) {
    auto* widget = dynamic_cast<QPushButton*>(fw::qt::Widgets(*button->Element()).frame.data());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), "&Zeichnen");
    EXPECT_TRUE(widget->isDefault());
    button->Click();
    ASSERT_EQ(host->notes.size(), 1u);
    EXPECT_EQ(host->notes[0].Message, wm_Command);
    EXPECT_EQ(host->notes[0].WParam, kButtonId);
    EXPECT_EQ(host->notes[0].LParamLo, button->HWindow);
    EXPECT_EQ(host->notes[0].LParamHi, bn_Clicked);
    // Enter in the window presses the default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the window's frame and not to the button. The second notification therefore shows
    // that the window itself passes Enter on to its default button.
    QApplication::sendEvent(fw::qt::Widgets(*host->Element()).frame, &enter);
    EXPECT_EQ(host->notes.size(), 2u);
}

// --- Dialogs ------------------------------------------------------------------------------

using K = TControlKind;

// Three independent radio groups and a default button id 3.
constexpr TDialogItemTemplate kTestItems[] = {
    {1, "Ok", K::PushButton, false, true, 150, 10, 40, 14},
    {2, "Abbruch", K::PushButton, false, true, 150, 30, 40, 14},
    {3, "&Standard", K::DefPushButton, false, true, 150, 50, 40, 14},
    {10,
     "Gr\xF6\xDF"
     "e",
     K::GroupBox, true, false, 5, 5, 60, 55},
    {11, "&eins", K::AutoRadioButton, true, false, 10, 15, 50, 10},
    {12, "zwei", K::AutoRadioButton, false, false, 10, 27, 50, 10},
    {13, "drei", K::AutoRadioButton, false, false, 10, 39, 50, 10},
    {21, "rot", K::AutoRadioButton, true, false, 70, 15, 50, 10},
    {22, "gr\xFCn", K::AutoRadioButton, false, false, 70, 27, 50, 10},
    {31, "hell", K::AutoRadioButton, true, false, 70, 50, 50, 10},
    {32, "dunkel", K::AutoRadioButton, false, false, 70, 62, 50, 10},
};
// The title is written as two literals because a hex escape takes in as many hex digits as follow
// it. In one piece, the e after \xDF would become part of the number.
constexpr TDialogTemplate kTestDialog = {"TESTDIAL",
                                         "Ma\xDF"
                                         "e",
                                         "Arial",
                                         12,
                                         true,
                                         8,
                                         3,
                                         200,
                                         80,
                                         kTestItems};

// Every control in one group, all with tab stops.
constexpr TDialogItemTemplate kOneGroupItems[] = {
    {1, "Ok", K::PushButton, false, true, 75, 58, 60, 15},
    {2, "Abbruch", K::PushButton, false, true, 75, 33, 60, 15},
    {53, "eins", K::AutoRadioButton, false, true, 13, 8, 45, 15},
    {54, "zwei", K::AutoRadioButton, false, true, 13, 33, 45, 15},
    {55, "drei", K::AutoRadioButton, false, true, 13, 58, 45, 15},
};
// No item here starts a group, so the three radio buttons belong together only because the whole
// dialog counts as one group.
constexpr TDialogTemplate kOneGroupDialog = {
    "ONEGROUP", "Eine Gruppe", "Arial", 12, true, 42, 61, 149, 82, kOneGroupItems};

// A dialog that records its Ok and the default button.
class TestDialog : public TDialog {
public:
    // Counts apart from ProbeWin::alive, as a dialog is no ProbeWin. Run checks it after each
    // dialog.
    TestDialog(TWindow* parent, const char* name) : TDialog(parent, name) { ++alive; }
    ~TestDialog() override { --alive; }
    // The controls can be reached only once the base has set the dialog up. Checking 11, 21 and 31
    // then gives each of the three groups one chosen button, the state the tests start from.
    void SetupWindow() override {
        TDialog::SetupWindow();
        for (std::int16_t id : {11, 21, 31})
            SendDlgItemMsg(id, bm_SetCheck, 1, 0);
    }
    // Takes the place of the base's handling of id_Ok, so it has to end the dialog itself. It
    // keeps the notification code first, for the test to read later.
    void MyOk(TMessage& msg) {
        okNotes.push_back(msg.LParamHi);
        EndDlg(id_Ok);
    }
    void Standard(TMessage&) { EndDlg(3); }
    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;
    static inline int alive = 0;
    // Static because the dialog is gone before the test can look. It collects over all dialogs of
    // one test and is cleared in the fixture's SetUp.
    static inline std::vector<std::uint16_t> okNotes;
};
const TResponseEntry kTestDialogBindings[] = {
    {id_First + id_Ok, &Handler<TestDialog, &TestDialog::MyOk>},
    {id_First + 3, &Handler<TestDialog, &TestDialog::Standard>},
};
const TResponseTable TestDialog::Table = {&TDialog::Table, kTestDialogBindings,
                                          std::size(kTestDialogBindings)};

class Dialogs : public Framework {
protected:
    // The templates are registered before a dialog asks for one by name. The owner comes from
    // Make, so the fixture destroys it after the test.
    void SetUp() override {
        Framework::SetUp();
        RegisterDialogResource(kTestDialog);
        RegisterDialogResource(kOneGroupDialog);
        owner = Make("owner", 0, 0, 500, 400);
        TestDialog::okNotes.clear();
    }
    // Runs the named dialog with `script`; the dialog's result.
    std::int16_t Run(const char* name, std::function<void(TDialog&)> script) {
        bool ran = false;
        // Must come before ExecDialog, which returns only when the dialog has ended. For the same
        // reason the script may capture ran and script by reference: it runs while this function
        // is still active.
        OnNextDialog([&](TDialog& d) {
            ran = true;
            script(d);
        });
        // The application takes over the dialog object and destroys it. The checks that follow
        // make sure that none is left alive or in the owner's list.
        const std::int16_t result = App().ExecDialog(new TestDialog(owner, name));
        EXPECT_TRUE(ran);
        EXPECT_EQ(TestDialog::alive, 0);
        EXPECT_TRUE(owner->Children().empty());
        return result;
    }
    // Returns the checked ids in the order they were asked for, so the result can be compared with
    // a plain list.
    std::vector<std::int16_t> Checked(TDialog& d, std::vector<std::int16_t> ids) {
        std::vector<std::int16_t> out;
        for (std::int16_t id : ids)
            if (IsDlgButtonChecked(d.HWindow, id))
                out.push_back(id);
        return out;
    }
    ProbeWin* owner = nullptr;
};

const std::vector<std::int16_t> kRadios = {11, 12, 13, 21, 22, 31, 32};

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    QFont font("Arial");
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    // The mean character width of the dialog font, rounded. Dividing the width of 52 letters by 26
    // gives twice the mean; adding 1 and halving rounds it. Letters 365 pixels wide together give
    // 365 / 26 = 14, and (14 + 1) / 2 = 7.
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    const int baseY = metrics.height();
    // A horizontal unit is a quarter of the mean character width, a vertical one an eighth of the
    // font height. nearbyint sends halves to the even neighbour in the default rounding mode: with
    // a base of 7, 10 units are 17.5 and become 18, but 30 units are 52.5 and become 52.
    auto px = [](int units, int base, int per) {
        return int(std::nearbyint(units * base / double(per)));
    };
    // The name is in small letters although the template is registered as TESTDIAL, so the lookup
    // must ignore case.
    Run("testdial", [&](TDialog& d) {
        for (const auto& item : kTestItems) {
            const TRect r = DialogItemRect(d, item.id);
            EXPECT_EQ(r.left, px(item.x, baseX, 4)) << item.id;
            EXPECT_EQ(r.top, px(item.y, baseY, 8)) << item.id;
            EXPECT_EQ(r.right - r.left, px(item.cx, baseX, 4)) << item.id;
            EXPECT_EQ(r.bottom - r.top, px(item.cy, baseY, 8)) << item.id;
        }
        const TRect client = DialogClientRect(d);
        EXPECT_EQ(client.right - client.left, px(200, baseX, 4));
        EXPECT_EQ(client.bottom - client.top, px(80, baseY, 8));
        // The texts decoded from Windows-1252, mnemonics kept.
        EXPECT_EQ(DialogItemText(d, 10), "Größe");
        EXPECT_EQ(DialogItemText(d, 22), "grün");
        EXPECT_EQ(DialogItemText(d, 11), "&eins");
        // Attr.Title keeps the template's bytes as they are. Only the text handed to Qt is
        // decoded, as the window title in the next check shows.
        EXPECT_EQ(d.Attr.Title, "Ma\xDF"
                                "e");
        EXPECT_EQ(fw::qt::DialogWidgets(*d.Element()).frame->windowTitle(), "Maße");
        EXPECT_EQ(fw::qt::DialogWidgets(*d.Element()).frame->font().pointSize(), 12);
        ClickDlgItem(d, id_Cancel);
    });
}

TEST_F(Dialogs, CheckMessagesSetExactlyTheButtonTheyAreSentTo) {
    Run("TESTDIAL", [&](TDialog& d) {
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{11, 21, 31}));
        // Setting a check by message leaves the rest of the group alone, so 11 and 12 are both
        // checked for a while. Clearing the others is the work of a click, which the next test
        // covers.
        d.SendDlgItemMsg(12, bm_SetCheck, 1, 0);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{11, 12, 21, 31}));
        d.SendDlgItemMsg(11, bm_SetCheck, 0, 0);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{12, 21, 31}));
        EXPECT_EQ(d.SendDlgItemMsg(12, bm_GetCheck, 0, 0), 1u);
        // A message to an id that is not in the dialog is answered with 0 and has no other effect.
        EXPECT_EQ(d.SendDlgItemMsg(99, bm_GetCheck, 0, 0), 0u); // no such control
        ClickDlgItem(d, id_Cancel);
    });
}

TEST_F(Dialogs, AClickOnARadioButtonClearsItsOwnGroupOnly) {
    struct Case {
        std::int16_t click;
        std::vector<std::int16_t> checked;
    } const cases[] = {{12, {12, 21, 31}},
                       {13, {13, 21, 31}},
                       {22, {11, 22, 31}},
                       {32, {11, 21, 32}},
                       {11, {11, 21, 31}}};
    // Each case runs a dialog of its own and so starts from 11, 21 and 31. In the results only the
    // clicked button's group differs, and clicking 11, already checked, leaves it checked.
    for (const auto& c : cases)
        Run("TESTDIAL", [&](TDialog& d) {
            d.SendDlgItemMsg(12, bm_SetCheck, 0, 0);
            ClickDlgItem(d, c.click);
            EXPECT_EQ(Checked(d, kRadios), c.checked) << c.click;
            ClickDlgItem(d, id_Cancel);
        });
    // With no group start at all, the whole dialog is one group.
    Run("ONEGROUP", [&](TDialog& d) {
        ClickDlgItem(d, 53);
        ClickDlgItem(d, 55);
        EXPECT_EQ(Checked(d, {53, 54, 55}), (std::vector<std::int16_t>{55}));
        ClickDlgItem(d, id_Cancel);
    });
}

TEST_F(Dialogs, EndingByButtonKeysAndClosing) {
    struct Case {
        const char* how;
        std::function<void(TDialog&)> end;
        std::int16_t result;
    } const cases[] = {
        {"Ok", [](TDialog& d) { ClickDlgItem(d, id_Ok); }, id_Ok},
        {"Abbruch", [](TDialog& d) { ClickDlgItem(d, id_Cancel); }, id_Cancel},
        {"Enter on Ok", [](TDialog& d) { DialogKey(d, DialogKeyCode::Enter); }, id_Ok},
        {"Enter on Abbruch",
         [](TDialog& d) {
             // Tab moves the focus from Ok to Abbruch, and Enter presses the push button that has
             // the focus, not the default button 3.
             DialogKey(d, DialogKeyCode::Tab);
             DialogKey(d, DialogKeyCode::Enter);
         },
         id_Cancel},
        {"Enter on a radio button: the default button",
         [](TDialog& d) {
             ClickDlgItem(d, 12); // focus stays where it is; move it there
             // An index into kTestItems, counted from 0: entry 5 is the radio button with id 12.
             // Reordering that table means changing this number.
             fw::qt::DialogWidgets(*d.Element()).widgets[5]->setFocus();
             DialogKey(d, DialogKeyCode::Enter);
         },
         3},
        {"Escape", [](TDialog& d) { DialogKey(d, DialogKeyCode::Escape); }, id_Cancel},
        {"closing", [](TDialog& d) { CloseDialog(d); }, id_Cancel},
        {"left open", [](TDialog&) {}, id_Cancel},
    };
    // In the last case the script returns without ending the dialog. Run must come back all the
    // same, with id_Cancel as the result.
    for (const auto& c : cases)
        EXPECT_EQ(Run("TESTDIAL", c.end), c.result) << c.how;
    // The dialog's own Ok binding received the button's notification.
    EXPECT_EQ(TestDialog::okNotes, (std::vector<std::uint16_t>{bn_Clicked, bn_Clicked}));
}

TEST_F(Dialogs, TabVisitsTabStopsAndGroupsArrowsStayInTheGroup) {
    Run("TESTDIAL", [&](TDialog& d) {
        EXPECT_EQ(DialogFocusItem(d), 1); // the first tab stop
        std::vector<std::int16_t> visited;
        // There are six stops: 1, 2, 3 and the checked button of each radio group. Starting on 1,
        // the sixth Tab is back at 1 and the seventh reaches 2.
        for (int i = 0; i < 7; ++i) {
            DialogKey(d, DialogKeyCode::Tab);
            visited.push_back(DialogFocusItem(d));
        }
        // Buttons, then each radio group once at its checked button, around.
        EXPECT_EQ(visited, (std::vector<std::int16_t>{2, 3, 11, 21, 31, 1, 2}));
        DialogKey(d, DialogKeyCode::BackTab);
        EXPECT_EQ(DialogFocusItem(d), 1);
        DialogKey(d, DialogKeyCode::BackTab);
        EXPECT_EQ(DialogFocusItem(d), 31);

        // Arrows move within the group, choosing the radio button reached.
        DialogKey(d, DialogKeyCode::BackTab);
        EXPECT_EQ(DialogFocusItem(d), 21);
        // The second group has just two buttons, so Down goes from 21 to 22 and the next Down
        // wraps back to 21. The Up that follows leaves 22 checked, which the last check of this
        // test relies on.
        DialogKey(d, DialogKeyCode::Down);
        EXPECT_EQ(DialogFocusItem(d), 22);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{11, 22, 31}));
        DialogKey(d, DialogKeyCode::Down); // wraps around
        EXPECT_EQ(DialogFocusItem(d), 21);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{11, 21, 31}));
        DialogKey(d, DialogKeyCode::Up);
        EXPECT_EQ(DialogFocusItem(d), 22);

        // In a group of three, Up goes back: from "eins" round to "drei".
        DialogKey(d, DialogKeyCode::BackTab);
        EXPECT_EQ(DialogFocusItem(d), 11);
        DialogKey(d, DialogKeyCode::Up);
        EXPECT_EQ(DialogFocusItem(d), 13);
        // Left moves back like Up, here from 13 to 12. The group of 11 to 13 changes while 22 and
        // 31 stay checked, so arrows never act outside their own group.
        DialogKey(d, DialogKeyCode::Left);
        EXPECT_EQ(DialogFocusItem(d), 12);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{12, 22, 31}));
        ClickDlgItem(d, id_Cancel);
    });
}

TEST_F(Dialogs, AMissingTemplateEndsAsCancelWithoutShowingAnything) {
    bool ran = false;
    OnNextDialog([&](TDialog& d) {
        ran = true;
        ClickDlgItem(d, id_Cancel);
    });
    // The dialog object is still taken over and destroyed although it is never shown. The waiting
    // script must not be used up by it.
    EXPECT_EQ(App().ExecDialog(new TestDialog(owner, "NO_SUCH_DIALOG")), id_Cancel);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TestDialog::alive, 0);
    EXPECT_TRUE(owner->Children().empty());
    EXPECT_EQ(App().ExecDialog(nullptr), id_Cancel);
    // The script waits for the next dialog shown.
    EXPECT_EQ(App().ExecDialog(new TestDialog(owner, "TESTDIAL")), id_Cancel);
    EXPECT_TRUE(ran);
}

// --- Menu and closing ---------------------------------------------------------------------

constexpr TMenuItemTemplate kTestFile[] = {
    {"&Neu", kProbeCommand, {}},
    {nullptr, 0, {}},
    {"&Beenden", cm_Exit, {}},
};
// The id 501 is bound in no response table of these tests. It stands for a command that the menu
// offers and no window handles.
constexpr TMenuItemTemplate kTestView[] = {
    {"Gr\xF6\xDF"
     "e",
     501,
     {}},
};
constexpr TMenuItemTemplate kTestBar[] = {
    {"&Datei", 0, kTestFile},
    {"&Ansicht", 0, kTestView},
};
// MenuFromHandle is expected to return this very address, so the template has to exist as long as
// its handle is in use. As a constant at namespace scope it does.
constexpr TMenuTemplate kTestMenu = {"TESTMENU", kTestBar};

TEST_F(Framework, MenusAreFoundWithoutRegardToCaseAndBuiltIntoAMenuBar) {
    RegisterMenuResource(kTestMenu);
    const HMENU menu = LoadMenu("testMenu");
    EXPECT_NE(menu, 0);
    EXPECT_EQ(LoadMenu("TESTMENU"), menu);
    EXPECT_EQ(LoadMenu("nomenu"), 0);
    EXPECT_EQ(MenuFromHandle(menu), &kTestMenu);

    auto* win = new ProbeWin(nullptr, "menu");
    // The menu is part of what the window is created from, so it is set between constructing and
    // creating. Make does both in one go and cannot be used here.
    win->Attr.Menu = menu;
    ASSERT_TRUE(win->Create());
    win->Show(sw_ShowNormal);
    ProcessPendingEvents();
    const HWND h = win->HWindow;
    // An item is named by its path of positions from the menu bar: {} is the bar itself, {0} the
    // first menu, {0, 2} the third entry in it. The entry without text in kTestFile counts as a
    // position too and reads as "-".
    EXPECT_EQ(MenuItemCount(h, {}), 2);
    EXPECT_EQ(MenuItemText(h, {0}), "&Datei");
    EXPECT_EQ(MenuItemCount(h, {0}), 3);
    EXPECT_EQ(MenuItemText(h, {0, 0}), "&Neu");
    EXPECT_EQ(MenuItemText(h, {0, 1}), "-");
    EXPECT_EQ(MenuItemText(h, {0, 2}), "&Beenden");
    EXPECT_EQ(MenuItemId(h, {0, 2}), cm_Exit);
    EXPECT_EQ(MenuItemText(h, {1, 0}), "Größe");
    // The client area starts below the menu bar: the frame holds both.
    EXPECT_EQ(win->Attr.H - Fb(win).height() > win->Attr.W - Fb(win).width(), true);

    ChooseMenuCommand(h, kProbeCommand); // through the menu item
    ChooseMenuCommand(h, 501);           // in the menu, bound nowhere
    ChooseMenuCommand(h, 777);           // not in the menu
    EXPECT_EQ(win->commands, (std::vector<std::uint16_t>{kProbeCommand}));
    // The commands 501 and 777 both end in the default processing as wm_Command, whether or not
    // the menu holds an item for them.
    EXPECT_EQ(win->defaults, (std::vector<std::uint16_t>{wm_Command, wm_Command}));
    delete win;
}

// The menu bar's overflow arrow is read without Qt's image plugins; it must
// still be Qt's own icon, size for size and pixel for pixel.
TEST_F(Framework, TheMenuBarOverflowArrowIsQtsOwnIcon) {
    const QStyle* style = QApplication::style();
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    // The application may have a proxy wrapped around the real style. The comparison needs the
    // style beneath it, built anew by name, so that the proxy has no part in the second icon.
    const QString name = proxy != nullptr ? proxy->baseStyle()->name() : style->name();
    std::unique_ptr<QStyle> qtStyle(QStyleFactory::create(name));
    ASSERT_NE(qtStyle, nullptr);
    const QIcon ours = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon qts = qtStyle->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Two empty icons would compare equal in every check below, so Qt's icon has to hold at least
    // one size.
    ASSERT_FALSE(qts.availableSizes().isEmpty());
    EXPECT_EQ(ours.availableSizes(), qts.availableSizes());
    // The first three sizes share the proportion 8 to 5. The square one does not, so it also
    // compares how the icon is fitted into another shape.
    for (const QSize size : {QSize(8, 5), QSize(16, 10), QSize(32, 20), QSize(12, 12)})
        EXPECT_EQ(ours.pixmap(size).toImage(), qts.pixmap(size).toImage())
            << size.width() << " x " << size.height();
}

// The arrow is read only once it is needed, and then shown: a menu bar too
// narrow for its items draws Qt's own icon on its overflow button.
TEST_F(Framework, ANarrowMenuBarShowsTheOverflowArrow) {
    RegisterMenuResource(kTestMenu);
    auto win = std::make_unique<ProbeWin>(nullptr, "narrow menu");
    win->Attr.Menu = LoadMenu("TESTMENU");
    ASSERT_TRUE(win->Create());
    win->Show(sw_ShowNormal);
    // A client width of 30 pixels cannot hold the two menu titles, which makes the bar show its
    // overflow button. Events have to run before the button can be looked for.
    SetClientSize(win->HWindow, 30, 50);
    ProcessPendingEvents();
    QMenuBar* bar = fw::qt::Widgets(*win->Element()).menuBar.data();
    ASSERT_NE(bar, nullptr);
    auto* arrow = bar->findChild<QToolButton*>();
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isVisible());
    const QStyle* style = QApplication::style();
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    std::unique_ptr<QStyle> qtStyle(
        QStyleFactory::create(proxy != nullptr ? proxy->baseStyle()->name() : style->name()));
    ASSERT_NE(qtStyle, nullptr);
    const QIcon qts = qtStyle->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QSize size = arrow->iconSize();
    EXPECT_EQ(arrow->icon().pixmap(size).toImage(), qts.pixmap(size).toImage());
    // What the button draws is what it draws with Qt's own icon.
    const QIcon ours = arrow->icon();
    const QImage shown = arrow->grab().toImage();
    arrow->setIcon(qts);
    EXPECT_EQ(shown, arrow->grab().toImage());
    arrow->setIcon(ours);
}

TEST_F(Framework, ExitAndCloseAskTheCloseCheckAndDestroyingTheMainWindowEndsRun) {
    RegisterMenuResource(kTestMenu);
    auto* win = new ProbeWin(nullptr, "main");
    win->Attr.Menu = LoadMenu("TESTMENU");
    App().MainWindow = win;
    ASSERT_TRUE(win->Create());
    win->Show(sw_ShowNormal);
    ProcessPendingEvents();
    const HWND h = win->HWindow;
    // Both ways out are tried while closing is refused: the menu command and the frame's own
    // close. Each must ask once, which makes 2, and the window must survive both.
    win->allowClose = false;
    ChooseMenuCommand(h, cm_Exit);
    fw::qt::Widgets(*win->Element()).frame->close();
    EXPECT_EQ(WindowFromHandle(h), win);
    EXPECT_EQ(win->closeAsks, 2);

    win->allowClose = true;
    // Queued before Run and carried out only once the event loop is running; chosen directly, the
    // command would end the window before the loop began. The lambda captures the handle, not the
    // pointer, which stays harmless once the window is gone.
    QTimer::singleShot(0, [h] { ChooseMenuCommand(h, cm_Exit); });
    EXPECT_EQ(App().Run(), 0); // returns once the main window is gone
    EXPECT_EQ(WindowFromHandle(h), nullptr);
    EXPECT_EQ(App().MainWindow, nullptr);
}

// What Qt shows of a client area, pixel for pixel the framebuffer: from the
// window's backing store on the screen (after a paint and after drawing
// through GetDC outside a paint) and from a grab of the widget alone; with
// and without a menu bar above the client area.
void ExpectTheScreenShowsTheFramebuffer(ProbeWin* win) {
    fw::qt::QtWindow* element = fw::qt::WidgetsOf(win->HWindow);
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(element != nullptr && element->client);
    // Takes the window's picture from the screen and cuts out the client area at its offset within
    // the frame. Converting to one pixel format matters because images of different formats do not
    // compare equal.
    auto shownOnScreen = [&] {
        QWidget* top = element->frame->window();
        const QPoint at = element->client->mapTo(top, QPoint(0, 0));
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
        return screen.copy(QRect(at, element->client->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    // Reads the framebuffer through pixel() and takes the colours apart, since a COLORREF has red
    // in its lowest byte and Qt's RGB32 has blue there.
    auto expected = [&] {
        const Framebuffer& fb = Fb(win);
        QImage image(fb.width(), fb.height(), QImage::Format_RGB32);
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) {
                const COLORREF c = fb.pixel(x, y);
                image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        return image;
    };
    const HBRUSH red = CreateSolidBrush(RGB(230, 20, 5));
    const HBRUSH blue = CreateSolidBrush(RGB(10, 40, 250));
    // Rectangles of two colours at different places, so that an offset or swapped colour channels
    // would show. The last one reaches to x = 300, past the right edge of the client area, and
    // must be cut off there.
    for (const auto& [brush, r] :
         {std::pair{red, TRect{5, 5, 60, 40}}, std::pair{blue, TRect{100, 150, 290, 190}},
          std::pair{red, TRect{280, 0, 300, 10}}}) {
        // Each round draws outside any paint, so the screen must follow from the release of the
        // context and the events alone, without an invalidation.
        HDC dc = GetDC(win->HWindow);
        SelectObject(dc, brush);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        ReleaseDC(win->HWindow, dc);
        ProcessPendingEvents();
        ASSERT_EQ(shownOnScreen(), expected()) << r.left << "," << r.top;
    }
    // The repaint erases the rectangles. The screen has to take over the cleared area as well, not
    // only what was drawn.
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    ProcessPendingEvents();
    EXPECT_EQ(shownOnScreen(), expected());
    EXPECT_EQ(element->client->grab().toImage().convertToFormat(QImage::Format_RGB32), expected());
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Framework, TheScreenShowsTheFramebufferExactly) {
    ExpectTheScreenShowsTheFramebuffer(Make("shown"));
    RegisterMenuResource(kTestMenu);
    std::unique_ptr<ProbeWin> win = std::make_unique<ProbeWin>(nullptr, "shown with a menu");
    win->Attr.Menu = LoadMenu("TESTMENU");
    ASSERT_TRUE(win->Create());
    win->Show(sw_ShowNormal);
    ProcessPendingEvents();
    // Makes sure that the menu bar really pushes the client area down. At an offset of 0 the
    // second pass would test nothing new.
    ASSERT_GT(fw::qt::Widgets(*win->Element()).client->y(), 0);
    ExpectTheScreenShowsTheFramebuffer(win.get());
}

// --- Printing ---------------------------------------------------------------------------------

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the bytes of a PDF unchanged. A file that cannot be opened gives an empty
    // string, which then fails the test's checks on the content.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Records the page size it is given and draws a frame.
class FramePrintout : public TPrintout {
public:
    FramePrintout() : TPrintout("Rahmen") {}
    void PrintPage(HDC dc, int page, TPoint size) override {
        pages.push_back(page);
        pageSize = size;
        Rectangle(dc, 0, 0, 200, 100);
    }
    // The area to be printed, in the units PrintPage draws in. The frame drawn there has just this
    // size.
    TPoint PageExtent() override { return {200, 100}; }
    std::vector<int> pages;
    TPoint pageSize{};
};

class Printing : public Framework {
protected:
    void SetUp() override {
        Framework::SetUp();
        // Collects message box texts so that no box waits for a person. The lambda captures the
        // fixture, which is why Framework::TearDown removes the hook.
        SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { messages.push_back(text); });
        // The process id keeps test programs running at the same time from sharing a file. A
        // leftover is removed next, so that a file found later was written by this test.
        path = std::filesystem::temp_directory_path() /
               ("lumvex-framework-" + std::to_string(::getpid()) + ".pdf");
        std::filesystem::remove(path);
    }
    void TearDown() override {
        std::filesystem::remove(path);
        Framework::TearDown();
    }
    std::vector<std::string> messages;
    std::filesystem::path path;
};

TEST_F(Printing, AWindowPrintsOnOnePdfPageThroughItsOwnPaint) {
    ProbeWin* win = Make("print");
    const int paints = win->paints;
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(win, &printout));
    // The page is produced by the window's own Paint, called once for the job, so the count goes
    // up by exactly one.
    EXPECT_EQ(win->paints, paints + 1);
    EXPECT_TRUE(messages.empty());
    const std::string pdf = ReadAll(path);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // The job's title, as the PDF keeps it (UTF-16).
    std::string title = "\xFE\xFF";
    for (char ch : std::string("Screendump"))
        title += std::string(1, '\0') + ch;
    EXPECT_NE(pdf.find(title), std::string::npos);
    // DCTDecode is the PDF name for JPEG data, so its absence shows that no image was stored that
    // way.
    EXPECT_EQ(pdf.find("/DCTDecode"), std::string::npos); // no lossy image
}

TEST_F(Printing, ThePageShowsTheExtentAsLargeAsThePageAllows) {
    TPrinter printer;
    FramePrintout printout;
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(nullptr, &printout));
    EXPECT_EQ(printout.pages, (std::vector<int>{1}));
    // A wide extent on an upright page fills its width; the height is left over.
    EXPECT_EQ(printout.pageSize.x, 200);
    EXPECT_GT(printout.pageSize.y, 100);
}

TEST_F(Printing, AnUnwritableFileIsReportedInGermanAndNothingIsPrinted) {
    ProbeWin* win = Make("print");
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    // The directory does not exist, so the file cannot be created whatever rights the test runs
    // with.
    const std::string bad = "/nonexistent-lumvex-directory/x.pdf";
    PrintNextTo(bad);
    EXPECT_FALSE(printer.Print(win, &printout));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("kann nicht geschrieben werden"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(bad), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(Printing, ACancelledPrintDialogPrintsNothingAndSaysNothing) {
    ProbeWin* win = Make("print");
    const int paints = win->paints;
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    CancelNextPrintDialog();
    // A cancelled dialog gives false just as a failed print does. The empty message list is what
    // tells the two apart.
    EXPECT_FALSE(printer.Print(win, &printout));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(win->paints, paints);
}

// Without its print module the program still runs: printing and the printer
// set-up say in German that printing failed, and nothing is written.
TEST_F(Printing, AMissingPrintModuleIsReportedAndNothingIsPrinted) {
    ProbeWin* win = Make("print");
    UsePrintModule("/nonexistent-lumvex-directory/lumvex-print.so");
    TPrinter printer;
    TWindowPrintout printout("Screendump", win);
    PrintNextTo(path.string());
    const bool printed = printer.Print(win, &printout);
    // Keeps the set-up from waiting for a person, should it open a dialog after all.
    CancelNextPrintDialog();
    printer.Setup(win);
    UsePrintModule("");
    EXPECT_FALSE(printed);
    EXPECT_FALSE(std::filesystem::exists(path));
    // One message comes from Print and one from Setup, both with the same text.
    EXPECT_EQ(messages, std::vector<std::string>(2, "Der Druck ist fehlgeschlagen."));
    // The module is found again, and the same printer object works.
    PrintNextTo(path.string());
    EXPECT_TRUE(printer.Print(win, &printout));
    EXPECT_TRUE(std::filesystem::exists(path));
}

// --- Start-up -------------------------------------------------------------------------------

// Starts an application object without any display.
void StartWithoutDisplay() {
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Static for the same reason as in the fixture: Qt goes on using the argument count and array
    // after the call that received them.
    static int argc = 1;
    static char name[] = "lumvex";
    static char* argv[] = {name, nullptr};
    fw::SetBackend(fw::qt::QtBackend());
    // The constructor is expected to end the process with code 1. If it returned, this function
    // would return too, and EXPECT_EXIT would report a failure.
    TApplication app(argc, argv);
}

// Runs in a fresh process (no Qt application yet).
TEST(FrameworkStart, WithoutAGraphicalSessionTheProgramSaysSoAndEnds) {
    // In this style the child process starts the test program anew and runs just this test. The
    // default style only forks, and the child would inherit whatever Qt state earlier tests had
    // left.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks both the exit code and the text on standard error, so a crash or an exit for some
    // other reason does not pass.
    EXPECT_EXIT(StartWithoutDisplay(), ::testing::ExitedWithCode(1),
                "lumvex: Keine grafische Sitzung gefunden");
}

} // namespace
