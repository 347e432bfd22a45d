/*
 * Stores a static text's string, alignment, color and multiline flag, and notifies the Text or
 * Style aspect on each change. Form attributes map onto these setters, and a few stored-only names
 * are accepted and dropped.
 */
#include "framework/ui/StaticText.h"

namespace fw {

void StaticText::SetText(std::string_view text) {
    // Setting the same text again returns early, with no Text notification.
    if (text == text_) return;
    text_ = String(text);
    Notify(ControlAspect::Text);
}

void StaticText::SetTextAlign(Alignment align) {
    align_ = align;
    Notify(ControlAspect::Style);
}

void StaticText::SetTextColor(Color color) {
    textColor_ = color;
    Notify(ControlAspect::Style);
}

void StaticText::SetMultiline(bool on) {
    multiline_ = on;
    Notify(ControlAspect::Style);
}

bool StaticText::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Text")) SetText(value.AsText());
    else if (Equals(name, "TextAlign")) {
        const int a = value.AsInteger();
        // Codes outside 0 to 3 fall back to Default, so 7 gives Default rather than an
        // out-of-range enum value.
        SetTextAlign(a >= 0 && a <= 3 ? static_cast<Alignment>(a) : Alignment::Default);
    } else if (Equals(name, "TextColor")) SetTextColor(value.AsColor());
    else if (Equals(name, "Multiline")) SetMultiline(value.AsBoolean());
    else if (Equals(name, "Transparent") || Equals(name, "DataField") || Equals(name, "DataSource")) {
    } else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
