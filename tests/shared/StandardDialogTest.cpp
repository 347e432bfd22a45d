// The message dialog: what DoDialog answers for each button, the check box and closing; which
// buttons it shows; its icon; and the implicit instance.
#include "shared/StandardDialog.h"

#include <gtest/gtest.h>

#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PushButton.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/StaticText.h"
#include "framework/headless/HeadlessSession.h"

namespace {

using quillark::StandardDialog;

class StandardDialogTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    // Bound to the session's scripted user, so it must stay declared after session: members are
    // set up in declaration order, and User() is called on session.
    fw::ScriptedUser& user = session.User();
};

TEST_F(StandardDialogTest, AnswersTheNumberOfThePressedButton) {
    struct Case {
        const char* press;
        int expected;
    };
    // The answer is the position of the pressed caption, so "Stop", given third, answers 3. The
    // last argument, 1, is the icon number and plays no part in the answer.
    for (const Case& c : {Case{"Replace", 1}, Case{"Skip", 2}, Case{"Stop", 3}}) {
        // The scripted answer is registered before DoDialog so that it is waiting when the window
        // with that title opens.
        user.AnswerModal("Folder Name Conflict", c.press);
        auto dialog = fw::Window::Create<StandardDialog>();
        EXPECT_EQ(dialog->DoDialog("Folder Name Conflict", "A file has the folder's name.", "Replace", "Skip", "Stop", 1),
                  c.expected)
            << c.press;
        EXPECT_TRUE(dialog->IsClosed()) << "DoDialog closes its window";
    }
}

TEST_F(StandardDialogTest, ButtonsStandRightToLeftAndEmptyCaptionsHideButtonsTwoAndThree) {
    fw::Ref<StandardDialog> seen;
    // The handler checks the window before any key is sent. A caption of "" leaves its button both
    // hidden and disabled, not just blank.
    user.AnswerModal("Confirm Delete", [&](fw::Window& window) {
        auto one = window.ControlNamed<fw::PushButton>("PushButton1");
        auto two = window.ControlNamed<fw::PushButton>("PushButton2");
        auto three = window.ControlNamed<fw::PushButton>("PushButton3");
        EXPECT_EQ(one->Caption(), "Delete");
        EXPECT_TRUE(one->Default());
        EXPECT_FALSE(two->Visible() || two->Enabled());
        EXPECT_FALSE(three->Visible() || three->Enabled());
        EXPECT_EQ(window.ControlNamed<fw::StaticText>("StaticText1")->Text(), "Delete selected keys?");
        // Return presses the default button, PushButton1, so the DoDialog below answers 1.
        window.UserKey("\r");  // Return presses the default button
    });
    auto dialog = fw::Window::Create<StandardDialog>();
    EXPECT_EQ(dialog->DoDialog("Confirm Delete", "Delete selected keys?", "Delete", "", "", 1), 1);

    user.AnswerModal("Three", [](fw::Window& window) {
        auto one = window.ControlNamed<fw::PushButton>("PushButton1");
        auto two = window.ControlNamed<fw::PushButton>("PushButton2");
        auto three = window.ControlNamed<fw::PushButton>("PushButton3");
        EXPECT_LT(three->Left(), two->Left());
        EXPECT_LT(two->Left(), one->Left());
        // None of "Right", "Middle" or "Left" declines, so Escape leaves the window up and the
        // handler has to press a button itself.
        window.UserKey("\x1b");  // no cancel button: Escape answers nothing
        EXPECT_TRUE(window.Visible());
        fw::ScriptedUser::Press(window, "Left");
    });
    // "Left" is the third caption, so it answers 3 even though it stands leftmost; the 2 is the
    // icon number.
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Three", "m", "Right", "Middle", "Left", 2), 3);
}

// Escape answers with the button that declines; a notice of one button it dismisses; three
// buttons none of which declines keep it.
TEST_F(StandardDialogTest, EscapeAnswersWithTheButtonThatDeclines) {
    // For each title, answer is the number of the declining button counted from the first caption.
    // For example, "Cancel" third gives 3, and a lone "OK" gives 1.
    const struct {
        const char* title;
        const char* buttons[3];
        int answer;  // 0: Escape left the question up
    } cases[] = {
        {"Stop Job?", {"Stop", "No", ""}, 2},
        {"Error in Expression", {"Stop", "Ignore", ""}, 2},
        {"Save Workflow?", {"Save", "No", "Cancel"}, 3},
        {"Unknown Keyword", {"Yes", "No", ""}, 2},
        {"Confirm Delete", {"Delete", "Cancel", ""}, 2},
        {"Workflow Not Saved", {"OK", "", ""}, 1},
        {"Folder Name Conflict", {"Skip", "Replace", "Stop"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        bool stayed = false;
        // If Escape leaves the window visible, hiding it lets DoDialog return; that answer is then
        // set aside and counted as 0.
        user.AnswerModal(c.title, [&](fw::Window& window) {
            window.UserKey("\x1b");
            stayed = window.Visible();
            if (stayed) window.Hide();
        });
        // The implicit instance is used on every pass; the last test shows that each use after
        // DoDialog gets a new window.
        const int answer = StandardDialog::Instance()->DoDialog(c.title, "m", c.buttons[0], c.buttons[1], c.buttons[2], 1);
        EXPECT_EQ(stayed ? 0 : answer, c.answer);
    }
}

// Even with every caption empty and icon 0, PushButton1 stays visible, enabled and default, so
// Return still answers 1.
TEST_F(StandardDialogTest, AnEmptyFirstCaptionStillGivesADefaultButtonThatAnswersOne) {
    user.AnswerModal("Blank", [](fw::Window& window) {
        auto one = window.ControlNamed<fw::PushButton>("PushButton1");
        EXPECT_EQ(one->Caption(), "");
        EXPECT_TRUE(one->Visible() && one->Enabled() && one->Default());
        window.UserKey("\r");
    });
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Blank", "", "", "", "", 0), 1);
}

// A ticked box negates the pressed button's number: "OK" with the box gives -1, and "Later", the
// second button, gives -2.
TEST_F(StandardDialogTest, TickedCheckBoxNegatesTheAnswer) {
    user.AnswerModal("Setting Changed", "OK", {"Don't warn me about this again"});
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Setting Changed", "m", "OK", "", "",
                                                              "Don't warn me about this again", 2),
              -1);
    user.AnswerModal("Setting Changed", "OK");
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Setting Changed", "m", "OK", "", "",
                                                              "Don't warn me about this again", 2),
              1);
    // The third call passes "" as the check box caption, yet the box still shows and the script
    // ticks it by its own caption "Don't display this message again".
    user.AnswerModal("Setting Changed", "Later", {"Don't display this message again"});
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Setting Changed", "m", "OK", "Later", "", "", 2), -2)
        << "an empty caption shows the check box with its own caption";
}

// Without the check box argument the box is hidden. Even when it is ticked from code, pressing
// "Yes" answers 1, not -1.
TEST_F(StandardDialogTest, SixArgumentFormNeverShowsTheCheckBox) {
    user.AnswerModal("Stop Job?", [](fw::Window& window) {
        auto box = window.ControlNamed<fw::CheckBox>("CheckBox1");
        EXPECT_FALSE(box->Visible());
        EXPECT_FALSE(fw::ScriptedUser::ClickCheckBox(window, box->Caption())) << "hidden and disabled";
        box->SetValue(true);  // even ticked from code, a hidden box does not negate
        fw::ScriptedUser::Press(window, "Yes");
    });
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Stop Job?", "m", "Yes", "No", "", 1), 1);
}

// Closing the window without pressing any button answers 0, whichever captions it has.
TEST_F(StandardDialogTest, ClosingWithoutAButtonAnswersZero) {
    user.CloseModal("Error in Expression");
    EXPECT_EQ(fw::Window::Create<StandardDialog>()->DoDialog("Error in Expression", "m", "OK", "Ignore", "Stop", 3), 0);
}

TEST_F(StandardDialogTest, CanvasDrawsTheAlertIconOfIconNum) {
    struct Case {
        int icon;
        std::vector<fw::Graphics::Op> expected;
    };
    // Icons 1 to 3 draw caution, note and stop; 0 and 4 draw nothing. Every drawing is placed at
    // 0,0.
    const std::vector<Case> cases = {{0, {}},
                                     {1, {fw::Graphics::Op::DrawCautionIcon}},
                                     {2, {fw::Graphics::Op::DrawNoteIcon}},
                                     {3, {fw::Graphics::Op::DrawStopIcon}},
                                     {4, {}}};
    for (const Case& c : cases) {
        std::vector<fw::Graphics::Op> drawn;
        user.AnswerModal("Icon", [&](fw::Window& window) {
            // PaintContents returns the recorded graphics, whose Calls give each operation and its
            // coordinates.
            auto g = window.ControlNamed<fw::Canvas>("Canvas1")->PaintContents();
            for (const auto& call : g->Calls()) {
                drawn.push_back(call.op);
                EXPECT_EQ(call.coords, (std::vector<int>{0, 0}));
            }
            fw::ScriptedUser::Press(window, "OK");
        });
        fw::Window::Create<StandardDialog>()->DoDialog("Icon", "m", "OK", "", "", c.icon);
        EXPECT_EQ(drawn, c.expected) << "icon " << c.icon;
    }
}

TEST_F(StandardDialogTest, EachUseOfTheImplicitInstanceAfterDoDialogGetsAFreshWindow) {
    auto first = StandardDialog::Instance();
    // Until DoDialog runs, every call to Instance returns the same window, which starts titled
    // "Untitled" and visible.
    EXPECT_EQ(StandardDialog::Instance().Get(), first.Get()) << "the open instance";
    EXPECT_EQ(first->Title(), "Untitled");
    EXPECT_TRUE(first->Visible()) << "the form is visible at creation";
    user.AnswerModal("Delete Bookmarks?", "OK", {"Don't display this message again"});
    EXPECT_EQ(first->DoDialog("Delete Bookmarks?", "The selected bookmarks will be removed from the list. ", "OK",
                              "Cancel", "", "", 1),
              -1);
    // After DoDialog the implicit instance is a new window: its check box is hidden again, and
    // closing it answers 0, not the -1 given earlier.
    auto second = StandardDialog::Instance();
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_FALSE(second->ControlNamed<fw::CheckBox>("CheckBox1")->Visible());
    user.CloseModal("Delete Page Labels?");
    EXPECT_EQ(second->DoDialog("Delete Page Labels?", "m", "OK", "Cancel", "", 1), 0)
        << "the new window starts with no answer";
}

TEST_F(StandardDialogTest, FromAJobThreadOnlyThatThreadWaits) {
    auto dialog = fw::Window::Create<StandardDialog>();
    // HoldModal keeps the dialog open with no answer, so the spawned DoDialog stays blocked until
    // the test presses a button.
    user.HoldModal("Stop Job?");
    int answer = 99;
    bool otherRan = false;
    // DoDialog runs on its own fiber. Only that fiber waits, so the second fiber still runs while
    // answer keeps its starting value of 99.
    fw::Scheduler::Instance().Spawn([&] { answer = dialog->DoDialog("Stop Job?", "Stop?", "Yes", "No", "", 1); });
    fw::Scheduler::Instance().Spawn([&] { otherRan = true; });
    session.RunUntilIdle();
    EXPECT_EQ(answer, 99);
    EXPECT_TRUE(otherRan);
    // Pressing "No" lets the held fiber resume on the next RunUntilIdle, and it stores 2, the
    // number of the second button.
    ASSERT_TRUE(fw::ScriptedUser::Press(*dialog, "No"));
    session.RunUntilIdle();
    EXPECT_EQ(answer, 2);
    EXPECT_TRUE(dialog->IsClosed());
}

}  // namespace
