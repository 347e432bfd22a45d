// An edit field: one line, or several with `Multiline`. Typed keys go to KeyDown first; True
// there swallows the key. Otherwise the field edits its text as usual and raises TextChange. Key
// texts are the characters typed, and the special keys are one-character texts: Return 13,
// Enter 3, Tab 9, Backspace 8, Escape 27, the arrows Left 28, Right 29, Up 30, Down 31, and
// forward delete 127. Selection positions count characters from 0.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/ui/RectControl.h"

namespace fw {

class EditField : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::EditField; }

    const String& Text() const { return text_; }
    // Raises TextChange when the text changes; the insertion point goes to the end.
    void SetText(std::string_view text);
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSelStart(int start);
    void SetSelLength(int length);
    String SelText() const;
    void SelectAll();

    bool Multiline() const { return multiline_; }
    void SetMultiline(bool on);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool AcceptTabs() const { return acceptTabs_; }
    void SetAcceptTabs(bool on) { acceptTabs_ = on; }
    bool Password() const { return password_; }
    int LimitText() const { return limitText_; }  // characters; 0 for none
    bool Border() const { return border_; }
    bool ScrollbarVertical() const { return scrollbarVertical_; }
    bool ScrollbarHorizontal() const { return scrollbarHorizontal_; }
    bool Styled() const { return styled_; }
    bool UseFocusRing() const { return useFocusRing_; }
    Color TextColor() const { return textColor_; }
    Color BackColor() const { return backColor_; }
    int Alignment() const { return alignment_; }  // 0 default, 1 left, 2 centre, 3 right
    void SetAlignment(int alignment);

    Event<bool(const String& key)> KeyDown;
    Event<void()> TextChange;

    // A key typed into the field: KeyDown, then the field's own editing. True when the key was
    // used (swallowed by KeyDown or taken by the field); false leaves it to the window (Return
    // for the default button, Tab for the next control).
    bool UserKey(std::string_view key) override;
    bool TakesKeyboardFocus() const override { return true; }
    bool TakesTyping() const override { return true; }
    // Only the KeyDown part, for a backend whose native field does its own editing: true when the
    // handler swallowed the key.
    bool UserKeyDown(std::string_view key);
    // Types each character of `text` as a key.
    void UserType(std::string_view text);
    // A backend's native field changed its text (after KeyDown let the key through).
    void UserEditedText(std::string_view text, int selStart);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

protected:
    virtual bool Event_KeyDown(const String& key) { return KeyDown(key); }
    virtual void Event_TextChange() { TextChange(); }

private:
    // Tab (unless the field takes tabs) and Shift+Tab move the focus: they are no typed
    // character, not even for a KeyDown handler that filters the keys.
    bool MovesFocus(std::string_view key) const;
    bool EditByKey(std::string_view key);
    void ReplaceSelection(std::string_view with);
    // Who made the change: a change the native field made is already on screen.
    enum class TextOrigin { Program, View };
    void ChangeText(String text, int selStart, TextOrigin origin);

    String text_;
    int selStart_ = 0;
    int selLength_ = 0;
    bool multiline_ = false;
    bool readOnly_ = false;
    bool acceptTabs_ = false;
    bool password_ = false;
    int limitText_ = 0;
    bool border_ = true;
    bool scrollbarVertical_ = false;
    bool scrollbarHorizontal_ = false;
    bool styled_ = false;
    bool useFocusRing_ = true;
    Color textColor_{};
    Color backColor_ = RGB(255, 255, 255);
    int alignment_ = 0;
};

}  // namespace fw
