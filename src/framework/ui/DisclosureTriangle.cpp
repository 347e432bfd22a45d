/*
 * Holds a disclosure triangle's open state and facing. A user toggle or the space key flips the
 * state before raising Action.
 */
#include "framework/ui/DisclosureTriangle.h"

namespace fw {

void DisclosureTriangle::SetValue(bool open) {
    if (open == value_) return;
    value_ = open;
    Notify(ControlAspect::Value);
}

// Unlike SetValue, this notifies the view even when the facing is unchanged.
void DisclosureTriangle::SetFacing(int facing) {
    facing_ = facing;
    Notify(ControlAspect::Style);
}

void DisclosureTriangle::UserToggle() {
    if (!AcceptsInput()) return;
    SetValue(!value_);
    Event_Action();
}

bool DisclosureTriangle::UserKey(std::string_view key) {
    if (key != " " || !AcceptsInput()) return false;
    UserToggle();
    return true;
}

bool DisclosureTriangle::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Value")) SetValue(value.AsBoolean());
    else if (Equals(name, "Facing")) SetFacing(value.AsInteger());
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
