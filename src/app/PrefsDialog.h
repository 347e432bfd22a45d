// The preferences dialog: whether errors in setting expressions are shown, whether jobs run on a
// thread of their own, and a button that brings back the warnings the user turned off. It edits
// the preferences in memory; they reach the disk when the application quits. OK and Cancel hide
// the one instance, which lives on until the application quits.
#pragma once

#include "framework/core/Ref.h"
#include "framework/ui/Window.h"

namespace quillark {

class PrefsDialog : public fw::Window {
public:
    // The one instance, shown or hidden, or a new one.
    static fw::Ref<PrefsDialog> Instance();

    void PushButton1_Action();  // OK
    void PushButton2_Action();  // Cancel
    void PushButton3_Action();  // Reset all warnings

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

private:
    void _CreateControls0();
    void ShowStoredValues();
};

}  // namespace quillark
