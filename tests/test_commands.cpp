// Every menu command through the real menu, both dialogs through their real
// controls, printing to a PDF file, and the cross-hair through real mouse
// events.
#include "app_fixture.h"
#include "base/real.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include <unistd.h>

#include "framework/dialog.h"
#include "ids/lumvexde.h"
#include "resources/lumvex_resources.h"
#include "run_process.h"

using namespace lumvex;

namespace {

// Opens the dialog of `command`, records which of `ids` are checked when it
// opens, clicks `clicks` in order and ends it with `closer`.
std::vector<std::int16_t> RunDialog(TLumvexWin& win, std::uint16_t command,
                                    std::vector<std::int16_t> ids, std::vector<std::int16_t> clicks,
                                    std::int16_t closer) {
    // Filled inside the handler below, in the order of `ids`, so an expected vector must list its
    // buttons in that same order.
    std::vector<std::int16_t> checked;
    // Tells a dialog that opened with nothing checked from one that never opened; both would
    // return an empty vector.
    bool ran = false;
    // The handler has to be in place before the command is chosen. It captures locals by
    // reference, so the dialog must have run before this function returns.
    OnNextDialog([&](TDialog& dialog) {
        ran = true;
        // The checks are read before any click, so the result describes the dialog as it opened
        // and not the choices made here.
        for (std::int16_t id : ids)
            if (IsDlgButtonChecked(dialog.HWindow, id))
                checked.push_back(id);
        for (std::int16_t id : clicks)
            ClickDlgItem(dialog, id);
        // The closer comes last because it ends the dialog; with id_Cancel the clicks before it
        // are discarded, with id_Ok they take effect.
        ClickDlgItem(dialog, closer);
    });
    ChooseMenuCommand(win.HWindow, command);
    ProcessPendingEvents();
    EXPECT_TRUE(ran) << "no dialog was shown for command " << command;
    return checked;
}

// Grouped as wavelength, frequency, radiance. RunDialog reports checked buttons in this order, so
// the expected vectors below follow it too.
const std::vector<std::int16_t> kRangeButtons = {
    id_Wellenlaenge2000, id_Wellenlaenge6000, id_Wellenlaenge12000, id_Frequenz50,
    id_Frequenz100,      id_Frequenz400,      id_Strahldichte15,    id_Strahldichte150,
    id_Strahldichte1500, id_Strahldichte15000};
const std::vector<std::int16_t> kWidthButtons = {id_Dicke1, id_Dicke2, id_Dicke3};

} // namespace

// Adds repaint detection to the program fixture, whose members win, Z and temp give the tests
// direct access to the state behind each command.
class Commands : public LumvexProgram {
protected:
    // Whether `command` repainted the main window: a paint clears the
    // recorder and records the whole plot.
    bool Repaints(const std::function<void()>& command) {
        // Lives only for this call, so it is detached from the window again before the function
        // returns.
        Recorder recorder;
        SetWindowRecorder(win->HWindow, &recorder);
        command();
        // A command may only mark the window for painting; the pending events must run while the
        // recorder is still attached.
        ProcessPendingEvents();
        SetWindowRecorder(win->HWindow, nullptr);
        // Either kind of line counts, because a plot without curves and locus has no Polyline at
        // all, as NeuWithoutCurvesHidesLocusAndBand shows. The cross-hair also draws with LineTo,
        // so a mouse press inside `command` would count as a repaint.
        return recorder.text().find("Polyline") != std::string::npos ||
               recorder.text().find("LineTo") != std::string::npos;
    }
};

TEST_F(Commands, NeuWithoutCurvesHidesLocusAndBand) {
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    // Both must be on first, otherwise finding them off after cm_neu would prove nothing.
    ASSERT_TRUE(Z->WienKurve->zeigen);
    ASSERT_TRUE(win->sichtbar);
    EXPECT_TRUE(Repaints([&] { ChooseMenuCommand(win->HWindow, cm_neu); }));
    EXPECT_FALSE(Z->WienKurve->zeigen);
    EXPECT_FALSE(win->sichtbar);
    EXPECT_EQ(LinesStartingWith(PaintLog(), "Polyline ").size(), 0u);
}

TEST_F(Commands, NeuAfterWrapAroundStartsAgainInSlotOne) {
    // Seven temperatures are enough to go past the last slot and start overwriting from the first.
    for (std::int16_t t : {1000, 2000, 3000, 4000, 5000, 6000, 7000})
        Zeichnen(t);
    ChooseMenuCommand(win->HWindow, cm_neu);
    EXPECT_EQ(Z->KurvenZahl, 0);
    EXPECT_EQ(Z->KurvenNr, 0);
    EXPECT_TRUE(Z->NewFlag);
    // 2500 is none of the seven values above, so finding it in slot 1 cannot be a leftover. Slot 2
    // must be empty although it held a curve before cm_neu.
    Zeichnen(2500);
    EXPECT_EQ(Z->KurvenZahl, 1);
    EXPECT_EQ(Z->Kurve[1]->T, 2500);
    EXPECT_FALSE(Z->Kurve[2]);
    // Mode, width and the temperature window are untouched.
    EXPECT_TRUE(Z->Wellenlaenge);
    EXPECT_EQ(temp->AScrollBar->GetPosition(), 2500);
}

TEST_F(Commands, ModeSwitchedTwiceReturnsWithCurvesAndFlags) {
    Zeichnen(3000);
    Zeichnen(5000);
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    // Kept for an exact comparison after the second switch: the curve has to come back with the
    // same sample, not merely a close one.
    const Real wavelengthSample = Z->Kurve[1]->Datensatz[10];

    ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
    EXPECT_TRUE(Z->Frequenz);
    EXPECT_FALSE(Z->Wellenlaenge);
    EXPECT_EQ(Z->x2, Z->xf2);
    EXPECT_EQ(Z->y2, Z->yf2);
    EXPECT_STREQ(win->x_Achsenbeschr, xf_Achsenbeschriftung);
    EXPECT_EQ(Z->KurvenZahl, 2);
    Real f = Z->dx; // the frequency grid: dx, 2 dx, ... by repeated addition
    // Starting from dx, nine additions reach ten times dx, the abscissa of sample 10. Writing 10 *
    // dx could round differently, and the comparison below is exact.
    for (int i = 1; i < 10; ++i)
        f = f + Z->dx;
    EXPECT_EQ(Z->Kurve[1]->Datensatz[10], Strahldichte_Frequenz(3000, f));

    ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
    EXPECT_TRUE(Z->Wellenlaenge);
    EXPECT_EQ(Z->x1, Z->xl1);
    EXPECT_EQ(Z->x2, Z->xl2);
    EXPECT_EQ(Z->KurvenZahl, 2);
    EXPECT_EQ(Z->Kurve[1]->T, 3000);
    EXPECT_EQ(Z->Kurve[2]->T, 5000);
    EXPECT_EQ(Z->Kurve[1]->Datensatz[10], wavelengthSample);
    // The two flags were left in different states, locus on and band off, so a switch that set or
    // cleared both would be noticed.
    EXPECT_TRUE(Z->WienKurve->zeigen);
    EXPECT_FALSE(win->sichtbar);
}

TEST_F(Commands, LocusAndBandToggle) {
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    EXPECT_TRUE(Z->WienKurve->zeigen);
    // No temperature has been drawn in this test, so the single Polyline can only be the locus.
    EXPECT_EQ(LinesStartingWith(PaintLog(), "Polyline ").size(), 1u);
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    EXPECT_FALSE(Z->WienKurve->zeigen);
    EXPECT_EQ(LinesStartingWith(PaintLog(), "Polyline ").size(), 0u);

    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    EXPECT_TRUE(win->sichtbar);
    // The band is recognised by its brush colour in the paint log; nothing else in this plot may
    // select that brush.
    EXPECT_NE(PaintLog().find("SelectObject brush C8C8B4"), std::string::npos);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    EXPECT_EQ(PaintLog().find("SelectObject brush C8C8B4"), std::string::npos);
}

TEST_F(Commands, RangeDialogShowsTheStartRanges) {
    const auto checked = RunDialog(*win, cm_Wertebereiche, kRangeButtons, {}, id_Cancel);
    // One button per group is checked. 6000, 100 and 150 are the ranges the program starts with,
    // which later tests rely on.
    EXPECT_EQ(checked,
              (std::vector<std::int16_t>{id_Wellenlaenge6000, id_Frequenz100, id_Strahldichte150}));
}

TEST_F(Commands, RangeDialogChoicesInBothModes) {
    // The same choices are made once in each mode, since a choice must reach the ranges of both
    // modes whichever is showing.
    for (bool frequency : {false, true}) {
        SCOPED_TRACE(frequency ? "frequency mode" : "wavelength mode");
        if (frequency) {
            // The first pass has already set these ranges; without a new start the second would
            // find the expected values even if its dialog did nothing.
            Restart();
            ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
        }
        RunDialog(*win, cm_Wertebereiche, {},
                  {id_Wellenlaenge12000, id_Strahldichte15000, id_Frequenz400}, id_Ok);
        // The button number 12000 becomes an upper bound of 12 and 400 becomes 4, while radiance
        // is taken as it is. Each lower bound is a tenth of the upper one below zero: 12 gives
        // -1.2, 4 gives -0.4 and 15000 gives -1500. The radiance choice sets both yl and yf.
        EXPECT_EQ(Z->xl2, 12);
        EXPECT_EQ(Z->xl1, -1.2L);
        EXPECT_EQ(Z->xf2, 4);
        EXPECT_EQ(Z->xf1, -0.4L);
        EXPECT_EQ(Z->yl2, 15000);
        EXPECT_EQ(Z->yl1, -1500);
        EXPECT_EQ(Z->yf2, 15000);
        EXPECT_EQ(Z->yf1, -1500);
        // The current mode's ranges are in effect at once.
        EXPECT_EQ(Z->x2, frequency ? 4 : 12);
        EXPECT_EQ(Z->y2, 15000);
        EXPECT_EQ(Z->scaly, 1000);
        // Returns to wavelength mode, so in this pass the checks are read in the other mode from
        // the one they were chosen in.
        if (frequency)
            ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
        const auto checked = RunDialog(*win, cm_Wertebereiche, kRangeButtons, {}, id_Cancel);
        EXPECT_EQ(checked, (std::vector<std::int16_t>{id_Wellenlaenge12000, id_Frequenz400,
                                                      id_Strahldichte15000}));
    }
}

TEST_F(Commands, ChoosingTheStartRangeAgainGivesATenthBelowZero) {
    // Moves away from the start range first, so that the values checked below come from choosing
    // 6000 and not from the start state.
    RunDialog(*win, cm_Wertebereiche, {}, {id_Wellenlaenge12000}, id_Ok);
    RunDialog(*win, cm_Wertebereiche, {}, {id_Wellenlaenge6000}, id_Ok);
    EXPECT_EQ(Z->xl2, 6);
    EXPECT_EQ(Z->xl1, -0.6L);
}

TEST_F(Commands, FrequencyRangeChosenInWavelengthModeShowsAfterTheSwitch) {
    RunDialog(*win, cm_Wertebereiche, {}, {id_Frequenz50}, id_Ok);
    // The choice belongs to the mode not showing, so the visible range must stay the wavelength
    // one until the switch copies xf2 = 0.5 into x2.
    EXPECT_EQ(Z->x2, Z->xl2);
    ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
    EXPECT_EQ(Z->x2, 0.5L);
    EXPECT_EQ(Z->x1, -0.05L);
}

TEST_F(Commands, RangeDialogCancelChangesNothingAndDoesNotRepaint) {
    // Both arrays list the bounds in the same order, so the index printed on a failure names the
    // bound: 0 is xl1, 7 is yf2.
    const Real before[] = {Z->xl1, Z->xl2, Z->yl1, Z->yl2, Z->xf1, Z->xf2, Z->yf1, Z->yf2};
    EXPECT_FALSE(Repaints([&] {
        RunDialog(*win, cm_Wertebereiche, {},
                  {id_Wellenlaenge12000, id_Frequenz400, id_Strahldichte15000}, id_Cancel);
    }));
    const Real after[] = {Z->xl1, Z->xl2, Z->yl1, Z->yl2, Z->xf1, Z->xf2, Z->yf1, Z->yf2};
    for (std::size_t i = 0; i < std::size(before); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(Commands, ClosingTheRangeDialogCountsAsCancel) {
    // RunDialog always ends with a button, so this test installs its own handler to close the
    // dialog without one.
    OnNextDialog([](TDialog& dialog) {
        ClickDlgItem(dialog, id_Strahldichte15000);
        CloseDialog(dialog);
    });
    ChooseMenuCommand(win->HWindow, cm_Wertebereiche);
    ProcessPendingEvents();
    // 150 is the start value; the click on 15000 must be dropped.
    EXPECT_EQ(Z->yl2, 150);
}

TEST_F(Commands, BandReachesTheChosenRadianceBound) {
    RunDialog(*win, cm_Wertebereiche, {}, {id_Strahldichte1500}, id_Ok);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    const std::string log = PaintLog();
    const std::size_t brush = FirstLine(log, "SelectObject brush C8C8B4");
    ASSERT_NE(brush, std::string::npos);
    // The search starts at the brush selection, so it finds the rectangle filled with that brush
    // and not one drawn earlier.
    const std::size_t rect = log.find("Rectangle ", brush);
    const std::string line = log.substr(rect, log.find('\n', rect) - rect);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Rectangle %d %d %d %d", &l, &t, &r, &b), 4);
    EXPECT_EQ(t, win->Koord.yBild(1500));
    // The band stands on the zero line and not on the lower edge of the range, which lies at -150
    // when the upper bound is 1500.
    EXPECT_EQ(b, win->Koord.yBild(0));
    EXPECT_EQ(l, win->Koord.xBild(0.39L));
}

TEST_F(Commands, LineWidthDialog) {
    Zeichnen(3000);
    // The expected 2 is the width at the time of opening; the click on 3 shows up only when the
    // dialog is opened again below.
    EXPECT_EQ(RunDialog(*win, cm_Liniendicke, kWidthButtons, {id_Dicke3}, id_Ok),
              (std::vector<std::int16_t>{id_Dicke2}));
    EXPECT_EQ(win->Liniendicke, 3);
    // The second number of a recorded pen is its width. The curve drawn at the start makes the
    // paint select a curve pen.
    EXPECT_NE(PaintLog().find("SelectObject pen 0 3 4B0000"), std::string::npos);
    EXPECT_EQ(RunDialog(*win, cm_Liniendicke, kWidthButtons, {}, id_Cancel),
              (std::vector<std::int16_t>{id_Dicke3}));

    // Abbruch after changing the check: nothing changes, no repaint.
    const std::size_t pens = GdiObjectCount(GdiKind::Pen);
    EXPECT_FALSE(Repaints([&] { RunDialog(*win, cm_Liniendicke, {}, {id_Dicke1}, id_Cancel); }));
    EXPECT_EQ(win->Liniendicke, 3);
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);

    // Ok with the width in use still makes the pens anew and repaints.
    const HGDIOBJ pen = win->Pen[1].get();
    EXPECT_TRUE(Repaints([&] { RunDialog(*win, cm_Liniendicke, {}, {}, id_Ok); }));
    EXPECT_NE(win->Pen[1].get(), pen);
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);
}

TEST_F(Commands, PrintingWritesOnePagePdf) {
    Zeichnen(4000);
    // The process id keeps test processes running at the same time from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumvex-print-" + std::to_string(::getpid()) + ".pdf");
    // Removes a leftover file, so that what is read below must have been written by this print.
    std::filesystem::remove(path);
    std::vector<std::string> messages;
    SetMessageBoxHook(
        [&](const std::string& text, const std::string&) { messages.push_back(text); });
    PrintNextTo(path.string());
    ChooseMenuCommand(win->HWindow, cm_Drucken);
    ProcessPendingEvents();
    // The hook refers to the local `messages`, so it is taken out before the test ends.
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(messages.empty());
    const std::string pdf = testsupport::ReadFile(path);
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the PDF signature.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    std::filesystem::remove(path);
    EXPECT_EQ(Z->KurvenZahl, 1);
}

TEST_F(Commands, PrintingToAnUnwritablePathReportsInGerman) {
    std::vector<std::string> messages;
    SetMessageBoxHook(
        [&](const std::string& text, const std::string&) { messages.push_back(text); });
    // The directory does not exist, so the output file cannot be created there.
    PrintNextTo("/nonexistent-directory/lumvex.pdf");
    const auto before = Pixels();
    ChooseMenuCommand(win->HWindow, cm_Drucken);
    ProcessPendingEvents();
    SetMessageBoxHook(nullptr);
    // Stops the test here when there is no message, because messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_EQ(Pixels(), before);
}

// Every control of both dialogs shows its whole text: radio buttons with
// the classic box and gap, group boxes and push buttons with their margins.
TEST_F(Commands, EveryDialogTextFitsItsControl) {
    struct Case {
        std::uint16_t command;
        const TDialogTemplate* dialog;
    } const cases[] = {{cm_Wertebereiche, &Dial2Dialog}, {cm_Liniendicke, &LinienDialDialog}};
    for (const Case& c : cases) {
        bool ran = false;
        OnNextDialog([&](TDialog& dialog) {
            ran = true;
            // Walks the template and not a list of ids, so a control added to a dialog is checked
            // without changing this test.
            for (const TDialogItemTemplate& item : c.dialog->items) {
                EXPECT_LE(DialogItemTextOverflow(dialog, item.id), 0)
                    << c.dialog->name << " " << item.id << " \"" << DialogItemText(dialog, item.id)
                    << "\"";
                const TRect r = DialogItemRect(dialog, item.id);
                EXPECT_GT(r.right - r.left, 0) << item.id;
            }
            ClickDlgItem(dialog, id_Cancel);
        });
        ChooseMenuCommand(win->HWindow, c.command);
        ProcessPendingEvents();
        // Without this, a dialog that never opened would pass, since its checks sit inside the
        // handler.
        EXPECT_TRUE(ran) << c.dialog->name;
    }
}

class CrossHair : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        // The size is fixed because the tests below use pixel positions; 300, 200 must lie inside
        // the plot. The base SetUp runs first, as it provides the window.
        ClientSize(640, 480);
        Zeichnen(5000);
    }
};

TEST_F(CrossHair, ClickWithoutMovingRestoresEveryPixel) {
    const auto before = Pixels();
    MousePress(win->HWindow, 300, 200);
    // Tracking holds from the press to the release, and the mark is visible from the press on,
    // before any move.
    EXPECT_TRUE(win->Fadenkreuz.Trackmouse());
    EXPECT_NE(Pixels(), before);
    MouseRelease(win->HWindow, 300, 200);
    EXPECT_FALSE(win->Fadenkreuz.Trackmouse());
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CrossHair, PressMovesAndReleaseLeaveThePlotAsItWas) {
    const auto before = Pixels();
    MousePress(win->HWindow, 300, 200);
    // The moves run from 300, 200 to 433, 105. The first one repeats the press point, so a move of
    // no distance is covered, and the release then jumps to the corner.
    for (std::int16_t step = 0; step < 20; ++step)
        MouseMove(win->HWindow, std::int16_t(300 + 7 * step), std::int16_t(200 - 5 * step));
    MouseRelease(win->HWindow, 0, 0);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(CrossHair, MarkJoinsThePointToBothAxesWithoutARepaint) {
    Recorder recorder;
    SetWindowRecorder(win->HWindow, &recorder);
    MousePress(win->HWindow, 300, 200);
    const std::int16_t axisX = win->Koord.xBild(0);
    const std::int16_t axisY = win->Koord.yBild(0);
    // Each line starts 25 pixels beyond the point, at x = 325 and y = 175, passes through it and
    // ends 3 pixels past the axis.
    const std::string expected = "SetROP2 10\nMoveTo 325 200\nLineTo " + std::to_string(axisX - 3) +
                                 " 200\nMoveTo 300 175\nLineTo 300 " + std::to_string(axisY + 3) +
                                 "\n";
    EXPECT_EQ(recorder.text(), expected);
    MouseRelease(win->HWindow, 300, 200);
    SetWindowRecorder(win->HWindow, nullptr);
    // Covers the press and the release together. SetUp has drawn a curve, so a full repaint would
    // have recorded a Polyline.
    EXPECT_EQ(recorder.text().find("Polyline"), std::string::npos);
}

// A repaint while the button is held (a menu command from the keyboard)
// must not leave a stray mark once the button is released.
TEST_F(CrossHair, ARepaintDuringTheDragLeavesNoMarkAfterTheRelease) {
    // The commands build on one another without a restart: band on, then locus on, then the other
    // mode.
    for (const std::uint16_t command : {cm_sichtbar, cm_Maxima, cm_FreqOrWellenl}) {
        SCOPED_TRACE(command);
        MousePress(win->HWindow, 300, 200);
        MouseMove(win->HWindow, 320, 180);
        ChooseMenuCommand(win->HWindow, command);
        ProcessPendingEvents();
        // A move after the repaint matters: the old mark was painted over, so erasing it as if it
        // were still there would leave a trace.
        MouseMove(win->HWindow, 340, 170);
        MouseRelease(win->HWindow, 340, 170);
        const auto afterDrag = Pixels();
        // The command changes the plot, so a picture from before the drag is no use for
        // comparison. A forced repaint with no button held gives the plot without a mark instead.
        InvalidateRect(win->HWindow, nullptr, true);
        UpdateWindow(win->HWindow);
        EXPECT_EQ(afterDrag, Pixels());
    }
}

TEST_F(CrossHair, MovingWithoutTheButtonDrawsNothing) {
    const auto before = Pixels();
    MouseMove(win->HWindow, 200, 100);
    EXPECT_FALSE(win->Fadenkreuz.Trackmouse());
    EXPECT_EQ(Pixels(), before);
}

// Only a negative coordinate keeps the previous one: column and row 0 are
// points of the client area like any other, and beyond the right and lower
// edges the mark follows.
TEST_F(CrossHair, NegativeCoordinatesKeepTheLastNonNegativeOnes) {
    struct Step {
        std::int16_t x, y;         // the move
        std::int16_t markX, markY; // the mark after it
    };
    // Each coordinate is judged alone and builds on the step before: -40, 150 keeps x at 300 from
    // the press and takes y, then 250, -3 takes x and keeps y at 150. The last step lies outside
    // the 640 by 480 area and is still followed. Reordering the steps changes the expected marks.
    const Step steps[] = {
        {-40, 150, 300, 150}, {250, -3, 250, 150}, {0, 120, 0, 120},     {180, 0, 180, 0},
        {-1, -1, 180, 0},     {0, 0, 0, 0},        {900, 700, 900, 700},
    };
    MousePress(win->HWindow, 300, 200);
    for (const Step& step : steps) {
        MouseMove(win->HWindow, step.x, step.y);
        EXPECT_EQ(win->Fadenkreuz.MausX(), step.markX) << "move to " << step.x << "," << step.y;
        EXPECT_EQ(win->Fadenkreuz.MausY(), step.markY) << "move to " << step.x << "," << step.y;
    }
    MouseRelease(win->HWindow, 900, 700);
}

TEST_F(CrossHair, AReleaseWithoutAPressLeavesNoMark) {
    const auto before = Pixels();
    // A release normally takes the mark away; with none drawn, that step must not put one on the
    // plot.
    MouseRelease(win->HWindow, 300, 200);
    EXPECT_EQ(Pixels(), before);
}
