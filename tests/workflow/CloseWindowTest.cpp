// Closing a workflow window: "Stop Job?" while a job runs, then "Save Workflow?" while there are
// unsaved changes, and what each answer leaves behind; a watch takes nothing while Close or Quit
// asks.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/headless/ScriptedUser.h"
#include "framework/ui/Application.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

class CloseWindowTest : public test::WorkflowRunTest {
protected:
    CloseWindowTest() { window->SetTitle("untitled"); }
    bool Closed() const { return window->IsClosed(); }
    bool Listed() const {
        for (fw::Window* w : app.closedWindows)
            if (w == window.Get()) return false;
        return true;
    }
    // The job gives way at each yield, so a close or a quit can land while it works.
    void SwitchAtEveryYield() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;
        scheduler.Configure(options);
    }
};

TEST_F(CloseWindowTest, AnUnchangedWindowClosesWithoutAQuestion) {
    window->Close();
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(Listed()) << "its Window-menu entry went";
}

TEST_F(CloseWindowTest, TheAnswersToSaveWorkflow) {
    struct Case {
        const char* answer;
        const char* dialogChoice;  // the save dialog's answer: nullptr cancels, "" shows none
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"Save", nullptr, false, false},
        {"Save", "chosen.pwf", true, true},
        {"No", "", true, false},
        {"Cancel", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.dialogChoice ? std::string(" ") + c.dialogChoice : " cancelled"));
        window = fw::Window::Create<WorkflowWindow>();
        window->SetTitle("untitled");
        window->dataDirty = true;
        std::filesystem::remove(scratch.PathOf("chosen.pwf"));
        session.User().AnswerModal("Save Workflow?", c.answer);
        if (c.dialogChoice == nullptr) session.User().AnswerFileDialog("Save Workflow", nullptr);
        else if (*c.dialogChoice) session.User().AnswerFileDialog("Save Workflow", Item(c.dialogChoice));
        window->_FileClose_Action();
        EXPECT_EQ(session.User().PendingModalAnswers(), 0);
        EXPECT_EQ(Closed(), c.closed);
        EXPECT_EQ(Exists("chosen.pwf"), c.saved);
        if (!c.closed) {
            EXPECT_TRUE(window->dataDirty);
            EXPECT_EQ(window->Title(), "untitled");
        }
    }
}

class CloseDuringAJobTest : public CloseWindowTest {
protected:
    CloseDuringAJobTest() {
        SwitchAtEveryYield();
        WritePdf("in/long.pdf", 40);
        OutputTo("out");
        Configure({{"outputtype", "Destination folder"}, {"pagerot", "90"}});
        window->dataDirty = false;
        window->ProcessFile(Item("in/long.pdf"), "");
        for (int i = 0; i < 10000 && !(window->processingJob && window->currunmode == 3); ++i)
            scheduler.RunFor(std::chrono::milliseconds(1));
        EXPECT_TRUE(window->processingJob);
    }
};

TEST_F(CloseDuringAJobTest, NoKeepsTheWindowAndTheJobAndAsksNothingMore) {
    window->dataDirty = true;
    session.User().AnswerModal("Stop Job?", "No");
    window->Close();
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(window->systemStop);
    session.RunUntilIdle();
    EXPECT_TRUE(Exists("out/long.pdf"));
}

TEST_F(CloseDuringAJobTest, StopClosesOnlyOnceTheJobHasEnded) {
    session.User().AnswerModal("Stop Job?", "Stop");
    window->Close();
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(window->processingJob) << "the job ended before the window went";
    EXPECT_EQ(scheduler.LiveCount(), 0u);
    EXPECT_FALSE(Exists("out/long.pdf"));
}

TEST_F(CloseDuringAJobTest, StopThenCancelKeepsTheWindowYetTheJobStopsAndLaterJobsRun) {
    window->dataDirty = true;
    session.User().AnswerModal("Stop Job?", "Stop");
    session.User().AnswerModal("Save Workflow?", "Cancel");
    window->Close();
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(window->processingJob);
    EXPECT_FALSE(Exists("out/long.pdf"));
    EXPECT_FALSE(window->systemStop) << "cleared for the window that stays open";
    EXPECT_TRUE(window->dataDirty);

    WritePdf("in/next.pdf");
    window->ProcessFile(Item("in/next.pdf"), "");
    session.RunUntilIdle();
    EXPECT_TRUE(Exists("out/next.pdf"));
}

// Window A watches a folder and works on an input; window B, behind it, has unsaved changes. The
// quit asks A first ("Stop"), then B ("Cancel"): the quit is off and A stays open.
class QuitCancelledByAnotherWindowTest : public CloseWindowTest {
protected:
    QuitCancelledByAnotherWindowTest() {
        SwitchAtEveryYield();
        WatchFolder();
        Configure({{"pagerot", "90"}});
        window->dataDirty = false;
        window->BevelButton2_Action();
        other = fw::Window::Create<WorkflowWindow>();
        other->SetTitle("other");
        other->dataDirty = true;
        window->Show();
        // The poll's hand-over, without the size check's two ticks.
        WritePdf("watch/long.pdf", 40);
        window->ProcessFile(Item("watch/long.pdf"), "");
        for (int i = 0; i < 10000 && !(window->processingJob && window->currunmode == 3); ++i)
            scheduler.RunFor(std::chrono::milliseconds(1));
        EXPECT_TRUE(window->processingJob);
    }
    fw::Application application;
    fw::Ref<WorkflowWindow> other;
};

TEST_F(QuitCancelledByAnotherWindowTest, TheStoppedJobEndsItsCycleAndLaterInputsRun) {
    session.User().AnswerModal("Stop Job?", "Stop");
    session.User().AnswerModal("Save Workflow?", "Cancel");
    EXPECT_FALSE(application.Quit());
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(other->IsClosed());
    EXPECT_FALSE(window->processingJob);
    EXPECT_FALSE(window->systemStop) << "the window was told that it stays open";
    // Ended as the user's Stop ends a job: the input marked failed, the cycle back to ready.
    EXPECT_FALSE(Exists("out/long.pdf"));
    EXPECT_TRUE(Exists("watch/long.pdf.err"));
    EXPECT_TRUE(window->stopFlag);
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeReady);

    const std::size_t logged = LogLines().size();
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    WritePdf("watch/next.pdf");
    window->ProcessFile(Item("watch/next.pdf"), "");
    session.RunUntilIdle();
    EXPECT_TRUE(Exists("out/next.pdf"));
    EXPECT_TRUE(Exists("watch/next.pdf.done"));
    EXPECT_EQ(LogLines().size(), logged) << "nothing more went wrong";
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
}

// Close (Ctrl+W) or Quit (Ctrl+Q) on a window whose watch is taking a poll's inputs: while the
// question is open and polls pass, no further input is taken; the answer then decides as it does
// without a watch.
class CloseDuringAWatchTest : public CloseWindowTest {
protected:
    enum class Command { Close, Quit };
    void StartTakingFourInputs() {
        SwitchAtEveryYield();
        WatchFolder("Rename input file");
        Configure({{"afterfldr", "$f.done"}, {"pagerot", "90"}});
        window->dataDirty = false;
        window->BevelButton2_Action();
        ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) WritePdf(std::string("watch/") + name, 20);
        // The poll's hand-over, stopped as soon as its first job runs.
        window->Timer1_Action();
        for (int i = 0; i < 10000 && !window->processingJob; ++i) scheduler.RunFor(std::chrono::milliseconds(1));
        ASSERT_TRUE(window->processingJob);
    }
    // Answers the question with `answer` after five polls have passed with it open; the
    // listing of watch/ then goes to `whileAsked`.
    void AnswerAfterFivePolls(const char* answer, std::string& whileAsked) {
        session.User().AnswerModal("Stop Job?", [this, answer, &whileAsked](fw::Window& question) {
            for (int i = 0; i < 5; ++i) Tick();
            whileAsked = Listing("watch");
            fw::ScriptedUser::Press(question, answer);
        });
    }
};

TEST_F(CloseDuringAWatchTest, NoInputIsTakenWhileTheQuestionIsOpenAndTheAnswerDecides) {
    const struct {
        const char* name;
        Command command;
        const char* answer;
        bool closed;
        const char* after;  // watch/ once the answer is given and three more polls passed
    } cases[] = {
        {"Close, No", Command::Close, "No", false, "a.done b.done c.done d.done"},
        {"Close, Stop", Command::Close, "Stop", true, "a.done b.pdf c.pdf d.pdf"},
        {"Quit, No", Command::Quit, "No", false, "a.done b.done c.done d.done"},
        {"Quit, Stop", Command::Quit, "Stop", true, "a.done b.pdf c.pdf d.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch", "out"});
        window = fw::Window::Create<WorkflowWindow>();
        window->SetTitle("untitled");
        std::optional<fw::Application> application;
        if (c.command == Command::Quit) application.emplace();
        StartTakingFourInputs();
        std::string whileAsked;
        AnswerAfterFivePolls(c.answer, whileAsked);
        if (c.command == Command::Close) {
            window->_FileClose_Action();
        } else {
            EXPECT_EQ(application->Quit(), c.closed);
        }
        EXPECT_EQ(session.User().PendingModalAnswers(), 0);
        // The job that ran at the key press finishes; no other starts.
        EXPECT_EQ(whileAsked, "a.done b.pdf c.pdf d.pdf");
        EXPECT_EQ(Closed(), c.closed);
        if (!c.closed) {
            EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching) << "the watch goes on";
        }
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(Listing("watch"), c.after);
        EXPECT_FALSE(window->processingJob);
        window->CloseWithoutAsking();
        session.RunUntilIdle();
    }
}

// Between polls, with unsaved changes: "Save Workflow?" holds the watch too, and when the quit it
// belongs to is called off the watch goes on.
TEST_F(CloseDuringAWatchTest, SaveWorkflowHoldsTheWatchAndACalledOffQuitResumesIt) {
    fw::Application application;
    WatchFolder("Rename input file");
    Configure({{"afterfldr", "$f.done"}});
    window->BevelButton2_Action();
    window->dataDirty = true;
    for (const char* name : {"a.pdf", "b.pdf"}) WritePdf(std::string("watch/") + name);
    std::string whileAsked;
    session.User().AnswerModal("Save Workflow?", [&](fw::Window& question) {
        for (int i = 0; i < 5; ++i) Tick();
        whileAsked = Listing("watch");
        fw::ScriptedUser::Press(question, "Cancel");
    });
    EXPECT_FALSE(application.Quit());
    EXPECT_EQ(whileAsked, "a.pdf b.pdf");
    Tick();
    EXPECT_EQ(Listing("watch"), "a.done b.done");
}

}  // namespace
}  // namespace quillark
