/*
 * Keeps an edit field's text and selection and edits them key by key. A key goes to KeyDown first,
 * and unless it is swallowed, EditByKey turns it into a caret move or a replacement of the
 * selection. Every text change goes through ChangeText, which resets the selection, notifies the
 * view only for changes the field made itself, and raises TextChange while the window is live. A
 * native backend field reports its own edits through UserEditedText instead.
 */
#include "framework/ui/EditField.h"

#include <algorithm>

#include "framework/ui/KeyCodes.h"
#include "framework/ui/Window.h"

namespace fw {

using namespace keys;

void EditField::SetText(std::string_view text) {
    // Setting the same text raises no TextChange; otherwise the caret lands after the last
    // character.
    if (text == text_) return;
    ChangeText(String(text), Len(text), TextOrigin::Program);
}

void EditField::ChangeText(String text, int selStart, TextOrigin origin) {
    text_ = std::move(text);
    // The caret is clamped into the new text and the selection collapses. A change made by the
    // view skips the notification because the native field already shows it.
    selStart_ = std::clamp(selStart, 0, Len(text_));
    selLength_ = 0;
    if (origin == TextOrigin::Program) Notify(ControlAspect::Text);
    if (IsLive()) Event_TextChange();
}

void EditField::SetSelStart(int start) {
    selStart_ = std::clamp(start, 0, Len(text_));
    // The length shrinks to keep the selection inside the text: with 10 characters and a length of
    // 5, moving the start to 8 leaves a length of 2.
    selLength_ = std::min(selLength_, Len(text_) - selStart_);
    Notify(ControlAspect::Value);
}

void EditField::SetSelLength(int length) {
    selLength_ = std::clamp(length, 0, Len(text_) - selStart_);
    Notify(ControlAspect::Value);
}

// Mid counts from 1, hence the +1: in hello, start 1 with length 3 gives ell.
String EditField::SelText() const { return Mid(text_, selStart_ + 1, selLength_); }

void EditField::SelectAll() {
    selStart_ = 0;
    selLength_ = Len(text_);
    Notify(ControlAspect::Value);
}

void EditField::SetMultiline(bool on) {
    multiline_ = on;
    Notify(ControlAspect::Style);
}

void EditField::SetReadOnly(bool on) {
    readOnly_ = on;
    Notify(ControlAspect::Style);
}

void EditField::SetAlignment(int alignment) {
    alignment_ = alignment >= 0 && alignment <= 3 ? alignment : 0;
    Notify(ControlAspect::Style);
}

bool EditField::MovesFocus(std::string_view key) const {
    if (key.size() != 1) return false;
    const int code = Asc(key);
    return code == kBackTab || (code == kTab && !acceptTabs_);
}

bool EditField::UserKey(std::string_view key) {
    if (!AcceptsInput() || key.empty() || MovesFocus(key)) return false;
    if (Event_KeyDown(String(key))) return true;
    return EditByKey(key);
}

bool EditField::UserKeyDown(std::string_view key) {
    if (!AcceptsInput() || key.empty() || MovesFocus(key)) return false;
    return Event_KeyDown(String(key));
}

void EditField::UserType(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // n is the byte length of the first remaining character and at least 1, so each pass
        // advances.
        const std::size_t n = static_cast<std::size_t>(std::max(1, LenB(fw::Left(text.substr(i), 1))));
        UserKey(text.substr(i, n));
        i += n;
    }
}

void EditField::UserEditedText(std::string_view text, int selStart) {
    if (!IsLive() || text == text_) return;
    ChangeText(String(text), selStart, TextOrigin::View);
}

void EditField::ReplaceSelection(std::string_view with) {
    // A replacement that would pass the limit is dropped whole rather than cut short. With limit
    // 5, text abcd and nothing selected, inserting xy gives 6 characters, so nothing happens.
    if (limitText_ > 0 && Len(text_) - selLength_ + Len(with) > limitText_) return;
    String text = fw::Left(text_, selStart_) + String(with) + Mid(text_, selStart_ + selLength_ + 1);
    ChangeText(std::move(text), selStart_ + Len(with), TextOrigin::Program);
}

bool EditField::EditByKey(std::string_view key) {
    const int code = Asc(key);
    switch (code) {
    case kBackspace:
        if (readOnly_) return true;
        // With no selection, Backspace selects the character before the caret and deletes it; at
        // position 0 nothing is removed.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        if (selLength_ > 0) ReplaceSelection("");
        return true;
    case kDelete:
        if (readOnly_) return true;
        if (selLength_ == 0 && selStart_ < Len(text_)) selLength_ = 1;
        if (selLength_ > 0) ReplaceSelection("");
        return true;
    case kLeft:
        // Left collapses a selection to its start; without a selection it moves one character
        // back, never below 0.
        selStart_ = selLength_ > 0 ? selStart_ : std::max(0, selStart_ - 1);
        selLength_ = 0;
        Notify(ControlAspect::Value);
        return true;
    case kRight:
        selStart_ = selLength_ > 0 ? selStart_ + selLength_ : std::min(Len(text_), selStart_ + 1);
        selLength_ = 0;
        Notify(ControlAspect::Value);
        return true;
    case kReturn:
        // Returning false leaves Return to the window in a single-line field, and Tab too unless
        // the field takes tabs. A read-only field still claims these keys but does not edit.
        if (!multiline_) return false;
        if (!readOnly_) ReplaceSelection("\n");
        return true;
    case kTab:
        if (!acceptTabs_) return false;
        if (!readOnly_) ReplaceSelection("\t");
        return true;
    default:
        if (code < 32) return false;  // Escape, Enter, the other arrows: not text
        if (!readOnly_) ReplaceSelection(key);
        return true;
    }
}

bool EditField::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "Text")) SetText(value.AsText());
    else if (Equals(name, "MultiLine") || Equals(name, "Multiline")) SetMultiline(value.AsBoolean());
    else if (Equals(name, "ReadOnly")) SetReadOnly(value.AsBoolean());
    else if (Equals(name, "AcceptTabs")) acceptTabs_ = value.AsBoolean();
    else if (Equals(name, "Password")) password_ = value.AsBoolean();
    else if (Equals(name, "LimitText")) limitText_ = std::max(0, value.AsInteger());
    else if (Equals(name, "Border")) border_ = value.AsBoolean();
    else if (Equals(name, "ScrollbarVertical")) scrollbarVertical_ = value.AsBoolean();
    else if (Equals(name, "ScrollbarHorizontal")) scrollbarHorizontal_ = value.AsBoolean();
    else if (Equals(name, "Styled")) styled_ = value.AsBoolean();
    else if (Equals(name, "UseFocusRing")) useFocusRing_ = value.AsBoolean();
    else if (Equals(name, "TextColor")) textColor_ = value.AsColor();
    else if (Equals(name, "BackColor")) backColor_ = value.AsColor();
    else if (Equals(name, "Alignment")) alignment_ = value.AsInteger();
    else if (Equals(name, "Format") || Equals(name, "Mask") || Equals(name, "Hilite") ||
             Equals(name, "HasBackColor")) {
    } else return RectControl::ApplyAttribute(name, value);
    Notify(ControlAspect::Style);
    return true;
}

}  // namespace fw
