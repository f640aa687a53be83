// Window types on an X11 desktop, for windows that must not be minimised or
// maximised on their own.
#pragma once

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

} // namespace fw::qt
