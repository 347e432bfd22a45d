/*
 * Holds a push button's caption and its default and cancel flags, and notifies observers of each
 * change. It turns a click, a focused Space or a form attribute into the matching setter or the
 * Action event.
 */
#include "framework/ui/PushButton.h"

namespace fw {

void PushButton::SetCaption(std::string_view caption) {
    caption_ = String(caption);
    Notify(ControlAspect::Text);
}

void PushButton::SetDefault(bool on) {
    default_ = on;
    Notify(ControlAspect::Style);
}

void PushButton::SetCancel(bool on) {
    cancel_ = on;
    Notify(ControlAspect::Style);
}

void PushButton::UserPress() {
    // A hidden or disabled button, or one that is not yet live, drops the press without raising
    // Action.
    if (!AcceptsInput()) return;
    Event_Action();
}

bool PushButton::UserKey(std::string_view key) {
    if (key != " " || !AcceptsInput()) return false;
    UserPress();
    return true;
}

bool PushButton::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Caption")) SetCaption(value.AsText());
    else if (Equals(name, "Default")) SetDefault(value.AsBoolean());
    else if (Equals(name, "Cancel")) SetCancel(value.AsBoolean());
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
