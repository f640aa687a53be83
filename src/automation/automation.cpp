// Driving the real widgets of the Qt backend: event delivery, client size,
// menu choice, mouse events, scripted dialogs and printing, and the message
// box hook. It installs the framework's extension points; the program itself
// never links it.
#include "automation/automation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <optional>
#include <utility>

#include "framework/application.h"
#include "framework/element.h"
#include "framework/extension.h"
#include "framework/printer.h"
#include "framework/qt/native.h"

using fw::qt::DialogWidgets;
using fw::qt::QtWindow;
using fw::qt::WidgetsOf;

namespace {

// The pending print requests, each used up by the chooser below. PrintNextTo and PrintNextInto
// clear each other's target, so at most one of the two is set.
std::optional<std::string> gPrintTarget;
// Borrowed, not owned: the file must stay alive until the print into it has ended.
OutputFile* gPrintFile = nullptr;
bool gCancelPrintDialog = false;

// Does what the standard destination does; the destinations below change
// only what Print does.
class ForwardingDestination : public fw::PrintDestination {
public:
    explicit ForwardingDestination(fw::PrintDestination& standard) : standard_(standard) {}
    bool Prepare(TWindow* parent) override { return standard_.Prepare(parent); }
    void Setup(TWindow* parent) override { standard_.Setup(parent); }
    bool Print(const fw::PrintJob& job) override { return standard_.Print(job); }
    bool PrintToFile(const fw::PrintJob& job, const std::string& path) override {
        return standard_.PrintToFile(job, path);
    }
    bool PrintInto(const fw::PrintJob& job, OutputFile& file) override {
        return standard_.PrintInto(job, file);
    }

protected:
    // A reference, so the standard destination must outlive the one that wraps it.
    fw::PrintDestination& standard_;
};

// The next print goes to a PDF file without a dialog.
class ToPdfFile final : public ForwardingDestination {
public:
    ToPdfFile(fw::PrintDestination& standard, std::string path)
        : ForwardingDestination(standard), path_(std::move(path)) {}
    bool Print(const fw::PrintJob& job) override { return standard_.PrintToFile(job, path_); }

private:
    std::string path_;
};

// The next print goes as a PDF into an open output file, without a dialog.
class IntoOutputFile final : public ForwardingDestination {
public:
    IntoOutputFile(fw::PrintDestination& standard, OutputFile& file)
        : ForwardingDestination(standard), file_(file) {}
    bool Print(const fw::PrintJob& job) override { return standard_.PrintInto(job, file_); }

private:
    OutputFile& file_;
};

// The person cancels the next print or printer set-up dialog.
class CancelledDialog final : public ForwardingDestination {
public:
    using ForwardingDestination::ForwardingDestination;
    // The dialog would have been shown: what it needs is made ready.
    void Setup(TWindow* parent) override { (void)Prepare(parent); }
    // Returning false without calling the standard Print reports a print that did not take place.
    bool Print(const fw::PrintJob& job) override {
        (void)Prepare(job.parent);
        return false;
    }
};

// Chooses the destination for the pending PDF file or cancel, once each.
void InstallPrintChooser() {
    // A print request takes the open file or the PDF path first and the cancel last; any other
    // request can use up only the cancel. With a path and a cancel both pending, the first print
    // therefore goes to the PDF and the second is cancelled. With nothing pending the result is
    // null.
    fw::SetPrintDestinationChooser([](fw::PrintDestination& standard, fw::PrintRequest request)
                                       -> std::unique_ptr<fw::PrintDestination> {
        if (request == fw::PrintRequest::Print && gPrintFile != nullptr)
            return std::make_unique<IntoOutputFile>(standard, *std::exchange(gPrintFile, nullptr));
        if (request == fw::PrintRequest::Print && gPrintTarget) {
            std::string path = std::move(*gPrintTarget);
            // Moving the string out leaves the optional engaged, so without the reset the next
            // print would be sent to a PDF file again.
            gPrintTarget.reset();
            return std::make_unique<ToPdfFile>(standard, std::move(path));
        }
        if (std::exchange(gCancelPrintDialog, false))
            return std::make_unique<CancelledDialog>(standard);
        return nullptr;
    });
}

// Whether the automated left button is held (a move then carries it).
bool gButtonHeld = false;

// Counts the events Qt delivers, to know when nothing is left.
class EventCounter : public QObject {
public:
    int count = 0;

protected:
    // Installed on the application object, the filter sees events for the program's objects before
    // they do. Returning false lets each one go on to its receiver.
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};

// Watches for the first paint of the main window's client area; the close
// runs after that paint event, when the picture has reached the screen.
class FirstPaintWatch : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || Application == nullptr ||
            Application->MainWindow == nullptr)
            return false;
        // Looked up at each paint, because the main window and its widgets may not exist yet when
        // the watch is installed.
        const QtWindow* widgets = WidgetsOf(Application->MainWindow->HWindow);
        if (widgets == nullptr || object != widgets->client.data())
            return false;
        // Removed before the close is queued, so that later paints do not queue another.
        QCoreApplication::instance()->removeEventFilter(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                // Checked again, since the window may have gone between the paint and this queued
                // call.
                if (Application != nullptr && Application->MainWindow != nullptr)
                    Application->MainWindow->CloseWindow();
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Delivers the event synchronously, so its handlers have run on return. As Qt expects, `button` is
// the one that changed and `held` the state after the change: a press includes the left button, a
// release does not. The callers therefore set gButtonHeld before they call.
void SendMouse(HWND window, QEvent::Type type, Qt::MouseButton button, std::int16_t x,
               std::int16_t y) {
    QtWindow* widgets = WidgetsOf(window);
    if (widgets == nullptr || !widgets->client)
        return;
    QWidget* client = widgets->client;
    const QPointF local(x, y);
    const Qt::MouseButtons held = gButtonHeld ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent ev(type, local, client->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(client, &ev);
}

// The action at `path` in the window's menu bar, or null.
QAction* MenuAction(HWND window, std::initializer_list<int> path) {
    // Indices count from 0 and include separators: {1, 2} is the third entry of the second menu.
    // An entry without a submenu leaves an empty list, so a path that goes on beyond it gives
    // null.
    QtWindow* widgets = WidgetsOf(window);
    if (widgets == nullptr || !widgets->menuBar || path.size() == 0)
        return nullptr;
    QList<QAction*> actions = widgets->menuBar->actions();
    QAction* action = nullptr;
    for (int index : path) {
        if (index < 0 || index >= actions.size())
            return nullptr;
        action = actions[index];
        actions = action->menu() != nullptr ? action->menu()->actions() : QList<QAction*>{};
    }
    return action;
}

} // namespace

// Repeats until a whole round delivers no event, since handling one event may post others. The
// limit of 100 rounds ends the loop even if handlers keep posting new ones.
void ProcessPendingEvents() {
    EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int round = 0; round < 100; ++round) {
        counter.count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Objects marked with deleteLater may wait for an outer event loop, so their deletion is
        // asked for explicitly. These events are counted too and lead to another round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.count == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

void QuitAfterFirstPaint() {
    // Static, because the watch has to live on after this call until the first paint arrives.
    static FirstPaintWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
}

// The size is that of the client area, so the menu bar's height at this width is added for the
// frame. A client of 640 x 480 under a bar 20 high needs a frame of 640 x 500. Negative sizes
// count as 0.
void SetClientSize(HWND window, std::int16_t w, std::int16_t h) {
    QtWindow* widgets = WidgetsOf(window);
    if (widgets == nullptr || !widgets->frame || !widgets->client)
        return;
    QWidget* frame = widgets->frame;
    const int width = std::max<int>(w, 0);
    const int height = std::max<int>(h, 0) + fw::qt::MenuBarHeight(*widgets, width);
    // A frame inside another widget is resized directly, and the framework is then told to take
    // over the new client size.
    if (!frame->isWindow()) {
        frame->resize(width, height);
        fw::SyncClientSize(widgets->Element());
        return;
    }
    // A fixed-size window has equal minimum and maximum sizes that would hold back a plain resize;
    // setFixedSize moves both limits.
    if (fw::IsFixedSize(widgets->Element().owner))
        frame->setFixedSize(width, height);
    else
        frame->resize(width, height);
    // Resizing can run handlers that destroy the window, so its widgets are looked up afresh
    // before the layout.
    if ((widgets = WidgetsOf(window)) != nullptr)
        fw::qt::LayoutFrame(*widgets);
}

void ChooseMenuCommand(HWND window, std::uint16_t id) {
    QtWindow* widgets = WidgetsOf(window);
    if (widgets == nullptr)
        return;
    if (QAction* action = fw::qt::FindMenuAction(*widgets, id)) {
        action->trigger();
        return;
    }
    // A command without a menu entry goes straight to the window object, so it can be driven all
    // the same.
    fw::DeliverMenuCommand(widgets->Element().owner, id);
}

void MousePress(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = true;
    SendMouse(window, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
}

// No button changes in a move; the left one is reported as held between MousePress and
// MouseRelease.
void MouseMove(HWND window, std::int16_t x, std::int16_t y) {
    SendMouse(window, QEvent::MouseMove, Qt::NoButton, x, y);
}

void MouseRelease(HWND window, std::int16_t x, std::int16_t y) {
    gButtonHeld = false;
    SendMouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

// Replaces a pending output file but leaves a pending cancel in place for a later request.
void PrintNextTo(const std::string& pdfPath) {
    gPrintTarget = pdfPath;
    gPrintFile = nullptr;
    InstallPrintChooser();
}

// Keeps just the address of `file`, and drops a pending PDF path.
void PrintNextInto(OutputFile& file) {
    gPrintTarget.reset();
    gPrintFile = &file;
    InstallPrintChooser();
}

// Also applies to the printer set-up. A pending PDF target is served first if a print comes next.
void CancelNextPrintDialog() {
    gCancelPrintDialog = true;
    InstallPrintChooser();
}

void UsePrintModule(const std::string& file) {
    fw::qt::SetPrintModuleFile(file);
}

// Gives "-" for a separator and an empty string for a path that leads nowhere. The text keeps the
// & that marks a mnemonic.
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
    return fw::qt::MenuCommandOf(*action);
}

// An empty path counts the menus of the bar itself, any other path the entries below that item,
// separators included. Without a submenu the count is 0.
int MenuItemCount(HWND window, std::initializer_list<int> path) {
    if (path.size() == 0) {
        QtWindow* widgets = WidgetsOf(window);
        return widgets != nullptr && widgets->menuBar ? int(widgets->menuBar->actions().size()) : 0;
    }
    QAction* action = MenuAction(window, path);
    return action != nullptr && action->menu() != nullptr ? int(action->menu()->actions().size())
                                                          : 0;
}

// --- Dialogs ----------------------------------------------------------------------------

namespace {

QWidget* DialogFrame(TDialog& dialog) {
    WindowElement* element = fw::DialogElementOf(&dialog);
    return element != nullptr ? DialogWidgets(*element).frame.data() : nullptr;
}

// The Qt key and modifiers a person presses for `key`.
std::pair<Qt::Key, Qt::KeyboardModifiers> QtKeyOf(DialogKeyCode key) {
    switch (key) {
    case DialogKeyCode::Tab:
        return {Qt::Key_Tab, Qt::NoModifier};
    case DialogKeyCode::BackTab:
        // Qt reports Shift+Tab as a key of its own, with the Shift modifier still set.
        return {Qt::Key_Backtab, Qt::ShiftModifier};
    case DialogKeyCode::Up:
        return {Qt::Key_Up, Qt::NoModifier};
    case DialogKeyCode::Down:
        return {Qt::Key_Down, Qt::NoModifier};
    case DialogKeyCode::Left:
        return {Qt::Key_Left, Qt::NoModifier};
    case DialogKeyCode::Right:
        return {Qt::Key_Right, Qt::NoModifier};
    case DialogKeyCode::Enter:
        return {Qt::Key_Return, Qt::NoModifier};
    case DialogKeyCode::Escape:
        return {Qt::Key_Escape, Qt::NoModifier};
    case DialogKeyCode::Space:
        return {Qt::Key_Space, Qt::NoModifier};
    }
    return {Qt::Key_Tab, Qt::NoModifier};
}

QWidget* ControlWidget(TDialog& dialog, std::int16_t id) {
    WindowElement* element = fw::DialogElementOf(&dialog);
    // The index is -1 both for a dialog without an element and for an id it does not contain;
    // either way the result is null.
    const std::ptrdiff_t i = element != nullptr ? fw::ControlIndex(*element, id) : -1;
    return i >= 0 ? DialogWidgets(*element).widgets[std::size_t(i)].data() : nullptr;
}

} // namespace

void ClickDlgItem(TDialog& dialog, std::int16_t id) {
    // An unknown id or a control that is not a button is passed over; click() does nothing on a
    // disabled button.
    if (auto* button = dynamic_cast<QAbstractButton*>(ControlWidget(dialog, id)))
        button->click();
}

void CloseDialog(TDialog& dialog) {
    // Goes through the frame's close event, as the title bar's close button does, so handlers can
    // still refuse it.
    if (QWidget* frame = DialogFrame(dialog))
        frame->close();
}

TRect DialogItemRect(TDialog& dialog, std::int16_t id) {
    QWidget* widget = ControlWidget(dialog, id);
    if (widget == nullptr)
        return {};
    // Relative to the control's parent widget, not to the screen.
    return fw::qt::ToTRect(widget->geometry());
}

TRect DialogClientRect(TDialog& dialog) {
    QWidget* frame = DialogFrame(dialog);
    if (frame == nullptr)
        return {};
    // The geometry leaves out the title bar and borders drawn by the window system.
    return fw::qt::ToTRect(frame->geometry());
}

std::string DialogItemText(TDialog& dialog, std::int16_t id) {
    QWidget* widget = ControlWidget(dialog, id);
    if (widget == nullptr)
        return {};
    if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        return button->text().toStdString();
    if (auto* box = dynamic_cast<QGroupBox*>(widget))
        return box->title().toStdString();
    return {};
}

// The pixels by which the text exceeds its room; zero or less means it fits. A push button with a
// text 70 wide, a button margin of 4 and room for 72 gives 70 + 8 - 72 = 6.
int DialogItemTextOverflow(TDialog& dialog, std::int16_t id) {
    QWidget* widget = ControlWidget(dialog, id);
    if (widget == nullptr)
        return 0;
    const QFontMetrics metrics(widget->font());
    // A group box is judged by the least width its own size hint asks for, title included.
    if (auto* box = dynamic_cast<QGroupBox*>(widget))
        return box->minimumSizeHint().width() - box->width();
    auto* button = dynamic_cast<QAbstractButton*>(widget);
    if (button == nullptr)
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // A checkable button is measured like a radio button: its contents rectangle already leaves
    // out the indicator, so no margin is added.
    const bool indicator = button->isCheckable();
    const QRect room = widget->style()->subElementRect(indicator ? QStyle::SE_RadioButtonContents
                                                                 : QStyle::SE_PushButtonContents,
                                                       &option, widget);
    const int margin =
        indicator ? 0 : 2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, widget);
    return metrics.horizontalAdvance(button->text()) + margin - room.width();
}

// Gives 0 when the dialog has no element and also when none of its controls has the focus.
std::int16_t DialogFocusItem(TDialog& dialog) {
    WindowElement* element = fw::DialogElementOf(&dialog);
    if (element == nullptr)
        return 0;
    const std::ptrdiff_t i = element->Dialog().FocusedControl();
    return i >= 0 ? element->controls[std::size_t(i)].item->id : 0;
}

void DialogKey(TDialog& dialog, DialogKeyCode key) {
    QWidget* frame = DialogFrame(dialog);
    if (frame == nullptr)
        return;
    const auto [qtKey, modifiers] = QtKeyOf(key);
    // To the focused control of the dialog (or the dialog), as the keyboard
    // would deliver it; unhandled keys travel up to the dialog.
    QWidget* target = frame->focusWidget();
    if (target == nullptr)
        target = frame;
    // Space is the one key here that produces a character; the others carry no text.
    const QString text = key == DialogKeyCode::Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    // The press may have closed the dialog, as Enter or Escape can, so the frame is looked up
    // again and the release is dropped if it has gone.
    QWidget* still = DialogFrame(dialog);
    if (still == nullptr)
        return;
    // The press may also have moved the focus, as Tab does; the release then goes to the newly
    // focused control, as from a real keyboard.
    QWidget* releaseTarget = still->focusWidget() != nullptr ? still->focusWidget() : still;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(releaseTarget, &release);
}
