/*
 * Stores a progress bar's value and maximum. Each setter notifies the Value aspect only when the
 * number really changes, and neither value is clamped.
 */
#include "framework/ui/ProgressBar.h"

namespace fw {

void ProgressBar::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    Notify(ControlAspect::Value);
}

void ProgressBar::SetMaximum(int maximum) {
    if (maximum == maximum_) return;
    maximum_ = maximum;
    Notify(ControlAspect::Value);
}

bool ProgressBar::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Value")) SetValue(value.AsInteger());
    else if (Equals(name, "Maximum")) SetMaximum(value.AsInteger());
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
