// A check box with a caption. A user click toggles it and raises Action; setting Value from code
// raises nothing.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class CheckBox : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::CheckBox; }

    const String& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);
    bool Value() const { return value_; }
    void SetValue(bool ticked);

    Event<void()> Action;

    // The user clicked the box.
    void UserToggle();

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    bool TakesKeyboardFocus() const override { return true; }
    // Space toggles a focused box.
    bool UserKey(std::string_view key) override;

protected:
    virtual void Event_Action() { Action(); }

private:
    String caption_ = "Untitled";
    bool value_ = false;
};

}  // namespace fw
