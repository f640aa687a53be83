// Driving the program as a person would, for tests, the render tool and the
// stress driver. Two drivers implement these calls: on the Qt backend
// (automation.cpp) every call works on the real widgets with real Qt
// events; on the render tool's headless backend (headless/) the same input
// goes straight to the framework's core, as the Qt backend delivers it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/dialog.h"
#include "framework/window.h"

// Delivers posted events (show, resize, paint, deferred deletion) until none
// remain.
void ProcessPendingEvents();

// Once the main window's client area has been painted on the screen for
// the first time, closes the main window as the person would, which ends
// the message loop. For measuring how long the program takes to start.
void QuitAfterFirstPaint();

// Sizes a top-level window so that its client area is exactly w x h (outer
// size minus menu bar and frame); the size message and the repaint follow.
void SetClientSize(HWND window, std::int16_t w, std::int16_t h);

// As if the person chose the menu item with command `id` in the window's
// menu bar; an id that is not in the menu is delivered as the same command.
void ChooseMenuCommand(HWND window, std::uint16_t id);

// Left-button press, move and release as real mouse events on the window's
// client area, at client coordinates (any value, also negative or far
// outside). A move between press and release carries the held button.
void MousePress(HWND window, std::int16_t x, std::int16_t y);
void MouseMove(HWND window, std::int16_t x, std::int16_t y);
void MouseRelease(HWND window, std::int16_t x, std::int16_t y);

// `script` runs once inside the modal loop of the next dialog shown, after
// its set-up (its controls exist). It should end the dialog; a dialog the
// script leaves open is ended with id_Cancel.
void OnNextDialog(std::function<void(TDialog&)> script);
// A person's click on the dialog's control `id`: an automatic radio button
// is checked and its group cleared; every button notifies the dialog.
void ClickDlgItem(TDialog& dialog, std::int16_t id);
// As if the person closed the dialog's window (counts as Cancel).
void CloseDialog(TDialog& dialog);

// Keys a person presses in a dialog, delivered to its focused control.
enum class DialogKeyCode { Tab, BackTab, Up, Down, Left, Right, Enter, Escape, Space };
void DialogKey(TDialog& dialog, DialogKeyCode key);
// The id of the dialog's focused control (0 if none).
std::int16_t DialogFocusItem(TDialog& dialog);
// A control's rectangle in the dialog's client pixels (empty if none).
TRect DialogItemRect(TDialog& dialog, std::int16_t id);
// The dialog's client rectangle in screen pixels.
TRect DialogClientRect(TDialog& dialog);
// A control's text as shown, in UTF-8 ("&" marks the mnemonic).
std::string DialogItemText(TDialog& dialog, std::int16_t id);
// How many pixels a control's text is wider than the room the control
// leaves it (its box or indicator, gap and margins taken off); 0 or less
// where the whole text shows.
int DialogItemTextOverflow(TDialog& dialog, std::int16_t id);

class OutputFile;

// The next TPrinter::Print shows no dialog and prints to this PDF file
// (written all-or-nothing; a failure brings the message).
void PrintNextTo(const std::string& pdfPath);
// The next TPrinter::Print shows no dialog and prints a PDF into `file`
// (open), which it finishes but leaves for the caller to commit.
void PrintNextInto(OutputFile& file);
// The next print or printer set-up dialog is cancelled by the person.
void CancelNextPrintDialog();
// Printers made from now on load the print module from `file` instead of
// the one beside the program; an empty name restores that one.
void UsePrintModule(const std::string& file);

// While set, MessageBox and the framework's own messages call the hook
// instead of showing a box; nullptr restores real boxes.
void SetMessageBoxHook(
    std::function<void(const std::string& utf8Text, const std::string& utf8Caption)> hook);

// The text of the window's menu bar item at `path` (indices: pop-up, item
// within it, ...) as shown, in UTF-8; "-" for a separator; empty if there
// is none. The command id of that item (0 for pop-ups and separators).
std::string MenuItemText(HWND window, std::initializer_list<int> path);
std::uint16_t MenuItemId(HWND window, std::initializer_list<int> path);
// Number of items at `path` (the bar itself for an empty path).
int MenuItemCount(HWND window, std::initializer_list<int> path);
