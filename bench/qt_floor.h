// The toolkit's floor of a repaint and of a cross-hair move: a minimal Qt
// program's window that hands given rectangles to its backing store. Its
// paint event does nothing but copy the rectangles' rows of a prepared
// picture into the backing store's image with memcpy, so a cycle of it
// (update, Qt's delivery of the paint event, the copy, the flush) is what
// any program pays Qt to show those pixels.
#pragma once

#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace bench {

class FloorWindow : public QWidget {
public:
    // A top-level window of `width` x `height` pixels, shown, whose picture
    // is a prepared image of that size.
    FloorWindow(int width, int height) : picture_(width, height, QImage::Format_RGB32) {
        picture_.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(width, height);
        show();
    }

    // Whether the last paint event could copy into the backing store (a
    // raster image, as on the offscreen and the xcb platforms).
    bool copied() const { return copied_; }

protected:
    void paintEvent(QPaintEvent* ev) override {
        QPainter painter(this);
        QPaintEngine* engine = painter.paintEngine();
        QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
        copied_ = device != nullptr && device->devType() == QInternal::Image;
        if (!copied_)
            return;
        auto* target = static_cast<QImage*>(device);
        const QTransform toDevice = painter.deviceTransform();
        const int dx = int(std::lround(toDevice.dx())), dy = int(std::lround(toDevice.dy()));
        const QRegion area = ev->region() & picture_.rect();
        const qsizetype stride = target->bytesPerLine(), from = picture_.bytesPerLine();
        uchar* bits = target->bits();
        const uchar* source = picture_.constBits();
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(bits + (y + dy) * stride + (r.left() + dx) * 4,
                            source + y * from + r.left() * 4, std::size_t(r.width()) * 4);
    }

private:
    QImage picture_;
    bool copied_ = false;
};

} // namespace bench
