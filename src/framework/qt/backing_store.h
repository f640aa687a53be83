// Copying the client framebuffer into the image Qt's raster engine paints.
#pragma once

class QPainter;
class QRegion;
class Framebuffer;

namespace fw::qt {

// Copies `region` (client pixels) of `fb` straight into the image Qt's
// raster engine paints, swapping red and blue (our words 0xFFBBGGRR become
// Qt's 0xFFRRGGBB): pixel for pixel what drawing the framebuffer as an
// RGBX8888 image gives, without Qt's generic blend (which spreads a large
// area over a pool of threads). False, having drawn nothing, where the
// target is not a plain unscaled 32-bit image; the caller then draws.
bool CopyToBackingStore(QPainter& painter, const Framebuffer& fb, const QRegion& region);

} // namespace fw::qt
