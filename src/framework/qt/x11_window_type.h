// Window types on an X11 desktop, for windows that must not be minimised on
// their own.
#pragma once

class QWidget;

namespace fw::qt {

// Marks the native window of `frame` (already created, not yet mapped) as a
// tool bar that belongs to its owner: window managers give such a window a
// title bar and a close box but no minimise or maximise action, and
// minimise and restore it with its owner. Does nothing off X11.
void MarkAsOwnedToolWindow(QWidget& frame);

} // namespace fw::qt
