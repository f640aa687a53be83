// The desktop backend on Qt 6 Widgets. A program that shows real windows
// chooses it before it makes its application object:
//     fw::SetBackend(fw::qt::QtBackend());
#pragma once

#include "framework/backend.h"

namespace fw::qt {

// The Qt backend of the process.
Backend& QtBackend();

} // namespace fw::qt
