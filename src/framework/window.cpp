// Window objects: construction and destruction with their children, window
// handles, creation of the element, default message handling, and the
// window manager calls the program uses.
#include "framework/window.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/handle_table.h"
#include "framework/application.h"
#include "framework/element.h"
#include "surface/codepage.h"
#include "surface/framebuffer.h"

namespace {

// The window of every handle.
base::HandleTable<TWindow>& WindowHandles() {
    // Built on the first call, so the table is ready for the first window however early that is
    // made.
    static base::HandleTable<TWindow> windows;
    return windows;
}

// Zero means that no window has the capture. A handle is kept rather than a pointer, and the
// window's destructor clears it, so it does not outlive its window.
HWND gCapture = 0;

const TResponseEntry kWindowBindings[] = {
    {wm_First + wm_Move, &Handler<TWindow, &TWindow::WMMove>},
    {wm_First + wm_Size, &Handler<TWindow, &TWindow::WMSize>},
    {wm_First + wm_Paint, &Handler<TWindow, &TWindow::WMPaint>},
    {wm_First + wm_Close, &Handler<TWindow, &TWindow::WMClose>},
    {cm_First + cm_Exit, &Handler<TWindow, &TWindow::CMExit>},
};

// Application may still be null here, in which case no window counts as the main one.
bool IsMainWindow(const TWindow* window) {
    return Application != nullptr && Application->MainWindow == window;
}

} // namespace

// --- TWindow ------------------------------------------------------------------------

const TResponseTable TWindow::Table = {nullptr, kWindowBindings, std::size(kWindowBindings)};

// The parent's list takes ownership of the bare pointer, so a child must be made with new and have
// no other owner. The list keeps the order of construction.
TWindow::TWindow(TWindow* AParent, const char* ATitle) : Parent(AParent) {
    Attr.Title = ATitle != nullptr ? ATitle : "";
    // Neither default contains ws_Visible, so Create shows the window only if that bit is added to
    // Attr.Style first.
    Attr.Style = AParent == nullptr ? ws_OverlappedWindow : 0;
    if (AParent != nullptr)
        AParent->children_.emplace_back(this);
}

// Runs both when CloseWindow deletes the object and when a parent destroys its children; the two
// cases differ in whether the parent's list still holds this window.
TWindow::~TWindow() {
    if (gCapture != 0 && gCapture == HWindow)
        gCapture = 0;
    // Remembered in a local because MainWindow is cleared next, while the application is told only
    // at the very end.
    const bool wasMain = IsMainWindow(this);
    if (wasMain)
        Application->MainWindow = nullptr;
    // The element goes while the handle is still in the table. reset() empties the pointer before
    // it deletes, so a lookup by handle during this step finds the window but no element.
    element_.reset();
    WindowHandles().release(HWindow);
    HWindow = 0;
    // Children last to first; each is out of the list before it goes, so its
    // own destructor finds nothing to remove.
    while (!children_.empty()) {
        std::unique_ptr<TWindow> child = std::move(children_.back());
        children_.pop_back();
        child.reset();
    }
    // A window deleted directly is still in its parent's list. The list entry must give up its
    // pointer before it is erased, or erasing it would delete this object a second time. When the
    // parent is destroying its children, the entry has already been taken out and the search finds
    // nothing.
    if (Parent != nullptr) {
        auto& siblings = Parent->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& c) { return c.get() == this; });
        if (it != siblings.end()) {
            (void)it->release();
            siblings.erase(it);
        }
    }
    // Comes last, when the children are gone and the window is out of its parent's list.
    if (wasMain)
        Application->MainWindowDestroyed();
}

// Calling it again once the element exists changes nothing and returns true.
bool TWindow::Create() {
    if (element_)
        return true;
    std::unique_ptr<WindowElement> element = MakeElement();
    if (!element)
        return false;
    // If no handle can be issued, the local element is destroyed on return and the object stays as
    // it was before the call.
    const HWND handle = WindowHandles().issue(this);
    if (handle == 0)
        return false;
    element_ = std::move(element);
    HWindow = handle;
    // element_ and HWindow must be set first: the browser backend's SetHandle makes the page's
    // window, then places it and syncs the client size through this element.
    element_->native->SetHandle(handle);
    // The children's elements are made here, after this window has its handle, because a backend's
    // child refers to its parent by HWindow.
    SetupWindow();
    if (!element_)
        return false;
    fw::SyncClientSize(*element_);
    if (!element_)
        return false;
    // A null rectangle stands for the whole client area, so the first paint covers all of it.
    fw::Invalidate(*element_, nullptr, true);
    if (Attr.Style & ws_Visible)
        Show(sw_ShowNormal);
    return true;
}

const char* TWindow::GetClassName() {
    return "TWindow";
}

void TWindow::GetWindowClass(TWndClass& WndClass) {
    WndClass.style = cs_HRedraw | cs_VRedraw;
    WndClass.hbrBackground = color_Window + 1;
    WndClass.lpszClassName = GetClassName();
}

void TWindow::SetupWindow() {
    // A child may make further children of its own; walk a copy.
    std::vector<TWindow*> children;
    children.reserve(children_.size());
    for (const auto& child : children_)
        children.push_back(child.get());
    // A child that already has its element is skipped. The result of Create is dropped, so one
    // failed child does not make the parent fail. The copy holds bare pointers, so no step of this
    // walk may destroy a child still to come.
    for (TWindow* child : children)
        if (child->CreatedWithParent() && child->Element() == nullptr)
            child->Create();
}

void TWindow::Paint(HDC /*PaintDC*/, TPaintStruct& /*PaintInfo*/) {}

bool TWindow::CanClose() {
    // Stops at the first child that refuses; the children after it are not asked.
    for (const auto& child : children_)
        if (!child->CanClose())
            return false;
    return true;
}

void TWindow::WMSize(TMessage& Msg) {
    // Sizes reported while minimised or maximised are ignored, so Attr.W and Attr.H keep the
    // normal size.
    if (!element_ || Msg.WParam != sizeNormal || !fw::InNormalState(*element_))
        return;
    // The outer size comes from the backend, which adds its frame. For a fixed window in the
    // browser, a client area of 400 by 300 gives 402 by 321.
    const TPoint outer = element_->native->OuterSize();
    Attr.W = outer.x;
    Attr.H = outer.y;
}

void TWindow::WMMove(TMessage& /*Msg*/) {
    if (element_)
        fw::NotePosition(*element_);
}

void TWindow::WMPaint(TMessage& /*Msg*/) {
    if (!element_ || !element_->HasClient())
        return;
    TPaintStruct ps;
    fw::BeginPaint(*element_, ps);
    bool outOfMemory = false;
    try {
        Paint(ps.hdc, ps);
    } catch (const std::bad_alloc&) {
        outOfMemory = true; // the paint is abandoned; its context is released all the same
    }
    // Runs after an abandoned paint too, and before the message, so no paint is open while the
    // message shows.
    fw::EndPaint(*element_, ps);
    if (outOfMemory)
        fw::ReportOutOfMemory(HWindow);
}

void TWindow::WMClose(TMessage& /*Msg*/) {
    // The object may be deleted when this returns, so nothing may touch its members afterwards.
    CloseWindow();
}

void TWindow::CMExit(TMessage& Msg) {
    // The command climbs through Dispatch, so each parent's own table is consulted on the way. A
    // window that has no parent and is not the main one drops it.
    if (IsMainWindow(this))
        CloseWindow();
    else if (Parent != nullptr)
        Parent->Dispatch(cm_First + cm_Exit, Msg);
}

void TWindow::Show(std::int16_t ShowCmd) {
    if (!element_)
        return;
    // Each new command replaces one that was waiting; hiding an owned window therefore cancels its
    // pending show.
    element_->showPending = false;
    // An owned window waits while its parent has an element that is not visible. The browser
    // backend shows the waiting ones when the top-level window is shown.
    if (ShowCmd != sw_Hide && element_->kind == WindowElement::Kind::Owned && Parent != nullptr &&
        Parent->Element() != nullptr && !Parent->Element()->native->IsVisible()) {
        element_->showPending = true;
        element_->pendingShowCmd = ShowCmd;
        return;
    }
    element_->native->Show(ShowCmd);
}

void TWindow::CloseWindow() {
    // The main window's decision goes through the application; other windows decide for themselves
    // and their children.
    const bool agrees = IsMainWindow(this) ? Application->CanClose() : CanClose();
    if (agrees)
        delete this;
}

void TWindow::Dispatch(std::uint16_t index, TMessage& Msg) {
    // A handler that runs out of memory is abandoned and the person told;
    // no exception reaches Qt's event delivery.
    const HWND handle = HWindow;
    try {
        // ResponseTable is virtual, so the search starts at the table of the object's actual
        // class.
        if (THandler handler = FindHandler(ResponseTable(), index))
            handler(*this, Msg);
        else
            DefaultProcessing(Msg);
    } catch (const std::bad_alloc&) {
        // Uses the handle copied at the start, since the handler may have deleted this object, as
        // closing does.
        fw::ReportOutOfMemory(handle);
    }
}

void TWindow::DefaultProcessing(TMessage& Msg) {
    Msg.Result = 0;
}

const TResponseTable& TWindow::ResponseTable() const {
    return Table;
}

std::unique_ptr<WindowElement> TWindow::MakeElement() {
    return fw::MakeWindowElement(*this);
}

TWindow* WindowFromHandle(HWND window) {
    return WindowHandles().find(window);
}

// --- System colours -----------------------------------------------------------------

COLORREF GetSysColor(std::int16_t index) {
    // The platform's standard colour scheme, by system colour index.
    static constexpr std::array<COLORREF, 21> kColours = {
        RGB(192, 192, 192), // scroll bar
        RGB(192, 192, 192), // desktop
        RGB(0, 0, 128),     // active caption
        RGB(255, 255, 255), // inactive caption
        RGB(255, 255, 255), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(192, 192, 192), // active border
        RGB(192, 192, 192), // inactive border
        RGB(192, 192, 192), // application workspace
        RGB(0, 0, 128),     // highlight
        RGB(255, 255, 255), // highlighted text
        RGB(192, 192, 192), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(0, 0, 0),       // inactive caption text
        RGB(255, 255, 255), // button highlight
    };
    // Valid indices are 0 to 20; others give black. A class background must have its 1 taken off
    // first: 6 there means index 5, the window colour.
    if (index < 0 || std::size_t(index) >= kColours.size())
        return 0;
    return kColours[std::size_t(index)];
}

// --- Window manager -----------------------------------------------------------------

void InvalidateRect(HWND window, const TRect* rect, bool erase) {
    if (WindowElement* element = fw::ElementOf(window))
        fw::Invalidate(*element, rect, erase);
}

void UpdateWindow(HWND window) {
    // A window that paints on demand keeps its paint pending here; PaintNow runs it regardless.
    if (WindowElement* element = fw::ElementOf(window);
        element != nullptr && !element->paintsOnDemand)
        fw::RunPendingPaint(*element);
}

void SetPaintsOnDemand(HWND window, bool on) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr)
        return;
    // Only the change from on to off counts; repeating either setting sends nothing to the screen.
    const bool shownAgain = element->paintsOnDemand && !on;
    element->paintsOnDemand = on;
    // None of its pixels reached the screen meanwhile: all of them go now,
    // after the pending paint.
    if (shownAgain && element->HasClient() && element->native) {
        const TRect whole = fw::ClientRect(*element);
        element->native->UpdateClient({&whole, 1});
    }
}

void PaintNow(HWND window) {
    if (WindowElement* element = fw::ElementOf(window))
        fw::RunPendingPaint(*element);
}

void SetClientBanded(HWND window, bool on) {
    WindowElement* element = fw::ElementOf(window);
    // Banding can be turned on only while paints wait for demand, but it can be turned off at any
    // time.
    if (element == nullptr || !element->HasClient() || (on && !element->paintsOnDemand))
        return;
    // Drawing kept from outside paints belongs to the former mode and is dropped; the invalidation
    // below has the area painted afresh.
    element->outsidePaint.clear();
    element->fb.setBanded(on, element->hasBackground ? element->background : RGB(255, 255, 255));
    fw::Invalidate(*element, nullptr, true);
}

bool PaintClientInBands(HWND window, int bandRows,
                        const std::function<bool(const Framebuffer&)>& take) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->HasClient() || !element->fb.banded() || bandRows <= 0)
        return false;
    return fw::PaintInBands(*element, bandRows, take);
}

bool SetWindowPos(HWND window, HWND insertAfter, std::int16_t x, std::int16_t y, std::int16_t cx,
                  std::int16_t cy, std::uint16_t flags) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr)
        return false;
    TWindowAttr& attr = element->owner.Attr;
    // The flags say what to leave alone. With swp_NoMove and swp_NoZOrder (0x0006), only cx and cy
    // are taken and the stacking stays.
    const bool move = !(flags & swp_NoMove);
    const bool size = !(flags & swp_NoSize);
    if (move) {
        attr.X = x;
        attr.Y = y;
    }
    if (size) {
        attr.W = cx;
        attr.H = cy;
    }
    element->native->ApplyOuterGeometry(move, size);
    // Looked up again because applying the geometry may end with the window destroyed; the call
    // still counts as done.
    if ((element = fw::ElementOf(window)) == nullptr)
        return true;
    // Only an insertAfter of 0 raises the window; other values leave the order as it is.
    if (!(flags & swp_NoZOrder) && insertAfter == 0 && element->native->IsVisible())
        element->native->Raise();
    return true;
}

bool ShowWindow(HWND window, std::int16_t cmdShow) {
    TWindow* object = WindowFromHandle(window);
    if (object == nullptr)
        return false;
    // Read before Show, because the result is the earlier visibility and not whether the call
    // succeeded.
    const bool wasVisible = IsWindowVisible(window);
    object->Show(cmdShow);
    return wasVisible;
}

bool IsWindowVisible(HWND window) {
    const WindowElement* element = fw::ElementOf(window);
    return element != nullptr && element->native->IsVisible();
}

bool IsIconic(HWND window) {
    const WindowElement* element = fw::ElementOf(window);
    return element != nullptr && element->kind != WindowElement::Kind::Child &&
           element->kind != WindowElement::Kind::Control && element->native->State() == sizeIconic;
}

HDC GetDC(HWND window) {
    WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->HasClient())
        return 0;
    if (element->paintsOnDemand) {
        // The pending paint runs first, so that it cannot later cover what the caller draws. It
        // may destroy the window, hence the second lookup.
        fw::RunPendingPaint(*element);
        element = fw::ElementOf(window);
        if (element == nullptr || !element->HasClient())
            return 0;
    }
    return fw::AcquireDC(*element);
}

int ReleaseDC(HWND window, HDC dc) {
    WindowElement* element = fw::ElementOf(window);
    if (element != nullptr && fw::ReleaseClientDC(*element, dc))
        return 1;
    // A context that is not one of the element's client contexts, or whose window is gone, is
    // deleted instead.
    return DeleteDC(dc) ? 1 : 0;
}

HWND SetCapture(HWND window) {
    const HWND previous = gCapture;
    // A handle without a window ends the capture instead of storing a dead handle.
    gCapture = WindowFromHandle(window) != nullptr ? window : 0;
    return previous;
}

void ReleaseCapture() {
    gCapture = 0;
}

HWND fw::CaptureWindow() {
    return gCapture;
}

TRect GetClientRect(HWND window) {
    const WindowElement* element = fw::ElementOf(window);
    if (element == nullptr || !element->HasClient())
        return {};
    return {0, 0, std::int16_t(element->clientWidth), std::int16_t(element->clientHeight)};
}

Framebuffer* ClientFramebuffer(HWND window) {
    WindowElement* element = fw::ElementOf(window);
    if (element != nullptr && element->paintsOnDemand) {
        fw::RunPendingPaint(*element);
        // The paint may have destroyed the window, so the earlier pointer is not used again.
        element = fw::ElementOf(window);
    }
    return element != nullptr && element->HasClient() ? &element->fb : nullptr;
}

void SetWindowRecorder(HWND window, Recorder* recorder) {
    if (WindowElement* element = fw::ElementOf(window)) {
        element->recorder = recorder;
        // Drawing from GetDC contexts goes through outsidePaint, so it needs the recorder as well.
        element->outsidePaint.alsoTo(recorder);
    }
}

void MessageBox(HWND parent, const char* text, const char* caption) {
    fw::ShowMessage(parent, Cp1252ToUtf8(text != nullptr ? text : ""),
                    Cp1252ToUtf8(caption != nullptr ? caption : ""), false);
}

WindowElement* fw::ElementOf(HWND window) {
    // Gives null both for an unknown handle and for a window not yet created, so callers need one
    // test. The pointer must be fetched again after anything that can destroy the window.
    TWindow* object = WindowFromHandle(window);
    return object != nullptr ? object->Element() : nullptr;
}
