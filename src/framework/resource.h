// Resources: menus and dialog templates as data, registered by name and
// found again without regard to case. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <span>

#include "framework/message.h"

struct TMenuItemTemplate {
    const char* text = nullptr; // nullptr: a separator
    std::uint16_t id = 0;
    std::span<const TMenuItemTemplate> popup{}; // non-empty: a pop-up menu
};

struct TMenuTemplate {
    const char* name;
    std::span<const TMenuItemTemplate> items;
};

enum class TControlKind { PushButton, DefPushButton, AutoRadioButton, GroupBox };

// One control of a dialog template; position and size in dialog units.
struct TDialogItemTemplate {
    std::int16_t id;
    const char* text;
    TControlKind kind;
    bool groupStart;
    bool tabStop;
    std::int16_t x, y, cx, cy;
};

// A dialog: caption, font, position and size in dialog units, controls.
struct TDialogTemplate {
    const char* name;
    const char* caption;
    const char* fontFace;
    std::int16_t pointSize;
    bool systemModal;
    std::int16_t x, y, cx, cy;
    std::span<const TDialogItemTemplate> items;
};

// Registration keeps a pointer: the template must live for the whole run.
void RegisterMenuResource(const TMenuTemplate& menu);
void RegisterDialogResource(const TDialogTemplate& dialog);

const TMenuTemplate* FindMenuResource(const char* name);
const TDialogTemplate* FindDialogResource(const char* name);

// A handle for the named menu (0 if there is none); a window with this menu
// in Attr.Menu gets it as its menu bar.
HMENU LoadMenu(const char* name);
const TMenuTemplate* MenuFromHandle(HMENU menu);

class TWindow;

namespace fw {

// Delivers menu command `id` as a menu choice of `menuOwner`: to the focused
// window inside it first, then up the chain of parents.
void DeliverMenuCommand(TWindow& menuOwner, std::uint16_t id);

} // namespace fw
