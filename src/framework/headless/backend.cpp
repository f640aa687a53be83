/*
 * Keeps windows, controls and dialogs as plain records of rectangles, visibility and state, so the
 * framework core can run without a display. When a window's geometry or state changes, it calls
 * back into SyncClientSize, which brings the element's framebuffer and wm_Size into line. Deferred
 * work goes into one task queue for the whole process. Both the event loop and a dialog's modal
 * run drain that queue, and both stop once a round finds nothing to run. The quit flag, the exit
 * code and the device scale are shared by all windows too.
 */
#include "framework/headless/backend.h"

#include "base/verify.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/element.h"
#include "framework/printer.h"
#include "framework/resource.h"
#include "framework/window.h"

namespace fw::headless {

namespace {

// Size of a top-level window whose Attr gives none.
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;
// The classic frame of a fixed-size window (a 20-pixel caption, 1-pixel
// borders) and the height of a menu bar: what a client area loses.
constexpr int kFixedFrameWidth = 2;
// The sums of the margins in kClassicFixedFrame: 1 + 1 across and 20 + 1 down. Changing one place
// alone would make this backend disagree with InnerSizeFor and OuterSizeFor.
constexpr int kFixedFrameHeight = 21;
constexpr int kMenuBarHeight = 20;

// Shared by the event loop and every modal dialog, so a task posted before a dialog opens can
// still run inside that dialog's loop.
TaskQueue gTasks;
bool gQuit = false;
int gExitCode = 0;

// Device pixels per logical pixel of every client area (SetDeviceScale).
double gDeviceScale = 1;

// A window element as data: visibility, state, outer rectangle, client size.
class DataWindow : public NativeWindow {
public:
    explicit DataWindow(WindowElement& element, TButton* button = nullptr)
        : element_(element), button_(button) {}

    void SetHandle(HWND handle) override { handle_ = handle; }

    // Hiding leaves the minimised or maximised state as it was, as does any command not tested
    // here.
    void Show(std::int16_t showCmd) override {
        const bool wasVisible = visible_;
        const std::uint16_t oldState = state_;
        visible_ = showCmd != sw_Hide;
        if (showCmd == sw_ShowMinimized)
            state_ = sizeIconic;
        else if (showCmd == sw_ShowMaximized)
            state_ = sizeFullScreen;
        else if (showCmd == sw_ShowNormal)
            state_ = sizeNormal;
        // client_ does not change here, even when minimising, so the flag has to tell
        // SyncClientSize that there is something to report.
        if (state_ != oldState && element_.HasClient())
            SyncClientSize(element_, true);
        // Owned windows follow once their owner is shown.
        if (visible_ && !wasVisible && element_.kind == WindowElement::Kind::TopLevel) {
            // The task captures the handle, not this object: the window may be destroyed before
            // the queue runs, and the lookup then has to find out.
            const HWND handle = handle_;
            gTasks.Post([handle] {
                if (TWindow* owner = WindowFromHandle(handle))
                    ShowPendingOwnedWindows(*owner);
            });
        }
    }
    bool IsVisible() const override { return visible_; }
    std::uint16_t State() const override { return state_; }
    TRect OuterRect() const override { return outer_; }
    TPoint OuterSize() const override {
        return {std::int16_t(outer_.right - outer_.left), std::int16_t(outer_.bottom - outer_.top)};
    }

    // Recomputes the outer rectangle from Attr; whichever of position and size is not asked for
    // keeps its present value.
    void ApplyOuterGeometry(bool move, bool size) override {
        const TWindowAttr& attr = element_.owner.Attr;
        const bool ownWindow = element_.kind == WindowElement::Kind::TopLevel ||
                               element_.kind == WindowElement::Kind::Owned ||
                               element_.kind == WindowElement::Kind::Dialog;
        int w = outer_.right - outer_.left;
        int h = outer_.bottom - outer_.top;
        if (size) {
            // Without a size in Attr, a window of its own gets the default as its outer size,
            // while a child or control gets 0.
            w = attr.W > 0 ? attr.W : ownWindow ? kDefaultWidth : 0;
            h = attr.H > 0 ? attr.H : ownWindow ? kDefaultHeight : 0;
        }
        const int x = move ? attr.X : outer_.left;
        const int y = move ? attr.Y : outer_.top;
        outer_ = {std::int16_t(x), std::int16_t(y), std::int16_t(x + w), std::int16_t(y + h)};
        // A pure move cannot change the client size, so nothing is synchronised.
        if (!size)
            return;
        // A fixed-size top-level window of 200 x 150 with a menu bar gets a client of 198 x 109:
        // 200 - 2 and 150 - 21 - 20. A window smaller than its frame ends at 0, not below.
        client_ = ownWindow ? TPoint{std::int16_t(std::max(w - FrameWidth(), 0)),
                                     std::int16_t(std::max(h - FrameHeight(), 0))}
                            : TPoint{std::int16_t(w), std::int16_t(h)};
        if (element_.HasClient())
            SyncClientSize(element_);
    }

    void Raise() override {}
    TPoint ClientSize() const override { return element_.HasClient() ? client_ : TPoint{0, 0}; }
    double DeviceScale() const override { return gDeviceScale; }
    // Nothing is shown.
    void UpdateClient(std::span<const TRect>) override {}
    void Click() override {
        if (button_ != nullptr)
            button_->Notify();
    }

    // The client area of exactly w x h pixels, the outer size around it.
    void SetClient(int w, int h) {
        // The reverse of ApplyOuterGeometry: the top left corner stays and the outer size grows
        // from the client, so 198 x 109 with a fixed frame and menu gives 200 x 150. Attr is not
        // written here.
        client_ = {std::int16_t(w), std::int16_t(h)};
        outer_.right = std::int16_t(outer_.left + w + FrameWidth());
        outer_.bottom = std::int16_t(outer_.top + h + FrameHeight());
        SyncClientSize(element_);
    }

private:
    // Dialogs are left out, so their outer size loses nothing for a border or caption.
    bool OwnFrame() const {
        return element_.kind == WindowElement::Kind::TopLevel ||
               element_.kind == WindowElement::Kind::Owned;
    }
    int FrameWidth() const {
        return OwnFrame() && IsFixedSize(element_.owner) ? kFixedFrameWidth : 0;
    }
    // The menu bar counts for resizable windows as well: with one, an outer height of 300 leaves
    // 280, although their frame counts as 0.
    int FrameHeight() const {
        const int menu = MenuFromHandle(element_.owner.Attr.Menu) != nullptr ? kMenuBarHeight : 0;
        return (OwnFrame() && IsFixedSize(element_.owner) ? kFixedFrameHeight : 0) + menu;
    }

    WindowElement& element_;
    TButton* button_;
    HWND handle_ = 0;
    bool visible_ = false;
    std::uint16_t state_ = sizeNormal;
    TRect outer_{};
    TPoint client_{};
};

// A modal dialog as data: its controls are the element's dialog model.
class DataDialog final : public NativeDialog {
public:
    // The frame is a DataWindow on the same element; as a dialog has no client area, its geometry
    // and state changes never reach SyncClientSize.
    explicit DataDialog(WindowElement& element) : element_(element), frame_(element) {}

    void SetHandle(HWND handle) override { frame_.SetHandle(handle); }
    void Show(std::int16_t showCmd) override { frame_.Show(showCmd); }
    bool IsVisible() const override { return frame_.IsVisible(); }
    std::uint16_t State() const override { return frame_.State(); }
    TRect OuterRect() const override { return frame_.OuterRect(); }
    TPoint OuterSize() const override { return frame_.OuterSize(); }
    void ApplyOuterGeometry(bool move, bool size) override {
        frame_.ApplyOuterGeometry(move, size);
    }
    void Raise() override {}
    TPoint ClientSize() const override { return {0, 0}; }
    void UpdateClient(std::span<const TRect>) override {}

    // Runs the posted tasks (the driver's script among them) until the
    // dialog ends. With nothing left to run nobody can end it: it is
    // cancelled, as closing its window would.
    void RunModal() override {
        // Cleared on entry, so an earlier EndModal does not end this run at once.
        ended_ = false;
        while (!ended_ && RunPostedTasks()) {
        }
        if (!ended_)
            NotifyDialog(element_, id_Cancel);
    }
    void EndModal() override { ended_ = true; }

    bool CanFocusControl(std::size_t index) const override {
        return CanFocusModelControl(element_, index);
    }
    std::ptrdiff_t FocusedControl() const override { return focused_; }
    // Only records the index, without asking CanFocusControl; an index past the last control
    // leaves the focus where it was.
    void FocusControl(std::size_t index, bool) override {
        if (index < element_.controls.size())
            focused_ = std::ptrdiff_t(index);
    }
    void ClickControl(std::size_t index) override { ClickModelControl(element_, index); }
    // The model holds the check state; there is nothing else to show.
    void ShowChecked(std::size_t, bool) override {}

private:
    WindowElement& element_;
    DataWindow frame_;
    bool ended_ = false;
    // -1 means that no control has the focus yet.
    std::ptrdiff_t focused_ = -1;
};

// No printer without a print system: every job says so.
class NoPrinter final : public PrintDestination {
public:
    // Preparation succeeds; the refusal comes only with the print call, through the job's own fail
    // callback.
    bool Prepare(TWindow*) override { return true; }
    void Setup(TWindow*) override {}
    bool Print(const PrintJob& job) override { return Refuse(job); }
    bool PrintToFile(const PrintJob& job, const std::string&) override { return Refuse(job); }
    bool PrintInto(const PrintJob& job, OutputFile&) override { return Refuse(job); }

private:
    static bool Refuse(const PrintJob& job) {
        // A job may come without a callback; the caller then learns of the refusal from the false
        // result alone.
        if (job.fail)
            job.fail("Ohne Drucksystem kann nicht gedruckt werden.");
        return false;
    }
};

class Backend final : public fw::Backend {
public:
    void Start(int&, char**) override {}
    void SetApplicationName(const std::string&) override {}

    std::unique_ptr<NativeWindow> MakeWindow(WindowElement& element) override {
        return std::make_unique<DataWindow>(element);
    }
    std::unique_ptr<NativeWindow> MakeScrollBar(WindowElement& element, TScrollBar&) override {
        return std::make_unique<DataWindow>(element);
    }
    std::unique_ptr<NativeWindow> MakeButton(WindowElement& element, TButton& button) override {
        return std::make_unique<DataWindow>(element, &button);
    }
    std::unique_ptr<NativeDialog> MakeDialog(WindowElement& element,
                                             const TDialogTemplate&) override {
        return std::make_unique<DataDialog>(element);
    }

    // Ends on a quit or when the queue is empty, since no outside event could wake it. The quit
    // flag is tested between rounds of the queue, not between tasks. The result is 0 unless
    // QuitEventLoop has set another code.
    int RunEventLoop() override {
        gQuit = false;
        while (!gQuit && RunPostedTasks()) {
        }
        return gExitCode;
    }
    void QuitEventLoop(int code) override {
        gQuit = true;
        gExitCode = code;
    }
    void Post(std::function<void()> task) override { gTasks.Post(std::move(task)); }
    void DeletePending() override {}
    TWindow* FocusedWindow() override { return nullptr; }

    void MessageBox(HWND, const std::string& utf8Text, const std::string& utf8Caption,
                    bool) override {
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    }
    std::unique_ptr<PrintDestination> MakePrintDestination() override {
        return std::make_unique<NoPrinter>();
    }
};

} // namespace

// Created on the first call and kept until the process ends, so the reference may be held.
fw::Backend& HeadlessBackend() {
    static Backend backend;
    return backend;
}

bool RunPostedTasks() {
    return gTasks.RunAll();
}

// Changes only the value that DeviceScale reports; this call synchronises no existing window.
void SetDeviceScale(double scale) {
    VERIFY(scale > 0);
    gDeviceScale = scale;
}

// Does nothing for an element without a native part, or for a dialog, whose DataDialog holds a
// DataWindow but is not one. Negative sizes become 0.
void SetClientSize(WindowElement& element, int w, int h) {
    if (auto* window = dynamic_cast<DataWindow*>(element.native.get()))
        window->SetClient(std::max(w, 0), std::max(h, 0));
}

} // namespace fw::headless
