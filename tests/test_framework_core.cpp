// The framework's core without any toolkit: the dialog keyboard rules on
// control snapshots, dialog units, and the paint cycle, size rules, dialog
// model and menu delivery on a small fake backend that keeps windows and
// dialogs as data.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/application.h"
#include "framework/backend.h"
#include "framework/dialog.h"
#include "framework/dialog_keys.h"
#include "framework/element.h"
#include "framework/geometry.h"
#include "framework/printer.h"
#include "framework/resource.h"
#include "framework/window.h"

bool operator==(const TPoint& a, const TPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

using K = TControlKind;
using fw::KeyControl;

// --- Keyboard rules -------------------------------------------------------------------

// Group 0: two push buttons with tab stops; group 1: three radio buttons
// without tab stops (the second checked); group 2: a default button with a
// tab stop and a disabled radio button; group 3: a group box.
const std::vector<KeyControl> kControls = {
    {K::PushButton, 0, true, true, false},        // 0
    {K::PushButton, 0, true, true, false},        // 1
    {K::AutoRadioButton, 1, false, true, false},  // 2
    {K::AutoRadioButton, 1, false, true, true},   // 3
    {K::AutoRadioButton, 1, false, true, false},  // 4
    {K::DefPushButton, 2, true, true, false},     // 5
    {K::AutoRadioButton, 2, false, false, false}, // 6 (cannot take the focus)
    {K::GroupBox, 3, false, false, false},        // 7
};

TEST(DialogKeys, TabStopsAreTheTabStyleControlsAndEachRadioGroupAtItsCheckedButton) {
    EXPECT_EQ(fw::TabStops(kControls), (std::vector<std::size_t>{0, 1, 3, 5}));
    std::vector<KeyControl> unchecked = kControls;
    unchecked[3].checked = false;
    EXPECT_EQ(fw::TabStops(unchecked), (std::vector<std::size_t>{0, 1, 2, 5}));
}

TEST(DialogKeys, TabAndShiftTabGoRoundTheStops) {
    struct Case {
        std::ptrdiff_t from;
        bool forward;
        std::size_t to;
    } const cases[] = {
        {-1, true, 0}, {-1, false, 5}, {0, true, 1},  {1, true, 3},  {4, true, 5},
        {5, true, 0},  {0, false, 5},  {3, false, 1}, {6, false, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::NextTabStop(kControls, c.from, c.forward), c.to)
            << "from " << c.from << (c.forward ? " forward" : " back");
    EXPECT_EQ(
        fw::NextTabStop(std::vector<KeyControl>{{K::GroupBox, 0, false, false, false}}, -1, true),
        std::nullopt);
}

// A group of three tells the directions apart: in a group of two, the next
// and the previous control are the same one.
TEST(DialogKeys, ArrowsMoveWithinTheGroupBothWaysAndWrap) {
    struct Case {
        std::size_t from;
        bool forward;
        std::optional<std::size_t> to;
    } const cases[] = {
        {2, true, 3},
        {3, true, 4},
        {4, true, 2}, // Down/Right, wrapping
        {4, false, 3},
        {3, false, 2},
        {2, false, 4}, // Up/Left, wrapping
        {0, false, 1},
        {1, true, 0},            // two buttons
        {5, true, std::nullopt}, // the other one cannot take the focus
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::NextInGroup(kControls, c.from, c.forward), c.to)
            << "from " << c.from << (c.forward ? " forward" : " back");
}

TEST(DialogKeys, EnterPicksTheFocusedPushButtonElseTheDefaultElseOk) {
    EXPECT_EQ(fw::EnterTarget(kControls, 1), 1u);
    EXPECT_EQ(fw::EnterTarget(kControls, 3), 5u);
    EXPECT_EQ(fw::EnterTarget(kControls, -1), 5u);
    std::vector<KeyControl> noDefault(kControls.begin(), kControls.begin() + 5);
    EXPECT_EQ(fw::EnterTarget(noDefault, 3), std::nullopt);
    // A disabled (or hidden) default button is not clicked.
    std::vector<KeyControl> disabledDefault = kControls;
    disabledDefault[5].canFocus = false;
    EXPECT_EQ(fw::EnterTarget(disabledDefault, 3), std::nullopt);
    EXPECT_EQ(fw::EnterTarget(disabledDefault, -1), std::nullopt);
}

TEST(DialogUnits, FourUnitsAreOneCharacterWidthEightOneHeightRoundedHalfToEven) {
    // "A..Za..z" 364 pixels wide: (364 / 26 + 1) / 2 = 7.
    const fw::DialogUnits units = fw::DialogUnits::FromMetrics(364, 20);
    EXPECT_EQ(units.baseX, 7);
    EXPECT_EQ(units.baseY, 20);
    EXPECT_EQ(units.X(2), 4);  // 3.5
    EXPECT_EQ(units.X(6), 10); // 10.5
    EXPECT_EQ(units.X(8), 14);
    EXPECT_EQ(units.Y(2), 5);  // 5.0
    EXPECT_EQ(units.Y(3), 8);  // 7.5
    EXPECT_EQ(units.Y(5), 12); // 12.5
}

// A fixed-size window keeps its classic client area whatever the real frame;
// a resizable one's outer size includes the real frame.
// A task posted while the queue runs still runs in that run, after the
// tasks before it; the headless driver's loop stops on a run with nothing.
TEST(TaskQueue, RunsInPostedOrderIncludingTasksPostedMeanwhile) {
    fw::TaskQueue queue;
    EXPECT_FALSE(queue.RunAll());
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] { order.push_back(3); });
    });
    queue.Post([&] { order.push_back(2); });
    EXPECT_TRUE(queue.RunAll());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.RunAll());
}

TEST(WindowGeometry, OuterSizeAndSizeInsideTheFrameByFrameKind) {
    const fw::FrameMargins real{4, 38, 4, 4};
    struct Case {
        std::uint32_t style;
        std::int16_t w, h;
        TPoint inner;
    } const cases[] = {
        {0, 170, 100, {168, 79}},                   // fixed: classic 1/20/1/1
        {ws_ThickFrame, 640, 480, {632, 438}},      // resizable: the real frame
        {0, 0, 0, fw::kDefaultInnerSize},           // no size given
        {ws_ThickFrame, 5, 5, {1, 1}},              // smaller than the frame
        {ws_OverlappedWindow, -3, 480, {400, 438}}, // a width that is none
    };
    for (const Case& c : cases) {
        TWindow window(nullptr, "geometry");
        window.Attr.Style = c.style;
        window.Attr.W = c.w;
        window.Attr.H = c.h;
        const TPoint inner = fw::InnerSizeFor(window, real);
        EXPECT_EQ(inner, c.inner) << c.style << " " << c.w << "x" << c.h;
        if (c.w > 8 && c.h > 42) {
            EXPECT_EQ(fw::OuterSizeFor(window, inner, real), (TPoint{c.w, c.h}));
        }
    }
}

// --- A fake backend ---------------------------------------------------------------------

class FakeWindow : public fw::NativeWindow {
public:
    explicit FakeWindow(WindowElement& element) : element_(element) {}
    void SetHandle(HWND handle) override { this->handle = handle; }
    void Show(std::int16_t cmd) override { shown = cmd != sw_Hide; }
    bool IsVisible() const override { return shown; }
    std::uint16_t State() const override { return state; }
    TRect OuterRect() const override { return outer; }
    TPoint OuterSize() const override {
        return {std::int16_t(outer.right - outer.left), std::int16_t(outer.bottom - outer.top)};
    }
    void ApplyOuterGeometry(bool move, bool size) override {
        const TWindowAttr& a = element_.owner.Attr;
        if (move)
            outer = {a.X, a.Y, std::int16_t(a.X + outer.right - outer.left),
                     std::int16_t(a.Y + outer.bottom - outer.top)};
        if (size) {
            outer.right = std::int16_t(outer.left + a.W);
            outer.bottom = std::int16_t(outer.top + a.H);
            // A frame of 2 pixels around the client area.
            client = {std::int16_t(std::max(a.W - 4, 0)), std::int16_t(std::max(a.H - 4, 0))};
        }
        fw::SyncClientSize(element_);
    }
    void Raise() override {}
    TPoint ClientSize() const override { return client; }
    void UpdateClient(std::span<const TRect> rects) override {
        if (shown)
            updates.insert(updates.end(), rects.begin(), rects.end());
    }

    // The person resizes the window's client area.
    void Resize(std::int16_t w, std::int16_t h) {
        client = {w, h};
        fw::SyncClientSize(element_);
    }

    HWND handle = 0;
    bool shown = false;
    std::uint16_t state = sizeNormal;
    TRect outer{};
    TPoint client{0, 0};
    std::vector<TRect> updates;

private:
    WindowElement& element_;
};

class FakeDialog : public fw::NativeDialog {
public:
    explicit FakeDialog(WindowElement& element) : element_(element) {
        shownChecked.assign(element.controls.size(), false);
    }
    void SetHandle(HWND) override {}
    void Show(std::int16_t) override {}
    bool IsVisible() const override { return running; }
    std::uint16_t State() const override { return sizeNormal; }
    TRect OuterRect() const override { return {}; }
    TPoint OuterSize() const override { return {0, 0}; }
    void ApplyOuterGeometry(bool, bool) override {}
    void Raise() override {}
    TPoint ClientSize() const override { return {0, 0}; }
    void UpdateClient(std::span<const TRect>) override {}
    // The modal run: the posted tasks (the observer) run, then the script.
    void RunModal() override;
    void EndModal() override { running = false; }
    bool CanFocusControl(std::size_t i) const override {
        return element_.controls[i].item->kind != K::GroupBox;
    }
    std::ptrdiff_t FocusedControl() const override { return focus; }
    void FocusControl(std::size_t i, bool) override { focus = std::ptrdiff_t(i); }
    void ClickControl(std::size_t i) override {
        if (element_.controls[i].item->kind == K::AutoRadioButton)
            fw::ChooseRadio(element_, i);
        fw::NotifyDialog(element_, element_.controls[i].item->id);
    }
    void ShowChecked(std::size_t i, bool checked) override { shownChecked[i] = checked; }

    bool running = false;
    std::ptrdiff_t focus = -1;
    std::vector<bool> shownChecked;

private:
    WindowElement& element_;
};

class FakeBackend : public fw::Backend {
public:
    void Start(int&, char**) override {}
    void SetApplicationName(const std::string&) override {}
    std::unique_ptr<fw::NativeWindow> MakeWindow(WindowElement& element) override {
        return std::make_unique<FakeWindow>(element);
    }
    std::unique_ptr<fw::NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar&) override {
        return std::make_unique<FakeWindow>(element);
    }
    std::unique_ptr<fw::NativeWindow> MakeButton(WindowElement& element, TButton&) override {
        return std::make_unique<FakeWindow>(element);
    }
    std::unique_ptr<fw::NativeDialog> MakeDialog(WindowElement& element,
                                                 const TDialogTemplate&) override {
        return std::make_unique<FakeDialog>(element);
    }
    int RunEventLoop() override { return 0; }
    void QuitEventLoop(int) override {}
    void Post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void DeletePending() override {}
    TWindow* FocusedWindow() override { return focused; }
    void MessageBox(HWND, const std::string& text, const std::string&, bool) override {
        messages.push_back(text);
    }
    std::unique_ptr<fw::PrintDestination> MakePrintDestination() override { return nullptr; }

    void RunTasks() {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.erase(tasks.begin());
            task();
        }
    }

    std::vector<std::function<void()>> tasks;
    TWindow* focused = nullptr;
    std::vector<std::string> messages;
    std::function<void(FakeDialog&)> dialogScript;
};

FakeBackend gBackend;

void FakeDialog::RunModal() {
    running = true;
    gBackend.RunTasks();
    if (running && gBackend.dialogScript)
        gBackend.dialogScript(*this);
    running = false;
}

FakeWindow& Native(const TWindow& window) {
    return static_cast<FakeWindow&>(*window.Element()->native);
}

// A window that counts its paints and size messages and binds two commands.
class Probe : public TWindow {
public:
    using TWindow::TWindow;
    void Paint(HDC, TPaintStruct& ps) override { painted.push_back(ps.rcPaint); }
    void WMSize(TMessage& msg) override {
        TWindow::WMSize(msg);
        sizes.push_back({std::int16_t(msg.LParamLo), std::int16_t(msg.LParamHi)});
    }
    void CMOne(TMessage&) { commands.push_back(1); }
    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;
    std::vector<TRect> painted;
    std::vector<TPoint> sizes;
    std::vector<int> commands;
};
const TResponseEntry kProbeBindings[] = {
    {wm_First + wm_Size, &Handler<Probe, &Probe::WMSize>},
    {cm_First + 1, &Handler<Probe, &Probe::CMOne>},
};
const TResponseTable Probe::Table = {&TWindow::Table, kProbeBindings, std::size(kProbeBindings)};

class Core : public ::testing::Test {
protected:
    void SetUp() override {
        fw::SetBackend(gBackend);
        app_ = std::make_unique<TApplication>(argc_, argv_);
        gBackend.focused = nullptr;
        gBackend.dialogScript = nullptr;
    }
    void TearDown() override { app_.reset(); }

    // A shown top-level window of outer size w x h.
    std::unique_ptr<Probe> Make(std::int16_t w, std::int16_t h, std::uint32_t style = 0) {
        auto win = std::make_unique<Probe>(nullptr, "probe");
        win->Attr.Style |= style;
        win->Attr.W = w;
        win->Attr.H = h;
        EXPECT_TRUE(win->Create());
        win->Show(sw_ShowNormal);
        return win;
    }

    std::unique_ptr<TApplication> app_;
    static inline int argc_ = 1;
    static inline char arg0_[] = "test_framework_core";
    static inline char* argv_[] = {arg0_, nullptr};
};

// --- Paint cycle and size rules -----------------------------------------------------------

TEST_F(Core, TheFirstSizeMessageCarriesTheClientSizeAndAttrKeepsTheOuterSize) {
    auto win = Make(100, 80);
    EXPECT_EQ(win->sizes, (std::vector<TPoint>{{96, 76}}));
    EXPECT_EQ(ClientFramebuffer(win->HWindow)->width(), 96);
    Native(*win).Resize(50, 40);
    EXPECT_EQ(win->sizes.back(), (TPoint{50, 40}));
    // Attr follows the outer rectangle only in the normal state.
    EXPECT_EQ(win->Attr.W, 100);
    Native(*win).state = sizeFullScreen;
    Native(*win).outer = {0, 0, 300, 200};
    Native(*win).Resize(296, 196);
    EXPECT_EQ(win->Attr.W, 100);
}

TEST_F(Core, InvalidationsUniteClippedAndOnePaintCoversThem) {
    auto win = Make(104, 84); // client 100 x 80
    UpdateWindow(win->HWindow);
    win->painted.clear();
    const TRect a{10, 10, 20, 20};
    const TRect b{90, 70, 200, 200}; // reaches out of the client area
    InvalidateRect(win->HWindow, &a, false);
    InvalidateRect(win->HWindow, &b, false);
    UpdateWindow(win->HWindow);
    EXPECT_EQ(win->painted, (std::vector<TRect>{{10, 10, 100, 80}}));
    UpdateWindow(win->HWindow); // nothing pending: no paint
    EXPECT_EQ(win->painted.size(), 1u);
}

// Without the class's redraw styles the old pixels stay and only the
// uncovered strips are painted; with them the whole area is.
TEST_F(Core, AGrowingClientRepaintsWholeOrOnlyTheUncoveredStripsByClassStyle) {
    class NoRedraw : public Probe {
    public:
        using Probe::Probe;
        void GetWindowClass(TWndClass& wc) override {
            Probe::GetWindowClass(wc);
            wc.style = 0;
        }
    };
    auto plain = std::make_unique<NoRedraw>(nullptr, "strips");
    plain->Attr.W = 24;
    plain->Attr.H = 24;
    ASSERT_TRUE(plain->Create());
    plain->Show(sw_ShowNormal);
    UpdateWindow(plain->HWindow);
    plain->painted.clear();
    Native(*plain).Resize(30, 25);
    UpdateWindow(plain->HWindow);
    EXPECT_EQ(plain->painted, (std::vector<TRect>{{0, 0, 30, 25}})); // union of both strips
    Native(*plain).Resize(30, 40);
    UpdateWindow(plain->HWindow);
    EXPECT_EQ(plain->painted.back(), (TRect{0, 25, 30, 40}));

    auto redraw = Make(24, 24);
    UpdateWindow(redraw->HWindow);
    redraw->painted.clear();
    Native(*redraw).Resize(20, 40); // narrower but taller: all of it
    UpdateWindow(redraw->HWindow);
    EXPECT_EQ(redraw->painted, (std::vector<TRect>{{0, 0, 20, 40}}));
}

TEST_F(Core, APaintErasesInTheClassBackgroundAndHandsTheAreaToTheScreen) {
    auto win = Make(24, 24); // client 20 x 20, background the window colour
    Framebuffer& fb = *ClientFramebuffer(win->HWindow);
    UpdateWindow(win->HWindow);
    fb.fill(RGB(1, 2, 3));
    (void)fb.takeDirty(); // as if that reached the screen
    Native(*win).updates.clear();
    const TRect r{5, 5, 10, 10};
    InvalidateRect(win->HWindow, &r, true);
    UpdateWindow(win->HWindow);
    EXPECT_EQ(fb.pixel(5, 5), GetSysColor(color_Window));
    EXPECT_EQ(fb.pixel(9, 9), GetSysColor(color_Window));
    EXPECT_EQ(fb.pixel(10, 10), RGB(1, 2, 3));
    ASSERT_FALSE(Native(*win).updates.empty());
    EXPECT_EQ(Native(*win).updates.back(), r);
}

// Every pixel of the erased area takes the background and no other pixel
// changes: the whole client, an inner box, and a strip of whole rows at
// the bottom (one run of words in the buffer).
TEST_F(Core, TheEraseCoversItsAreaToTheLastRowAndNothingElse) {
    auto win = Make(24, 24); // client 20 x 20
    Framebuffer& fb = *ClientFramebuffer(win->HWindow);
    UpdateWindow(win->HWindow);
    const TRect whole{0, 0, 20, 20};
    const TRect areas[] = {whole, {5, 5, 10, 10}, {0, 14, 20, 20}, {0, 0, 20, 1}};
    for (const TRect& area : areas) {
        fb.fill(RGB(1, 2, 3));
        InvalidateRect(win->HWindow, area == whole ? nullptr : &area, true);
        UpdateWindow(win->HWindow);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside =
                    x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                ASSERT_EQ(fb.pixel(x, y), inside ? GetSysColor(color_Window) : RGB(1, 2, 3))
                    << "at " << x << "," << y << " erasing " << area.left << "," << area.top << ","
                    << area.right << "," << area.bottom;
            }
    }
}

// --- Message binding ----------------------------------------------------------------------

// Binds command 2 and takes over its base's command 1; counts what reaches
// the framework's default processing.
class Derived : public Probe {
public:
    using Probe::Probe;
    void CMDerived(TMessage&) { derived.push_back(1); }
    void DefaultProcessing(TMessage& msg) override {
        defaults.push_back(msg.Message);
        Probe::DefaultProcessing(msg);
    }
    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;
    std::vector<int> derived;
    std::vector<std::uint16_t> defaults;
};
const TResponseEntry kDerivedBindings[] = {
    {cm_First + 1, &Handler<Derived, &Derived::CMDerived>},
    {cm_First + 2, &Handler<Derived, &Derived::CMDerived>},
};
const TResponseTable Derived::Table = {&Probe::Table, kDerivedBindings,
                                       std::size(kDerivedBindings)};

TEST(MessageBinding, DispatchWalksTheTablesFromTheClassToItsBasesThenDefaultProcessing) {
    Derived win(nullptr, "dispatch"); // binding needs no element
    struct Case {
        std::uint16_t index;
        std::size_t base, derived, defaults;
    } const cases[] = {
        {cm_First + 1, 0, 1, 0},      // the derived binding wins over the base's
        {cm_First + 2, 0, 1, 0},      // bound in the derived class only
        {cm_First + 3, 0, 0, 1},      // bound nowhere
        {wm_First + 0x0100, 0, 0, 1}, // an unbound window message
        {id_First + 1, 0, 0, 1},      // the same number as a control id
    };
    for (const Case& c : cases) {
        win.commands.clear();
        win.derived.clear();
        win.defaults.clear();
        TMessage msg;
        msg.Message = 0x0111;
        win.Dispatch(c.index, msg);
        EXPECT_EQ(win.commands.size(), c.base) << c.index;
        EXPECT_EQ(win.derived.size(), c.derived) << c.index;
        EXPECT_EQ(win.defaults.size(), c.defaults) << c.index;
    }
    // The base's own binding is found in its table; TWindow's through every table.
    Probe base(nullptr, "base");
    TMessage msg;
    base.Dispatch(cm_First + 1, msg);
    EXPECT_EQ(base.commands, (std::vector<int>{1}));
    EXPECT_EQ(FindHandler(TWindow::Table, cm_First + 1), nullptr);
    EXPECT_NE(FindHandler(Derived::Table, cm_First + cm_Exit), nullptr);
}

// --- Menu delivery ------------------------------------------------------------------------

TEST_F(Core, AMenuCommandGoesToTheFocusedWindowInsideTheMenusWindowThenUpItsParents) {
    auto owner = Make(100, 100);
    auto* inner = new Probe(owner.get(), "inner"); // owned by `owner`
    auto other = Make(100, 100);
    gBackend.focused = inner;
    fw::DeliverMenuCommand(*owner, 1);
    EXPECT_EQ(inner->commands, (std::vector<int>{1}));
    EXPECT_TRUE(owner->commands.empty());
    gBackend.focused = other.get(); // not inside the menu's window
    fw::DeliverMenuCommand(*owner, 1);
    EXPECT_EQ(owner->commands, (std::vector<int>{1}));
    EXPECT_TRUE(other->commands.empty());
}

// --- Dialog model and keys ----------------------------------------------------------------

constexpr TDialogItemTemplate kItems[] = {
    {1, "Ok", K::PushButton, false, true, 0, 0, 10, 10},
    {2, "Abbruch", K::PushButton, false, true, 0, 0, 10, 10},
    {11, "eins", K::AutoRadioButton, true, false, 0, 0, 10, 10},
    {12, "zwei", K::AutoRadioButton, false, false, 0, 0, 10, 10},
    {13, "drei", K::AutoRadioButton, false, false, 0, 0, 10, 10},
    {21, "rot", K::AutoRadioButton, true, false, 0, 0, 10, 10},
};
constexpr TDialogTemplate kDialog = {"COREDIAL", "Kern", "Arial", 8, true, 0, 0, 50, 50, kItems};

WindowElement& ElementOfDialog(TDialog& d) {
    return *d.Element();
}

TEST_F(Core, ArrowsChooseWithinTheGroupAndEnterWithoutDefaultIsOk) {
    RegisterDialogResource(kDialog);
    auto owner = Make(100, 100);
    std::vector<std::int16_t> seen;
    auto* dialog = new TDialog(owner.get(), "COREDIAL");
    std::vector<std::vector<std::int16_t>> checked;
    gBackend.dialogScript = [&](FakeDialog& native) {
        WindowElement& e = ElementOfDialog(*dialog);
        auto state = [&] {
            std::vector<std::int16_t> ids;
            for (std::int16_t id : {11, 12, 13, 21})
                if (IsDlgButtonChecked(dialog->HWindow, id))
                    ids.push_back(id);
            return ids;
        };
        dialog->SendDlgItemMsg(11, bm_SetCheck, 1, 0);
        dialog->SendDlgItemMsg(21, bm_SetCheck, 1, 0);
        native.FocusControl(2, true); // "eins"
        EXPECT_TRUE(fw::HandleDialogKey(e, fw::DialogKey::Up));
        seen.push_back(e.controls[std::size_t(native.FocusedControl())].item->id);
        checked.push_back(state());
        EXPECT_TRUE(fw::HandleDialogKey(e, fw::DialogKey::Left));
        seen.push_back(e.controls[std::size_t(native.FocusedControl())].item->id);
        checked.push_back(state());
        EXPECT_EQ(native.shownChecked, (std::vector<bool>{false, false, false, true, false, true}));
        EXPECT_TRUE(fw::HandleDialogKey(e, fw::DialogKey::Enter)); // no default button: Ok
    };
    EXPECT_EQ(app_->ExecDialog(dialog), id_Ok);
    EXPECT_EQ(seen, (std::vector<std::int16_t>{13, 12}));
    EXPECT_EQ(checked, (std::vector<std::vector<std::int16_t>>{{13, 21}, {12, 21}}));
}

TEST_F(Core, AnArrowWithoutAFocusedControlIsLeftToTheBackend) {
    RegisterDialogResource(kDialog);
    auto owner = Make(100, 100);
    auto* dialog = new TDialog(owner.get(), "COREDIAL");
    gBackend.dialogScript = [&](FakeDialog& native) {
        native.focus = -1;
        EXPECT_FALSE(fw::HandleDialogKey(ElementOfDialog(*dialog), fw::DialogKey::Down));
        EXPECT_TRUE(fw::HandleDialogKey(ElementOfDialog(*dialog), fw::DialogKey::Escape));
    };
    EXPECT_EQ(app_->ExecDialog(dialog), id_Cancel);
}

} // namespace
