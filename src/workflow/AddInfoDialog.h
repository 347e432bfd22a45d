// The modal dialog that names a document-information key and its value type. Its answer is one
// text: the type letter ("s", "d", "#", "n" or "b"), the key name and ":"; empty when cancelled.
// Every use makes a new dialog; DoDialog closes it before it answers.
#pragma once

#include <string_view>

#include "framework/core/Ref.h"
#include "framework/text/Text.h"
#include "framework/ui/EditField.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

namespace quillark {

class AddInfoDialog : public fw::Window {
public:
    // An empty entry asks for a new key; a key entry (letter, name, ":") asks to change that key.
    fw::String DoDialog(std::string_view entry);

    // Whether a key name can stand in an information dictionary line: not empty, and every
    // character printable ASCII without the blank (codes 33 to 126).
    static bool IsValidKeyName(std::string_view name);

    fw::String retval;  // the answer being built

    fw::Ref<fw::PushButton> PushButton1;  // "Add", the default button
    fw::Ref<fw::PushButton> PushButton2;  // "Cancel"
    fw::Ref<fw::StaticText> StaticText1;
    fw::Ref<fw::StaticText> StaticText2;
    fw::Ref<fw::EditField> EditField1;    // the key name
    fw::Ref<fw::PopupMenu> PopupMenu1;    // the value type

protected:
    void Layout() override;
    void CreateControls() override;

    void PushButton1_Action();
    void PushButton2_Action();
    // True consumes the key.
    bool EditField1_KeyDown(const fw::String& key);
    void EditField1_TextChange();

private:
    void _CreateControls0();
};

}  // namespace quillark
