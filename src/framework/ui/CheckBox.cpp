/*
 * Keeps a check box's caption and ticked state. A user toggle or the space key flips the state and
 * then raises Action, while code that sets Value only notifies the view.
 */
#include "framework/ui/CheckBox.h"

namespace fw {

void CheckBox::SetCaption(std::string_view caption) {
    caption_ = String(caption);
    Notify(ControlAspect::Text);
}

void CheckBox::SetValue(bool ticked) {
    if (ticked == value_) return;
    value_ = ticked;
    Notify(ControlAspect::Value);
}

void CheckBox::UserToggle() {
    if (!AcceptsInput()) return;
    SetValue(!value_);
    Event_Action();
}

bool CheckBox::UserKey(std::string_view key) {
    if (key != " " || !AcceptsInput()) return false;
    UserToggle();
    return true;
}

bool CheckBox::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Caption")) SetCaption(value.AsText());
    else if (Equals(name, "Value")) SetValue(value.AsBoolean());
    else if (Equals(name, "State")) SetValue(value.AsInteger() == 1);
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
