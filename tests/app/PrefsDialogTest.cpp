// The preferences dialog: it shows the stored values, OK stores the boxes, Cancel puts them back,
// "Reset all warnings" clears the suppressed warning for good and stays disabled; the menu command
// and the show-preferences event show the same instance.
#include "app/PrefsDialog.h"

#include <gtest/gtest.h>

#include "framework/headless/ScriptedUser.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "support/AppFixture.h"

namespace quillark::test {
namespace {

using PrefsDialogTest = AppFixture;

// Reads the checked state of the dialog's check box with the given control name.
bool Ticked(fw::Window& dialog, const char* name) { return dialog.ControlNamed<fw::CheckBox>(name)->Value(); }

TEST_F(PrefsDialogTest, FirstStartShowsThreadsTickedAndErrorsUnticked) {
    LightMainApp& a = Start();
    session.User().AnswerModal("Preferences", [](fw::Window& dialog) {
        // CheckBox1 is the script-errors box and CheckBox2 is the threads box; on first start only
        // threads is ticked.
        EXPECT_FALSE(Ticked(dialog, "CheckBox1"));
        EXPECT_TRUE(Ticked(dialog, "CheckBox2"));
        EXPECT_TRUE(fw::ScriptedUser::Press(dialog, "OK"));
    });
    a.ChooseMenuItem("EditPreferences");
    // No answer remaining shows that the dialog really appeared and the scripted answer was used.
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
}

TEST_F(PrefsDialogTest, OkStoresTheBoxesAndCancelPutsThemBack) {
    LightMainApp& a = Start();
    session.User().AnswerModal("Preferences", [](fw::Window& dialog) {
        // Boxes are clicked by caption here, while Ticked reads them by control name.
        fw::ScriptedUser::ClickCheckBox(dialog, "Process jobs in a separate thread");
        fw::ScriptedUser::Press(dialog, "Cancel");
    });
    a.ChooseMenuItem("EditPreferences");
    EXPECT_TRUE(a.prefs->GetBoolean("newusethreads")) << "Cancel stores nothing";
    // The same dialog instance outlives Cancel, so its box can be read afterwards and must show
    // the stored value again.
    EXPECT_TRUE(Ticked(*PrefsDialog::Instance(), "CheckBox2")) << "and the box is ticked again";

    session.User().AnswerModal("Preferences", [](fw::Window& dialog) {
        // Two clicks flip threads from ticked to unticked and errors from unticked to ticked; OK
        // stores both changes.
        fw::ScriptedUser::ClickCheckBox(dialog, "Process jobs in a separate thread");
        fw::ScriptedUser::ClickCheckBox(dialog, "Show script and expression errors");
        fw::ScriptedUser::Press(dialog, "OK");
    });
    a.ChooseMenuItem("EditPreferences");
    EXPECT_FALSE(a.prefs->GetBoolean("newusethreads"));
    EXPECT_TRUE(a.prefs->GetBoolean("scripterrors"));

    ASSERT_TRUE(a.Quit());
    // A separate manager reads the prefs file from disk, which shows the values were written at
    // quit and not only held in memory.
    PrefsManager written(Item("config/Quillark Prefs"));
    EXPECT_FALSE(written.GetBoolean("newusethreads")) << "the choice reaches the file at quit";
    EXPECT_TRUE(written.GetBoolean("scripterrors"));
}

TEST_F(PrefsDialogTest, ResetAllWarningsHoldsThroughCancelAndStaysDisabled) {
    LightMainApp& a = Start();
    a.prefs->Set("afterprocnowarn", true);
    session.User().AnswerModal("Preferences", [](fw::Window& dialog) {
        // Reset acts at once and keeps the dialog open, so the Cancel that follows does not undo
        // it.
        EXPECT_TRUE(fw::ScriptedUser::Press(dialog, "Reset all warnings"));
        EXPECT_TRUE(dialog.Visible()) << "the dialog stays open";
        fw::ScriptedUser::Press(dialog, "Cancel");
    });
    a.ChooseMenuItem("EditPreferences");
    // The key is kept and set to false rather than removed.
    EXPECT_TRUE(a.prefs->Exists("afterprocnowarn"));
    EXPECT_FALSE(a.prefs->GetBoolean("afterprocnowarn"));

    // The event shows the same, hidden instance, whose button stays disabled.
    auto before = PrefsDialog::Instance();
    session.User().AnswerModal("Preferences", [&](fw::Window& dialog) {
        // The event shows the very instance that was hidden before, not a new one.
        EXPECT_EQ(&dialog, before.Get());
        // PushButton3 is the reset button; it stays disabled after use, even across hiding and
        // showing the dialog again.
        EXPECT_FALSE(dialog.ControlNamed<fw::PushButton>("PushButton3")->Enabled());
        fw::ScriptedUser::Press(dialog, "OK");
    });
    // The "aevt"/"pref" event shows the preferences dialog just as the menu command does.
    a.RaiseAppleEvent("aevt", "pref");
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
}

}  // namespace
}  // namespace quillark::test
