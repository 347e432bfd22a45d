// The program's one modal message window: a title, a message of several lines, an alert icon, up
// to three push buttons and, on request, a check box. DoDialog fills the window, shows it modally,
// closes it and answers which button was pressed: 1, 2 or 3 (button 1 on the right, the default
// button; button 3 on the left), negated when the check box was shown and ticked, and 0 when the
// showing ended without a button. Each window serves one message.
#pragma once

#include <string_view>

#include "framework/graphics/Graphics.h"
#include "framework/core/Ref.h"
#include "framework/ui/Window.h"

namespace quillark {

class StandardDialog : public fw::Window {
public:
    StandardDialog();

    // The class's implicit instance: the one that is open, or else a new one.
    static fw::Ref<StandardDialog> Instance();

    int DoDialog(std::string_view title, std::string_view message, std::string_view button1,
                 std::string_view button2, std::string_view button3, int icon);
    // With the check box shown; an empty caption keeps "Don't display this message again".
    int DoDialog(std::string_view title, std::string_view message, std::string_view button1,
                 std::string_view button2, std::string_view button3, std::string_view checkCaption, int icon);

    // The icon the canvas draws: 1 caution, 2 note, 3 stop, anything else none.
    int iconNum = 0;

protected:
    void Layout() override;
    void CreateControls() override;

    virtual void Canvas1_Paint(const fw::Ref<fw::Graphics>& g);
    virtual void PushButton1_Action();
    virtual void PushButton2_Action();
    virtual void PushButton3_Action();

    // 0 until a button is pressed, then N or -N for button N.
    int buttonSelection = 0;

private:
    void _CreateControls0();
    void Fill(std::string_view title, std::string_view message, std::string_view button1);
    void FillOptionalButtons(std::string_view button2, std::string_view button3, int icon);
    int ShowAndAnswer();
    void ButtonPressed(int number);
};

}  // namespace quillark
