// Run modes and handing files to jobs: what each mode shows and switches, who sets which mode,
// threaded and inline jobs, the job lock's order, and Stop while a job runs.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/Timer.h"
#include "shared/CommonLib.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

using test::WorkflowRunTest;

// The fixture supplies the window, scratch folders, session and scheduler used below.
class RunModesTest : public WorkflowRunTest {};

TEST_F(RunModesTest, EachModeSetsTheRunStripTheTimerAndTheSettingsControls) {
    struct Case {
        int mode;
        bool wheel, bar, run, stop;
        std::string status;
        // E.g. mode 2 turns an off timer on, mode 3 turns a running one off, and modes 0 and 1
        // leave it as it was.
        int timerAfterFromOff, timerAfterFromOn;  // Timer1's mode when it was off / on before
        bool settingsEnabled;
    };
    // The watched folder is set so mode 2's status can be compared with the text built from the
    // same path.
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    const std::string watching = "Watching the " + CommonLib::GetFriendlyPathName(window->sourcePath);
    const std::vector<Case> cases = {
        {0, false, false, false, false, "Status: Stopped", fw::Timer::ModeOff, fw::Timer::ModeMultiple, true},
        {1, false, false, true, false, "Status: Ready", fw::Timer::ModeOff, fw::Timer::ModeMultiple, true},
        {2, true, false, false, true, watching, fw::Timer::ModeMultiple, fw::Timer::ModeMultiple, false},
        {3, false, true, false, true, "Processing...", fw::Timer::ModeOff, fw::Timer::ModeOff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Each mode starts from a stopped timer and userstop set, so the checks show what the mode
        // itself changes.
        window->Timer1->SetMode(fw::Timer::ModeOff);
        window->userstop = true;
        window->SetRunMode(c.mode);
        EXPECT_EQ(window->currunmode, c.mode);
        EXPECT_EQ(window->ChasingArrows1->Visible(), c.wheel);
        EXPECT_EQ(window->ProgressBar1->Visible(), c.bar);
        EXPECT_EQ(window->BevelButton2->Enabled(), c.run);
        EXPECT_EQ(window->BevelButton4->Enabled(), c.stop);
        EXPECT_EQ(window->StaticText2->Text(), c.status);
        EXPECT_EQ(window->Timer1->Mode(), c.timerAfterFromOff);
        EXPECT_EQ(window->userstop, c.mode != 0) << "only mode 0 clears userstop";
        // The six settings lists are editable only in modes 0 and 1, while watching or processing
        // they are locked.
        for (fw::Listbox* list : std::vector<fw::Listbox*>{window->ListBox1.Get(), window->ListBox2.Get(), window->ListBox3.Get(),
                           window->ListBox4.Get(), window->ListBox5.Get(), window->ListBox6.Get()})
            EXPECT_EQ(list->Enabled(), c.settingsEnabled) << list->Name();
        EXPECT_TRUE(window->ListBox7->Enabled()) << "the page labels stay editable in every mode";
        EXPECT_TRUE(window->PopupMenu2->Enabled());

        // A second call with the timer already running checks the "from on" column.
        window->Timer1->SetMode(fw::Timer::ModeMultiple);
        window->SetRunMode(c.mode);
        EXPECT_EQ(window->Timer1->Mode(), c.timerAfterFromOn);
    }
}

// An unknown mode is kept in currunmode but leaves the status and the Run button as mode 1 set
// them.
TEST_F(RunModesTest, AModeOutsideTheFourIsStoredAndChangesNothingElse) {
    window->SetRunMode(1);
    window->SetRunMode(7);
    EXPECT_EQ(window->currunmode, 7);
    EXPECT_EQ(window->StaticText2->Text(), "Status: Ready");
    EXPECT_TRUE(window->BevelButton2->Enabled());
}

// The minus button needs both a true argument and a selected row: true without a selection, or a
// selection with false, leaves it disabled.
TEST_F(RunModesTest, TheInformationListsMinusButtonFollowsItsSelection) {
    window->ListBox1->AddRow(std::vector<fw::String>{"Dept:", "Sales", "n", "..."});
    window->ChangeControlState(true);
    EXPECT_FALSE(window->BevelButton3->Enabled());
    window->ListBox1->SetSelected(9, true);
    window->ChangeControlState(false);
    EXPECT_FALSE(window->BevelButton3->Enabled());
    window->ChangeControlState(true);
    EXPECT_TRUE(window->BevelButton3->Enabled());
}

// The Run button does nothing in modes 0, 2 and 3; the mode and the document count stay as they
// were.
TEST_F(RunModesTest, RunStartsWatchingOnlyFromReadyAndTheMenuItemAlways) {
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    for (int mode : {0, 2, 3}) {
        window->SetRunMode(mode);
        window->curDocCount = 5;
        window->BevelButton2_Action();
        EXPECT_EQ(window->currunmode, mode);
        EXPECT_EQ(window->curDocCount, 5);
    }
    // Only from Ready does Run start watching, with the count reset to 0.
    window->SetRunMode(1);
    window->BevelButton2_Action();
    EXPECT_EQ(window->currunmode, 2);
    EXPECT_EQ(window->curDocCount, 0);
    EXPECT_TRUE(window->ChasingArrows1->Visible());
    EXPECT_EQ(window->StaticText2->Text().rfind("Watching the ", 0), 0u);

    // The menu's Run starts watching even from mode 0, returns false, and keeps the count.
    window->SetRunMode(0);
    window->curDocCount = 5;
    EXPECT_FALSE(window->_FileRunWorkflow_Action());
    EXPECT_EQ(window->currunmode, 2);
    EXPECT_EQ(window->curDocCount, 5) << "the menu's Run numbers on from the last run";
}

// Stop from watching falls back to Ready when a watched folder is set and to Stopped when the path
// is empty, for button and menu alike.
TEST_F(RunModesTest, StopWithoutAJobFallsBackByTheWatchedFolderAndSwitchesTheTimerOff) {
    for (bool menu : {false, true}) {
        for (bool watched : {false, true}) {
            SCOPED_TRACE(std::string(menu ? "menu" : "button") + (watched ? ", watched folder" : ", none"));
            window->sourcePath = watched ? Colon(scratch.PathOf("watch"), true) : "";
            window->SetRunMode(2);
            if (menu) EXPECT_FALSE(window->_FileStopWorkflow_Action());
            else window->BevelButton4_Action();
            EXPECT_EQ(window->currunmode, watched ? 1 : 0);
            EXPECT_EQ(window->StaticText2->Text(), watched ? "Status: Ready" : "Status: Stopped");
            EXPECT_EQ(window->BevelButton2->Enabled(), watched);
            EXPECT_FALSE(window->BevelButton4->Enabled());
            EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
        }
    }
}

// Changing the input type sets the mode at once, without a separate call.
TEST_F(RunModesTest, TheInputTypeRuleSetsStoppedOrReady) {
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    window->ListBox2->SetProperty("inputtype", "Watching folder");
    EXPECT_EQ(window->currunmode, 1);
    window->ListBox2->SetProperty("inputtype", "Choosing manually");
    EXPECT_EQ(window->currunmode, 0);
}

// With threads on, ProcessFile only schedules the job; the lock, the output and the mode change
// come once the scheduler runs it.
TEST_F(RunModesTest, AThreadedJobStartsAfterProcessFileReturnsAndHandsBackTheModeTheWindowHad) {
    OutputTo("out");
    Configure({{"outputtype", "Destination folder"}});
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    const struct {
        const char* inputType;
        int modeBefore;
    } cases[] = {{"Choosing manually", 0}, {"Watching folder", 0}, {"Watching folder", 1}, {"Watching folder", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inputType) + ", mode " + std::to_string(c.modeBefore));
        Configure({{"inputtype", c.inputType}});
        window->SetRunMode(c.modeBefore);
        // Rewritten for each case, as a watched run's job marks its input done.
        WritePdf("in/a.pdf");  // a watched run's job marks it done
        // The output folder is emptied so the checks below see only this case's output.
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        window->ProcessFile(Item("in/a.pdf"), "");
        EXPECT_FALSE(window->processingJob) << "the job has not taken the lock yet";
        EXPECT_EQ(scheduler.LiveCount(), 1u);
        EXPECT_FALSE(Exists("out/a.pdf"));
        session.RunUntilIdle();
        EXPECT_TRUE(Exists("out/a.pdf"));
        EXPECT_EQ(window->currunmode, c.modeBefore);
        EXPECT_FALSE(window->processingJob);
    }
}

// A job started by hand on a window that watches a folder but is not running leaves it as it
// was: nothing in the watched folder is touched until the user presses Run.
TEST_F(RunModesTest, AFileProcessedByHandNeverStartsTheWatch) {
    const struct {
        const char* name;
        int modeBefore;
        bool stopped;
        std::function<void()> start;
    } cases[] = {
        {"Process File... on a ready window", 1, false,
         [&] {
             session.User().AnswerFileDialog("Process File", Item("in/mine.pdf"));
             window->_FileProcessFile_Action();
         }},
        {"Open... on a ready window", 1, false,
         [&] {
             session.User().AnswerFileDialog("Open", Item("in/mine.pdf"));
             window->_FileOpen_Action();
         }},
        {"Process File... on a stopped window", 0, false,
         [&] {
             session.User().AnswerFileDialog("Process File", Item("in/mine.pdf"));
             window->_FileProcessFile_Action();
         }},
        {"a stopped job on a stopped window", 0, true,
         [&] {
             // The answer is queued before the job starts, so the job's question is met by Stop.
             session.User().AnswerModal("Stop Job?", "Stop");
             session.User().AnswerFileDialog("Process File", Item("in/mine.pdf"));
             window->_FileProcessFile_Action();
             // Set after ProcessFile returns but before RunUntilIdle lets the job run, so the job
             // meets the stop at once and writes nothing.
             window->userstop = true;  // Stop, pressed before the job's thread first runs
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::remove_all(scratch.PathOf("watch"));
        WritePdf("in/mine.pdf");  // a job of a window with a watched folder marks it done
        WritePdf("watch/theirs.pdf");
        // A fresh window per case keeps one case's mode from carrying over.
        window = fw::Window::Create<WorkflowWindow>();
        // With "Delete input file", a poll taking theirs.pdf would remove it, which the checks
        // below would catch.
        WatchFolder("Delete input file");
        std::filesystem::create_directories(scratch.PathOf("out"));
        window->SetRunMode(c.modeBefore);
        c.start();
        session.RunUntilIdle();
        EXPECT_EQ(Exists("out/mine.pdf"), !c.stopped);
        EXPECT_EQ(window->currunmode, c.modeBefore);
        // Four ticks are enough time for a running watch to poll; theirs.pdf still there shows
        // none did.
        for (int i = 0; i < 4; ++i) Tick();
        EXPECT_TRUE(Exists("watch/theirs.pdf")) << "the watched folder was processed unasked";
        EXPECT_FALSE(Exists("out/theirs.pdf"));
        EXPECT_EQ(window->currunmode, c.modeBefore);
    }
}

// With threads off the job runs inside ProcessFile: nothing is scheduled, and the output and the
// mode are final on return.
TEST_F(RunModesTest, WithoutThreadsProcessFileReturnsOnlyOnceTheJobHasEnded) {
    app.prefs->Set("newusethreads", false);
    WritePdf("in/a.pdf");
    OutputTo("out");
    Configure({{"outputtype", "Destination folder"}});
    window->ProcessFile(Item("in/a.pdf"), "");
    EXPECT_EQ(scheduler.LiveCount(), 0u);
    EXPECT_TRUE(Exists("out/a.pdf"));
    EXPECT_EQ(window->currunmode, 0);
}

// "sub:" is a colon path; it lands in the output path only when both recurse and mirror settings
// are on, giving out/sub/a.pdf.
TEST_F(RunModesTest, TheSubfolderPathReachesTheJobOnlyWhenMirroringIsTicked) {
    app.prefs->Set("newusethreads", false);
    WritePdf("in/a.pdf");
    OutputTo("out");
    Configure({{"outputtype", "Destination folder"}});
    window->ProcessFile(Item("in/a.pdf"), "sub:");
    EXPECT_TRUE(Exists("out/a.pdf"));
    EXPECT_FALSE(Exists("out/sub"));
    Configure({{"recursefldr", "1"}, {"hierfldr", "1"}});
    window->ProcessFile(Item("in/a.pdf"), "sub:");
    EXPECT_TRUE(Exists("out/sub/a.pdf"));
}

TEST_F(RunModesTest, JobsWaitingForTheLockRunInTheOrderTheyAsked) {
    for (const char* name : {"c.pdf", "a.pdf", "b.pdf"}) scratch.WriteFile(std::string("in/") + name, "not a PDF");
    // Taking the lock first makes all three jobs wait, so their start order shows in the log.
    window->threadlock->Signal();  // held, as by a running job
    // Asked in the order c, a, b, not alphabetically, so an alphabetical log would fail the check.
    for (const char* name : {"c.pdf", "a.pdf", "b.pdf"}) window->ProcessFile(Item(std::string("in/") + name), "");
    session.RunUntilIdle();
    EXPECT_TRUE(LogLines().empty()) << "all three wait for the lock";
    window->threadlock->Release();
    session.RunUntilIdle();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    // Each input that does not open is marked ".err" and logged under that name.
    EXPECT_EQ(lines[0].rfind("c.pdf", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("a.pdf", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("b.pdf", 0), 0u) << lines[2];
}

// No ticker, and a switch at every yield, so the event thread gets turns while the job runs; the
// 40 rotated pages make the job long enough to interrupt.
class StopDuringAJobTest : public WorkflowRunTest {
protected:
    StopDuringAJobTest() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;  // the job gives the event thread a turn at each yield
        scheduler.Configure(options);
        WritePdf("in/long.pdf", 40);
        OutputTo("out");
        Configure({{"outputtype", "Destination folder"}, {"pagerot", "90"}});
    }
    // Runs the job until it holds the lock and works on its pages.
    void StartJob() {
        window->ProcessFile(Item("in/long.pdf"), "");
        // Up to 10000 one-millisecond steps, stopping once the job holds the lock and the window
        // shows mode 3.
        for (int i = 0; i < 10000 && !(window->processingJob && window->currunmode == 3); ++i)
            scheduler.RunFor(std::chrono::milliseconds(1));
        ASSERT_TRUE(window->processingJob);
        ASSERT_EQ(window->currunmode, 3) << "a job that opened its input processes";
    }
};

// Stop only sets userstop; the job asks "Stop Job?", and answering Stop ends it with stopFlag set,
// mode 0 and no output.
TEST_F(StopDuringAJobTest, StopOnlyAsksTheJobAndAStoppedJobEndsItsRun) {
    StartJob();
    window->BevelButton4_Action();
    EXPECT_TRUE(window->userstop);
    EXPECT_EQ(window->currunmode, 3) << "neither the mode nor the controls change";
    EXPECT_TRUE(window->ProgressBar1->Visible());
    session.User().AnswerModal("Stop Job?", "Stop");
    session.RunUntilIdle();
    EXPECT_FALSE(window->processingJob);
    EXPECT_TRUE(window->stopFlag);
    EXPECT_EQ(window->currunmode, 0);
    EXPECT_FALSE(Exists("out/long.pdf"));
}

// The menu's Stop returns false; answering No clears userstop and the job writes its output.
TEST_F(StopDuringAJobTest, DecliningToStopLetsTheJobFinish) {
    StartJob();
    EXPECT_FALSE(window->_FileStopWorkflow_Action());
    session.User().AnswerModal("Stop Job?", "No");
    session.RunUntilIdle();
    EXPECT_FALSE(window->userstop);
    EXPECT_FALSE(window->stopFlag);
    EXPECT_TRUE(Exists("out/long.pdf"));
}

}  // namespace
}  // namespace quillark
