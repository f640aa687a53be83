// The scroll bar and the push button as real Qt controls: actions from the
// mouse, the keyboard and the wheel, range and position, and the default
// button.
#include "framework_fixture.h"

namespace {

// --- Scroll bar and button -------------------------------------------------------------

class Controls : public Framework {
protected:
    // The bar and the button get no Create call of their own. They are constructed with the host
    // as parent first, so that host->Create() can bring up all three elements, which the tests
    // then reach through Element().
    void SetUp() override {
        Framework::SetUp();
        host = new ProbeWin(nullptr, "host");
        bar = new TScrollBar(host, kBarId, 10, 10, 140, 16, true);
        button = new TButton(host, kButtonId, "&Zeichnen", 10, 40, 100, 23, true);
        ASSERT_TRUE(host->Create());
        host->Show(sw_ShowNormal);
        ProcessPendingEvents();
        // These numbers give the expected positions below: a line from 500 ends at 490 or 510, and
        // a page down from 950 would be 1050 and stops at 1000.
        bar->SetRange(0, 1000);
        bar->LineMagnitude = 10;
        bar->PageMagnitude = 100;
    }
    // The host goes while the base fixture is still up. The two controls are not deleted here
    // because they belong to their parent.
    void TearDown() override {
        delete host;
        Framework::TearDown();
    }
    // Fetches the widget from the bar's element on each call; the cast yields null if the frame is
    // not a QScrollBar.
    QScrollBar* BarWidget() const {
        return dynamic_cast<QScrollBar*>(fw::qt::Widgets(*bar->Element()).frame.data());
    }

    ProbeWin* host = nullptr;
    TScrollBar* bar = nullptr;
    TButton* button = nullptr;
};

TEST_F(Controls, ScrollActionsMoveClampAndNotifyTheParent) {
    struct Case {
        std::int16_t start;
        std::uint16_t code;
        // The thumb value counts only for the two thumb codes: sb_EndScroll with 9 leaves the
        // position at 500.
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
        bar->SetPosition(c.start);
        // Cleared after SetPosition, so that the single note expected below can only come from
        // ScrollAction.
        host->notes.clear();
        bar->ScrollAction(c.code, c.thumb);
        EXPECT_EQ(bar->GetPosition(), c.expected) << c.start << " code " << c.code;
        EXPECT_EQ(BarWidget()->value(), c.expected);
        ASSERT_EQ(host->notes.size(), 1u);
        EXPECT_EQ(host->notes[0].Message, wm_HScroll);
        EXPECT_EQ(host->notes[0].WParam, c.code);
        // The parent gets the thumb value as passed in, not the clamped one: 32000 moves the bar
        // to 1000 but is still reported as 32000. The cast restores the sign for the -5 row.
        EXPECT_EQ(std::int16_t(host->notes[0].LParamLo), c.thumb);
        EXPECT_EQ(host->notes[0].LParamHi, bar->HWindow);
    }
    bar->SetPosition(4000);
    EXPECT_EQ(bar->GetPosition(), 1000);
    // Narrowing the range also pulls the current position in, here from 1000 to 100.
    bar->SetRange(0, 100);
    EXPECT_EQ(bar->GetPosition(), 100);
}

TEST_F(Controls, APersonsKeysAndArrowClicksBecomeScrollActions) {
    bar->SetPosition(500);
    QScrollBar* widget = BarWidget();
    // Takes the codes noted since the last call and empties the list, so each check sees its own
    // step only.
    auto codes = [&] {
        std::vector<std::uint16_t> out;
        for (const auto& n : host->notes)
            out.push_back(n.WParam);
        host->notes.clear();
        return out;
    };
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
    // The position is not reset between rows, so their order matters: 1000, 0, 10, 110, 100, 0.
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        EXPECT_EQ(codes(), k.codes) << k.key;
        EXPECT_EQ(bar->GetPosition(), k.expected) << k.key;
    }
    // A click on the right arrow: one line, then the end of scrolling.
    bar->SetPosition(500);
    host->notes.clear();
    // Three pixels in from the right edge at half height; for a widget of 140 x 16 that is (137,
    // 8).
    const QPointF arrow(widget->width() - 3, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, widget->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Qt's button state describes the moment after the event, hence no button on release.
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, widget->mapToGlobal(arrow),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(codes(), (std::vector<std::uint16_t>{sb_LineDown, sb_EndScroll}));
    EXPECT_EQ(bar->GetPosition(), 510);
}

// The focused control shows a focus mark, also when a click gave it the
// focus; the other control looks as before.
TEST_F(Controls, TheFocusedControlShowsAFocusMark) {
    QWidget* widgets[] = {BarWidget(), fw::qt::Widgets(*button->Element()).frame.data()};
    for (QWidget* widget : widgets) {
        ASSERT_NE(widget, nullptr);
        // Qt gives a widget keyboard focus only in an active window, so activation comes before
        // setFocus.
        widget->window()->activateWindow();
        for (QWidget* other : widgets)
            other->clearFocus();
        ProcessPendingEvents();
        const QImage plain = widget->grab().toImage();
        widget->setFocus(Qt::MouseFocusReason);
        ProcessPendingEvents();
        ASSERT_TRUE(widget->hasFocus());
        EXPECT_NE(widget->grab().toImage(), plain) << widget->metaObject()->className();
        // Losing the focus must bring back the very same picture, which ties the difference to the
        // focus alone.
        widget->clearFocus();
        ProcessPendingEvents();
        EXPECT_EQ(widget->grab().toImage(), plain) << widget->metaObject()->className();
    }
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
    // The key goes to the host's frame, not to the button, so the second note depends on the
    // default button being found.
    QApplication::sendEvent(fw::qt::Widgets(*host->Element()).frame, &enter);
    EXPECT_EQ(host->notes.size(), 2u);
}

} // namespace
