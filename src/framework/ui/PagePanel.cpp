/*
 * Holds the page count and the shown page; each change of the page or of the panel's own shown
 * state walks the window's controls to tell those placed on this panel, taking the focus from any
 * that went out of sight. Attributes other than PanelCount and Value go to RectControl.
 */
#include "framework/ui/PagePanel.h"

#include "framework/ui/Window.h"

namespace fw {

void PagePanel::SetPanelCount(int count) {
    panelCount_ = std::max(0, count);
    // Zero pages makes the value -1, no page shown.
    if (value_ >= panelCount_) SetValue(panelCount_ - 1);
}

void PagePanel::SetValue(int page) {
    if (page < -1 || page >= panelCount_) return;
    if (page == value_) return;
    value_ = page;
    Notify(ControlAspect::Value);
    PagesChanged();
    if (IsLive()) Event_Change();
}

void PagePanel::PagesChanged() {
    auto window = Window();
    if (!window) return;
    for (int i = 0, n = window->ControlCount(); i < n; ++i) {
        auto control = RefCast<RectControl>(window->ControlAt(i));
        if (!control || control->Panel().Get() != this) continue;
        // A control that just went out of sight gives up the keyboard focus.
        if (!control->IsShown() && control->HasFocus()) window->SetFocusControl(nullptr);
        control->PanelShownChanged();
    }
}

bool PagePanel::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "PanelCount")) SetPanelCount(value.AsInteger());
    else if (Equals(name, "Value")) SetValue(value.AsInteger());
    else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
