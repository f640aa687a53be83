// The menu bar of a window, built from its menu template: pop-ups,
// separators and command items, each command delivered to the window the
// bar belongs to through the core's menu delivery.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "framework/qt/native.h"

namespace fw::qt {

namespace {

constexpr const char* kCommandProperty = "lumvexCommand";

void AddItems(QMenu* menu, QMenuBar* bar, std::span<const TMenuItemTemplate> items);

// One item: a separator, a pop-up with its own items, or a command.
void AddItem(QMenu* menu, QMenuBar* bar, const TMenuItemTemplate& item) {
    if (item.text == nullptr) {
        menu != nullptr ? menu->addSeparator() : bar->addSeparator();
        return;
    }
    const QString text = FromAnsi(item.text);
    if (!item.popup.empty()) {
        QMenu* popup = menu != nullptr ? menu->addMenu(text) : bar->addMenu(text);
        AddItems(popup, bar, item.popup);
        return;
    }
    QAction* action = menu != nullptr ? menu->addAction(text) : bar->addAction(text);
    action->setProperty(kCommandProperty, QVariant::fromValue<uint>(item.id));
    const std::uint16_t id = item.id;
    QPointer<QMenuBar> owner(bar);
    QObject::connect(action, &QAction::triggered, action, [owner, id] {
        if (!owner)
            return;
        if (TWindow* window = WindowOfWidget(owner))
            DeliverMenuCommand(*window, id);
    });
}

void AddItems(QMenu* menu, QMenuBar* bar, std::span<const TMenuItemTemplate> items) {
    for (const auto& item : items)
        AddItem(menu, bar, item);
}

} // namespace

QMenuBar* BuildMenuBar(const TMenuTemplate& menu, QWidget* frame) {
    auto* bar = new QMenuBar(frame);
    // The menu stays in the window, also where the desktop offers a global one.
    bar->setNativeMenuBar(false);
    AddItems(nullptr, bar, menu.items);
    return bar;
}

QAction* FindMenuAction(const QtWindow& widgets, std::uint16_t id) {
    if (!widgets.menuBar)
        return nullptr;
    for (QAction* action : widgets.menuBar->findChildren<QAction*>()) {
        const QVariant command = action->property(kCommandProperty);
        if (command.isValid() && command.toUInt() == id)
            return action;
    }
    return nullptr;
}

std::uint16_t MenuCommandOf(const QAction& action) {
    const QVariant id = action.property(kCommandProperty);
    return id.isValid() ? std::uint16_t(id.toUInt()) : 0;
}

} // namespace fw::qt
