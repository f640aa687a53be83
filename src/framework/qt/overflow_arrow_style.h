// The application's style with the menu bar's overflow arrow read lazily.
#pragma once

#include <QString>

class QStyle;

namespace fw::qt {

// The style named `baseStyle`, unchanged but for the menu bar's overflow
// arrow: the same icon, without image-format plugins and read only when
// needed. Owned by whoever installs it (QApplication::setStyle).
QStyle* MakeMenuBarStyle(const QString& baseStyle);

} // namespace fw::qt
