// The main window's own work, side by side with what it is measured against,
// in one run on Qt's offscreen platform with the real program:
//
//   FullPaint   a repaint of the main window (erase, Paint, hand-off to the
//               screen) with five curves (1000 ... 9000 K), the locus, the
//               visible band, the legend and the diagram
//   QPainter    the same primitives, taken from a recorded paint of that
//               window, through QPainter without antialiasing into a QImage
//   Clear       only clearing a framebuffer of that size
//   CrossHair   one mouse move through the window's handler while the left
//               button is held (old mark removed, new one drawn)
//   RepaintCycle  the whole repaint as the screen gets it: erase, Paint,
//               hand-off, and Qt's paint event copying the pixels into its
//               backing store and flushing it
//   QtFloorRepaint  the toolkit's floor of that cycle (qt_floor.h): a
//               minimal Qt window handed the same rectangles, its paint
//               event a memcpy of them into the backing store; with the
//               paint alone (FullPaint), the yardstick of the repaint cycle
//   Memset      a memset of a framebuffer of that size (reference)
//   CrossHairCycle  one cross-hair move with Qt's part after it (its paint
//               event and flush of what the move changed)
//   QtFloorCrossHair  the same minimal window handed the same four
//               one-pixel lines: the yardstick of the cross-hair cycle
//   RangeChange Achseneinstellen on a window object whose element does not
//               exist, so it recomputes five curves and the locus but paints
//               nothing
//   ExpLoop     a bare loop over the same Real exponentials
//
// The repetitions of all benchmarks run interleaved in random order, so a
// drift of the machine touches each figure and its yardstick alike. The
// platform is offscreen unless QT_QPA_PLATFORM names another (xcb).
//
//   bench_paint [--benchmark_repetitions=N] [--benchmark_filter=REGEX]
#include "base/real.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "automation/automation.h"
#include "bench_ratios.h"
#include "framework/controls.h"
#include "framework/qt/backend.h"
#include "framework/qt/native.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"
#include "model/model.h"
#include "qt_floor.h"
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/recorder.h"

namespace {

constexpr std::int16_t kTemperaturen[] = {1000, 3000, 5000, 7000, 9000};

struct Size {
    int w, h;
    std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// The running program: application, main window with its five curves, the
// locus and the band shown.
struct Program {
    std::unique_ptr<lumvex::TLumvexApp> app;
    lumvex::TLumvexWin* win = nullptr;
};

Program* gProgram = nullptr;

void StartProgram(Program& p) {
    static int argc = 1;
    static char arg0[] = "bench_paint";
    static char* argv[] = {arg0, nullptr};
    lumvex::RegisterLumvexResources();
    fw::SetBackend(fw::qt::QtBackend());
    p.app = std::make_unique<lumvex::TLumvexApp>(argc, argv);
    p.app->Init("LumvexApp");
    ProcessPendingEvents();
    p.win = dynamic_cast<lumvex::TLumvexWin*>(p.app->MainWindow);
    if (p.win == nullptr || p.win->HWindow == 0) {
        std::fprintf(stderr, "bench_paint: the main window could not be made\n");
        std::exit(1);
    }
    for (std::int16_t kelvin : kTemperaturen) {
        p.win->EinstellWin->AScrollBar->ScrollAction(sb_ThumbPosition, kelvin);
        p.win->EinstellWin->AButton->Click();
        ProcessPendingEvents();
    }
    ChooseMenuCommand(p.win->HWindow, lumvex::cm_Maxima);
    ChooseMenuCommand(p.win->HWindow, lumvex::cm_sichtbar);
    ProcessPendingEvents();
}

void ClientSize(const Size& size) {
    SetClientSize(gProgram->win->HWindow, std::int16_t(size.w), std::int16_t(size.h));
    ProcessPendingEvents();
    const Framebuffer* fb = ClientFramebuffer(gProgram->win->HWindow);
    if (fb == nullptr || fb->width() != size.w || fb->height() != size.h) {
        std::fprintf(stderr, "bench_paint: the client area is not %s\n", size.name().c_str());
        std::exit(1);
    }
}

void FullPaint(benchmark::State& state, Size size) {
    ClientSize(size);
    lumvex::TLumvexWin& win = *gProgram->win;
    const Framebuffer* fb = ClientFramebuffer(win.HWindow);
    for (auto _ : state) {
        win.Neu_zeichnen();
        benchmark::DoNotOptimize(fb->data());
        benchmark::ClobberMemory();
    }
    ProcessPendingEvents();
}

// Qt's part: the posted update runs the client widget's paint event, which
// copies the changed pixels into the backing store, and the flush.
void DeliverToScreen() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void RepaintCycle(benchmark::State& state, Size size) {
    ClientSize(size);
    lumvex::TLumvexWin& win = *gProgram->win;
    for (auto _ : state) {
        win.Neu_zeichnen();
        DeliverToScreen();
    }
    ProcessPendingEvents();
}

void Memset(benchmark::State& state, Size size) {
    std::vector<std::uint32_t> words(std::size_t(size.w) * size.h);
    for (auto _ : state) {
        std::memset(words.data(), 0xFF, words.size() * sizeof words[0]);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
}

// --- The toolkit's floor --------------------------------------------------------

// Keeps the region of the last paint event of the client area: the
// rectangles the program handed to Qt.
class PaintRegionSpy : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region = static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

// The region Qt's paint event of the client area got after `step`.
template <typename Step> QRegion RegionHandedToQt(Step step) {
    QWidget* client = fw::qt::WidgetsOf(gProgram->win->HWindow)->client;
    PaintRegionSpy spy;
    client->installEventFilter(&spy);
    step();
    client->removeEventFilter(&spy);
    return spy.region;
}

// One floor window of each size, kept until the end of the run (before the
// application object goes).
std::map<int, std::unique_ptr<bench::FloorWindow>> gFloors;

bench::FloorWindow& FloorOf(const Size& size) {
    std::unique_ptr<bench::FloorWindow>& window = gFloors[size.w];
    if (!window) {
        window = std::make_unique<bench::FloorWindow>(size.w, size.h);
        ProcessPendingEvents();
    }
    return *window;
}

// Cycles of the floor window handed `region`, as the program hands it.
void FloorCycles(benchmark::State& state, const Size& size, const QRegion& region) {
    bench::FloorWindow& floor = FloorOf(size);
    if (region.isEmpty()) {
        state.SkipWithError("the program handed Qt nothing");
        return;
    }
    floor.update(region);
    DeliverToScreen();
    if (!floor.copied()) {
        state.SkipWithError("the backing store is not a raster image");
        return;
    }
    for (auto _ : state) {
        floor.update(region);
        DeliverToScreen();
    }
    state.counters["rects"] = double(region.rectCount());
}

void QtFloorRepaint(benchmark::State& state, Size size) {
    ClientSize(size);
    const QRegion region = RegionHandedToQt([] {
        gProgram->win->Neu_zeichnen();
        DeliverToScreen();
    });
    FloorCycles(state, size, region);
}

// --- The recorded paint replayed through QPainter ---------------------------------

// A drawing call of the recorded paint, ready for QPainter: one kind, and
// the fields that kind uses.
struct Call {
    enum Kind { Pen, Brush, Font, TextColour, Line, Poly, Rect, Text } kind;
    QPen pen = {};
    QBrush brush = {};
    QFont font = {};
    int ascent = 0;
    QColor colour = {};
    QLine line = {};
    QPolygon points = {};
    QRect rect = {};
    QPoint at = {};
    QString text = {};
};

QColor Colour(const std::string& rrggbb) {
    return QColor(QString::fromStdString("#" + rrggbb));
}

// The quoted text at the end of a recorded line, with \" unescaped.
std::string Quoted(const std::string& line) {
    const std::size_t open = line.find('"');
    std::string text;
    for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        text += line[i];
    }
    return text;
}

// A font of the recorded cell height: the em size of a Times-like face is
// 2048/2268 of its cell (ascent plus descent), as the surface makes it.
Call FontFor(int cellHeight, const std::string& face) {
    Call call{Call::Font};
    call.font = QFont(face == "TimesNewRomanPs" ? "Liberation Serif" : "Liberation Sans");
    call.font.setPixelSize(std::max(1, cellHeight * 2048 / 2268));
    call.ascent = QFontMetrics(call.font).ascent();
    return call;
}

std::vector<Call> Replay(const std::string& log) {
    std::vector<Call> calls;
    std::istringstream lines(log);
    std::string line;
    QPoint current;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        if (op == "MoveTo") {
            int x, y;
            in >> x >> y;
            current = {x, y};
        } else if (op == "LineTo") {
            int x, y;
            in >> x >> y;
            Call call{Call::Line};
            call.line = QLine(current, QPoint(x, y));
            calls.push_back(call);
            current = {x, y};
        } else if (op == "Polyline") {
            QPolygon points;
            std::string xy;
            while (in >> xy) {
                const std::size_t comma = xy.find(',');
                points << QPoint(std::stoi(xy.substr(0, comma)), std::stoi(xy.substr(comma + 1)));
            }
            Call call{Call::Poly};
            call.points = points;
            calls.push_back(call);
        } else if (op == "Rectangle") {
            int l, t, r, b;
            in >> l >> t >> r >> b;
            Call call{Call::Rect};
            call.rect = QRect(l, t, r - l - 1, b - t - 1);
            calls.push_back(call);
        } else if (op == "TextOut") {
            int x, y;
            in >> x >> y;
            Call call{Call::Text};
            call.at = QPoint(x, y);
            call.text = QString::fromStdString(Quoted(line));
            calls.push_back(call);
        } else if (op == "SetTextColor") {
            std::string c;
            in >> c;
            Call call{Call::TextColour};
            call.colour = Colour(c);
            calls.push_back(call);
        } else if (op == "SelectObject") {
            std::string kind;
            in >> kind;
            if (kind == "pen") {
                int style, width;
                std::string c;
                in >> style >> width >> c;
                Call call{Call::Pen};
                call.pen = QPen(Colour(c), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                calls.push_back(call);
            } else if (kind == "brush") {
                std::string c;
                in >> c;
                Call call{Call::Brush};
                call.brush = QBrush(Colour(c));
                calls.push_back(call);
            } else if (kind == "font") {
                int height, width;
                in >> height >> width;
                calls.push_back(FontFor(height, Quoted(line)));
            }
        }
    }
    return calls;
}

// Draws the calls as a QPainter program would: text in the text colour on
// an opaque white background, lines and outlines with the current pen.
void Draw(QPainter& painter, const std::vector<Call>& calls) {
    QPen pen(Qt::black, 1);
    QColor textColour(Qt::black);
    int ascent = 0;
    painter.setPen(pen);
    painter.setBrush(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    for (const Call& call : calls) {
        switch (call.kind) {
        case Call::Line:
            painter.drawLine(call.line);
            break;
        case Call::Poly:
            painter.drawPolyline(call.points);
            break;
        case Call::Rect:
            painter.drawRect(call.rect);
            break;
        case Call::Text:
            painter.setPen(textColour);
            painter.drawText(call.at + QPoint(0, ascent), call.text);
            painter.setPen(pen);
            break;
        case Call::Pen:
            pen = call.pen;
            painter.setPen(pen);
            break;
        case Call::Brush:
            painter.setBrush(call.brush);
            break;
        case Call::Font:
            painter.setFont(call.font);
            ascent = call.ascent;
            break;
        case Call::TextColour:
            textColour = call.colour;
            break;
        }
    }
}

std::string RecordedPaint() {
    Recorder recorder;
    SetWindowRecorder(gProgram->win->HWindow, &recorder);
    gProgram->win->Neu_zeichnen();
    SetWindowRecorder(gProgram->win->HWindow, nullptr);
    return recorder.text();
}

void Painter(benchmark::State& state, Size size) {
    ClientSize(size);
    const std::vector<Call> calls = Replay(RecordedPaint());
    // Qt's own fastest format for opaque pictures.
    QImage image(size.w, size.h, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        Draw(painter, calls);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = double(calls.size());
}

void Clear(benchmark::State& state, Size size) {
    Framebuffer buffer(size.w, size.h);
    for (auto _ : state) {
        buffer.fill(RGB(255, 255, 255));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

// --- Cross-hair -------------------------------------------------------------------

void Mouse(std::uint16_t message, std::int16_t x, std::int16_t y) {
    lumvex::TLumvexWin& win = *gProgram->win;
    TMessage msg;
    msg.Receiver = win.HWindow;
    msg.Message = message;
    msg.WParam = message == wm_LButtonUp ? 0 : mk_LButton;
    msg.LParamLo = std::uint16_t(x);
    msg.LParamHi = std::uint16_t(y);
    win.Dispatch(wm_First + message, msg);
}

// Moves between two points 7 pixels apart inside the plot, as a dragged
// mouse reports them.
void CrossHair(benchmark::State& state, Size size) {
    ClientSize(size);
    gProgram->win->Neu_zeichnen();
    const auto x = std::int16_t(size.w * 45 / 100), y = std::int16_t(size.h * 40 / 100);
    Mouse(wm_LButtonDown, x, y);
    bool there = false;
    for (auto _ : state) {
        there = !there;
        Mouse(wm_MouseMove, std::int16_t(x + (there ? 7 : 0)), std::int16_t(y + (there ? 7 : 0)));
    }
    Mouse(wm_LButtonUp, x, y);
    ProcessPendingEvents();
}

// The plot of `size` painted and shown, and the left button pressed at a
// point inside it, which it returns: where both cross-hair rows start.
std::pair<std::int16_t, std::int16_t> PressInFreshPlot(Size size) {
    ClientSize(size);
    gProgram->win->Neu_zeichnen();
    ProcessPendingEvents();
    const auto x = std::int16_t(size.w * 45 / 100), y = std::int16_t(size.h * 40 / 100);
    Mouse(wm_LButtonDown, x, y);
    DeliverToScreen();
    return {x, y};
}

void CrossHairCycle(benchmark::State& state, Size size) {
    const auto [x, y] = PressInFreshPlot(size);
    bool there = false;
    for (auto _ : state) {
        there = !there;
        Mouse(wm_MouseMove, std::int16_t(x + (there ? 7 : 0)), std::int16_t(y + (there ? 7 : 0)));
        DeliverToScreen();
    }
    Mouse(wm_LButtonUp, x, y);
    ProcessPendingEvents();
}

void QtFloorCrossHair(benchmark::State& state, Size size) {
    const auto [x, y] = PressInFreshPlot(size);
    const QRegion region = RegionHandedToQt([&] {
        Mouse(wm_MouseMove, std::int16_t(x + 7), std::int16_t(y + 7));
        DeliverToScreen();
    });
    Mouse(wm_LButtonUp, x, y);
    ProcessPendingEvents();
    FloorCycles(state, size, region);
}

// --- Range change -----------------------------------------------------------------

// A store as the running program has it: five curves and the shown locus.
void FillStore(lumvex::TZustand& zustand) {
    zustand.Kurven_loeschen();
    for (std::int16_t kelvin : kTemperaturen)
        zustand.Kurve_hinzufuegen(kelvin);
    if (!zustand.WienKurve)
        zustand.WienKurve_erzeugen();
    zustand.WienKurve->zeigen = true;
}

// A second main window object on a state of its own that is never created:
// its Achseneinstellen recomputes every curve and the locus, and its repaint
// finds no element.
void RangeChange(benchmark::State& state) {
    lumvex::TZustand zustand;
    lumvex::TLumvexWin window(nullptr, "Lumvexsches Strahlungsgesetz", zustand);
    FillStore(zustand);
    for (auto _ : state) {
        window.Achseneinstellen(zustand.xl1, zustand.xl2, zustand.yl1, zustand.yl2);
        benchmark::DoNotOptimize(zustand.Kurve[5]->Datensatz.data());
        benchmark::ClobberMemory();
    }
}

// The exponents that one computation of the five curves takes: every
// sample on the wavelength grid whose exponential is finite.
std::vector<Real> Exponenten() {
    using namespace lumvex;
    std::vector<Real> out;
    const Real grenze = std::log(std::numeric_limits<Real>::max());
    const TEinstellungen start;
    const Real dxs = (start.xl2 - start.xl1) / Punktzahl;
    for (std::int16_t T : kTemperaturen) {
        const Real C2 = (h * c / k * 1000) / T;
        std::int16_t i = 1;
        Real l = dxs + Anfang;
        do {
            if (C2 / l <= grenze)
                out.push_back(C2 / l);
            l = l + dxs;
            ++i;
        } while (!(l > start.xl2 || i > 1000));
    }
    return out;
}

void ExpLoop(benchmark::State& state) {
    const std::vector<Real> exponenten = Exponenten();
    for (auto _ : state) {
        Real sum = 0;
        for (Real e : exponenten)
            sum += std::exp(e);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["exp"] = double(exponenten.size());
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Program program;
    StartProgram(program);
    gProgram = &program;

    std::vector<bench::Ratio> ratios;
    for (const Size& size : kSizes) {
        const std::string n = size.name();
        benchmark::RegisterBenchmark(("FullPaint/" + n).c_str(), FullPaint, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("QPainter/" + n).c_str(), Painter, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Clear/" + n).c_str(), Clear, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("CrossHair/" + n).c_str(), CrossHair, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("RepaintCycle/" + n).c_str(), RepaintCycle, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Memset/" + n).c_str(), Memset, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("CrossHairCycle/" + n).c_str(), CrossHairCycle, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("QtFloorRepaint/" + n).c_str(), QtFloorRepaint, size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("QtFloorCrossHair/" + n).c_str(), QtFloorCrossHair, size)
            ->Unit(benchmark::kMicrosecond);
        ratios.push_back({"repaint cycle " + n + " / (paint + Qt floor)",
                          "RepaintCycle/" + n,
                          "FullPaint/" + n,
                          1.1,
                          {},
                          "QtFloorRepaint/" + n});
        ratios.push_back({"cross-hair cycle " + n + " / Qt floor", "CrossHairCycle/" + n,
                          "QtFloorCrossHair/" + n, 1.2});
        ratios.push_back({"Qt floor of the repaint " + n + " / memset (reference)",
                          "QtFloorRepaint/" + n, "Memset/" + n, 0});
        ratios.push_back({"repaint cycle " + n + " / memset (reference)", "RepaintCycle/" + n,
                          "Memset/" + n, 0});
        ratios.push_back(
            {"full paint " + n + " / QPainter", "FullPaint/" + n, "QPainter/" + n, 1.0});
        ratios.push_back(
            {"full paint " + n + " / clear only (reference)", "FullPaint/" + n, "Clear/" + n, 0});
        ratios.push_back({"cross-hair move " + n + " / full paint (reference)", "CrossHair/" + n,
                          "FullPaint/" + n, 0});
    }
    benchmark::RegisterBenchmark("RangeChange", RangeChange)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ExpLoop", ExpLoop)->Unit(benchmark::kMicrosecond);
    ratios.push_back({"range change / bare exponentials", "RangeChange", "ExpLoop", 1.2});

    const int code = bench::RunWithRatios(argc, argv, ratios, 9, true);
    gProgram = nullptr;
    gFloors.clear();
    if (program.app && program.app->MainWindow != nullptr)
        ChooseMenuCommand(program.app->MainWindow->HWindow, cm_Exit);
    ProcessPendingEvents();
    program.app.reset();
    return code;
}
