// Window types on an X11 desktop, for windows that must not be minimised or
// maximised on their own, and the frame a window manager puts around a
// window.
#pragma once

#include <optional>

class QMargins;
class QPoint;
class QWidget;

namespace fw::qt {

// What a window without a minimise box is to the window manager.
enum class OwnedKind {
    ToolWindow, // a small window that belongs to its owner (utility)
    Dialog,     // a modal dialog (dialog)
};

// Marks the native window of `frame` (already created, not yet mapped) so
// that the running window manager offers a title bar and a close box but no
// minimise or maximise. Qt's own type (utility for a tool window, dialog for
// a dialog) with its _MOTIF_WM_HINTS does that under mutter, kwin, xfwm4,
// icewm and fluxbox; openbox ignores the hints' minimise and drops it only
// for a tool bar, so there the type list starts with that. Does nothing off
// X11.
void MarkWithoutMinimise(QWidget& frame, OwnedKind kind);

// The frame around the native window of `frame` as the window manager
// states it (_NET_FRAME_EXTENTS), in device pixels; nothing off X11 or
// before the window manager has said it.
std::optional<QMargins> FrameExtents(const QWidget& frame);

// Where the frame around the native window of `frame` stands on the screen
// now, as the X server has it (the window's place less its frame extents),
// in device pixels; nothing off X11 or while the window is not shown in
// the normal state.
std::optional<QPoint> FrameOrigin(const QWidget& frame);

} // namespace fw::qt
