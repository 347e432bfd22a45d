// A control of a window: everything a form creates under a name, visible or not (timers and
// contextual menus are controls too). The window owns its controls; a control only observes its
// window, so a control reached through a job's reference after its window closed stays safe to
// use: its state still reads and writes, but nothing is dispatched to it any more.
#pragma once

#include <memory>
#include <string_view>

#include "framework/ui/ControlView.h"
#include "framework/core/Event.h"
#include "framework/ui/FormValue.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class Window;

enum class ControlKind {
    PushButton,
    BevelButton,
    StaticText,
    CheckBox,
    EditField,
    PopupMenu,
    PagePanel,
    ProgressBar,
    ProgressWheel,
    Separator,
    DisclosureTriangle,
    Canvas,
    Listbox,
    ContextualMenu,
};

class Control : public std::enable_shared_from_this<Control> {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    virtual ControlKind Kind() const = 0;
    const String& Name() const { return name_; }
    // The window that holds the control; nil once that window object is gone.
    Ref<fw::Window> Window() const;
    // Place in the window's creation order, which is also the keyboard focus order.
    int Index() const { return index_; }

    // Raised once, after the whole form exists.
    Event<void()> Open;

    // Whether events may be raised: the control belongs to a window that has not closed.
    bool IsLive() const;

    // One stored attribute of the form. False when the control has no attribute of that name.
    virtual bool ApplyAttribute(std::string_view name, const FormValue& value);

    // Backend side.
    void SetView(ControlView* view) { view_ = view; }
    ControlView* View() const { return view_; }
    void RaiseOpen();
    // A control that lives inside another (a list's cell editor) belongs to that one's window
    // without being one of the window's named controls.
    void AttachToWindow(const std::weak_ptr<fw::Window>& window) { window_ = window; }
    const std::weak_ptr<fw::Window>& WindowHandle() const { return window_; }
    // The window has closed: views go, and nothing is dispatched any more.
    virtual void WindowClosed();

protected:
    Control() = default;
    // The control's own handling of its Open event; by default it goes to the owner.
    virtual void Event_Open() { Open(); }
    void Notify(ControlAspect aspect) const {
        if (view_) view_->ControlChanged(aspect);
    }
    fw::Window* WindowPointer() const;

private:
    friend class fw::Window;
    String name_;
    std::weak_ptr<fw::Window> window_;
    int index_ = -1;
    ControlView* view_ = nullptr;
};

}  // namespace fw
