// A push button: a caption, the window's default button (Return presses it) or its cancel button
// (Escape and Ctrl+period press it), and the Action event.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class PushButton : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::PushButton; }

    const String& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);

    Event<void()> Action;

    // The user pressed the button (a click, or Return or Escape for the window's default or cancel
    // button). Ignored unless the button is shown, enabled and its window open.
    void UserPress();
    // The framework's Push: presses the button from code.
    void Push() { UserPress(); }

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    bool TakesKeyboardFocus() const override { return true; }
    // Space presses a focused button.
    bool UserKey(std::string_view key) override;

protected:
    virtual void Event_Action() { Action(); }

private:
    String caption_ = "Untitled";
    bool default_ = false;
    bool cancel_ = false;
};

}  // namespace fw
