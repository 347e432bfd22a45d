// A window of the application, built from a stored form: its attributes first (Layout), then its
// controls in creation order (CreateControls), then its menu handlers, then the Open events of the
// controls and, last, the window's own Open event. Program windows derive from Window and answer
// the construction steps and events below; they are made with Window::Create.
//
// Lifetime: the framework keeps an open window alive whether or not code refers to it, from its
// creation until it closes. A closed window that is still referenced stays safe to use: setting
// its properties is harmless, its timers are dead and nothing is dispatched to it.
//
// Modality: ShowModal shows the window and returns once it is hidden or closed. Called on the
// event thread it runs a nested event loop, in which other windows, timers and cooperative
// threads keep running. Called from a cooperative thread it blocks only that thread, never running
// a nested loop there.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/ui/Control.h"
#include "framework/ui/FormValue.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"
#include "framework/ui/WindowView.h"

namespace fw {

class PushButton;
class RectControl;
class Timer;

enum class WindowFrame {
    Document = 0,
    MovableModal = 1,
    Modal = 2,
    Floating = 3,
    PlainBox = 4,
    ShadowedBox = 5,
    Rounded = 6,
    GlobalFloating = 7,
    Sheet = 8,
};

enum class WindowPlacement {
    Default = 0,       // documents cascade from the screen's corner; dialogs centre on the parent
    ParentWindow = 1,  // centred over the window that opened it
    MainScreen = 2,    // centred on the main screen
    ParentWindowScreen = 3,
    Stagger = 4,
};

class Window : public std::enable_shared_from_this<Window> {
public:
    // Makes a window of class W and builds it. Open windows are kept alive by the framework.
    template <class W = Window, class... Args>
    static Ref<W> Create(Args&&... args) {
        auto window = std::make_shared<W>(std::forward<Args>(args)...);
        window->Build();
        return Ref<W>(window);
    }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Attributes.
    const String& Title() const { return title_; }
    void SetTitle(std::string_view title);
    // Position of the content area on the screen, and its size. The program may set any size;
    // the minimum and maximum limit only the user's resizing.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    WindowFrame Frame() const { return frame_; }
    void SetFrame(WindowFrame frame);
    WindowPlacement Placement() const { return placement_; }
    void SetPlacement(WindowPlacement placement) { placement_ = placement; }
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool on);
    bool Resizeable() const { return resizeable_; }
    void SetResizeable(bool on);
    bool MaximizeButton() const { return maximizeButton_; }
    void SetMaximizeButton(bool on);
    bool MinimizeButton() const { return minimizeButton_; }
    void SetMinimizeButton(bool on);
    bool HasBackColor() const { return hasBackColor_; }
    void SetHasBackColor(bool on);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color color);
    // Applies one stored attribute; false when the window has no attribute of that name.
    bool ApplyAttribute(std::string_view name, const FormValue& value);
    // Applies stored attributes in order; a name the window does not know is a form error.
    void ApplyAttributes(std::initializer_list<FormAttribute> attributes);

    // State.
    bool Visible() const { return visible_; }
    bool IsClosed() const { return closed_; }
    bool IsModal() const { return modalDepth_ > 0; }

    // Makes the window visible and brings it to the front.
    void Show();
    void Hide();
    void ShowModal();
    void ShowModalWithin(const Ref<Window>& parent);
    // Asks CancelClose (not quitting); unless it keeps the window, raises Close and closes.
    void Close();
    // Draws the window again at once, also from a job or a yield point.
    void RefreshRect(int left, int top, int width, int height, bool eraseBackground = true);
    void Refresh(bool eraseBackground = true);

    // Controls, by name. Names compare without regard to ASCII case, like all program text.
    template <class C>
    Ref<C> AddControl(std::string_view name, std::initializer_list<FormAttribute> attributes = {}) {
        auto control = std::make_shared<C>();
        Adopt(control, name);
        ApplyControlAttributes(*control, attributes);
        return Ref<C>(control);
    }
    // A control of a kind named by form data.
    Ref<Control> NewControl(ControlKind kind, std::string_view name,
                            std::initializer_list<FormAttribute> attributes = {});
    // Adds a control made by the caller (a program subclass of a framework control).
    void AddControl(const Ref<Control>& control, std::string_view name,
                    std::initializer_list<FormAttribute> attributes = {});
    // The control of that name, or nil.
    Ref<Control> FindControl(std::string_view name) const;
    // The control of that name and kind; raises NilObjectException when there is none.
    template <class C>
    Ref<C> ControlNamed(std::string_view name) const {
        Ref<C> control = RefCast<C>(FindControl(name));
        if (!control) throw NilObjectException("no such control");
        return control;
    }
    int ControlCount() const { return static_cast<int>(controls_.size()); }

    // Timers of the form, by name: they run on the event thread and die when the window closes
    // (setting their Mode afterwards starts nothing).
    Ref<Timer> AddTimer(std::string_view name, std::initializer_list<FormAttribute> attributes = {});
    Ref<Timer> FindTimer(std::string_view name) const;
    Ref<Control> ControlAt(int index) const;
    Ref<RectControl> Focus() const;
    Ref<PushButton> DefaultButton() const;
    Ref<PushButton> CancelButton() const;

    // Menu handlers by item name; each answers whether it handled the command.
    void AddMenuHandler(std::string_view itemName, std::function<bool()> handler);
    bool HasMenuHandler(std::string_view itemName) const;

    // Framework side.
    void SetView(WindowView* view) { view_ = view; }
    WindowView* View() const { return view_; }
    // Menu dispatch: runs the handler registered for the item; false when none or not handled.
    bool HandleMenuCommand(std::string_view itemName);
    void RaiseEnableMenuItems();
    enum class CloseReason { CloseWindow, QuitApplication };
    // Raises CancelClose (True while quitting); true keeps the window (and cancels the quit).
    bool AskCancelClose(CloseReason reason);
    // The close that CancelClose was asked about is off (another window cancelled the quit):
    // raises CloseCancelled on the window, if it is still open.
    void CloseCancelled();
    // Closes without asking (the quit already asked).
    void CloseWithoutAsking();
    // The user used the close box.
    void UserClose();
    // The user resized or moved the window; the size is held to the minimum and maximum.
    void UserResized(int width, int height);
    void UserMoved(int left, int top);
    // A key typed into the window: the focused control takes it first (its KeyDown, then its own
    // handling: Space presses a button or toggles a check box); otherwise as UserUnhandledKey.
    // True when something took the key.
    bool UserKey(std::string_view key);
    // A key the focused control left alone: Tab and Shift+Tab move the focus on and back, Return
    // and Enter press the default button, Escape the cancel button; in a dialog without one,
    // Escape does what the close box does.
    bool UserUnhandledKey(std::string_view key);
    // A cancel key (Escape, Ctrl+period) pressed in this window. While a job of the window
    // watches for them it is the job's: latched until the job takes it. Otherwise Ctrl+period
    // presses the cancel button, if any. True when something took the key.
    bool UserCancelKey();
    // A job of the window watches for the cancel keys from now on; off also forgets a press
    // the job did not take, so that nothing of it reaches a later job.
    void WatchCancelKeys(bool on);
    bool CancelKeysWatched() const { return cancelKeysWatched_; }
    // Whether a cancel key was pressed here since the last call (or since watching began).
    bool TakeCancelKeyPress();
    // The user brought the window to the front.
    void UserActivated();
    void SetFocusControl(RectControl* control);
    enum class FocusDirection { Next, Previous };
    // Moves the keyboard focus to the next (or previous) control that takes it, in creation order.
    void MoveFocus(FocusDirection direction);
    // The parent of the current modal showing within a window, if any.
    Ref<Window> ModalParent() const { return Ref<Window>(modalParent_.lock()); }

    // A plain window; program windows derive from Window and are made with Create.
    Window();

protected:
    // Construction steps, in this order.
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void AddMenuHandlers() {}

    // Events.
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    // True keeps the window open.
    virtual bool Event_CancelClose(bool appQuitting) { return false; }
    // After CancelClose, when the window stays open after all: it kept itself open, or another
    // window cancelled the quit. What the window readied for closing can be undone here.
    virtual void Event_CloseCancelled() {}
    // Raised at every menu update while the window is in front.
    virtual void Event_EnableMenuItems() {}
    virtual void Event_Resized() {}

private:
    void Build();
    void Adopt(const std::shared_ptr<Control>& control, std::string_view name);
    void ApplyControlAttributes(Control& control, std::initializer_list<FormAttribute> attributes);
    void PlaceForShowing();
    void Notify(WindowAspect aspect) const {
        if (view_) view_->WindowChanged(aspect);
    }
    // The user's size is held to the minimum and maximum; the program's is taken as it is.
    enum class SizeSource { Program, User };
    void ApplySize(int width, int height, SizeSource source);
    void WaitUntilHiddenOrClosed();
    enum class FocusStop { AnyControl, TypingControl };
    void MoveFocusTo(FocusDirection direction, FocusStop stop);
    void WakeModalWaiters();
    void FinishClose();

    String title_ = "Untitled";
    int left_ = 0;
    int top_ = 0;
    int width_ = 300;
    int height_ = 300;
    int minWidth_ = 64;
    int minHeight_ = 64;
    int maxWidth_ = 32000;
    int maxHeight_ = 32000;
    WindowFrame frame_ = WindowFrame::Document;
    WindowPlacement placement_ = WindowPlacement::Default;
    bool closeButton_ = true;
    bool resizeable_ = true;
    bool maximizeButton_ = true;
    bool minimizeButton_ = true;
    bool hasBackColor_ = false;
    Color backColor_ = RGB(255, 255, 255);
    bool visibleAtCreation_ = true;
    bool positioned_ = false;

    bool built_ = false;
    bool visible_ = false;
    bool closed_ = false;
    bool closing_ = false;
    int modalDepth_ = 0;
    bool cancelKeysWatched_ = false;
    bool cancelKeyPressed_ = false;
    std::weak_ptr<Window> modalParent_;
    std::vector<std::uint32_t> modalWaiters_;  // fibers waiting in ShowModal

    std::vector<std::shared_ptr<Control>> controls_;
    std::vector<std::pair<String, std::shared_ptr<Timer>>> timers_;
    RectControl* focus_ = nullptr;
    std::vector<std::pair<String, std::function<bool()>>> menuHandlers_;
    WindowView* view_ = nullptr;
};

// The open windows, front to back: index 0 is the frontmost. Hidden windows that are not closed
// are listed too, behind the visible ones.
int WindowCount();
Ref<Window> WindowAt(int index);
// The frontmost visible window, or nil.
Ref<Window> FrontWindow();

// The frontmost open window of class W, or nil (the framework's implicit instance of a class).
template <class W>
Ref<W> FrontmostWindowOf() {
    for (int i = 0, n = WindowCount(); i < n; ++i)
        if (auto window = RefCast<W>(WindowAt(i))) return window;
    return nullptr;
}

}  // namespace fw
