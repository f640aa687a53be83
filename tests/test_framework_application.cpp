// The application around its windows: the menu bar built from a menu
// template, command delivery, closing, the main window's screen output, and
// the start without a graphical session.
#include "framework_fixture.h"

namespace {

// --- Menu and closing ---------------------------------------------------------------------

constexpr TMenuItemTemplate kTestFile[] = {
    {"&Neu", kProbeCommand, {}},
    {nullptr, 0, {}},
    {"&Beenden", cm_Exit, {}},
};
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
constexpr TMenuTemplate kTestMenu = {"TESTMENU", kTestBar};

TEST_F(Framework, MenusAreFoundWithoutRegardToCaseAndBuiltIntoAMenuBar) {
    RegisterMenuResource(kTestMenu);
    const HMENU menu = LoadMenu("testMenu");
    EXPECT_NE(menu, 0);
    EXPECT_EQ(LoadMenu("TESTMENU"), menu);
    EXPECT_EQ(LoadMenu("nomenu"), 0);
    EXPECT_EQ(MenuFromHandle(menu), &kTestMenu);

    auto* win = new ProbeWin(nullptr, "menu");
    win->Attr.Menu = menu;
    ASSERT_TRUE(win->Create());
    win->Show(sw_ShowNormal);
    ProcessPendingEvents();
    const HWND h = win->HWindow;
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
    EXPECT_EQ(win->defaults, (std::vector<std::uint16_t>{wm_Command, wm_Command}));
    delete win;
}

// The menu bar's overflow arrow is read without Qt's image plugins; it must
// still be Qt's own icon, size for size and pixel for pixel.
TEST_F(Framework, TheMenuBarOverflowArrowIsQtsOwnIcon) {
    const QStyle* style = QApplication::style();
    const auto* proxy = qobject_cast<const QProxyStyle*>(style);
    const QString name = proxy != nullptr ? proxy->baseStyle()->name() : style->name();
    std::unique_ptr<QStyle> qtStyle(QStyleFactory::create(name));
    ASSERT_NE(qtStyle, nullptr);
    const QIcon ours = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon qts = qtStyle->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(qts.availableSizes().isEmpty());
    EXPECT_EQ(ours.availableSizes(), qts.availableSizes());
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
    win->allowClose = false;
    ChooseMenuCommand(h, cm_Exit);
    fw::qt::Widgets(*win->Element()).frame->close();
    EXPECT_EQ(WindowFromHandle(h), win);
    EXPECT_EQ(win->closeAsks, 2);

    win->allowClose = true;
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
    ASSERT_TRUE(element != nullptr && element->client);
    auto shownOnScreen = [&] {
        QWidget* top = element->frame->window();
        const QPoint at = element->client->mapTo(top, QPoint(0, 0));
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
        return screen.copy(QRect(at, element->client->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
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
    for (const auto& [brush, r] :
         {std::pair{red, TRect{5, 5, 60, 40}}, std::pair{blue, TRect{100, 150, 290, 190}},
          std::pair{red, TRect{280, 0, 300, 10}}}) {
        HDC dc = GetDC(win->HWindow);
        SelectObject(dc, brush);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        ReleaseDC(win->HWindow, dc);
        ProcessPendingEvents();
        ASSERT_EQ(shownOnScreen(), expected()) << r.left << "," << r.top;
    }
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
    ASSERT_GT(fw::qt::Widgets(*win->Element()).client->y(), 0);
    ExpectTheScreenShowsTheFramebuffer(win.get());
}

// --- Start-up -------------------------------------------------------------------------------

// Starts an application object without any display.
void StartWithoutDisplay() {
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "lumvex";
    static char* argv[] = {name, nullptr};
    fw::SetBackend(fw::qt::QtBackend());
    TApplication app(argc, argv);
}

// Runs in a fresh process (no Qt application yet).
TEST(FrameworkStart, WithoutAGraphicalSessionTheProgramSaysSoAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithoutDisplay(), ::testing::ExitedWithCode(1),
                "lumvex: Keine grafische Sitzung gefunden");
}

} // namespace
