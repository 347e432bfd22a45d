/*
 * Runs a window's life. Build registers the window, runs the form's layout, control creation and
 * menu handlers, then raises the Open events and shows the window if the form asked. Controls are
 * kept in creation order, and that order drives the Open events, Tab focus travel and the search
 * for the default and cancel buttons. Show places the window once, brings it to the front and
 * hands it to the backend; ShowModal then waits in a nested loop or a blocked fiber until Hide or
 * FinishClose wakes it. Closing asks CancelClose, raises Close, and FinishClose tears down the
 * controls, timers, view and registry entry; the closing_ flag keeps these events from nesting.
 */
#include "framework/ui/Window.h"

#include <algorithm>
#include <stdexcept>

#include "framework/ui/KeyCodes.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/RectControl.h"
#include "framework/runtime/EventLoop.h"
#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Timer.h"
#include "framework/ui/Screen.h"
#include "framework/ui/UiBackend.h"
#include "framework/ui/WindowRegistry.h"

namespace fw {

Window::Window() = default;

Window::~Window() = default;

// ---- Building ---------------------------------------------------------------------------------

void Window::Build() {
    auto self = shared_from_this();
    // The window joins the registry before its contents are made. If building throws, FinishClose
    // removes it again.
    WindowRegistry::Add(self);
    try {
        Layout();
        CreateControls();
        AddMenuHandlers();
    } catch (...) {
        // A form that cannot be built leaves no half-made window behind.
        FinishClose();
        // Rethrows the same exception after the cleanup.
        throw;
    }
    // built_ is set only after construction, so size changes made during Layout raise no Resized
    // event.
    built_ = true;
    // Open events: the controls' in creation order, then the window's.
    for (std::size_t i = 0; i < controls_.size() && !closed_; ++i) {
        // Holding a copy of the shared pointer keeps the control alive even if a handler adds
        // controls and the vector moves its storage.
        auto control = controls_[i];
        control->RaiseOpen();
    }
    if (!closed_) Event_Open();
    // The window is shown only when the form's Visible attribute asked for it and no Open handler
    // has already shown it.
    if (!closed_ && visibleAtCreation_ && !visible_) Show();
}

void Window::Adopt(const std::shared_ptr<Control>& control, std::string_view name) {
    // The control gets its name, its window and its index. The index is its position in controls_,
    // which MoveFocusTo walks.
    if (!control) throw NilObjectException("no control to add");
    control->name_ = String(name);
    control->window_ = weak_from_this();
    control->index_ = static_cast<int>(controls_.size());
    controls_.push_back(control);
    // A window that already has a view tells it about controls added later.
    if (view_) view_->ControlAdded(*control);
}

void Window::ApplyControlAttributes(Control& control, std::initializer_list<FormAttribute> attributes) {
    for (const FormAttribute& attribute : attributes) {
        // The first attribute the control rejects stops with a form error naming the control and
        // the attribute. Attributes applied before it stay applied.
        if (!control.ApplyAttribute(attribute.name, attribute.value))
            throw std::invalid_argument("form error: " + control.Name() + " has no attribute " +
                                        String(attribute.name));
    }
}

void Window::AddControl(const Ref<Control>& control, std::string_view name,
                        std::initializer_list<FormAttribute> attributes) {
    // Adopting first gives the control its window, which InitialParent needs to look up its panel.
    Adopt(control.Shared(), name);
    ApplyControlAttributes(*control, attributes);
}

Ref<Control> Window::FindControl(std::string_view name) const {
    for (const auto& control : controls_)
        if (Equals(control->Name(), name)) return Ref<Control>(control);
    return nullptr;
}

Ref<Control> Window::ControlAt(int index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return Ref<Control>(controls_[static_cast<std::size_t>(index)]);
}

Ref<RectControl> Window::Focus() const {
    // focus_ is a plain pointer. It is returned only while it still matches a control in the list;
    // otherwise the result is nil.
    if (!focus_) return nullptr;
    for (const auto& control : controls_)
        if (control.get() == focus_) return RefCast<RectControl>(Ref<Control>(control));
    return nullptr;
}

Ref<PushButton> Window::DefaultButton() const {
    for (const auto& control : controls_) {
        auto button = std::dynamic_pointer_cast<PushButton>(control);
        // If several buttons are marked Default, the first in creation order wins. CancelButton
        // picks the same way.
        if (button && button->Default()) return Ref<PushButton>(button);
    }
    return nullptr;
}

Ref<PushButton> Window::CancelButton() const {
    for (const auto& control : controls_) {
        auto button = std::dynamic_pointer_cast<PushButton>(control);
        if (button && button->Cancel()) return Ref<PushButton>(button);
    }
    return nullptr;
}

// ---- Attributes -------------------------------------------------------------------------------

void Window::SetTitle(std::string_view title) {
    if (title == title_) return;
    title_ = String(title);
    Notify(WindowAspect::Title);
}

void Window::SetLeft(int left) {
    // Setting either coordinate marks the window as positioned, even when the value is unchanged,
    // so Show will not place it again.
    positioned_ = true;
    if (left == left_) return;
    left_ = left;
    Notify(WindowAspect::Geometry);
}

void Window::SetTop(int top) {
    positioned_ = true;
    if (top == top_) return;
    top_ = top;
    Notify(WindowAspect::Geometry);
}

// Sizes set by the program skip the minimum and maximum; only user resizing is clamped.
void Window::SetWidth(int width) { ApplySize(width, height_, SizeSource::Program); }
void Window::SetHeight(int height) { ApplySize(width_, height, SizeSource::Program); }

void Window::ApplySize(int width, int height, SizeSource source) {
    if (source == SizeSource::User) {
        // When the maximum is below the minimum, the minimum wins. Example: minimum 200, maximum
        // 100 and a request of 150 give 200.
        width = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
        height = std::clamp(height, minHeight_, std::max(minHeight_, maxHeight_));
    }
    width = std::max(0, width);
    height = std::max(0, height);
    const int deltaWidth = width - width_;
    const int deltaHeight = height - height_;
    // An unchanged size moves no control and raises no event.
    if (deltaWidth == 0 && deltaHeight == 0) return;
    width_ = width;
    height_ = height;
    // Locked controls follow the edges; a control added later is placed for the new size.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (auto* rect = dynamic_cast<RectControl*>(controls_[i].get())) rect->WindowResized(deltaWidth, deltaHeight);
    Notify(WindowAspect::Geometry);
    // Resized is raised only for a built window that is still open, and only after its controls
    // have followed.
    if (built_ && !closed_) Event_Resized();
}

// The limits apply only to later user resizing; the current size is not adjusted to them.
void Window::SetMinWidth(int v) { minWidth_ = v; Notify(WindowAspect::Style); }
void Window::SetMinHeight(int v) { minHeight_ = v; Notify(WindowAspect::Style); }
void Window::SetMaxWidth(int v) { maxWidth_ = v; Notify(WindowAspect::Style); }
void Window::SetMaxHeight(int v) { maxHeight_ = v; Notify(WindowAspect::Style); }
void Window::SetFrame(WindowFrame frame) { frame_ = frame; Notify(WindowAspect::Style); }
void Window::SetCloseButton(bool on) { closeButton_ = on; Notify(WindowAspect::Style); }
void Window::SetResizeable(bool on) { resizeable_ = on; Notify(WindowAspect::Style); }
void Window::SetMaximizeButton(bool on) { maximizeButton_ = on; Notify(WindowAspect::Style); }
void Window::SetMinimizeButton(bool on) { minimizeButton_ = on; Notify(WindowAspect::Style); }
void Window::SetHasBackColor(bool on) { hasBackColor_ = on; Notify(WindowAspect::Style); }
void Window::SetBackColor(Color color) { backColor_ = color; Notify(WindowAspect::Style); }

bool Window::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Title")) SetTitle(value.AsText());
    else if (Equals(name, "Left")) SetLeft(value.AsInteger());
    else if (Equals(name, "Top")) SetTop(value.AsInteger());
    else if (Equals(name, "Width")) SetWidth(value.AsInteger());
    else if (Equals(name, "Height")) SetHeight(value.AsInteger());
    else if (Equals(name, "MinWidth")) SetMinWidth(value.AsInteger());
    else if (Equals(name, "MinHeight")) SetMinHeight(value.AsInteger());
    else if (Equals(name, "MaxWidth")) SetMaxWidth(value.AsInteger());
    else if (Equals(name, "MaxHeight")) SetMaxHeight(value.AsInteger());
    else if (Equals(name, "Frame")) SetFrame(static_cast<WindowFrame>(std::clamp(value.AsInteger(), 0, 8)));
    else if (Equals(name, "Placement")) SetPlacement(static_cast<WindowPlacement>(std::clamp(value.AsInteger(), 0, 4)));
    else if (Equals(name, "CloseButton")) SetCloseButton(value.AsBoolean());
    else if (Equals(name, "Resizeable")) SetResizeable(value.AsBoolean());
    else if (Equals(name, "MaximizeButton")) SetMaximizeButton(value.AsBoolean());
    else if (Equals(name, "MinimizeButton")) SetMinimizeButton(value.AsBoolean());
    else if (Equals(name, "HasBackColor")) SetHasBackColor(value.AsBoolean());
    else if (Equals(name, "BackColor")) SetBackColor(value.AsColor());
    else if (Equals(name, "Visible")) visibleAtCreation_ = value.AsBoolean();
    else if (Equals(name, "LiveResize") || Equals(name, "FullScreen") || Equals(name, "MenuBarVisible") ||
             Equals(name, "Composite") || Equals(name, "MacProcID") || Equals(name, "ImplicitInstance") ||
             Equals(name, "MenuBar") || Equals(name, "FullScreenButton")) {
        // Stored by the old toolkit; nothing on this platform depends on them.
    } else return false;
    // Reached for every handled name, including the stored-only ones.
    return true;
}

void Window::ApplyAttributes(std::initializer_list<FormAttribute> attributes) {
    // Unlike controls, the window passes no unknown name to a base class: any name not listed is a
    // form error.
    for (const FormAttribute& attribute : attributes)
        if (!ApplyAttribute(attribute.name, attribute.value))
            throw std::invalid_argument("form error: window has no attribute " + String(attribute.name));
}

// ---- Showing ----------------------------------------------------------------------------------

void Window::PlaceForShowing() {
    // Placement runs once. Marking positioned_ first makes even this automatic place count as
    // chosen, so later Show calls keep it.
    positioned_ = true;
    const Screen screen = MainScreen();
    Ref<Window> parent = ModalParent();
    // Without a modal parent, the front window acts as the parent unless this window is itself in
    // front or MainScreen placement was asked for.
    if (!parent && placement_ != WindowPlacement::MainScreen) {
        auto front = FrontWindow();
        if (front.Get() != this) parent = front;
    }
    // Centres horizontally and puts a third of the spare height above the window. A parent smaller
    // than the window can give a left to its left, but never a top above the parent's top.
    auto centreOn = [this](int left, int top, int width, int height) {
        left_ = left + (width - width_) / 2;
        top_ = top + std::max(0, (height - height_) / 3);
    };
    // Every frame except the document and floating kinds counts as a dialog.
    const bool dialog = frame_ != WindowFrame::Document && frame_ != WindowFrame::Floating &&
                        frame_ != WindowFrame::GlobalFloating;
    const bool cascade = placement_ == WindowPlacement::Stagger ||
                         (placement_ == WindowPlacement::Default && !dialog);
    if (cascade) {
        // Each new document window a little lower and to the right of the last one.
        const int step = WindowRegistry::VisibleCount() % 8;
        // Example: a visible count of 3 gives step 3, so left is 86 and top is 106 past the area's
        // corner. A count of 8 wraps back to step 0.
        left_ = screen.AvailableLeft + 20 + 22 * step;
        top_ = screen.AvailableTop + 40 + 22 * step;
    } else if (parent && placement_ != WindowPlacement::MainScreen) {
        centreOn(parent->Left(), parent->Top(), parent->Width(), parent->Height());
    } else {
        centreOn(screen.AvailableLeft, screen.AvailableTop, screen.AvailableWidth, screen.AvailableHeight);
    }
    // Centred on a parent near an edge, or cascaded on a small screen, a window could start partly
    // off screen.
    left_ = screen.LeftWithin(left_, width_);
    // TopWithin also keeps the bars above the content inside the area.
    top_ = screen.TopWithin(top_, height_);
}

void Window::Show() {
    // A closed window is never shown again.
    if (closed_) return;
    if (!positioned_) PlaceForShowing();
    visible_ = true;
    WindowRegistry::BringToFront(this);
    // The backend is told only after visible_ and the front position are set, so it sees the
    // window as visible and frontmost.
    UiBackend::Current().WindowShowing(*this);
    // A window that opens gives the keyboard to its first field or list, else to its first
    // control that takes the keyboard, as the platform does.
    if (!focus_) MoveFocusTo(FocusDirection::Next, FocusStop::TypingControl);
    // This second pass runs only when no typing control qualified. A window with no control that
    // qualifies keeps no focus.
    if (!focus_) MoveFocusTo(FocusDirection::Next, FocusStop::AnyControl);
    Notify(WindowAspect::Shown);
}

void Window::Hide() {
    // Hiding a window that is already hidden does nothing, so waiters are not woken twice.
    if (closed_ || !visible_) return;
    visible_ = false;
    WindowRegistry::SendBehindVisible(this);
    Notify(WindowAspect::Hidden);
    // A modal run waits on visible_, so waiters are woken to check it again.
    WakeModalWaiters();
}

void Window::ShowModal() {
    if (closed_) return;
    auto self = shared_from_this();  // the caller may drop its reference meanwhile
    // modalDepth_ counts the modal runs in progress. The guard below undoes the count however the
    // wait ends, including by an exception.
    ++modalDepth_;
    struct EndModal {
        Window& window;
        ~EndModal() {
            --window.modalDepth_;
            // A window closed during the run sends no final Modality notification.
            if (!window.closed_) window.Notify(WindowAspect::Modality);
        }
    } endModal{*this};
    Show();
    Notify(WindowAspect::Modality);
    UiBackend::Current().ModalStarted(*this);
    // Returns only once the window is hidden or closed.
    WaitUntilHiddenOrClosed();
}

void Window::ShowModalWithin(const Ref<Window>& parent) {
    // The previous modal parent is restored once the modal run returns.
    auto previous = modalParent_;
    modalParent_ = parent.Shared();
    // Placing here, while the parent is set, centres the window on that parent. ShowModal then
    // finds the window positioned and keeps that place.
    if (parent && !positioned_) PlaceForShowing();
    ShowModal();
    modalParent_ = previous;
}

void Window::WaitUntilHiddenOrClosed() {
    auto done = [this] { return !visible_ || closed_; };
    // A window that is already hidden or closed has nothing to wait for.
    if (done()) return;
    Scheduler& scheduler = Scheduler::Instance();
    if (scheduler.InFiber()) {
        // A cooperative thread waits alone: the event loop and the other threads run on.
        const FiberId me = scheduler.Current();
        // The fiber is registered so that Hide and FinishClose can wake it. The guard removes the
        // entry however the loop ends.
        modalWaiters_.push_back(me);
        struct Unregister {
            std::vector<std::uint32_t>& waiters;
            FiberId id;
            ~Unregister() {
                auto it = std::find(waiters.begin(), waiters.end(), id);
                if (it != waiters.end()) waiters.erase(it);
            }
        } unregister{modalWaiters_, me};
        while (!done()) scheduler.Block();
        return;
    }
    // The event thread runs a nested loop: input, timers and threads go on until an answer.
    EventLoop::Instance().RunUntil(done);
}

void Window::WakeModalWaiters() {
    if (!modalWaiters_.empty()) {
        Scheduler& scheduler = Scheduler::Instance();
        // Iterates over a copy, so the list may change during the Wake calls without disturbing
        // the loop.
        for (FiberId id : std::vector<FiberId>(modalWaiters_)) scheduler.Wake(id);
    }
    // Nested event loops are woken too, because a modal run on the event thread waits there rather
    // than in a fiber.
    UiBackend::Current().WakeNestedLoops();
}

void Window::RefreshRect(int left, int top, int width, int height, bool) {
    // A closed window sends no repaint and makes no backend request.
    if (closed_) return;
    Notify(WindowAspect::Repaint);
    // nullptr as the control marks a refresh of the window itself.
    UiBackend::Current().RefreshRequested(*this, nullptr, left, top, width, height);
}

void Window::Refresh(bool eraseBackground) { RefreshRect(0, 0, width_, height_, eraseBackground); }

// ---- Closing ----------------------------------------------------------------------------------

void Window::Close() {
    if (closed_ || closing_) return;
    // Holds a reference so that a handler which drops the last outside reference cannot destroy
    // the window during the call.
    auto self = shared_from_this();
    // closing_ makes any Close, AskCancelClose or CloseWithoutAsking called from inside
    // CancelClose return at once.
    closing_ = true;
    // false tells the handler that the application is not quitting.
    const bool keep = Event_CancelClose(false);
    closing_ = false;
    // A CancelClose handler may have finished the close itself, for example through FinishClose.
    if (closed_) return;
    if (keep) {
        // A kept window raises CloseCancelled; this runs after closing_ was cleared, since
        // CloseCancelled refuses while it is set.
        CloseCancelled();
        return;
    }
    CloseWithoutAsking();
}

// Asks without closing: true means a handler wants to keep the window. A window that is closed or
// in the middle of closing answers false.
bool Window::AskCancelClose(CloseReason reason) {
    if (closed_ || closing_) return false;
    auto self = shared_from_this();
    closing_ = true;
    const bool keep = Event_CancelClose(reason == CloseReason::QuitApplication);
    closing_ = false;
    return keep;
}

void Window::CloseCancelled() {
    if (closed_ || closing_) return;
    auto self = shared_from_this();
    Event_CloseCancelled();
}

void Window::CloseWithoutAsking() {
    if (closed_ || closing_) return;
    auto self = shared_from_this();
    closing_ = true;
    // Close is raised with closing_ set, so close requests made inside the handler are ignored.
    // FinishClose then runs whatever the handler did.
    Event_Close();
    closing_ = false;
    FinishClose();
}

void Window::FinishClose() {
    // Repeated calls do nothing, so a failed Build after a close does no harm.
    if (closed_) return;
    auto self = shared_from_this();
    closed_ = true;
    visible_ = false;
    // The focus is dropped before the controls hear of the close, so keys are no longer routed to
    // them.
    focus_ = nullptr;
    for (auto& control : controls_) control->WindowClosed();
    // Timers are marked dead rather than removed, so a reference held elsewhere still points at a
    // timer object.
    for (auto& timer : timers_) timer.second->MarkDead();
    if (view_) {
        // The view pointer is cleared before the view is told, so any call back from the view
        // finds the window without a view.
        WindowView* view = view_;
        view_ = nullptr;
        view->WindowClosed();
    }
    WindowRegistry::Remove(this);
    WakeModalWaiters();
}

void Window::UserClose() {
    // Without a close button the user cannot close the window this way; code can still call Close.
    if (closed_ || !closeButton_) return;
    Close();
}

void Window::UserResized(int width, int height) {
    if (closed_) return;
    // User sizes are clamped to the minimum and maximum, and locked controls follow as with any
    // resize.
    ApplySize(width, height, SizeSource::User);
}

void Window::UserMoved(int left, int top) {
    if (closed_) return;
    // Unlike SetLeft and SetTop, a move by the user sends no Geometry notification.
    positioned_ = true;
    left_ = left;
    top_ = top;
}

bool Window::UserKey(std::string_view key) {
    if (closed_ || key.empty()) return false;
    auto self = shared_from_this();
    // Escape in the window of a running job is the job's, whatever has the focus.
    if (cancelKeysWatched_ && key == "\x1b") return UserCancelKey();
    // The focused control gets the first chance at the key. Its handler may close the window, and
    // the key then counts as taken.
    if (RectControl* focus = focus_) {
        if (focus->UserKey(key)) return true;
        if (closed_) return true;
    }
    // Keys the focused control did not take, and all keys when nothing has the focus, fall through
    // to the window's own handling.
    return UserUnhandledKey(key);
}

bool Window::UserUnhandledKey(std::string_view key) {
    if (closed_ || key.size() != 1) return false;
    auto self = shared_from_this();
    const char c = key[0];
    // Tab moves the focus forward and back-tab moves it backward. Both are consumed even when no
    // control takes the focus.
    if (c == keys::kTab || c == keys::kBackTab) {
        MoveFocus(c == keys::kTab ? FocusDirection::Next : FocusDirection::Previous);
        return true;
    }
    Ref<PushButton> button;
    // Return or Enter presses the default button and Escape the cancel button, but only when that
    // button would accept input itself.
    if (c == keys::kReturn || c == keys::kEnter) button = DefaultButton();
    else if (c == keys::kEscape) button = CancelButton();
    if (button && button->AcceptsInput()) {
        button->UserPress();
        return true;
    }
    // A dialog without a cancel button: Escape does what its close box does.
    if (c == keys::kEscape && IsModal() && closeButton_) {
        UserClose();
        return true;
    }
    return false;
}

void Window::UserActivated() {
    // Activation brings the window to the front only when it is open and visible.
    if (!closed_ && visible_) WindowRegistry::BringToFront(this);
}

bool Window::UserCancelKey() {
    if (closed_) return false;
    // While a job watches, the press is recorded for TakeCancelKeyPress instead of pressing the
    // cancel button.
    if (cancelKeysWatched_) {
        cancelKeyPressed_ = true;
        return true;
    }
    auto button = CancelButton();
    // No cancel button, or one that refuses input, leaves the key unhandled.
    if (!button || !button->AcceptsInput()) return false;
    button->UserPress();
    return true;
}

void Window::WatchCancelKeys(bool on) {
    cancelKeysWatched_ = on;
    // Turning the watch on or off forgets any earlier press.
    cancelKeyPressed_ = false;
}

bool Window::TakeCancelKeyPress() {
    // Reading the flag clears it, so each press is reported once.
    const bool pressed = cancelKeyPressed_;
    cancelKeyPressed_ = false;
    return pressed;
}

void Window::MoveFocus(FocusDirection direction) { MoveFocusTo(direction, FocusStop::AnyControl); }

void Window::MoveFocusTo(FocusDirection direction, FocusStop stop) {
    const bool forward = direction == FocusDirection::Next;
    const int n = ControlCount();
    if (n == 0) return;
    // The walk starts after the focused control. With nothing focused it starts just outside the
    // list, so the first step lands on index 0 going forward or n-1 going backward.
    int start = focus_ ? focus_->Index() : (forward ? -1 : n);
    // At most n steps, so each control, with the focused one last, is tried once.
    for (int step = 1; step <= n; ++step) {
        // Wraps both ways. Example: with n 5, start 4 going forward gives 0, and start 0 going
        // backward gives ((0-1)%5+5)%5 = 4.
        const int i = ((start + (forward ? step : -step)) % n + n) % n;
        auto* rect = dynamic_cast<RectControl*>(controls_[static_cast<std::size_t>(i)].get());
        // A candidate must be a placed control that accepts focus and input, is shown, and takes
        // the keyboard.
        if (!rect || !rect->AcceptFocus() || !rect->AcceptsInput() || !rect->IsShown() || !rect->TakesKeyboardFocus())
            continue;
        // The typing pass skips controls that take the keyboard but not typing, such as buttons.
        if (stop == FocusStop::TypingControl && !rect->TakesTyping()) continue;
        rect->SetFocus();
        return;
    }
}

void Window::SetFocusControl(RectControl* control) {
    // Setting the current control again sends no FocusChanged calls.
    if (control == focus_) return;
    RectControl* previous = focus_;
    // focus_ changes before either FocusChanged call, so both handlers see the new focus.
    focus_ = control;
    if (previous) previous->FocusChanged(false);
    // The previous control's handler may have moved the focus again, so the new control is told
    // only if it still has it.
    if (control && focus_ == control) control->FocusChanged(true);
}

// ---- Timers -----------------------------------------------------------------------------------

Ref<Timer> Window::AddTimer(std::string_view name, std::initializer_list<FormAttribute> attributes) {
    auto timer = std::make_shared<Timer>();
    for (const FormAttribute& attribute : attributes) {
        // Mode and Period configure the timer. Index, Left and Top are accepted and ignored, and
        // any other name is a form error.
        if (Equals(attribute.name, "Mode")) timer->SetMode(attribute.value.AsInteger());
        else if (Equals(attribute.name, "Period")) timer->SetPeriod(attribute.value.AsInteger());
        else if (!Equals(attribute.name, "Index") && !Equals(attribute.name, "Left") && !Equals(attribute.name, "Top"))
            throw std::invalid_argument("form error: timer " + String(name) + " has no attribute " +
                                        String(attribute.name));
    }
    // A timer added to a closed window starts dead, like the ones FinishClose marks.
    if (closed_) timer->MarkDead();
    // Duplicate names are both kept; FindTimer returns the first one.
    timers_.emplace_back(String(name), timer);
    return Ref<Timer>(timer);
}

Ref<Timer> Window::FindTimer(std::string_view name) const {
    for (const auto& entry : timers_)
        if (Equals(entry.first, name)) return Ref<Timer>(entry.second);
    return nullptr;
}

// ---- Menus ------------------------------------------------------------------------------------

void Window::AddMenuHandler(std::string_view itemName, std::function<bool()> handler) {
    for (auto& entry : menuHandlers_) {
        // A handler for a name already listed replaces the old one in place, keeping the first
        // registration's position.
        if (Equals(entry.first, itemName)) {
            entry.second = std::move(handler);
            return;
        }
    }
    menuHandlers_.emplace_back(String(itemName), std::move(handler));
}

bool Window::HasMenuHandler(std::string_view itemName) const {
    for (const auto& entry : menuHandlers_)
        if (Equals(entry.first, itemName)) return static_cast<bool>(entry.second);
    return false;
}

bool Window::HandleMenuCommand(std::string_view itemName) {
    if (closed_) return false;
    for (const auto& entry : menuHandlers_) {
        if (!Equals(entry.first, itemName)) continue;
        if (!entry.second) return false;
        auto handler = entry.second;  // the handler may replace the table
        // Keeps the window alive while the handler runs, even if the handler closes it.
        auto self = shared_from_this();
        // Only the first matching entry is used, and its result says whether the command was
        // handled.
        return handler();
    }
    return false;
}

void Window::RaiseEnableMenuItems() {
    if (closed_) return;
    // A closed window raises no EnableMenuItems.
    Event_EnableMenuItems();
}

// ---- The window list --------------------------------------------------------------------------

int WindowCount() { return WindowRegistry::Count(); }

Ref<Window> WindowAt(int index) { return WindowRegistry::At(index); }

Ref<Window> FrontWindow() {
    // Scans the registry from index 0 and returns the first visible window, skipping hidden ones.
    // The result is nil when no window is visible.
    for (int i = 0, n = WindowRegistry::Count(); i < n; ++i) {
        auto window = WindowRegistry::At(i);
        if (window && window->Visible()) return window;
    }
    return nullptr;
}

}  // namespace fw
