// Test helper: writes a framebuffer as a PNG file so a drawing can be looked
// at. The framebuffer's 0xFFBBGGRR words are RGBX8888 bytes on little-endian
// machines, so QImage wraps them without copying.
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "surface/framebuffer.h"

// Writes `framebuffer` to `path` as PNG; true on success.
inline bool WriteFramebufferPng(const Framebuffer& framebuffer, const std::string& path) {
    const QImage image(reinterpret_cast<const uchar*>(framebuffer.data()), framebuffer.width(),
                       framebuffer.height(), framebuffer.bytesPerLine(), QImage::Format_RGBX8888);
    return image.save(QString::fromStdString(path), "PNG");
}
