// Copying the client framebuffer into the image Qt's raster engine paints.
#pragma once

class QPainter;
class QRegion;
class Framebuffer;

namespace fw::qt {

// Copies `region` (logical client pixels) of `fb` (device pixels, `scale`
// per logical pixel) straight into the image Qt's raster engine paints,
// one framebuffer pixel on one device pixel, swapping red and blue (our
// words 0xFFBBGGRR become Qt's 0xFFRRGGBB): pixel for pixel what drawing
// the framebuffer as an RGBX8888 image gives, without Qt's generic blend
// (which spreads a large area over a pool of threads). False, having drawn
// nothing, where the target is not a plain 32-bit image of that device
// scale; the caller then draws.
bool CopyToBackingStore(QPainter& painter, const Framebuffer& fb, const QRegion& region,
                        double scale);

} // namespace fw::qt
