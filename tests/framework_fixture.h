// Shared by the framework's window tests: small windows of the tests' own
// that record what reaches them, and the fixture that makes them shown on
// Qt's offscreen platform through the real Qt backend.
#pragma once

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
    // Filled by WMMouse: keys is the message's WParam, x and y are its two LParam halves. The
    // defaulted comparison lets a test compare whole recorded sequences.
    std::uint16_t message, keys;
    std::int16_t x, y;
    bool operator==(const Mouse&) const = default;
};

// Filled by WMSize: kind is the message's WParam, w and h its LParam halves. Both framebuffer
// sizes are -1 if the window had no framebuffer at that moment.
struct Size {
    std::uint16_t kind, w, h;
    int fbW, fbH; // the framebuffer when the message came
    int paintsBefore;
    bool operator==(const Size&) const = default;
};

// A window that records what reaches it.
class ProbeWin : public TWindow {
public:
    // Position and size go into Attr here because Create runs only later, as in Make. The count
    // raised here is lowered by the destructor and must be back at 0 when the fixture ends.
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

    void Paint(HDC dc, TPaintStruct& ps) override {
        ++paints;
        lastPaint = ps.rcPaint;
        if (paintLine) {
            MoveTo(dc, 0, 0);
            LineTo(dc, 5, 0);
        }
        // The changed drawing mode and pen are left in the context on purpose and not restored
        // here, so a test can see what a following paint starts with. The pen must be set before
        // this flag is used.
        if (spoilContext) {
            SetROP2(dc, r2_NotXORPen);
            SelectObject(dc, pen);
        }
    }
    // The base class handles the message first, so the framebuffer size recorded is the one after
    // its handling.
    void WMSize(TMessage& msg) override {
        TWindow::WMSize(msg);
        const Framebuffer* fb = ClientFramebuffer(HWindow);
        sizes.push_back({msg.WParam, msg.LParamLo, msg.LParamHi, fb ? fb->width() : -1,
                         fb ? fb->height() : -1, paints});
    }
    // Both vectors grow by one entry per message, so entry i of paintsAtMouse belongs to entry i
    // of mouse.
    void WMMouse(TMessage& msg) {
        paintsAtMouse.push_back(paints);
        // The casts bring back the sign of coordinates left of or above the client area: 0xFFFF is
        // recorded as -1, not 65535.
        mouse.push_back(
            {msg.Message, msg.WParam, std::int16_t(msg.LParamLo), std::int16_t(msg.LParamHi)});
    }
    void CMProbe(TMessage& msg) { commands.push_back(msg.WParam); }
    void Notified(TMessage& msg) { notes.push_back(msg); }
    bool CanClose() override {
        ++closeAsks;
        return allowClose;
    }
    // Records the message and still passes it on, so the window behaves as it would without the
    // probe.
    void DefaultProcessing(TMessage& msg) override {
        defaults.push_back(msg.Message);
        TWindow::DefaultProcessing(msg);
    }
    // The base class fills the record first; only then can a test's values replace single fields.
    // A negative value keeps what the base class chose, so 0 can still be set as a real style or
    // background.
    void GetWindowClass(TWndClass& wc) override {
        TWindow::GetWindowClass(wc);
        if (classStyle >= 0)
            wc.style = std::uint16_t(classStyle);
        if (background >= 0)
            wc.hbrBackground = std::int16_t(background);
    }

    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;

    static inline int alive = 0;
    // Static because GetWindowClass needs them while the window is being created. They stay in
    // force for later windows too, until a test changes them or SetUp puts them back to -1.
    static inline int classStyle = -1; // the class record of the next window made
    static inline int background = -1;

    int paints = 0;
    TRect lastPaint{};
    bool paintLine = false;
    bool spoilContext = false;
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

constexpr std::uint16_t kProbeCommand = 500;
constexpr std::int16_t kBarId = 70;
constexpr std::int16_t kButtonId = 71;

// The three mouse messages share one handler and are told apart by the recorded message number;
// the bar and the button share Notified in the same way.
const TResponseEntry kProbeBindings[] = {
    {wm_First + wm_Size, &Handler<ProbeWin, &ProbeWin::WMSize>},
    {wm_First + wm_LButtonDown, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {wm_First + wm_MouseMove, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {wm_First + wm_LButtonUp, &Handler<ProbeWin, &ProbeWin::WMMouse>},
    {cm_First + kProbeCommand, &Handler<ProbeWin, &ProbeWin::CMProbe>},
    {id_First + kBarId, &Handler<ProbeWin, &ProbeWin::Notified>},
    {id_First + kButtonId, &Handler<ProbeWin, &ProbeWin::Notified>},
};
// The first member links to TWindow's table, so the probe's entries add to the base class's and do
// not stand alone.
const TResponseTable ProbeWin::Table = {&TWindow::Table, kProbeBindings, std::size(kProbeBindings)};

// Counts destructions of child objects.
class CountedChild : public TWindow {
public:
    // The counter is held by reference and raised in the destructor, so it must outlive the child.
    CountedChild(TWindow* parent, int& counter) : TWindow(parent, "child"), counter_(counter) {}
    ~CountedChild() override { ++counter_; }

private:
    int& counter_;
};

// --- Fixture ----------------------------------------------------------------------------

class Framework : public ::testing::Test {
protected:
    // The static class values outlive a test and are reset first. The backend is set before the
    // application object is made.
    void SetUp() override {
        ProbeWin::classStyle = -1;
        ProbeWin::background = -1;
        fw::SetBackend(fw::qt::QtBackend());
        app_ = std::make_unique<TApplication>(argc_, argv_);
    }
    // Hook and mouse capture go first, then the windows, and the application only after them.
    // Handles are kept, not pointers: each is looked up again here, and deleting a null result
    // does nothing. The last check catches any ProbeWin that was left over.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        ReleaseCapture();
        for (HWND h : made_)
            delete WindowFromHandle(h);
        app_.reset();
        ProcessPendingEvents();
        EXPECT_EQ(ProbeWin::alive, 0);
    }

    // A shown top-level window, events delivered.
    template <class W = ProbeWin, class... A> W* Make(A&&... args) {
        // The window has no parent, so the fixture deletes it through made_. The handle is stored
        // only after Create, which gives the window one. A failed Create is reported but does not
        // stop the test.
        auto* win = new W(nullptr, std::forward<A>(args)...);
        EXPECT_TRUE(win->Create());
        win->Show(sw_ShowNormal);
        ProcessPendingEvents();
        made_.push_back(win->HWindow);
        return win;
    }

    TApplication& App() { return *app_; }
    // Destroyed with the fixture.
    void Keep(const TWindow* win) { made_.push_back(win->HWindow); }

private:
    static inline int argc_ = 1;
    static inline char arg0_[] = "test_framework";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<TApplication> app_;
    std::vector<HWND> made_;
};

// Needs a created window that has a framebuffer, as the pointer is dereferenced without a check.
inline Framebuffer& Fb(const TWindow* win) {
    return *ClientFramebuffer(win->HWindow);
}

} // namespace
