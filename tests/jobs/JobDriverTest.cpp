// The job's spine: the order of its steps, the progress bar, the run modes it leaves, the stop
// question, the lock between two jobs of one window, and failures that end a job.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "framework/runtime/Scheduler.h"
#include "pdf/PDFEditor.h"
#include "shared/CommonLib.h"
#include "support/JobFixture.h"
#include "support/SpillSettings.h"
#include "framework/headless/ScriptedUser.h"
#include "framework/ui/WindowRegistry.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class JobDriverTest : public JobTest {};

TEST_F(JobDriverTest, ADefaultWorkflowWritesACheckedCopyAndLeavesTheInput) {
    const std::string input = WriteInput("a.pdf", TestPdf::Simple(3));
    UseOutputFolder();
    RunJob(input);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Listing("in"), "a.pdf");
    EXPECT_EQ(Listing("out"), "a.pdf");
    ExpectQpdfCheckPasses(OutPath("a.pdf"));
    EXPECT_EQ(QpdfPageCount(OutPath("a.pdf")), 3);
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));
    EXPECT_FALSE(window->processingJob);
    EXPECT_EQ(window->threadlock->Count(), 1);
    EXPECT_EQ(window->Bar().Value(), 100);
    EXPECT_EQ(window->Status().Text(), "Processing the " + CommonLib::GetFriendlyPathName(
                                                             fw::FolderItem::FromPosixPath(input)->AbsolutePath()));
}

// A batch of small files redraws the bar and the status line a few times a second, not several
// times a file, and the last state is drawn once the period is over: with the clock standing still
// and with it moving 50 ms a job.
TEST_F(JobDriverTest, ABatchRedrawsItsProgressAFewTimesASecondAndEndsOnItsLastState) {
    constexpr auto kPeriod = std::chrono::milliseconds(200);
    constexpr int kJobs = 20;
    UseOutputFolder();
    window->Set("pagerot", "90");
    std::vector<std::string> inputs;
    for (int i = 0; i < kJobs; ++i) inputs.push_back(WriteInput("f" + std::to_string(i) + ".pdf", TestPdf::Simple(3)));
    const struct {
        const char* name;
        std::chrono::milliseconds perJob;
    } cases[] = {{"clock standing still", std::chrono::milliseconds(0)}, {"50 ms a job", std::chrono::milliseconds(50)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        session.AdvanceClock(std::chrono::seconds(1));  // the previous case's redraws are long past
        session.RunUntilIdle();
        fw::ScriptedUser& user = session.User();
        user.Reset();
        for (const std::string& input : inputs) {
            RunJob(input);
            session.AdvanceClock(c.perJob);
        }
        const auto elapsed = c.perJob * kJobs;
        const int atMost = static_cast<int>(elapsed / kPeriod) + 1;
        EXPECT_LE(user.RefreshCount(), atMost) << "redraws while the batch ran";
        session.AdvanceClock(kPeriod);
        session.RunUntilIdle();
        EXPECT_LE(user.RefreshCount(), atMost + 1);
        ASSERT_FALSE(user.RecentRefreshes().empty());
        // The last redraw covers the bar and the status line, which show the last job's end.
        const auto& last = user.RecentRefreshes().back();
        const fw::ProgressBar& bar = window->Bar();
        const fw::StaticText& status = window->Status();
        EXPECT_LE(last.left, std::min(bar.Left(), status.Left()));
        EXPECT_LE(last.top, std::min(bar.Top(), status.Top()));
        EXPECT_GE(last.left + last.width, std::max(bar.Left() + bar.Width(), status.Left() + status.Width()));
        EXPECT_GE(last.top + last.height, std::max(bar.Top() + bar.Height(), status.Top() + status.Height()));
        EXPECT_EQ(bar.Value(), 100);
        EXPECT_EQ(status.Text(), "Processing the " + CommonLib::GetFriendlyPathName(
                                                         fw::FolderItem::FromPosixPath(inputs.back())->AbsolutePath()));
        const std::string outputs = Listing("out");
        EXPECT_EQ(std::count(outputs.begin(), outputs.end(), ' ') + 1, kJobs) << outputs;
    }
}

TEST_F(JobDriverTest, AFailedPageEndsThePassWithTheBarWhereItStood) {
    UseOutputFolder();
    // Page 3 divides by zero.
    window->Set("mbox", "=Str(1 \\ (3 - $vpage)) + \" 0 612 792\"");
    const std::string input = WriteInput("a.pdf", TestPdf::Simple(10));
    RunJob(input);
    EXPECT_EQ(window->Bar().Value(), 20);
    EXPECT_EQ(Listing("out"), "");
    EXPECT_EQ(Listing("in"), "a.pdf");
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0], "a.pdf: error in \"MediaBox\" at column 8: Division by zero: the right side of '\\' is 0; "
                             "the job failed, nothing was written.");
    EXPECT_FALSE(window->stopFlag) << "a failed job, not a stopped one";
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));
}

// The edited pages outgrow the memory kept for them and the temporary file cannot be made: the
// job ends at the page that could not be stored, says so, and writes nothing.
TEST_F(JobDriverTest, APageThatCannotBeStoredEndsTheJobWithoutOutput) {
    UseOutputFolder();
    window->Set("pagerot", "90");
    const std::string input = WriteInput("a.pdf", TestPdf::Simple(1000));
    // Room for the catalog and the first pages only.
    const test::SpillSettings spill(16 * 1024, "/nonexistent-quillark-folder");
    RunJob(input);
    EXPECT_EQ(Listing("out"), "");
    EXPECT_EQ(Listing("in"), "a.pdf");
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find("a.pdf: could not update page "), std::string::npos) << LogLines()[0];
    EXPECT_NE(LogLines()[0].find(" in this file (terminal)."), std::string::npos) << LogLines()[0];
}

TEST_F(JobDriverTest, TheRunModeAfterAJobFollowsHowItEndedAndTheKindOfRun) {
    const struct {
        const char* name;
        bool watching;
        bool folderRun;
        bool stopped;
        int modeBefore;  // the window's mode when the job was handed over
        int mode;
    } cases[] = {
        {"manual", false, false, false, 0, 0},
        {"watching", true, false, false, 2, 2},
        {"by hand, a ready watching window", true, false, false, 1, 1},
        {"by hand, a stopped watching window", true, false, false, 0, 0},
        {"folder run", false, true, false, 0, 0},
        {"watching, folder run", true, true, false, 1, 1},
        {"stopped, watching", true, false, true, 2, 1},
        {"stopped, by hand, a stopped watching window", true, false, true, 0, 0},
        {"stopped, manual", false, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = fw::Window::Create<JobWindow>();
        UseOutputFolder();
        window->Set("outputname", "$f-$i.pdf");
        if (c.watching) window->Set("inputtype", "Watching folder");
        window->SetRunMode(c.modeBefore);
        window->runModes.clear();
        window->singlePass = c.folderRun;
        if (c.stopped) {
            window->userstop = true;
            session.User().AnswerModal("Stop Job?", "Stop");
        }
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        EXPECT_EQ(window->runModes, (std::vector<int>{3, c.mode}));
        EXPECT_EQ(window->stopFlag, c.stopped);
    }
}

// The window keeps the input and output settings from one job to the next: each change made in
// between reaches the next job.
TEST_F(JobDriverTest, TheNextJobOfAWindowSeesTheInputAndOutputSettingsChangedSinceTheLast) {
    UseOutputFolder();
    const struct {
        const char* key;
        const char* value;
        const char* outputs;  // the out/ folder's listing after the job
        const char* inputs;   // the in/ folder's
        int mode;             // the run mode after the job
    } jobs[] = {
        {"outputname", "one.pdf", "one.pdf", "a.pdf", 0},
        {"outputname", "two.pdf", "one.pdf two.pdf", "a.pdf", 0},
        {"inputtype", "Watching folder", "one.pdf three.pdf two.pdf", "a.pdf", 2},
        {"afterproc", "Delete input file", "four.pdf one.pdf three.pdf two.pdf", "", 2},
    };
    const char* names[] = {"", "", "three.pdf", "four.pdf"};
    for (std::size_t i = 0; i < std::size(jobs); ++i) {
        const auto& j = jobs[i];
        SCOPED_TRACE(j.value);
        window->Set(j.key, j.value);
        if (*names[i] != '\0') window->Set("outputname", names[i]);
        window->SetRunMode(j.mode);  // watching once the input type is
        window->runModes.clear();
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        EXPECT_EQ(Listing("out"), j.outputs);
        EXPECT_EQ(Listing("in"), j.inputs);
        EXPECT_EQ(window->runModes, (std::vector<int>{3, j.mode}));
    }
}

TEST_F(JobDriverTest, TheStopQuestionStopsOrLetsTheJobGoOn) {
    UseOutputFolder();
    window->sourcePath = ColonFolder(scratch.PathOf("in"));
    window->Set("inputtype", "Watching folder");
    // Stop after the catalog step: no page settings, so the bar has jumped to 60.
    window->userstop = true;
    session.User().AnswerModal("Stop Job?", "Stop");
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(window->Bar().Value(), 60);
    EXPECT_EQ(Listing("out"), "");
    EXPECT_EQ(Listing("in"), "a.pdf.err");
    EXPECT_EQ(Log(), "a.pdf: the job was stopped by the user; nothing was written.\n");
    const auto& asked = session.User().Transcript().at(0);
    EXPECT_EQ(asked.title, "Stop Job?");
    EXPECT_EQ(asked.texts.at(0), "The workflow 'Workflow' is processing a job. Stop it now?");

    // "No" clears userstop and asks no more.
    window = fw::Window::Create<JobWindow>();
    UseOutputFolder();
    window->userstop = true;
    session.User().AnswerModal("Stop Job?", "No");
    RunJob(WriteInput("b.pdf", TestPdf::Simple()));
    EXPECT_FALSE(window->userstop);
    EXPECT_EQ(Listing("out"), "b.pdf");
    EXPECT_EQ(session.User().Transcript().size(), 2u);
}

// The cancel keys stop a job only when pressed in the job's own window while it runs: pressed on
// a question or in another window they act there; the stop question takes the press, so it asks
// once; a press before or after a job is not the next job's.
TEST_F(JobDriverTest, ACancelKeyCountsInTheJobsWindowDuringTheJobAndOnlyOnce) {
    UseOutputFolder();
    app.prefs->Set("scripterrors", true);
    window->SetInfo(0, "=Nope(1)");  // the question comes in the middle of the job
    auto other = fw::Window::Create();
    fw::ScriptedUser::TypeKeys(*window, "\x1b");  // before the job
    session.User().AnswerModal("Error in Expression", [&](fw::Window& question) {
        fw::ScriptedUser::TypeKeys(*other, "\x1b");
        fw::ScriptedUser::TypeKeys(question, "\x1b");
        EXPECT_FALSE(window->TakeCancelKeyPress()) << "pressed elsewhere";
        fw::ScriptedUser::TypeKeys(*window, "\x1b");
        fw::ScriptedUser::TypeKeys(*window, "\x1b");
        if (question.Visible()) fw::ScriptedUser::Press(question, "Ignore");
    });
    session.User().AnswerModal("Stop Job?", "No");
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    ASSERT_EQ(session.User().Transcript().size(), 2u);
    EXPECT_EQ(session.User().Transcript().at(1).title, "Stop Job?");
    EXPECT_EQ(Listing("out"), "a.pdf");

    // Pressed after the job: the next job does not ask.
    fw::ScriptedUser::TypeKeys(*window, "\x1b");
    window->SetInfo(0, "");
    RunJob(WriteInput("b.pdf", TestPdf::Simple()));
    EXPECT_EQ(session.User().Transcript().size(), 2u);
    EXPECT_EQ(Listing("out"), "a.pdf b.pdf");

    // "Stop" stops the job that asked, and marks a watched input.
    window->sourcePath = ColonFolder(scratch.PathOf("in"));
    session.User().AnswerModal("Error in Expression", [&](fw::Window& question) {
        fw::ScriptedUser::TypeKeys(*window, "\x1b");
        fw::ScriptedUser::Press(question, "Ignore");
    });
    session.User().AnswerModal("Stop Job?", "Stop");
    window->SetInfo(0, "=Nope(1)");
    RunJob(WriteInput("c.pdf", TestPdf::Simple()));
    EXPECT_EQ(Listing("out"), "a.pdf b.pdf");
    EXPECT_EQ(Listing("in"), "a.pdf b.pdf c.pdf.err");
}

TEST_F(JobDriverTest, AClosingWindowEndsTheJobWithoutAQuestion) {
    UseOutputFolder();
    window->systemStop = true;
    RunJob(WriteInput("a.pdf", TestPdf::Simple()));
    EXPECT_EQ(Listing("out"), "");
    EXPECT_TRUE(window->stopFlag) << "ended as stopped, so that a window that stays open after all stops its run";
    EXPECT_TRUE(session.User().Transcript().empty());
    EXPECT_EQ(Log(), "a.pdf: the job was stopped because its window is closing; nothing was written.\n");
}

TEST_F(JobDriverTest, AnInputThatDoesNotOpenIsMarkedInEveryKindOfRun) {
    UseOutputFolder();
    RunJob(WriteInput("notes.pdf", "not a PDF at all"));
    EXPECT_EQ(Listing("in"), "notes.pdf.err");
    EXPECT_EQ(Log(), "notes.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
                     "Reason: it is not a PDF (no \"%PDF-\" header at its start).\n");
    EXPECT_EQ(window->runModes, (std::vector<int>{0}));
    EXPECT_EQ(window->threadlock->Count(), 1);
}

// An exception is a failure like any other: the lock is released, the log says why, and the
// input is disposed of as after a failure (".err" in a watched run, so it is not taken again).
TEST_F(JobDriverTest, AnExceptionInsideAJobFailsItAndDisposesOfTheInputAsAFailure) {
    enum Cause { MissingList, UnansweredDialog, UnansweredDialogAfterWriting };
    const struct {
        const char* name;
        Cause cause;
        bool watched;
        const char* in;
        const char* out;
        const char* logEnd;
    } cases[] = {
        {"missing list, manual", MissingList, false, "a.pdf", "", "; nothing was written."},
        {"missing list, watched", MissingList, true, "a.pdf.err", "", "; nothing was written."},
        {"unanswered dialog, manual", UnansweredDialog, false, "a.pdf", "", "; nothing was written."},
        {"unanswered dialog, watched", UnansweredDialog, true, "a.pdf.err", "", "; nothing was written."},
        {"unanswered dialog of the new name, watched", UnansweredDialogAfterWriting, true, "a.pdf.err", "a.pdf",
         " after the output file was written."},
    };
    app.prefs->Set("scripterrors", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"in", "out"}) {
            std::filesystem::remove_all(scratch.PathOf(folder));
            std::filesystem::create_directories(scratch.PathOf(folder));
        }
        scratch.WriteFile("log.txt", "");
        // The page-label list is missing: the catalog step's lookup raises the nil-object exception.
        window = fw::Window::Create<JobWindow>(c.cause == MissingList ? "ListBox7" : "");
        UseOutputFolder();
        // Nobody answers the expression's error dialog: the scripted user raises an error there.
        if (c.cause == UnansweredDialog) window->SetInfo(0, "=Nope(1)");
        if (c.cause == UnansweredDialogAfterWriting) {
            window->Set("afterproc", "Rename input file");
            window->Set("afterfldr", "=Nope(1)");
        }
        if (c.watched) window->sourcePath = ColonFolder(scratch.PathOf("in"));
        window->runModes.clear();
        RunJob(WriteInput("a.pdf", TestPdf::Simple()));
        EXPECT_FALSE(window->processingJob);
        EXPECT_EQ(window->threadlock->Count(), 1);
        EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));
        EXPECT_EQ(Listing("in"), c.in);
        EXPECT_EQ(Listing("out"), c.out);
        ASSERT_EQ(LogLines().size(), 1u);
        const std::string line = LogLines()[0];
        EXPECT_EQ(line.rfind("a.pdf: the job failed (", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(c.logEnd)) << line;
    }
}

TEST_F(JobDriverTest, TwoThreadedJobsOfOneWindowNeverOverlap) {
    UseOutputFolder();
    app.prefs->Set("scripterrors", true);
    window->SetInfo(0, "=Nope(1)");  // an error dialog holds the first job
    session.User().HoldModal("Error in Expression");
    auto first = MakeJob(WriteInput("a.pdf", TestPdf::Simple()));
    auto second = MakeJob(WriteInput("b.pdf", TestPdf::Simple()));
    first->Run();
    second->Run();
    session.RunUntilIdle();
    // The first job waits for its answer; the second waits for the lock.
    EXPECT_TRUE(window->processingJob);
    EXPECT_EQ(window->runModes, (std::vector<int>{3}));
    EXPECT_EQ(window->Status().Text().find("b.pdf"), std::string::npos);
    EXPECT_EQ(Listing("out"), "");
    fw::Ref<fw::Window> dialog;
    for (int i = 0; i < fw::WindowRegistry::Count(); ++i)
        if (fw::WindowRegistry::At(i)->Title() == "Error in Expression") dialog = fw::WindowRegistry::At(i);
    ASSERT_TRUE(dialog);
    session.User().AnswerModal("Error in Expression", "Ignore");
    ASSERT_TRUE(fw::ScriptedUser::Press(*dialog, "Ignore"));
    session.RunUntilIdle();
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0, 3, 0}));
    EXPECT_EQ(Listing("out"), "a.pdf b.pdf");
    EXPECT_FALSE(window->processingJob);
    EXPECT_EQ(window->threadlock->Count(), 1);
}

}  // namespace
}  // namespace quillark::test
