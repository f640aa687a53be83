// The program in its real windows: start state, layout on the window size,
// pens and fonts, one paint's drawing calls, the temperature window adding
// curves, and what is left after the program closes.
#include "app_fixture.h"
#include "base/real.h"
#include "plot/beschreibung.h"

#include <cstring>

using namespace lumvex;

TEST_F(LumvexProgram, StartState) {
    EXPECT_FALSE(win->sichtbar);
    EXPECT_FALSE(win->Fadenkreuz.Trackmouse());
    EXPECT_FALSE(win->Ersteinstellung);
    EXPECT_EQ(win->Liniendicke, 2);
    EXPECT_EQ(Z->KurvenZahl, 0);
    ASSERT_TRUE(Z->WienKurve);
    EXPECT_FALSE(Z->WienKurve->zeigen);
    EXPECT_TRUE(Z->Wellenlaenge);
    EXPECT_FALSE(Z->Frequenz);
    EXPECT_EQ(Z->x1, Z->xl1);
    EXPECT_EQ(Z->x2, Z->xl2);
    EXPECT_EQ(Z->y2, Z->yl2);
    EXPECT_STREQ(win->x_Achsenbeschr, xl_Achsenbeschriftung);
    EXPECT_EQ(win->Attr.Title, "Lumvexsches Strahlungsgesetz");
    EXPECT_EQ(win->Attr.X, 0);
    EXPECT_EQ(win->Attr.Y, 0);
    EXPECT_EQ(win->Attr.W, 640);
    EXPECT_EQ(win->Attr.H, 480);
    EXPECT_EQ(temp->Attr.Title, "Temperatur  ");
    EXPECT_STREQ(temp->GetClassName(), "EinstellWin");
    EXPECT_TRUE(IsWindowVisible(temp->HWindow));
    EXPECT_EQ(temp->AScrollBar->GetPosition(), 3000);
    EXPECT_EQ(temp->TVorschlag, 3000);
    // The first size message has recorded the client area.
    const Framebuffer* fb = ClientFramebuffer(win->HWindow);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(win->WinWidth, fb->width());
    EXPECT_EQ(win->WinHeight, fb->height());
}

TEST_F(LumvexProgram, TickStepsFollowTheRangeWidth) {
    struct Case {
        Real x1, x2, scalx;
    } const cases[] = {{0, 1.4999L, 0.1L}, {0, 1.5L, 0.2L}, {0, 3, 0.5L},     {0, 7, 1},
                       {0, 15, 2},         {0, 25, 5},      {-0.5L, 6, 0.5L}, {-1.2L, 12, 1}};
    for (const auto& c : cases) {
        win->Achseneinstellen(c.x1, c.x2, -15, 150);
        EXPECT_EQ(Z->scalx, c.scalx) << double(c.x2 - c.x1);
        EXPECT_EQ(Z->dx, (c.x2 - c.x1) / 500);
    }
    struct YCase {
        Real y2, scaly;
    } const ycases[] = {{15, 1}, {150, 10}, {1500, 100}, {15000, 1000}, {37.5L, 2}, {22.5L, 2}};
    for (const auto& c : ycases) {
        win->Achseneinstellen(-0.5L, 6, -c.y2 / 10, c.y2);
        EXPECT_EQ(Z->scaly, c.scaly) << double(c.y2);
    }
}

TEST_F(LumvexProgram, LegendFontAndTemperatureWindowFollowTheClientSize) {
    Zeichnen(3000);
    struct Case {
        std::int16_t w, h;
        const char* font;
    } const cases[] = {{640, 480, "SelectObject font 26 9 \"TimesNewRomanPs\""},
                       {320, 240, "SelectObject font 13 4 \"TimesNewRomanPs\""},
                       {632, 120, "SelectObject font 6 9 \"TimesNewRomanPs\""}};
    for (const auto& c : cases) {
        ClientSize(c.w, c.h);
        EXPECT_EQ(win->WinWidth, c.w);
        EXPECT_EQ(win->WinHeight, c.h);
        const std::string log = PaintLog();
        EXPECT_NE(log.find(c.font), std::string::npos) << c.w << "x" << c.h << "\n" << log;
        EXPECT_EQ(temp->Attr.X, win->Attr.X + c.w - 165);
        EXPECT_EQ(temp->Attr.Y, win->Attr.Y + 23);
    }
}

TEST_F(LumvexProgram, SizeMessageMovesAHiddenTemperatureWindowWithoutShowingIt) {
    ChooseMenuCommand(win->HWindow, cm_TempFenster);
    ASSERT_FALSE(IsWindowVisible(temp->HWindow));
    ClientSize(500, 400);
    EXPECT_FALSE(IsWindowVisible(temp->HWindow));
    EXPECT_EQ(temp->Attr.X, win->Attr.X + 500 - 165);
}

TEST_F(LumvexProgram, LegendBoxesAndLabelsScaleWithTheClientSize) {
    for (std::int16_t t : {3000, 4000, 5000, 6000, 7000})
        Zeichnen(t);
    struct Case {
        std::int16_t w, h;
        std::vector<std::string> boxes;
        std::string firstLabel;
    } const cases[] = {
        {640,
         480,
         {"Rectangle 530 350 630 385", "Rectangle 515 312 615 347", "Rectangle 500 274 600 309",
          "Rectangle 485 236 585 271", "Rectangle 470 198 570 233"},
         "TextOut 532 352 \"  3000  K\""},
        {1280,
         960,
         {"Rectangle 1060 700 1260 770", "Rectangle 1030 624 1230 694",
          "Rectangle 1000 548 1200 618", "Rectangle 970 472 1170 542",
          "Rectangle 940 396 1140 466"},
         "TextOut 1062 702 \"  3000  K\""},
    };
    for (const auto& c : cases) {
        ClientSize(c.w, c.h);
        const std::string log = PaintLog();
        EXPECT_EQ(LinesStartingWith(log, "Rectangle "), c.boxes) << log;
        EXPECT_NE(log.find(c.firstLabel), std::string::npos);
    }
}

TEST_F(LumvexProgram, LegendIsSortedByTemperatureAndCurvesDrawnInSlotOrder) {
    ClientSize(640, 480);
    for (std::int16_t t : {5000, 3000, 4000})
        Zeichnen(t);
    const std::string log = PaintLog();
    std::vector<std::string> labels;
    for (const auto& line : LinesStartingWith(log, "TextOut "))
        if (line.ends_with("  K\""))
            labels.push_back(line);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "TextOut 532 352 \"  3000  K\"");
    EXPECT_EQ(labels[1], "TextOut 517 314 \"  4000  K\"");
    EXPECT_EQ(labels[2], "TextOut 502 276 \"  5000  K\"");
    // The curves in slot order, each with its slot's pen.
    const auto pens = LinesStartingWith(log, "SelectObject pen 0 2 ");
    ASSERT_GE(pens.size(), 3u);
    EXPECT_EQ(pens[0], "SelectObject pen 0 2 4B0000");
    EXPECT_EQ(pens[1], "SelectObject pen 0 2 004B00");
    EXPECT_EQ(pens[2], "SelectObject pen 0 2 00004B");
}

TEST_F(LumvexProgram, PaintLayersBandCurvesLegendLocus) {
    ClientSize(640, 480);
    Zeichnen(3000);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    const std::string log = PaintLog();
    const auto polylines = LinesStartingWith(log, "Polyline ");
    ASSERT_EQ(polylines.size(), 2u) << log;
    // Start ranges in wavelength mode: the origin and samples 1..457; the
    // locus walks the half step: 915 points.
    EXPECT_EQ(PolylinePoints(polylines[0]), 458u);
    EXPECT_EQ(PolylinePoints(polylines[1]), 915u);
    const std::size_t band = FirstLine(log, "SelectObject brush C8C8B4");
    const std::size_t curve = log.find(polylines[0]);
    const std::size_t legend = FirstLine(log, "Rectangle 530 350 630 385");
    const std::size_t locus = log.find(polylines[1]);
    ASSERT_NE(band, std::string::npos);
    EXPECT_LT(band, curve);
    EXPECT_LT(curve, legend);
    EXPECT_LT(legend, locus);
    // The locus is drawn with the pen the context held when the paint began:
    // the last pen selected before it is the legend's restore of that pen.
    const std::size_t lastPen = log.rfind("SelectObject pen ", locus);
    ASSERT_GT(lastPen, legend);
    const std::string penLine = log.substr(lastPen, log.find('\n', lastPen) - lastPen);
    EXPECT_EQ(penLine.substr(penLine.size() - 6), "000000") << penLine;
}

TEST_F(LumvexProgram, TheSixthCurveReplacesTheOldest) {
    for (std::int16_t t : {1000, 2000, 3000, 4000, 5000, 6000})
        Zeichnen(t);
    EXPECT_EQ(Z->KurvenZahl, 5);
    EXPECT_EQ(Z->KurvenNr, 1);
    EXPECT_FALSE(Z->NewFlag);
    const std::int16_t expected[] = {0, 6000, 2000, 3000, 4000, 5000};
    for (std::size_t slot = 1; slot <= 5; ++slot)
        EXPECT_EQ(Z->Kurve[slot]->T, expected[slot]) << slot;
    Zeichnen(7000);
    EXPECT_EQ(Z->Kurve[2]->T, 7000);
    EXPECT_EQ(Z->KurvenNr, 2);
}

TEST_F(LumvexProgram, TheSameTemperatureTwiceGivesTwoCurves) {
    Zeichnen(3000);
    Zeichnen(3000);
    EXPECT_EQ(Z->KurvenZahl, 2);
    EXPECT_EQ(Z->Kurve[1]->T, 3000);
    EXPECT_EQ(Z->Kurve[2]->T, 3000);
}

TEST_F(LumvexProgram, ScrollActionsMoveAndClampTheProposedTemperature) {
    struct Case {
        std::int16_t start;
        std::uint16_t code;
        std::int16_t thumb;
        std::int16_t expected;
    } const cases[] = {
        {3000, sb_LineDown, 0, 3010},
        {3000, sb_LineUp, 0, 2990},
        {3000, sb_PageDown, 0, 3500},
        {3000, sb_PageUp, 0, 2500},
        {5, sb_LineUp, 0, 0},
        {9800, sb_PageDown, 0, 10000},
        {3000, sb_Top, 0, 0},
        {3000, sb_Bottom, 0, 10000},
        {3000, sb_ThumbTrack, 4321, 4321},
        {3000, sb_ThumbPosition, 77, 77},
        {3000, sb_EndScroll, 0, 3000},
    };
    for (const auto& c : cases) {
        temp->AScrollBar->SetPosition(c.start);
        temp->AScrollBar->ScrollAction(c.code, c.thumb);
        ProcessPendingEvents();
        EXPECT_EQ(temp->AScrollBar->GetPosition(), c.expected) << c.start << " code " << c.code;
        // The box follows at once, also while the thumb is dragged.
        EXPECT_EQ(temp->TVorschlag, c.expected);
    }
}

TEST_F(LumvexProgram, TemperatureBoxText) {
    struct Case {
        std::int16_t kelvin;
        const char* line;
    } const cases[] = {{3000, "TextOut 45 5 \"  3000  K\""},
                       {0, "TextOut 45 5 \"     0  K\""},
                       {10000, "TextOut 45 5 \" 10000  K\""}};
    for (const auto& c : cases) {
        Recorder recorder;
        SetWindowRecorder(temp->HWindow, &recorder);
        temp->AScrollBar->ScrollAction(sb_ThumbPosition, c.kelvin);
        ProcessPendingEvents();
        SetWindowRecorder(temp->HWindow, nullptr);
        EXPECT_NE(recorder.text().find("Rectangle 19 4 150 27"), std::string::npos);
        EXPECT_NE(recorder.text().find(c.line), std::string::npos) << recorder.text();
    }
}

TEST_F(LumvexProgram, ClosingTheTemperatureWindowOnlyHidesIt) {
    temp->CloseWindow();
    ProcessPendingEvents();
    EXPECT_FALSE(IsWindowVisible(temp->HWindow));
    EXPECT_FALSE(temp->sichtbar);
    ASSERT_EQ(win->EinstellWin, temp);
    ChooseMenuCommand(win->HWindow, cm_TempFenster);
    EXPECT_TRUE(IsWindowVisible(temp->HWindow));
    EXPECT_TRUE(temp->sichtbar);
    ChooseMenuCommand(win->HWindow, cm_TempFenster);
    EXPECT_FALSE(IsWindowVisible(temp->HWindow));
}

// The person (or the window manager) may minimise the temperature window;
// one choice of "Fenster für Temperatur" brings it back.
TEST_F(LumvexProgram, TheTemperatureMenuItemFollowsTheWindowsRealState) {
    ShowWindow(temp->HWindow, sw_ShowMinimized);
    ProcessPendingEvents();
    ASSERT_TRUE(IsIconic(temp->HWindow));
    ChooseMenuCommand(win->HWindow, cm_TempFenster);
    ProcessPendingEvents();
    EXPECT_TRUE(IsWindowVisible(temp->HWindow));
    EXPECT_FALSE(IsIconic(temp->HWindow));
    EXPECT_TRUE(temp->sichtbar);
    ChooseMenuCommand(win->HWindow, cm_TempFenster);
    EXPECT_FALSE(IsWindowVisible(temp->HWindow));
    EXPECT_FALSE(temp->sichtbar);
}

TEST_F(LumvexProgram, FivePensAfterTwoLineWidthChanges) {
    const std::size_t pens = GdiObjectCount(GdiKind::Pen);
    for (std::int16_t w : {3, 1}) {
        win->Liniendicke = w;
        win->Stifte_Farben_einstellen();
    }
    EXPECT_EQ(GdiObjectCount(GdiKind::Pen), pens);
    EXPECT_NE(PaintLog().find("SelectObject pen 0 1 4B0000"), std::string::npos);
}

// Counts taken before any program starts and after it has closed.
struct ObjectCounts {
    std::size_t pens, brushes, fonts;
    static ObjectCounts Now() {
        return {GdiObjectCount(GdiKind::Pen), GdiObjectCount(GdiKind::Brush),
                GdiObjectCount(GdiKind::Font)};
    }
};

class ProgramEnd : public LumvexProgram {
protected:
    void SetUp() override {
        before = ObjectCounts::Now();
        LumvexProgram::SetUp();
    }
    ObjectCounts before{};
};

TEST_F(ProgramEnd, ClosingDeletesEveryObjectAndCurve) {
    for (std::int16_t t : {1000, 2000, 3000, 4000, 5000, 6000})
        Zeichnen(t);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    win->Neu_zeichnen();
    // The main window's end releases the curves and the locus of the state,
    // which the application still holds.
    ChooseMenuCommand(win->HWindow, cm_Exit);
    ProcessPendingEvents();
    ASSERT_EQ(App().MainWindow, nullptr);
    EXPECT_EQ(App().Zustand.KurvenZahl, 0);
    for (const auto& k : App().Zustand.Kurve)
        EXPECT_FALSE(k);
    EXPECT_FALSE(App().Zustand.WienKurve);
    CloseProgram();
    const ObjectCounts after = ObjectCounts::Now();
    EXPECT_EQ(after.pens, before.pens);
    EXPECT_EQ(after.brushes, before.brushes);
    EXPECT_EQ(after.fonts, before.fonts);
}

// A figure painted band by band (as the render tool writes a large one) is
// the figure painted whole, wherever the bands cut it: through the legend's
// text and boxes, wide curves, the locus, the visible band, and the
// cross-hair's inverted lines, drawn after the paint or by it.
class BandedPaint : public LumvexProgram {
protected:
    struct Scenario {
        const char* name;
        std::int16_t lineWidth;
        bool locusAndBand;
        enum { None, AfterPaint, InPaint } crossHair;
    };

    // The scenario's state on a fresh program whose main window paints on
    // demand, as the render tool's does, banded or whole; `log` records.
    void Run(const Scenario& s, bool banded, Recorder* log = nullptr) {
        CloseProgram();
        LumvexProgram::SetUp();
        if (log != nullptr)
            SetWindowRecorder(win->HWindow, log);
        ClientSize(640, 480);
        SetPaintsOnDemand(win->HWindow, true);
        if (banded)
            SetClientBanded(win->HWindow, true);
        for (std::int16_t t : {3000, 5000, 8000})
            Zeichnen(t);
        if (s.lineWidth != 1) {
            OnNextDialog([&](TDialog& dialog) {
                ClickDlgItem(dialog, id_Dicke(s.lineWidth));
                ClickDlgItem(dialog, id_Ok);
            });
            ChooseMenuCommand(win->HWindow, cm_Liniendicke);
        }
        if (s.locusAndBand) {
            ChooseMenuCommand(win->HWindow, cm_Maxima);
            ChooseMenuCommand(win->HWindow, cm_sichtbar);
        }
        if (s.crossHair != Scenario::None) {
            MousePress(win->HWindow, 300, 200);
            MouseMove(win->HWindow, 540, 362); // through the legend
        }
        if (s.crossHair == Scenario::InPaint)
            Zeichnen(6000); // a paint while the button is held draws the mark
        ProcessPendingEvents();
        PaintNow(win->HWindow);
    }

    // The bands of `rows` rows put together, with each band's place checked.
    std::vector<std::uint32_t> Bands(int rows) {
        std::vector<std::uint32_t> whole;
        int nextTop = 0;
        const bool painted = PaintClientInBands(win->HWindow, rows, [&](const Framebuffer& band) {
            EXPECT_EQ(band.top(), nextTop);
            EXPECT_EQ(band.rows(), std::min(rows, 480 - nextTop));
            nextTop += band.rows();
            whole.insert(whole.end(), band.data(),
                         band.data() + std::size_t(band.width()) * std::size_t(band.rows()));
            return true;
        });
        EXPECT_TRUE(painted);
        EXPECT_EQ(nextTop, 480);
        return whole;
    }
};

TEST_F(BandedPaint, EveryBandSizeGivesTheWholePicture) {
    const Scenario scenarios[] = {
        {"thin curves", 1, false, Scenario::None},
        {"wide curves, locus, visible band", 3, true, Scenario::None},
        {"cross-hair after the paint", 2, true, Scenario::AfterPaint},
        {"cross-hair drawn by the paint", 3, true, Scenario::InPaint},
    };
    // One row (every cut), rows that end inside letters and boxes of the
    // legend and inside wide strokes, and one band of the whole area.
    const int bandRows[] = {1, 7, 35, 101, 480};
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Run(s, false);
        const std::vector<std::uint32_t> whole = Pixels();
        Run(s, true);
        EXPECT_EQ(ClientFramebuffer(win->HWindow)->rows(), 0); // no pixels held meanwhile
        for (int rows : bandRows) {
            SCOPED_TRACE(rows);
            EXPECT_TRUE(Bands(rows) == whole);
        }
    }
}

TEST_F(BandedPaint, LogHoldsTheLastPaintAndTheCrossHairOnce) {
    const Scenario s{"cross-hair after the paint", 3, true, Scenario::AfterPaint};
    Recorder whole, banded;
    Run(s, false, &whole);
    Run(s, true, &banded);
    (void)Bands(35);
    EXPECT_EQ(banded.text(), whole.text());
    // The paint, then the press's mark and the move's two: once each.
    EXPECT_EQ(LinesStartingWith(banded.text(), "SetROP2 10").size(), 3u);
    SetWindowRecorder(win->HWindow, nullptr);
}

// What a screen reader says of the plot follows what the plot shows.
TEST_F(LumvexProgram, PlotDescriptionSaysModeRangesCurvesLocusAndBand) {
    EXPECT_EQ(plot::Diagrammbeschreibung(*Z, win->sichtbar),
              "Spektrale Strahldichte \xFC"
              "ber der Wellenl\xE4nge. Waagrechte Achse: Wellenl\xE4nge in 1000 nm von -0,5 "
              "bis 6. Senkrechte Achse: Spektrale Strahldichte in 10 W/(m*m*nm*sr) von -10 bis "
              "150. Keine Kurve.");
    Zeichnen(5000);
    EXPECT_TRUE(plot::Diagrammbeschreibung(*Z, false).ends_with("Eine Kurve f\xFCr 5000 K."));
    for (std::int16_t t : {1230, 3000})
        Zeichnen(t);
    ChooseMenuCommand(win->HWindow, cm_FreqOrWellenl);
    ChooseMenuCommand(win->HWindow, cm_Maxima);
    ChooseMenuCommand(win->HWindow, cm_sichtbar);
    EXPECT_EQ(plot::Diagrammbeschreibung(*Z, win->sichtbar),
              "Spektrale Strahldichte \xFC"
              "ber der Frequenz. Waagrechte Achse: Frequenz in 10^15 Hz von -0,1 bis 1. "
              "Senkrechte Achse: Spektrale Strahldichte in 10^-10 W/(m*m*Hz*sr) von -10 bis 150. "
              "3 Kurven f\xFCr 1230 K, 3000 K und 5000 K. Wiensches Verschiebungsgesetz "
              "eingeblendet. Sichtbares Spektrum eingeblendet.");
}
