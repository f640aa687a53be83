// Copying the client framebuffer into Qt's backing store: the pixels go
// straight into the raster engine's image with red and blue exchanged, four
// at a time where SSE2 is there, instead of through Qt's generic blend.
#include "framework/qt/backing_store.h"

#include "framework/element.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "surface/framebuffer.h"

namespace fw::qt {

namespace {

// Writes `count` words of `from` to `to` with their lowest and third bytes
// exchanged (0xAABBGGRR <-> 0xAARRGGBB); four at a time where SSE2 is there.
void SwapRedBlue(const std::uint32_t* from, std::uint32_t* to, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i green = _mm_set1_epi32(int(0xFF00FF00u));
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i rb = _mm_and_si128(p, redBlue);
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_or_si128(_mm_and_si128(p, green), swapped));
    }
#endif
    for (; x < count; ++x) {
        const std::uint32_t p = from[x];
        to[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
}

} // namespace

bool CopyToBackingStore(QPainter& painter, const Framebuffer& fb, const QRegion& region,
                        double scale) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return false;
    auto* target = static_cast<QImage*>(device);
    const QImage::Format format = target->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !target->isDetached() || std::abs(target->devicePixelRatio() - scale) > 1e-9)
        return false;
    // The widget's place in the image: a translation, after the device
    // scale where there is one.
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || std::abs(toDevice.m11() - scale) > 1e-9 ||
        std::abs(toDevice.m22() - scale) > 1e-9)
        return false;
    const QPoint offset(int(std::lround(toDevice.dx())), int(std::lround(toDevice.dy())));
    if (scale == 1 && (offset.x() != toDevice.dx() || offset.y() != toDevice.dy()))
        return false;
    QRegion area;
    for (const QRect& r : region) {
        const TRect logical{std::int16_t(r.left()), std::int16_t(r.top()),
                            std::int16_t(r.left() + r.width()), std::int16_t(r.top() + r.height())};
        const TRect d = ToDevice(logical, scale);
        area += QRect(d.left, d.top, d.right - d.left, d.bottom - d.top);
    }
    area = (area & QRect(0, 0, fb.width(), fb.height())).translated(offset);
    area &= target->rect();
    if (const QRegion clip = engine->systemClip(); !clip.isEmpty())
        area &= clip;
    const std::size_t stride = std::size_t(target->bytesPerLine());
    uchar* bits = target->bits(); // detached: writes where the engine paints
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const std::uint32_t* from =
                fb.data() + std::size_t(y - offset.y()) * fb.width() + (r.left() - offset.x());
            auto* to = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride) + r.left();
            SwapRedBlue(from, to, r.width());
        }
    }
    return true;
}

} // namespace fw::qt
