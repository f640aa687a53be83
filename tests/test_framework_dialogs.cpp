// Dialogs built from templates: placement in dialog units, check messages,
// radio groups, ending by buttons, keys and closing, and the keyboard rules
// (tab stops, arrows within a group) in the real dialog.
#include "framework_fixture.h"

namespace {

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
constexpr TDialogTemplate kOneGroupDialog = {
    "ONEGROUP", "Eine Gruppe", "Arial", 12, true, 42, 61, 149, 82, kOneGroupItems};

// A dialog that records its Ok and the default button.
class TestDialog : public TDialog {
public:
    TestDialog(TWindow* parent, const char* name) : TDialog(parent, name) { ++alive; }
    ~TestDialog() override { --alive; }
    void SetupWindow() override {
        TDialog::SetupWindow();
        for (std::int16_t id : {11, 21, 31})
            SendDlgItemMsg(id, bm_SetCheck, 1, 0);
    }
    void MyOk(TMessage& msg) {
        okNotes.push_back(msg.LParamHi);
        EndDlg(id_Ok);
    }
    void Standard(TMessage&) { EndDlg(3); }
    const TResponseTable& ResponseTable() const override { return Table; }
    static const TResponseTable Table;
    static inline int alive = 0;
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
        OnNextDialog([&](TDialog& d) {
            ran = true;
            script(d);
        });
        const std::int16_t result = App().ExecDialog(new TestDialog(owner, name));
        EXPECT_TRUE(ran);
        EXPECT_EQ(TestDialog::alive, 0);
        EXPECT_TRUE(owner->Children().empty());
        return result;
    }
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
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    // The cell height as the classic platform's fonts have it: ascent plus
    // descent of the face's own (OS/2 win) metrics. Liberation Sans, the face
    // of "Arial", has 1854 + 434 of 2048 units: 17.875 pixels at a 16-pixel
    // em (12 points at 96 dpi), a cell of 18, where Qt's line height says 17.
    const int baseY = 18;
    auto px = [](int units, int base, int per) {
        return int(std::nearbyint(units * base / double(per)));
    };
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
        d.SendDlgItemMsg(12, bm_SetCheck, 1, 0);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{11, 12, 21, 31}));
        d.SendDlgItemMsg(11, bm_SetCheck, 0, 0);
        EXPECT_EQ(Checked(d, kRadios), (std::vector<std::int16_t>{12, 21, 31}));
        EXPECT_EQ(d.SendDlgItemMsg(12, bm_GetCheck, 0, 0), 1u);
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
             DialogKey(d, DialogKeyCode::Tab);
             DialogKey(d, DialogKeyCode::Enter);
         },
         id_Cancel},
        {"Enter on a radio button: the default button",
         [](TDialog& d) {
             ClickDlgItem(d, 12); // focus stays where it is; move it there
             fw::qt::DialogWidgets(*d.Element()).widgets[5]->setFocus();
             DialogKey(d, DialogKeyCode::Enter);
         },
         3},
        {"Escape", [](TDialog& d) { DialogKey(d, DialogKeyCode::Escape); }, id_Cancel},
        {"closing", [](TDialog& d) { CloseDialog(d); }, id_Cancel},
        {"left open", [](TDialog&) {}, id_Cancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run("TESTDIAL", c.end), c.result) << c.how;
    // The dialog's own Ok binding received the button's notification.
    EXPECT_EQ(TestDialog::okNotes, (std::vector<std::uint16_t>{bn_Clicked, bn_Clicked}));
}

TEST_F(Dialogs, TabVisitsTabStopsAndGroupsArrowsStayInTheGroup) {
    Run("TESTDIAL", [&](TDialog& d) {
        EXPECT_EQ(DialogFocusItem(d), 1); // the first tab stop
        std::vector<std::int16_t> visited;
        for (int i = 0; i < 7; ++i) {
            DialogKey(d, DialogKeyCode::Tab);
            visited.push_back(DialogFocusItem(d));
        }
        // Buttons, then each radio group once at its checked button, around.
        EXPECT_EQ(visited, (std::vector<std::int16_t>{2, 3, 11, 21, 31, 1, 2}));
        // Then one key at a time: where the focus goes and, where given,
        // the radio button each group then has checked.
        const struct {
            DialogKeyCode key;
            std::int16_t focus;
            std::vector<std::int16_t> checked;
        } steps[] = {
            {DialogKeyCode::BackTab, 1, {}},
            {DialogKeyCode::BackTab, 31, {}},
            // Arrows move within the group, choosing the radio button reached.
            {DialogKeyCode::BackTab, 21, {}},
            {DialogKeyCode::Down, 22, {11, 22, 31}},
            {DialogKeyCode::Down, 21, {11, 21, 31}}, // wraps around
            {DialogKeyCode::Up, 22, {}},
            // In a group of three, Up goes back: from "eins" round to "drei".
            {DialogKeyCode::BackTab, 11, {}},
            {DialogKeyCode::Up, 13, {}},
            {DialogKeyCode::Left, 12, {12, 22, 31}},
        };
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            DialogKey(d, steps[i].key);
            EXPECT_EQ(DialogFocusItem(d), steps[i].focus) << "key " << i;
            if (!steps[i].checked.empty()) {
                EXPECT_EQ(Checked(d, kRadios), steps[i].checked) << "key " << i;
            }
        }
        ClickDlgItem(d, id_Cancel);
    });
}

TEST_F(Dialogs, AMissingTemplateEndsAsCancelWithoutShowingAnything) {
    bool ran = false;
    OnNextDialog([&](TDialog& d) {
        ran = true;
        ClickDlgItem(d, id_Cancel);
    });
    EXPECT_EQ(App().ExecDialog(new TestDialog(owner, "NO_SUCH_DIALOG")), id_Cancel);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TestDialog::alive, 0);
    EXPECT_TRUE(owner->Children().empty());
    EXPECT_EQ(App().ExecDialog(nullptr), id_Cancel);
    // The script waits for the next dialog shown.
    EXPECT_EQ(App().ExecDialog(new TestDialog(owner, "TESTDIAL")), id_Cancel);
    EXPECT_TRUE(ran);
}

} // namespace
