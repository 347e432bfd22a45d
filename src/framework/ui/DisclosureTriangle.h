// A disclosure triangle: open (pointing down) or closed. A user click toggles it and raises
// Action; setting Value from code raises nothing.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class DisclosureTriangle : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::DisclosureTriangle; }

    bool Value() const { return value_; }
    void SetValue(bool open);
    // 0 faces right when closed, 1 faces left.
    int Facing() const { return facing_; }
    void SetFacing(int facing);

    Event<void()> Action;

    void UserToggle();

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    bool TakesKeyboardFocus() const override { return true; }
    // Space toggles a focused triangle.
    bool UserKey(std::string_view key) override;

protected:
    virtual void Event_Action() { Action(); }

private:
    bool value_ = false;
    int facing_ = 0;
};

}  // namespace fw
