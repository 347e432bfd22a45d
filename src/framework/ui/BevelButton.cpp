/*
 * Keeps a bevel button's caption, icon, layout codes and pressed state, and tells the attached
 * view which aspect changed after each setter. A user press updates the value according to the
 * button type and then raises Action.
 */
#include "framework/ui/BevelButton.h"

namespace fw {

void BevelButton::SetCaption(std::string_view caption) {
    caption_ = String(caption);
    Notify(ControlAspect::Text);
}

void BevelButton::SetIcon(const Ref<Picture>& icon) {
    icon_ = icon;
    Notify(ControlAspect::Picture);
}

// Setting the same state again notifies nothing.
void BevelButton::SetValue(bool down) {
    if (down == value_) return;
    value_ = down;
    Notify(ControlAspect::Value);
}

void BevelButton::UserPress() {
    if (!AcceptsInput()) return;
    // Type 1 flips the state. Type 2 only ever sets it down, so pressing a button that is already
    // down keeps it down. Type 0 leaves Value alone. Action follows in every case, after the state
    // has changed.
    if (buttonType_ == 1) SetValue(!value_);
    else if (buttonType_ == 2) SetValue(true);
    Event_Action();
}

bool BevelButton::UserKey(std::string_view key) {
    if (key != " " || !AcceptsInput()) return false;
    UserPress();
    return true;
}

bool BevelButton::ApplyAttribute(std::string_view name, const FormValue& value) {
    // Each layout code is stored as given and reported as a Style change; HasMenu below is stored
    // without any notification.
    auto setStyle = [this](int& field, int v) {
        field = v;
        Notify(ControlAspect::Style);
    };
    if (Equals(name, "Caption")) SetCaption(value.AsText());
    else if (Equals(name, "IconAlign")) setStyle(iconAlign_, value.AsInteger());
    else if (Equals(name, "IconDX")) setStyle(iconDX_, value.AsInteger());
    else if (Equals(name, "IconDY")) setStyle(iconDY_, value.AsInteger());
    else if (Equals(name, "CaptionAlign")) setStyle(captionAlign_, value.AsInteger());
    else if (Equals(name, "CaptionPlacement")) setStyle(captionPlacement_, value.AsInteger());
    else if (Equals(name, "ButtonType")) setStyle(buttonType_, value.AsInteger());
    else if (Equals(name, "Bevel")) setStyle(bevel_, value.AsInteger());
    else if (Equals(name, "HasMenu")) hasMenu_ = value.AsBoolean();
    else if (Equals(name, "Value")) SetValue(value.AsBoolean());
    else if (Equals(name, "MenuValue") || Equals(name, "CaptionDelta") || Equals(name, "TextColor") ||
             Equals(name, "HasBackColor") || Equals(name, "BackColor")) {
    } else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
