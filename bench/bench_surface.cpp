// One plot paint three ways, side by side at the same sizes: our surface,
// QPainter without antialiasing into a QImage, and only clearing the
// framebuffer. The scene: axes with ticks, five curves of 458 points with a
// 2-pixel pen, one of 915 points with a 1-pixel pen, and 40 short labels.
//
//   bench_surface --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "surface/gdi_raii.h"

namespace {

// Times the drawing of one synthetic plot by different renderers. MakeScene derives the positions
// from width and height, and Surface and Painter both draw the Scene it returns, so they get the
// same points and texts. Fonts, polygons and converted strings are made before the timed loop;
// each pass starts with a white fill and ends with barriers that keep the compiler from dropping
// the pixel writes. Sizes supplies the width as range(0) and the height as range(1).
struct Label {
    int x, y;
    // Latin-1 bytes, one per character; Painter decodes them as such.
    std::string text;
};

// The figure at one size: the same points and texts for every renderer.
struct Scene {
    int width, height, fontHeight;
    std::vector<std::vector<TPoint>> curves; // five wide ones, then the thin one
    std::vector<TPoint> axes;                // pairs of end points
    std::vector<Label> labels;
    // Indexed like `curves`: colour k belongs to curve k, so the two must keep the same order and
    // length.
    COLORREF colours[6] = {RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(0, 0, 255),
                           RGB(128, 0, 128), RGB(0, 128, 128), RGB(0, 0, 0)};
};

// A black-body-like hump over the plot: x along the plot, y down from the top.
std::vector<TPoint> Curve(const Scene& s, int points, double peak, double height) {
    std::vector<TPoint> out;
    double left = s.width * 0.1, right = s.width * 0.95, bottom = s.height * 0.85;
    for (int i = 0; i < points; ++i) {
        // Starts at 4 / points rather than 0 and ends at exactly 4.
        double t = (i + 1.0) / points * 4.0;
        // The factor after `height` is 1 at t = peak and smaller elsewhere, so `height` is the
        // hump's top. The tallest curve, 1.1, rises 0.77 of the picture above the bottom at 0.85
        // and so stays inside it.
        double value = height * std::pow(t / peak, 3) * std::exp(3 * (1 - t / peak));
        // Dividing by points - 1 puts the last point exactly on the right edge; it also means a
        // curve needs at least two points.
        out.push_back({std::int16_t(std::lround(left + (right - left) * i / (points - 1))),
                       std::int16_t(std::lround(bottom - value * s.height * 0.7))});
    }
    return out;
}

Scene MakeScene(int width, int height) {
    // The text grows with the picture but never below 8: height 480 gives 16, 1080 gives 36, 2160
    // gives 72.
    Scene s{width, height, std::max(8, 16 * height / 480), {}, {}, {}};
    for (int k = 0; k < 5; ++k)
        s.curves.push_back(Curve(s, 458, 0.8 + 0.4 * k, 1.0 - 0.15 * k));
    s.curves.push_back(Curve(s, 915, 1.0, 1.1)); // the locus, one pixel
    int left = width / 10, bottom = height * 85 / 100;
    s.axes = {{std::int16_t(left), std::int16_t(bottom)},
              {std::int16_t(width * 97 / 100), std::int16_t(bottom)},
              {std::int16_t(left), std::int16_t(bottom)},
              {std::int16_t(left), std::int16_t(height * 5 / 100)}};
    // Eleven ticks per axis. At 640 x 480 the x ticks run from 64 to 608 and the y ticks from 408
    // up to 48. Multiplying by i before dividing keeps rounding errors from adding up: tick 3 lies
    // 544 * 3 / 10 = 163 from the left, where 54 * 3 would give 162.
    for (int i = 0; i <= 10; ++i) {
        auto x = std::int16_t(left + (width * 85 / 100) * i / 10);
        s.axes.push_back({x, std::int16_t(bottom)});
        s.axes.push_back({x, std::int16_t(bottom + height / 60)});
        auto y = std::int16_t(bottom - (height * 75 / 100) * i / 10);
        s.axes.push_back({std::int16_t(left), y});
        s.axes.push_back({std::int16_t(left - width / 80), y});
    }
    // Nine places per axis, each used twice: i = 0 and i = 9 put "0" and "9000" on the same spot.
    // These 36 labels and the four below make the 40.
    for (int i = 0; i < 18; ++i) {
        s.labels.push_back({left + (width * 85 / 100) * (i % 9) / 8, bottom + height / 40,
                            std::to_string(i * 1000)});
        s.labels.push_back({width / 40, bottom - (height * 75 / 100) * (i % 9) / 8,
                            std::to_string(i) + "." + std::to_string(i % 10)});
    }
    s.labels.push_back({width / 3, height * 93 / 100, "Wellenl\xE4nge in 1000 nm"});
    s.labels.push_back({width / 40, height / 100, "Strahlungsdichte"});
    for (int k = 0; k < 2; ++k)
        s.labels.push_back({width * 8 / 10, height / 10 + k * s.fontHeight, "5000 K"});
    return s;
}

void Surface(benchmark::State& state) {
    Scene s = MakeScene(int(state.range(0)), int(state.range(1)));
    Framebuffer buffer(s.width, s.height);
    std::vector<OwnedObject> pens;
    for (int k = 0; k < 6; ++k)
        pens.emplace_back(CreatePen(ps_Solid, k < 5 ? 2 : 1, s.colours[k]));
    OwnedObject font(CreateFont(std::int16_t(s.fontHeight), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                Proof_Quality, 0, "TimesNewRomanPs"));
    for (auto _ : state) {
        buffer.fill(RGB(255, 255, 255));
        HDC dc = CreateDC(&buffer, nullptr);
        // No pen has been selected yet, so the axes use the one a new context starts with.
        for (std::size_t i = 0; i + 1 < s.axes.size(); i += 2) {
            MoveTo(dc, s.axes[i].x, s.axes[i].y);
            LineTo(dc, s.axes[i + 1].x, s.axes[i + 1].y);
        }
        for (int k = 0; k < 6; ++k) {
            // Lasts for one curve: the selection ends with the loop body, before the next pen is
            // selected and well before the context is deleted.
            ScopedSelect pen(dc, pens[std::size_t(k)].get());
            Polyline(dc, s.curves[std::size_t(k)].data(),
                     std::int16_t(s.curves[std::size_t(k)].size()));
        }
        ScopedSelect useFont(dc, font.get());
        SetBkMode(dc, Transparent);
        for (const Label& label : s.labels)
            TextOut(dc, std::int16_t(label.x), std::int16_t(label.y), label.text.data(),
                    std::int16_t(label.text.size()));
        // Done by hand because the destructor would run only at the end of the body, after
        // DeleteDC, on a context that is gone.
        useFont.restore();
        DeleteDC(dc);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

// Going through the accessors keeps this independent of how COLORREF packs its channels.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void Painter(benchmark::State& state) {
    Scene s = MakeScene(int(state.range(0)), int(state.range(1)));
    QImage image(s.width, s.height, QImage::Format_RGBX8888);
    std::vector<QPolygon> curves;
    for (const auto& curve : s.curves) {
        QPolygon polygon;
        for (TPoint p : curve)
            polygon << QPoint(p.x, p.y);
        curves.push_back(polygon);
    }
    std::vector<QString> texts;
    for (const Label& label : s.labels)
        texts.push_back(QString::fromLatin1(label.text.c_str()));
    QFont font("Liberation Serif");
    // Scales the nominal height to Qt's pixel size, rounding down: 16 becomes 14 and 72 becomes
    // 65. Multiplying first matters, since the integer quotient 2048 / 2268 alone would be 0.
    font.setPixelSize(s.fontHeight * 2048 / 2268);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(QPen(Qt::black, 0));
        for (std::size_t i = 0; i + 1 < s.axes.size(); i += 2)
            painter.drawLine(s.axes[i].x, s.axes[i].y, s.axes[i + 1].x, s.axes[i + 1].y);
        // Width 0 is Qt's cosmetic pen, always one pixel wide, which matches the 1-pixel pen
        // Surface uses for the last curve.
        for (int k = 0; k < 6; ++k) {
            painter.setPen(QPen(ToQColor(s.colours[k]), k < 5 ? 2 : 0, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            painter.drawPolyline(curves[std::size_t(k)]);
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline as y, so four fifths of the font height are added to the
        // label's y, 12 pixels at height 16.
        for (std::size_t i = 0; i < s.labels.size(); ++i)
            painter.drawText(s.labels[i].x, s.labels[i].y + s.fontHeight * 4 / 5, texts[i]);
        // Finishes painting inside the measured pass, before the image's pixels are touched; the
        // destructor would do so only after the barriers.
        painter.end();
        benchmark::DoNotOptimize(image.bits());
        benchmark::ClobberMemory();
    }
}

// Runs the same fill that opens each pass of Surface, so the difference between the two times is
// roughly what the context and the drawing cost.
void ClearOnly(benchmark::State& state) {
    Framebuffer buffer(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        buffer.fill(RGB(255, 255, 255));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Surface)->Apply(Sizes);
BENCHMARK(Painter)->Apply(Sizes);
BENCHMARK(ClearOnly)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    // QPainter's text needs a GUI application; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Comes before Initialize because Qt removes the options it knows from argc and argv, leaving
    // the rest for the benchmark library.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
