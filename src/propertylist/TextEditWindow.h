// The modal editor of one long text value: a large multi-line field with OK and Cancel. The
// caller puts the value into EditField1, shows the window modally, then reads editResult and,
// when it is true, the field's text. The window knows nothing of where the value came from.
#pragma once

#include "framework/ui/EditField.h"
#include "framework/ui/PushButton.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"
#include "framework/ui/Window.h"

namespace quillark {

class TextEditWindow : public fw::Window {
public:
    // True once the window was left with OK; false after Cancel or the close box.
    bool editResult = false;

    fw::Ref<fw::PushButton> PushButton1;  // "OK", the default button
    fw::Ref<fw::PushButton> PushButton2;  // "Cancel"
    fw::Ref<fw::EditField> EditField1;

protected:
    void Layout() override;
    void CreateControls() override;

    void PushButton1_Action();
    void PushButton2_Action();
    // True refuses the key.
    bool EditField1_KeyDown(const fw::String& key);
};

}  // namespace quillark
