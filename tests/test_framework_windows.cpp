// Window objects through their real widgets: size messages and outer
// geometry, paints and device contexts, mouse capture,
// owned windows under a window manager, and child objects.
#include "framework_fixture.h"

#include "framework/accessible.h"

#include <QBackingStore>
#include <QImage>

namespace {

// A tool window owned by `owner`, at (200, 30), 170 x 100 outside, with a
// system menu, shown with its owner; not created yet.
ProbeWin* NewToolWindow(ProbeWin* owner, const char* title = "tool") {
    auto* tool = new ProbeWin(owner, title, 200, 30, 170, 100);
    tool->Attr.Style |= ws_SysMenu | ws_Visible;
    return tool;
}

// --- Size, geometry, paint ------------------------------------------------------------

TEST_F(Framework, SizeMessagesCarryTheClientSizeAndAttrKeepsTheOuterRectangle) {
    ProbeWin* win = Make("size", 10, 20, 300, 200);
    ASSERT_FALSE(win->sizes.empty());
    const Size first = win->sizes.back();
    EXPECT_EQ(first.kind, sizeNormal);
    EXPECT_EQ(first.w, Fb(win).width());
    EXPECT_EQ(first.h, Fb(win).height());
    EXPECT_LT(first.w, 300); // the frame is outside the client area
    EXPECT_EQ(win->Attr.X, 10);
    EXPECT_EQ(win->Attr.Y, 20);
    EXPECT_EQ(win->Attr.W, 300);
    EXPECT_EQ(win->Attr.H, 200);
    const int frameW = 300 - first.w;
    const int frameH = 200 - first.h;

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
    EXPECT_EQ(win->sizes.back().kind, sizeIconic);
    EXPECT_EQ(win->Attr.W, 300);
    EXPECT_EQ(win->Attr.H, 200);
    ShowWindow(win->HWindow, sw_ShowNormal);
    ProcessPendingEvents();
    EXPECT_EQ(win->sizes.back().kind, sizeNormal);
}

TEST_F(Framework, ResizeRepaintsAllWithRedrawStylesAndOnlyTheNewStripWithout) {
    ProbeWin* redraw = Make("redraw");
    SetClientSize(redraw->HWindow, 200, 100);
    ProcessPendingEvents();
    const int paints = redraw->paints;
    SetClientSize(redraw->HWindow, 260, 100);
    ProcessPendingEvents();
    EXPECT_EQ(redraw->paints, paints + 1);
    EXPECT_EQ(redraw->sizes.back().paintsBefore, paints); // paint after the size message
    const TRect all{0, 0, 260, 100};
    EXPECT_EQ(std::memcmp(&redraw->lastPaint, &all, sizeof all), 0);

    ProbeWin::classStyle = 0;
    ProbeWin* plain = Make("plain");
    SetClientSize(plain->HWindow, 200, 100);
    ProcessPendingEvents();
    Fb(plain).data()[0] = 0xFF123456; // survives a resize without redraw style
    SetClientSize(plain->HWindow, 260, 100);
    ProcessPendingEvents();
    const TRect strip{200, 0, 260, 100};
    EXPECT_EQ(std::memcmp(&plain->lastPaint, &strip, sizeof strip), 0);
    EXPECT_EQ(Fb(plain).pixel(0, 0), 0x123456u);
}

TEST_F(Framework, UpdateWindowPaintsAtOnceAndErasesInTheClassColour) {
    ProbeWin::background = color_BtnFace + 1;
    ProbeWin* win = Make("paint");
    win->paintLine = true;
    const COLORREF grey = RGB(192, 192, 192);
    EXPECT_EQ(GetSysColor(color_BtnFace), grey);
    EXPECT_EQ(GetSysColor(color_ActiveBorder), grey);
    EXPECT_EQ(GetSysColor(color_Window), RGB(255, 255, 255));

    struct Case {
        bool erase, hidden;
        COLORREF spot; // the pixel at (20, 20) after the paint
    } const cases[] = {{true, false, grey}, {false, false, RGB(1, 2, 3)}, {true, true, grey}};
    for (const auto& c : cases) {
        win->Show(c.hidden ? sw_Hide : sw_ShowNormal);
        ProcessPendingEvents();
        Framebuffer& fb = Fb(win);
        fb.data()[20 * fb.width() + 20] = 0xFF030201;
        const int paints = win->paints;
        InvalidateRect(win->HWindow, nullptr, c.erase);
        EXPECT_EQ(win->paints, paints); // nothing yet
        UpdateWindow(win->HWindow);
        EXPECT_EQ(win->paints, paints + 1) << c.erase << c.hidden;
        EXPECT_EQ(fb.pixel(20, 20), c.spot) << c.erase << c.hidden;
        // A fresh context in its default state: black pen, copy mix.
        EXPECT_EQ(fb.pixel(4, 0), RGB(0, 0, 0));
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
    for (int i = 0; i < 3; ++i) {
        InvalidateRect(win->HWindow, nullptr, true);
        UpdateWindow(win->HWindow);
        ProcessPendingEvents();
    }
    EXPECT_EQ(win->paints, paints) << "no paint while nothing reads the pixels";
    // Reading the framebuffer runs the one pending paint, once.
    Fb(win);
    EXPECT_EQ(win->paints, paints + 1);
    Fb(win);
    EXPECT_EQ(win->paints, paints + 1);

    // A mouse message and GetDC find the paint done before they act.
    InvalidateRect(win->HWindow, nullptr, true);
    MousePress(win->HWindow, 10, 10);
    ASSERT_EQ(win->paintsAtMouse.size(), 1u);
    EXPECT_EQ(win->paintsAtMouse[0], paints + 2);
    MouseRelease(win->HWindow, 10, 10);
    InvalidateRect(win->HWindow, nullptr, true);
    const HDC dc = GetDC(win->HWindow);
    EXPECT_EQ(win->paints, paints + 3);
    ReleaseDC(win->HWindow, dc);
    InvalidateRect(win->HWindow, nullptr, true);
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
    for (int i = 0; i < 2; ++i) {
        InvalidateRect(win->HWindow, nullptr, true);
        UpdateWindow(win->HWindow);
        EXPECT_EQ(Fb(win).pixel(2, 0), RGB(0, 0, 0)) << i;
    }
    win->spoilContext = false;
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    EXPECT_TRUE(DeleteObject(red)); // no longer selected anywhere
}

TEST_F(Framework, GetDCDrawsStraightIntoTheFramebufferAndIsRecorded) {
    ProbeWin* win = Make("getdc");
    Recorder recorder;
    SetWindowRecorder(win->HWindow, &recorder);
    const int paints = win->paints;
    HDC dc = GetDC(win->HWindow);
    ASSERT_NE(dc, 0);
    MoveTo(dc, 10, 10);
    LineTo(dc, 30, 10);
    EXPECT_EQ(ReleaseDC(win->HWindow, dc), 1);
    EXPECT_EQ(Fb(win).pixel(15, 10), RGB(0, 0, 0));
    EXPECT_EQ(win->paints, paints);
    EXPECT_EQ(recorder.text(), "MoveTo 10 10\nLineTo 30 10\n");
    // A paint starts the record anew.
    InvalidateRect(win->HWindow, nullptr, true);
    UpdateWindow(win->HWindow);
    EXPECT_EQ(recorder.text(), "");
    SetWindowRecorder(win->HWindow, nullptr);
    EXPECT_EQ(GetDC(0), 0);
    EXPECT_EQ(ReleaseDC(win->HWindow, 0), 0);
}

TEST_F(Framework, EveryGetDCStartsInTheDefaultState) {
    ProbeWin* win = Make("getdc-state");
    const HWND h = win->HWindow;
    const HPEN red = CreatePen(ps_Solid, 3, RGB(255, 0, 0));
    HDC dc = GetDC(h);
    SelectObject(dc, red);
    SetROP2(dc, r2_NotXORPen);
    MoveTo(dc, 50, 50);
    ReleaseDC(h, dc); // left as it was: the next context starts afresh
    EXPECT_TRUE(DeleteObject(red));
    InvalidateRect(h, nullptr, true);
    UpdateWindow(h);
    dc = GetDC(h);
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
    auto mark = [h](std::int16_t x) {
        HDC dc = GetDC(h);
        SetROP2(dc, r2_NotXORPen);
        MoveTo(dc, x, 5);
        LineTo(dc, std::int16_t(x + 20), 5);
        ReleaseDC(h, dc);
    };
    mark(10); // the first context and the first screen update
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
    MouseMove(a->HWindow, -7, 5);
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
    EXPECT_EQ(SetCapture(b->HWindow), 0);
    MouseMove(a->HWindow, 450, 340);
    EXPECT_TRUE(a->mouse.empty());
    ASSERT_EQ(b->mouse.size(), 1u);
    const Framebuffer& fbA = Fb(a);
    const int dx = b->Attr.X - a->Attr.X;
    const int dy =
        (b->Attr.Y + b->Attr.H - Fb(b).height()) - (a->Attr.Y + a->Attr.H - fbA.height());
    EXPECT_EQ(b->mouse[0].x, 450 - dx);
    EXPECT_EQ(b->mouse[0].y, 340 - dy);
    ReleaseCapture();
    MouseMove(a->HWindow, 3, 4);
    EXPECT_EQ(a->mouse.size(), 1u);
    EXPECT_EQ(b->mouse.size(), 1u);
}

// --- The read-out beside the pointer ------------------------------------------------------

// A tool tip of its own outside the client area that takes no focus: 12
// pixels right of and below the point, on the other side where the screen
// ends, never beyond it; a screen reader reads its lines; hiding it hides it.
TEST_F(Framework, APointerNoteStandsBesideThePointAndInsideTheScreen) {
    ProbeWin* a = Make("a", 0, 0, 400, 300);
    const std::vector<fw::PointerNoteLine> lines{{"\xCE\xBB = 1", RGB(0, 0, 0)},
                                                 {"3000 K: 2", RGB(255, 0, 0)}};
    fw::ShowPointerNote(a->HWindow, {50, 60}, lines);
    fw::qt::QtWindow* widgets = fw::qt::WidgetsOf(a->HWindow);
    ASSERT_NE(widgets, nullptr);
    QWidget* note = widgets->pointerNote;
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->isWindow());
    EXPECT_EQ(note->windowType(), Qt::ToolTip);
    EXPECT_TRUE(note->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(note->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(note->pos(), widgets->client->mapToGlobal(QPoint(62, 72)));
    EXPECT_EQ(note->accessibleName(), QString::fromUtf8("\xCE\xBB = 1; 3000 K: 2"));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint corner = widgets->client->mapFromGlobal(screen.bottomRight() - QPoint(2, 2));
    fw::ShowPointerNote(a->HWindow, {std::int16_t(corner.x()), std::int16_t(corner.y())}, lines);
    const QPoint global = screen.bottomRight() - QPoint(2, 2);
    EXPECT_EQ(note->geometry().right(), global.x() - 12 - 1);
    EXPECT_EQ(note->geometry().bottom(), global.y() - 12 - 1);
    EXPECT_TRUE(screen.contains(note->geometry()));

    fw::HidePointerNote(a->HWindow);
    EXPECT_FALSE(note->isVisible());
}

// What the screen has of a window of its own once Qt has painted it: its
// backing store, where that is an image in memory.
QImage OnScreen(QWidget* window) {
    ProcessPendingEvents();
    QPaintDevice* store = window->backingStore()->paintDevice();
    if (store == nullptr || store->devType() != QInternal::Image)
        return {};
    return static_cast<QImage*>(store)->copy(0, 0, window->width(), window->height());
}

// The pop-up's pixels are those of its lines as they are now: after lines
// that changed, some of them or in colour only, and after lines shown
// before, it looks as a pop-up that shows them first, and its size follows
// the longest line.
TEST_F(Framework, APointerNoteShowsItsCurrentLinesWhateverItShowedBefore) {
    using Lines = std::vector<fw::PointerNoteLine>;
    const Lines first{
        {"\xCE\xBB = 0,502 \xC2\xB7 1000 nm (502 nm)", RGB(0, 0, 0)},
        {"Strahldichte = 26,9 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)", 0},
        {"5000 K: 1210 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)", RGB(255, 0, 0)},
        {"3000 K: 26,0 \xC2\xB7 10 W/(m\xC2\xB2\xC2\xB7nm\xC2\xB7sr)", RGB(0, 0, 255)}};
    Lines second = first;
    second[0].utf8Text = "\xCE\xBB = 0,5 \xC2\xB7 1000 nm (5 nm)";
    second[3].colour = RGB(0, 128, 0);
    Lines shorter(first.begin(), first.begin() + 2);
    shorter[1].utf8Text = "Strahldichte = 1 \xC2\xB7 10 W";

    // What a pop-up of its own shows for `lines` first.
    const auto fresh = [&](const Lines& lines) {
        ProbeWin* other = Make("fresh", 0, 0, 400, 300);
        fw::ShowPointerNote(other->HWindow, {50, 60}, lines);
        return OnScreen(fw::qt::WidgetsOf(other->HWindow)->pointerNote);
    };
    ProbeWin* a = Make("a", 0, 0, 400, 300);
    QWidget* note = nullptr;
    const auto shown = [&](const Lines& lines) {
        fw::ShowPointerNote(a->HWindow, {50, 60}, lines);
        note = fw::qt::WidgetsOf(a->HWindow)->pointerNote;
        return OnScreen(note);
    };
    const QImage firstImage = shown(first);
    ASSERT_FALSE(firstImage.isNull());
    EXPECT_EQ(firstImage, fresh(first));
    const QImage secondImage = shown(second);
    EXPECT_NE(secondImage, firstImage);
    EXPECT_EQ(secondImage, fresh(second));
    EXPECT_EQ(shown(shorter), fresh(shorter));
    EXPECT_LT(note->width(), firstImage.width());
    EXPECT_EQ(note->height(), firstImage.height() / 2 + 4);
    EXPECT_EQ(shown(first), firstImage);
    if (const char* keep = std::getenv("LUMVEX_NOTE_PNG"))
        firstImage.save(QString::fromUtf8(keep));
}

// --- Owned windows under a window manager ------------------------------------------------

// A window manager reads the owner link when a window is mapped: an owned
// window made visible before its owner is shown waits for the owner.
TEST_F(Framework, AnOwnedWindowIsShownOnlyAfterItsOwner) {
    auto* owner = new ProbeWin(nullptr, "owner", 0, 0, 400, 300);
    auto* tool = NewToolWindow(owner);
    ASSERT_TRUE(owner->Create());
    Keep(owner);
    ProcessPendingEvents();
    EXPECT_FALSE(IsWindowVisible(tool->HWindow));
    owner->Show(sw_ShowNormal);
    EXPECT_FALSE(IsWindowVisible(tool->HWindow)); // not before the owner's map request
    ProcessPendingEvents();
    EXPECT_TRUE(IsWindowVisible(tool->HWindow));
    // Hidden before its owner came up, it stays hidden.
    auto* second = new ProbeWin(nullptr, "owner 2", 0, 0, 400, 300);
    auto* hidden = NewToolWindow(second, "tool 2");
    ASSERT_TRUE(second->Create());
    Keep(second);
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
    auto* tool = NewToolWindow(owner);
    ASSERT_TRUE(tool->Create());
    ProcessPendingEvents();
    const auto client = [&] { return fw::qt::Widgets(*tool->Element()).client->size(); };
    EXPECT_EQ(client(), QSize(168, 79));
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
    new CountedChild(parent, destroyed);
    auto* third = new CountedChild(parent, destroyed);
    ASSERT_EQ(parent->Children().size(), 3u);
    ASSERT_TRUE(parent->Create());
    const HWND firstHandle = first->HWindow;
    EXPECT_NE(firstHandle, 0); // made with the parent
    delete first;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(WindowFromHandle(firstHandle), nullptr);
    ASSERT_EQ(parent->Children().size(), 2u);
    EXPECT_EQ(parent->Children().back().get(), third);
    const HWND parentHandle = parent->HWindow;
    delete parent;
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(WindowFromHandle(parentHandle), nullptr);
}

TEST_F(Framework, AnOwnedWindowIsAFixedToolWindowOverItsOwner) {
    ProbeWin* owner = Make("owner", 0, 0, 400, 300);
    auto* tool = NewToolWindow(owner);
    ASSERT_TRUE(tool->Create());
    ProcessPendingEvents();
    EXPECT_TRUE(IsWindowVisible(tool->HWindow));
    fw::qt::QtWindow* element = fw::qt::WidgetsOf(tool->HWindow);
    ASSERT_NE(element, nullptr);
    QWidget* frame = element->frame;
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->windowType(), Qt::Tool);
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
    frame->close();
    EXPECT_EQ(tool->closeAsks, 1);
    EXPECT_EQ(owner->Children().size(), 1u);
    tool->allowClose = true;
    frame->close();
    EXPECT_TRUE(owner->Children().empty());
}

} // namespace
