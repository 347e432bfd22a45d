// The About box: the logo, the version text, the badge drawn through its mask, two notice lines
// and an OK button. Each About command shows the open box or a new one; OK closes it.
#pragma once

#include "framework/core/Ref.h"
#include "framework/ui/Window.h"

namespace quillark {

class AboutBox : public fw::Window {
public:
    // The open About box, or a new one.
    static fw::Ref<AboutBox> Instance();

    void PushButton1_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

private:
    void _CreateControls0();
};

}  // namespace quillark
