// Copying the client framebuffer into Qt's backing store: the pixels go
// straight into the raster engine's image with red and blue exchanged by one
// byte shuffle per vector, instead of through Qt's generic blend.
#include "framework/qt/backing_store.h"

#include "framework/element.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "surface/framebuffer.h"

namespace fw::qt {

namespace {

// A rectangle of words to copy: `rows` rows of `width` words, each row
// `fromStride` / `toStride` words after the one before.
struct Block {
    const std::uint32_t* from;
    std::uint32_t* to;
    std::size_t fromStride, toStride;
    int width, rows;
};

// Writes one word of `from` to `to` with its lowest and third bytes
// exchanged (0xAABBGGRR <-> 0xAARRGGBB).
inline void SwapWord(const std::uint32_t* from, std::uint32_t* to) {
    const std::uint32_t p = *from;
    *to = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
}

// Copies the block with red and blue exchanged, one word at a time.
void SwapRedBlueWords(const Block& b) {
    for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.width; ++x)
            SwapWord(b.from + y * b.fromStride + x, b.to + y * b.toStride + x);
}

#if defined(__x86_64__) || defined(__i386__)
// The same with one byte shuffle per 16 or 32 bytes, at the speed of a plain
// copy: SSSE3 and AVX2 are chosen at run time, as the build targets every
// x86-64 processor.
__attribute__((target("ssse3"))) void SwapRedBlueSsse3(const Block& b) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    for (int y = 0; y < b.rows; ++y) {
        const std::uint32_t* from = b.from + y * b.fromStride;
        std::uint32_t* to = b.to + y * b.toStride;
        int x = 0;
        for (; x + 4 <= b.width; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_shuffle_epi8(p, order));
        }
        for (; x < b.width; ++x)
            SwapWord(from + x, to + x);
    }
}

// A block larger than this is written past the caches with streaming
// stores, which need not read the target's lines first (a 3840 x 2160
// picture: 33 MB); a smaller one stays in the caches for the flush.
constexpr std::size_t kStreamingBytes = std::size_t(16) << 20;

__attribute__((target("avx2"))) void SwapRedBlueAvx2(const Block& b) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const bool streaming =
        std::size_t(b.width) * std::size_t(b.rows) * sizeof(std::uint32_t) > kStreamingBytes;
    for (int y = 0; y < b.rows; ++y) {
        const std::uint32_t* from = b.from + y * b.fromStride;
        std::uint32_t* to = b.to + y * b.toStride;
        int x = 0;
        if (streaming) {
            for (; x < b.width && reinterpret_cast<std::uintptr_t>(to + x) % 32 != 0; ++x)
                SwapWord(from + x, to + x);
            for (; x + 8 <= b.width; x += 8) {
                const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
                _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x),
                                    _mm256_shuffle_epi8(p, order));
            }
        }
        for (; x + 8 <= b.width; x += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), _mm256_shuffle_epi8(p, order));
        }
        for (; x < b.width; ++x)
            SwapWord(from + x, to + x);
    }
    if (streaming)
        _mm_sfence(); // the streamed lines are written before the flush reads them
}
#endif

using SwapBlock = void (*)(const Block&);

// The fastest swap this processor has.
SwapBlock ChooseSwap() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return SwapRedBlueAvx2;
    if (__builtin_cpu_supports("ssse3"))
        return SwapRedBlueSsse3;
#endif
    return SwapRedBlueWords;
}

// Copies the block with red and blue exchanged; a narrow one (a line of the
// cross-hair) word by word, without the vector loop's set-up.
void SwapRedBlue(const Block& b) {
    static const SwapBlock swap = ChooseSwap();
    if (b.width < 8)
        SwapRedBlueWords(b);
    else
        swap(b);
}

// The rectangles of `region` in the image's device pixels: inside the
// framebuffer, moved by `offset` and cut to `bounds`. Unscaled, each
// rectangle is kept as it is; scaled, they are rounded to device pixels and
// joined again.
QRegion DeviceArea(const QRegion& region, double scale, const QRect& framebuffer,
                   const QPoint& offset, const QRect& bounds) {
    QRegion area;
    if (scale == 1) {
        area = region;
    } else {
        for (const QRect& r : region) {
            const TRect logical{std::int16_t(r.left()), std::int16_t(r.top()),
                                std::int16_t(r.left() + r.width()),
                                std::int16_t(r.top() + r.height())};
            const TRect d = ToDevice(logical, scale);
            area += QRect(d.left, d.top, d.right - d.left, d.bottom - d.top);
        }
    }
    if (!framebuffer.contains(area.boundingRect()))
        area &= framebuffer;
    if (!offset.isNull())
        area.translate(offset);
    if (!bounds.contains(area.boundingRect()))
        area &= bounds;
    return area;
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
    QRegion area =
        DeviceArea(region, scale, QRect(0, 0, fb.width(), fb.height()), offset, target->rect());
    if (const QRegion clip = engine->systemClip();
        !clip.isEmpty() &&
        !(clip.rectCount() == 1 && clip.boundingRect().contains(area.boundingRect())))
        area &= clip;
    const std::size_t stride = std::size_t(target->bytesPerLine()) / sizeof(std::uint32_t);
    auto* bits = reinterpret_cast<std::uint32_t*>(target->bits()); // detached: the engine's pixels
    for (const QRect& r : area)
        SwapRedBlue(
            {fb.data() + std::size_t(r.top() - offset.y()) * fb.width() + (r.left() - offset.x()),
             bits + std::size_t(r.top()) * stride + r.left(), std::size_t(fb.width()), stride,
             r.width(), r.height()});
    return true;
}

} // namespace fw::qt
