// Resources by name (without regard to case), menu handles, and the
// delivery of a menu command: to the focused window first, then up the
// chain of parents to the first window that binds it.
#include "framework/resource.h"

#include <new>
#include <vector>

#include "framework/backend.h"
#include "framework/element.h"
#include "framework/window.h"

namespace {

// A letter A-Z as its lower-case form; every other byte as it is. Resource
// names are compared this way whatever the locale (in Turkish, tolower('I')
// is not 'i').
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameName(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    return *a == *b;
}

std::vector<const TMenuTemplate*>& Menus() {
    static std::vector<const TMenuTemplate*> menus;
    return menus;
}

std::vector<const TDialogTemplate*>& Dialogs() {
    static std::vector<const TDialogTemplate*> dialogs;
    return dialogs;
}

// Registers `item` under its name; a later registration of the same name
// takes the place of the earlier one.
template <class T> void Register(std::vector<const T*>& list, const T& item) {
    for (auto& entry : list)
        if (SameName(entry->name, item.name)) {
            entry = &item;
            return;
        }
    list.push_back(&item);
}

} // namespace

void RegisterMenuResource(const TMenuTemplate& menu) {
    Register(Menus(), menu);
}

void RegisterDialogResource(const TDialogTemplate& dialog) {
    Register(Dialogs(), dialog);
}

const TMenuTemplate* FindMenuResource(const char* name) {
    for (const TMenuTemplate* menu : Menus())
        if (SameName(menu->name, name))
            return menu;
    return nullptr;
}

const TDialogTemplate* FindDialogResource(const char* name) {
    for (const TDialogTemplate* dialog : Dialogs())
        if (SameName(dialog->name, name))
            return dialog;
    return nullptr;
}

HMENU LoadMenu(const char* name) {
    const auto& menus = Menus();
    for (std::size_t i = 0; i < menus.size(); ++i)
        if (SameName(menus[i]->name, name))
            return HMENU(i + 1);
    return 0;
}

const TMenuTemplate* MenuFromHandle(HMENU menu) {
    const auto& menus = Menus();
    return menu >= 1 && menu <= menus.size() ? menus[menu - 1u] : nullptr;
}

namespace fw {

void DeliverMenuCommand(TWindow& menuOwner, std::uint16_t id) {
    // The focused window first, if it lies inside the menu's window.
    TWindow* start = &menuOwner;
    if (TWindow* focused = CurrentBackend().FocusedWindow())
        for (TWindow* w = focused; w != nullptr; w = w->Parent)
            if (w == &menuOwner) {
                start = focused;
                break;
            }
    TMessage msg;
    msg.Message = wm_Command;
    msg.WParam = id;
    const std::uint16_t index = std::uint16_t(cm_First + id);
    for (TWindow* w = start; w != nullptr; w = w->Parent)
        if (THandler handler = FindHandler(w->ResponseTable(), index)) {
            msg.Receiver = w->HWindow;
            try {
                handler(*w, msg);
            } catch (const std::bad_alloc&) {
                ReportOutOfMemory(msg.Receiver); // the command is abandoned
            }
            return;
        }
    msg.Receiver = start->HWindow;
    start->DefaultProcessing(msg);
}

} // namespace fw
