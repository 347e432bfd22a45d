// Modal windows: answered by the scripted user by title and button; shown from the event thread
// (a nested loop in which fibers and timers go on) and from a fiber (only that fiber waits).
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "framework/ui/CheckBox.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/files/FolderItem.h"
#include "framework/ui/FolderItemDialog.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Screen.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/StaticText.h"
#include "framework/runtime/Timer.h"
#include "framework/ui/Window.h"
#include "framework/headless/HeadlessSession.h"

namespace {

using namespace std::chrono_literals;

// A question with two buttons that records the answer and hides itself, as the program's
// dialogs do.
class Question : public fw::Window {
public:
    // answer stays 0 until a button sets it, 1 for Yes and 2 for No, so the tests read 0 as "no
    // button was pressed".
    explicit Question(std::string title) : title_(std::move(title)) {}
    int answer = 0;

protected:
    // Visible false keeps the form from showing itself once built, so the window appears only when
    // ShowModal shows it.
    void Layout() override { ApplyAttributes({{"Title", fw::String(title_)}, {"Frame", 1}, {"Visible", false}}); }
    void CreateControls() override {
        AddControl<fw::StaticText>("StaticText1", {{"Text", "Do you want to stop the job?"}});
        AddControl<fw::CheckBox>("CheckBox1", {{"Caption", "Remember"}});
        auto yes = AddControl<fw::PushButton>("PushButton1", {{"Caption", "Yes"}, {"Default", true}});
        // The answer is set before Hide, and hiding is what lets ShowModal return, so the caller
        // reads the answer right after the return.
        yes->Action = [this] {
            answer = 1;
            Hide();
        };
        auto no = AddControl<fw::PushButton>("PushButton2", {{"Caption", "No"}});
        no->Action = [this] {
            answer = 2;
            Hide();
        };
    }

private:
    std::string title_;
};

// Shows a fresh Question, waits until a button hides it, reads the answer, and then closes the
// window so none stays in the window list.
int Ask(const std::string& title) {
    auto question = fw::Window::Create<Question>(title);
    question->ShowModal();
    const int answer = question->answer;
    question->Close();
    return answer;
}

class ModalTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    // The scripted user belongs to the session: tests queue answers on it before a modal shows,
    // and it logs each modal it meets in its transcript.
    fw::ScriptedUser& user = session.User();
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
};

TEST_F(ModalTest, ScriptedUserAnswersEachModalByTitleAndButton) {
    // Answers are matched by title, not by queue order: this one is queued first but is used by
    // the second Ask.
    user.AnswerModal("Folder Name Conflict", "No");
    user.AnswerModal("stop job?", "Yes");  // titles compare ignoring case
    EXPECT_EQ(Ask("Stop Job?"), 1);
    EXPECT_EQ(Ask("Folder Name Conflict"), 2);
    // There is one transcript entry per modal, in the order shown, and texts holds the static text
    // only, without check box or button captions.
    ASSERT_EQ(user.Transcript().size(), 2u);
    EXPECT_EQ(user.Transcript()[0].title, "Stop Job?");
    EXPECT_EQ(user.Transcript()[0].texts, std::vector<fw::String>{"Do you want to stop the job?"});
    EXPECT_EQ(user.PendingModalAnswers(), 0);
    EXPECT_EQ(fw::WindowCount(), 0);
}

TEST_F(ModalTest, ScriptedUserTicksCheckBoxesAndClosesWindows) {
    auto question = fw::Window::Create<Question>("Setting Changed");
    // The third argument lists check boxes, by caption, that the user ticks before pressing the
    // button.
    user.AnswerModal("Setting Changed", "Yes", {"Remember"});
    question->ShowModal();
    EXPECT_EQ(question->answer, 1);
    EXPECT_TRUE(question->ControlNamed<fw::CheckBox>("CheckBox1")->Value());

    // CloseModal closes the window instead of pressing a button, so ShowModal returns and answer
    // keeps the 0 set just below.
    user.CloseModal("Setting Changed");
    question->answer = 0;
    question->ShowModal();
    EXPECT_TRUE(question->IsClosed());
    EXPECT_EQ(question->answer, 0);
}

TEST_F(ModalTest, AModalNobodyAnswersFailsAtOnce) {
    user.AnswerModal("Another Title", "Yes");
    auto question = fw::Window::Create<Question>("Stop Job?");
    // With no answer queued for this title, ShowModal throws at once instead of waiting, and it
    // does not leave the window modal.
    EXPECT_THROW(question->ShowModal(), std::logic_error);
    EXPECT_FALSE(question->IsModal());
    user.AnswerModal("Stop Job?", "Maybe");
    EXPECT_THROW(question->ShowModal(), std::logic_error) << "a button that is not there is no answer";
}

TEST_F(ModalTest, ModalInAFiberBlocksOnlyThatFiberWhileTimersAndOtherFibersRun) {
    auto owner = fw::Window::Create();
    int ticks = 0;
    // Mode 2 repeats every Period milliseconds, so 350 ms of clock fires at 100, 200 and 300 ms,
    // which gives the three ticks checked below.
    auto timer = owner->AddTimer("Timer1", {{"Mode", 2}, {"Period", 100}});
    timer->SetAction([&] { ++ticks; });

    auto question = fw::Window::Create<Question>("Stop Job?");
    // HoldModal lets the modal show and stay up unanswered, so the test decides when to press.
    user.HoldModal("Stop Job?");
    std::string log;
    scheduler.Spawn([&] {
        log += "job asks;";
        question->ShowModal();
        log += "job got " + std::to_string(question->answer) + ";";
    });
    scheduler.Spawn([&] { log += "other job runs;"; });
    // The first fiber logs and then blocks in ShowModal, while the second still runs, so the log
    // has both lines but no answer yet.
    session.RunUntilIdle();
    EXPECT_EQ(log, "job asks;other job runs;");
    EXPECT_TRUE(question->IsModal());

    session.AdvanceClock(350ms);
    EXPECT_EQ(ticks, 3) << "timers fire while the fiber waits";
    EXPECT_EQ(log, "job asks;other job runs;");

    // Press reports whether it found and pressed the button, and the waiting fiber resumes only on
    // the next RunUntilIdle.
    ASSERT_TRUE(fw::ScriptedUser::Press(*question, "No"));
    session.RunUntilIdle();
    EXPECT_EQ(log, "job asks;other job runs;job got 2;");
    EXPECT_FALSE(question->IsModal());
}

TEST_F(ModalTest, TwoFibersMayEachWaitOnTheirOwnModal) {
    auto first = fw::Window::Create<Question>("Stop Job?");
    auto second = fw::Window::Create<Question>("Stop Job?");
    // One hold per showing: two windows with the same title each need their own.
    user.HoldModal("Stop Job?");
    user.HoldModal("Stop Job?");
    std::string log;
    scheduler.Spawn([&] {
        first->ShowModal();
        log += "first;";
    });
    scheduler.Spawn([&] {
        second->ShowModal();
        log += "second;";
    });
    session.RunUntilIdle();
    // Only the fiber waiting on second resumes, and first stays modal.
    fw::ScriptedUser::Press(*second, "Yes");
    session.RunUntilIdle();
    EXPECT_EQ(log, "second;");
    first->Close();  // closing also ends a modal showing
    session.RunUntilIdle();
    EXPECT_EQ(log, "second;first;");
}

TEST_F(ModalTest, EventThreadModalRunsANestedLoopInWhichFibersGoOn) {
    auto question = fw::Window::Create<Question>("Stop Job?");
    user.HoldModal("Stop Job?");
    // A fiber answers the window: it runs inside the nested loop of the event thread's modal.
    scheduler.Spawn([&] { fw::ScriptedUser::Press(*question, "Yes"); });
    // This call returns only after the spawned fiber, run inside the nested loop, has pressed Yes.
    question->ShowModal();
    EXPECT_EQ(question->answer, 1);
}

TEST_F(ModalTest, ShowModalWithinCentresOverTheParent) {
    auto parent = fw::Window::Create();
    parent->ApplyAttributes({{"Left", 100}, {"Top", 100}, {"Width", 500}, {"Height", 400}});
    parent->Show();
    auto question = fw::Window::Create<Question>("Edit Text");
    question->ApplyAttributes({{"Width", 300}, {"Height", 100}});
    user.AnswerModal("Edit Text", "Yes");
    // Across, the window is centred: 100 + (500 − 300) / 2 = 200. Down, the test only asks that it
    // stay within the parent's 100 to 500.
    question->ShowModalWithin(parent);
    EXPECT_EQ(question->Left(), 200);
    EXPECT_GE(question->Top(), 100);
    EXPECT_LT(question->Top() + question->Height(), 500);
}

TEST_F(ModalTest, AWindowCentredOnItsParentStaysInsideTheScreensAvailableArea) {
    // An area that starts away from 0, 0, as one below a top panel and right of a dock does.
    const fw::Screen saved = fw::MainScreen();
    fw::SetMainScreen({/*top*/ 30, /*left*/ 10, /*width*/ 1000, /*height*/ 700});
    struct Case {
        const char* name;
        int parentLeft, parentTop;
        int width, height;
        int expectedLeft, expectedTop;
    };
    // The parent is 497 by 400, as the workflow window is; the area ends at x 1010 and y 730.
    for (const Case& c : {Case{"centred, inside", 300, 100, 300, 100, 398, 200},
                          Case{"parent at the left edge", 10, 100, 559, 367, 10, 111},
                          Case{"parent at the right edge", 513, 100, 559, 367, 451, 111},
                          Case{"parent at the bottom", 300, 600, 559, 367, 269, 363},
                          Case{"parent partly off screen", -200, 0, 300, 100, 10, 100},
                          Case{"larger than the area", 300, 100, 1200, 800, 10, 30}}) {
        SCOPED_TRACE(c.name);
        auto parent = fw::Window::Create();
        parent->ApplyAttributes({{"Left", c.parentLeft}, {"Top", c.parentTop}, {"Width", 497}, {"Height", 400}});
        parent->Show();
        auto question = fw::Window::Create<Question>("Edit Text");
        question->ApplyAttributes({{"Width", c.width}, {"Height", c.height}});
        user.AnswerModal("Edit Text", "Yes");
        // The expected values follow left = parentLeft + (497 − width) / 2 and top = parentTop +
        // (400 − height) / 3, then are pushed back inside 10..1010 and 30..730. For the right
        // edge, 513 − 31 = 482 would end at 1041, so the left becomes 1010 − 559 = 451. At the
        // bottom, 611 + 367 passes 730, so the top becomes 730 − 367 = 363. A window larger than
        // the area sits at its corner, 10, 30.
        question->ShowModalWithin(parent);
        EXPECT_EQ(question->Left(), c.expectedLeft);
        EXPECT_EQ(question->Top(), c.expectedTop);
        // Closing both keeps one case's windows out of the next.
        question->Close();
        parent->Close();
    }
    // Restores the screen so later tests see the one they started with.
    fw::SetMainScreen(saved);
}

TEST_F(ModalTest, ContextualMenuRaisesActionBeforeOpenReturns) {
    auto window = fw::Window::Create();
    auto menu = window->AddControl<fw::ContextualMenu>("ContextualMenu1", {{"UseMacCMM", false}});
    std::string chosen;
    menu->Action = [&](const fw::String& item) { chosen = item; };
    menu->AddRow("0");
    menu->AddSeparator();
    menu->AddRow("90");
    // Open returns only after the queued choice's Action has run, so chosen is already set.
    user.ChooseFromMenu("90");
    menu->Open();
    EXPECT_EQ(chosen, "90");
    // An empty choice dismisses the menu without choosing anything.
    user.ChooseFromMenu("");
    chosen.clear();
    menu->Open();
    EXPECT_EQ(chosen, "") << "a dismissed menu raises nothing";
    // The transcript lists the menu's rows, with the separator as "-".
    EXPECT_EQ(user.Transcript().back().texts, (std::vector<fw::String>{"0", "-", "90"}));
    EXPECT_THROW(menu->Open(), std::logic_error) << "no choice queued";
}

TEST_F(ModalTest, FileDialogsAnswerByTitleFromAFiberToo) {
    auto chosen = fw::FolderItem::FromPosixPath("/tmp/some.pdf");
    // File dialogs are answered by title too, and a nullptr answer makes ShowModal return a nil
    // reference.
    user.AnswerFileDialog("Save PDF", chosen);
    user.AnswerFileDialog("Open", nullptr);
    fw::Ref<fw::FolderItem> saved;
    scheduler.Spawn([&] {
        fw::SaveAsDialog dialog;
        dialog.SetTitle("Save PDF");
        dialog.SetPromptText("Save PDF as:");
        // Shown from a fiber, the dialog blocks only that fiber, and saved is set once
        // RunUntilIdle has run it.
        saved = dialog.ShowModal();
    });
    session.RunUntilIdle();
    EXPECT_EQ(saved.Get(), chosen.Get());
    fw::OpenDialog open;
    open.SetTitle("Open");
    EXPECT_TRUE(open.ShowModal().IsNil());
    // The dialog's prompt text is recorded as its first text.
    EXPECT_EQ(user.Transcript()[0].texts[0], "Save PDF as:");
}

}  // namespace
