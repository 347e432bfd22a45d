// Stop pressed while a job of a watched poll or a folder run is running ends the batch once that
// job has ended, whether or not the job reaches its own stop check after the press: the files not
// yet taken stay as they are, and the window leaves the batch.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "framework/headless/ScriptedUser.h"
#include "framework/runtime/Timer.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

class StopDuringABatchTest : public test::WorkflowRunTest {
protected:
    enum class Press { Button, Menu, CancelKey };
    enum class Moment {
        AfterItsLastCheck,      // while it disposes of its input: no check of its own follows
        BeforeItsCheckDeclined  // its check asks "Stop Job?", and the user answers "No"
    };
    enum class Batch { Watch, FolderRun };

    StopDuringABatchTest() {
        // Each yield of an inline job gives the event thread its turn, where the user's press lands.
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;
        scheduler.Configure(options);
        // Jobs of a poll run inline on the event thread, as those of a folder run always do.
        app.prefs->Set("newusethreads", false);
    }
    ~StopDuringABatchTest() override { session.Loop().SetEventThreadYieldHandler({}); }

    void PressStop(Press press) {
        switch (press) {
            case Press::Button: window->BevelButton4_Action(); break;
            case Press::Menu: window->_FileStopWorkflow_Action(); break;
            case Press::CancelKey: fw::ScriptedUser::TypeKeys(*window, "\x1b"); break;
        }
    }

    // Presses Stop once, during the first job, at the moment asked for; true once it pressed.
    void PressDuringTheFirstJob(Press press, Moment moment, const std::string& firstOutput) {
        pressed_ = false;
        session.Loop().SetEventThreadYieldHandler([this, press, moment, firstOutput] {
            if (pressed_ || !window->processingJob) return;
            const bool written = Exists(firstOutput);
            if (moment == Moment::AfterItsLastCheck ? !written : written) return;
            pressed_ = true;
            PressStop(press);
        });
        if (moment == Moment::BeforeItsCheckDeclined) session.User().AnswerModal("Stop Job?", "No");
    }
    bool Pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

TEST_F(StopDuringABatchTest, APressDuringAJobEndsTheBatchAfterItAndLeavesTheRestUntouched) {
    const struct {
        const char* name;
        Press press;
        Moment moment;
    } presses[] = {
        {"the Stop button, after the job's last check", Press::Button, Moment::AfterItsLastCheck},
        {"the menu's Stop, after the job's last check", Press::Menu, Moment::AfterItsLastCheck},
        {"Escape, after the job's last check", Press::CancelKey, Moment::AfterItsLastCheck},
        {"the Stop button, the job's question declined", Press::Button, Moment::BeforeItsCheckDeclined},
        {"Escape, the job's question declined", Press::CancelKey, Moment::BeforeItsCheckDeclined},
    };
    for (const Batch batch : {Batch::Watch, Batch::FolderRun}) {
        for (const auto& p : presses) {
            SCOPED_TRACE(std::string(batch == Batch::Watch ? "watch: " : "folder run: ") + p.name);
            EmptyFolders({"in", "watch", "out"});
            scratch.WriteFile("log.txt", "");
            window = fw::Window::Create<WorkflowWindow>();
            // A rename pattern with a code: the disposal gives the event thread a turn.
            WatchFolder("Rename input file");
            Configure({{"afterfldr", "$f.done"}, {"outputname", "$F"}});
            const std::string inputs = batch == Batch::Watch ? "watch" : "in";
            PressDuringTheFirstJob(p.press, p.moment, "out/a.pdf");
            if (batch == Batch::Watch) window->BevelButton2_Action();
            for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) WritePdf(inputs + "/" + name);
            if (batch == Batch::Watch) {
                Tick();
            } else {
                session.User().AnswerFileDialog("Process Folder", Item("in"));
                window->_FileProcessFolder_Action();
            }
            ASSERT_TRUE(Pressed());
            EXPECT_EQ(Listing("out"), "a.pdf") << "the pressed job finishes; no job after it";
            EXPECT_EQ(Listing(inputs), "a.done b.pdf c.pdf");
            EXPECT_FALSE(window->processingJob);
            EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeReady);
            EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
            Tick();
            Tick();
            EXPECT_EQ(Listing(inputs), "a.done b.pdf c.pdf") << "nothing taken once the batch ended";
            EXPECT_EQ(LogLines(), std::vector<std::string>{});

            // The next batch is not ended by the press that ended this one.
            session.Loop().SetEventThreadYieldHandler({});
            if (batch == Batch::Watch) {
                window->BevelButton2_Action();
                for (int i = 0; i < 6; ++i) Tick();  // there before the watch: after the settle period
                EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
                window->BevelButton4_Action();
            } else {
                session.User().AnswerFileDialog("Process Folder", Item("in"));
                window->_FileProcessFolder_Action();
            }
            EXPECT_EQ(Listing("out"), "a.pdf b.pdf c.pdf");
        }
    }
}

// A file opened by hand while the window watches runs as a job of its own; Stop pressed during it,
// after its last check, ends the watch at the next poll rather than being forgotten.
TEST_F(StopDuringABatchTest, APressDuringAJobOpenedByHandEndsTheWatchItRanIn) {
    app.prefs->Set("newusethreads", true);
    WatchFolder("Rename input file");
    Configure({{"afterfldr", "$f.done"}});
    window->BevelButton2_Action();
    WritePdf("in/a.pdf");
    window->ProcessFile(Item("in/a.pdf"), "");
    bool pressed = false;
    for (int i = 0; i < 100000 && window->processingJob + !pressed > 0; ++i) {
        scheduler.RunFor(std::chrono::milliseconds(1));
        if (!pressed && window->processingJob && Exists("out/a.pdf")) {
            pressed = true;
            window->BevelButton4_Action();
        }
    }
    ASSERT_TRUE(pressed);
    EXPECT_EQ(Listing("in"), "a.done") << "the job finished";
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching) << "the job hands the watch back";
    Tick();
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeReady);
    WritePdf("watch/b.pdf");
    Tick();
    EXPECT_EQ(Listing("watch"), "b.pdf") << "taken after the press";
}

}  // namespace
}  // namespace quillark
