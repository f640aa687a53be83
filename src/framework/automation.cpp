// Driving the real widgets: event delivery, client size, menu choice, mouse
// events, scripted dialogs and printing, and the message box hook.
#include "framework/automation.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>

#include <optional>

#include "framework/application.h"
#include "framework/element.h"

namespace {

// The script, the print target, the print file and the cancel flag are one-shot: the Take
// functions at the end hand each over and clear it, so it serves one dialog or print.
std::function<void(TDialog&)> gDialogScript;
std::optional<std::string> gPrintTarget;
OutputFile* gPrintFile = nullptr;
bool gCancelPrintDialog = false;
// Unlike the one-shot requests above, the hook stays in force until another call of
// SetMessageBoxHook replaces or empties it.
std::function<void(const std::string&, const std::string&)> gMessageHook;

// Whether the automated left button is held (a move then carries it).
bool gButtonHeld = false;

// Counts the events Qt delivers, to know when nothing is left.
class EventCounter : public QObject {
public:
    int count = 0;

protected:
    // Returning false lets the event go on to its receiver; counting must not swallow it.
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

// Watches for the first paint of the main window's client area; the close
// runs after that paint event, when the picture has reached the screen.
class FirstPaintWatch : public QObject {
protected:
    // Installed on the application object, the filter sees the events of all widgets, so it
    // narrows them down to a paint of the main window's client widget. It runs before the widget
    // handles the event, which is why the close is queued and not called here.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || Application == nullptr ||
            Application->MainWindow == nullptr)
            return false;
        const WindowElement* element = fw::ElementOf(Application->MainWindow->HWindow);
        if (element == nullptr || object != element->client.data())
            return false;
        // Removed at the first match, so that later paints do not queue a second close.
        QCoreApplication::instance()->removeEventFilter(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                // Tested again because the queued call runs later, when the application object or
                // its main window may be gone.
                if (Application != nullptr && Application->MainWindow != nullptr)
                    Application->MainWindow->CloseWindow();
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Delivers the event synchronously: the window's handlers have run by the time this returns.
// Without an element or a client widget nothing is sent.
void SendMouse(HWND window, QEvent::Type type, Qt::MouseButton button, std::int16_t x,
               std::int16_t y) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->client)
        return;
    QWidget* client = element->client;
    const QPointF local(x, y);
    // Qt reports the buttons held after the event. MousePress therefore sets the flag before
    // sending and MouseRelease clears it first: a press carries the left button as held, a release
    // carries none.
    const Qt::MouseButtons held = gButtonHeld ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent ev(type, local, client->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(client, &ev);
}

// The action at `path` in the window's menu bar, or null.
QAction* MenuAction(HWND window, std::initializer_list<int> path) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->menuBar || path.size() == 0)
        return nullptr;
    QList<QAction*> actions = element->menuBar->actions();
    QAction* action = nullptr;
    // Indices count from 0 and include separators: {1, 2} is the third entry of the second menu.
    // An entry without a submenu leaves an empty list, so a further index fails the range check
    // and the result is null.
    for (int index : path) {
        if (index < 0 || index >= actions.size())
            return nullptr;
        action = actions[index];
        actions = action->menu() != nullptr ? action->menu()->actions() : QList<QAction*>{};
    }
    return action;
}

} // namespace

void ProcessPendingEvents() {
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // Handling one event can post others, so rounds repeat until one sees no event. The limit of
    // 100 keeps a widget that posts events without end from hanging the caller.
    for (int round = 0; round < 100; ++round) {
        counter.count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Objects given to deleteLater wait for a return to the event loop, which processEvents
        // alone does not bring about, so their deletion is asked for explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.count == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

void QuitAfterFirstPaint() {
    static FirstPaintWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
}

void SetClientSize(HWND window, std::int16_t w, std::int16_t h) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->frame || !element->client)
        return;
    QWidget* frame = element->frame;
    const int width = std::max<int>(w, 0);
    // The frame holds the menu bar as well as the client: a client height of 300 under a bar of 20
    // needs a frame of 320. The bar's height is asked for at the new width. Negative sizes count
    // as 0.
    const int height = std::max<int>(h, 0) + fw::MenuBarHeight(*element, width);
    if (!frame->isWindow()) {
        frame->resize(width, height);
        fw::SyncClientSize(*element);
        return;
    }
    // A fixed size is both minimum and maximum, so a plain resize would be held to the old size;
    // the limits have to move with it.
    if (fw::IsFixedSize(element->owner))
        frame->setFixedSize(width, height);
    else
        frame->resize(width, height);
    // Resizing can run window code, so the element is looked up again by handle and not used
    // through the old pointer.
    if ((element = fw::ElementOf(window)) != nullptr)
        fw::LayoutFrame(*element);
}

void ChooseMenuCommand(HWND window, std::uint16_t id) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr)
        return;
    // Triggering the action takes the same path as a person's choice, so a disabled item does
    // nothing. Only an id without a menu item goes straight to the window.
    if (QAction* action = fw::FindMenuAction(*element, id)) {
        action->trigger();
        return;
    }
    fw::DeliverMenuCommand(element->owner, id);
}

void MousePress(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = true;
    SendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
}

void MouseMove(HWND window, std::int16_t x, std::int16_t y) {
    SendMouse(window, QEvent::MouseMove, Qt::NoButton, x, y);
}

void MouseRelease(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = false;
    SendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

void OnNextDialog(std::function<void(TDialog&)> script) {
    gDialogScript = std::move(script);
}

void PrintNextTo(const std::string& pdfPath) {
    // Each of the two print requests clears the other, so the latest one wins.
    gPrintTarget = pdfPath;
    gPrintFile = nullptr;
}

void PrintNextInto(OutputFile& file) {
    gPrintTarget.reset();
    // Only the address is kept: the file must live until the print has taken and used it.
    gPrintFile = &file;
}

void CancelNextPrintDialog() {
    gCancelPrintDialog = true;
}

void SetMessageBoxHook(
    std::function<void(const std::string& utf8Text, const std::string& utf8Caption)> hook) {
    gMessageHook = std::move(hook);
}

std::string MenuItemText(HWND window, std::initializer_list<int> path) {
    QAction* action = MenuAction(window, path);
    if (action == nullptr)
        return {};
    return action->isSeparator() ? "-" : action->text().toStdString();
}

std::uint16_t MenuItemId(HWND window, std::initializer_list<int> path) {
    QAction* action = MenuAction(window, path);
    if (action == nullptr)
        return 0;
    // 0 stands both for a missing entry and for one that carries no command, such as a submenu.
    const QVariant id = action->property("lumvexCommand");
    return id.isValid() ? std::uint16_t(id.toUInt()) : 0;
}

int MenuItemCount(HWND window, std::initializer_list<int> path) {
    // MenuAction gives null for an empty path, so the menu bar's own entries are counted here.
    if (path.size() == 0) {
        WindowElement* element = fw::ElementOf(window);
        return element != nullptr && element->menuBar ? int(element->menuBar->actions().size()) : 0;
    }
    QAction* action = MenuAction(window, path);
    return action != nullptr && action->menu() != nullptr ? int(action->menu()->actions().size())
                                                          : 0;
}

namespace fw {

bool TakeDialogScript(std::function<void(TDialog&)>& script) {
    if (!gDialogScript)
        return false;
    script = std::move(gDialogScript);
    // A moved-from std::function may hold anything, so it is emptied explicitly; otherwise the
    // next dialog could find a script again.
    gDialogScript = nullptr;
    return true;
}

bool TakePrintTarget(std::string& pdfPath, OutputFile*& file) {
    // On true, a non-null `file` is the destination and `pdfPath` is left untouched; with a null
    // `file`, `pdfPath` holds the target.
    file = std::exchange(gPrintFile, nullptr);
    if (file != nullptr)
        return true;
    if (!gPrintTarget)
        return false;
    pdfPath = *gPrintTarget;
    gPrintTarget.reset();
    return true;
}

bool TakeCancelPrintDialog() {
    return std::exchange(gCancelPrintDialog, false);
}

void ShowMessage(HWND parent, const std::string& utf8Text, const std::string& utf8Caption,
                 bool warning) {
    if (gMessageHook) {
        // A copy: the hook may replace itself.
        auto hook = gMessageHook;
        hook(utf8Text, utf8Caption);
        return;
    }
    WindowElement* owner = ElementOf(parent);
    // For a child window, window() gives the top-level window around it, so the box is modal over
    // that.
    QWidget* parentWidget = owner != nullptr && owner->frame ? owner->frame->window() : nullptr;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(utf8Caption), QString::fromStdString(utf8Text),
                    QMessageBox::Ok, parentWidget);
    box.exec();
}

} // namespace fw
