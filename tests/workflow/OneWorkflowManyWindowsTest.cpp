// Several windows of one workflow file, in one program or in two, whose destination is their own
// watched folder: each takes the others' outputs and renamed inputs as its own, each input is
// taken once, and a restart after all of them takes none of their files.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/ExtendedAttribute.h"
#include "framework/files/FileClaim.h"
#include "framework/files/SpecialFolder.h"
#include "framework/headless/ScriptedUser.h"
#include "jobs/WrittenOutputsRecord.h"
#include "support/ExtendedAttributeSupport.h"
#include "support/FileAppearanceSpy.h"
#include "support/OtherProcessHold.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

class OneWorkflowManyWindowsTest : public test::WorkflowRunTest {
protected:
    OneWorkflowManyWindowsTest() {
        std::filesystem::create_directories(scratch.PathOf("state"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("state"));
        std::filesystem::create_directories(scratch.PathOf("run"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Runtime, Item("run"));
    }
    ~OneWorkflowManyWindowsTest() override { fw::SpecialFolder::ResetForTests(); }

    // flow.pwf: watch/ renamed "$f-seen.pdf", outputs "$f-o.pdf" into watch/ as well.
    void SaveWorkflow() {
        WatchFolder("Rename input file");
        OutputTo("watch");
        Configure({{"outputname", "$f-o.pdf"}, {"afterfldr", "$f-seen.pdf"}});
        ASSERT_TRUE(window->SaveWorkflow(workflow));
        window->dataDirty = false;
    }
    fw::Ref<WorkflowWindow> OpenWorkflow() {
        auto opened = fw::Window::Create<WorkflowWindow>();
        EXPECT_TRUE(opened->LoadWorkflow(workflow));
        return opened;
    }
    static void CloseAll(std::initializer_list<fw::Ref<WorkflowWindow>> windows) {
        for (const auto& each : windows) {
            each->BevelButton4_Action();
            each->dataDirty = false;
            each->Close();
        }
    }
    // The file by which another instance claims that file, as it would.
    std::string ClaimFileOf(const std::string& relative) const {
        std::filesystem::create_directories(scratch.PathOf("run/quillark-claims"));
        const std::string path =
            fw::FileClaim::ClaimFilePath(scratch.PathOf("run/quillark-claims"), Item(relative)->Identity().value());
        std::ofstream{path};
        return path;
    }
    // A switch at every yield, so that a press or a question lands between any two steps.
    void SwitchAtEveryYield() {
        fw::SchedulerOptions options;
        options.ticker = false;
        options.switchEveryNthYield = 1;
        scheduler.Configure(options);
    }
    static int Taken(std::initializer_list<fw::Ref<WorkflowWindow>> windows) {
        int taken = 0;
        for (const auto& each : windows) taken += each->curDocCount;
        return taken;
    }

    fw::Ref<fw::FolderItem> workflow = Item("flow.pwf");
};

TEST_F(OneWorkflowManyWindowsTest, EachInputIsTakenOnceAndARestartTakesNoneOfTheirFiles) {
    SaveWorkflow();
    const fw::Ref<WorkflowWindow> first = window, second = OpenWorkflow();
    WritePdf("watch/k1.pdf");
    WritePdf("watch/k2.pdf");
    first->BevelButton2_Action();
    second->BevelButton2_Action();
    for (int i = 0; i < 12; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf")
        << "a window took another's output or an input twice";
    EXPECT_EQ(Taken({first, second}), 2);
    CloseAll({first, second});

    const fw::Ref<WorkflowWindow> third = OpenWorkflow(), fourth = OpenWorkflow();
    third->BevelButton2_Action();
    fourth->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf")
        << "a file of an earlier window was taken after the restart";
    EXPECT_EQ(Taken({third, fourth}), 0);
    CloseAll({third, fourth});
}

// An untitled window's files are its own until it is saved; then every window of that file knows
// them, and so does a restart.
TEST_F(OneWorkflowManyWindowsTest, AnUntitledWindowsFilesGoWithItToTheFileItIsSavedAs) {
    // A state file there already, as another workflow's notes leave it.
    std::filesystem::create_directories(scratch.PathOf("state/quillark"));
    scratch.WriteFile("state/quillark/written-files", "quillark written files 1\n");
    WatchFolder("Rename input file");
    OutputTo("watch");
    Configure({{"outputname", "$f-o.pdf"}, {"afterfldr", "$f-seen.pdf"}});
    WritePdf("watch/k1.pdf");
    window->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    ASSERT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf");
    window->BevelButton4_Action();
    ASSERT_TRUE(window->SaveWorkflow(workflow));

    auto other = OpenWorkflow();
    other->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(other->curDocCount, 0) << "the saved window's files were taken by another window of its file";
    CloseAll({window, other});
    window = other = nullptr;  // nothing of their record is left in the program

    auto restarted = OpenWorkflow();
    restarted->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(restarted->curDocCount, 0);
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf");
    CloseAll({restarted});
}

// Another program instance on the same workflow file, as its own record of it: the window takes
// none of the files that instance kept while the window watched, and after a restart neither's.
TEST_F(OneWorkflowManyWindowsTest, AWindowTakesNoneOfAnotherInstancesFilesAndARestartNeithers) {
    SaveWorkflow();
    window->BevelButton2_Action();
    Tick();
    WrittenOutputs otherInstance(std::make_shared<WrittenOutputsRecord>(workflow->PosixPath()));
    WritePdf("watch/m1-o.pdf");
    WritePdf("watch/m1-seen.pdf", 2);
    otherInstance.Record(*Item("watch/m1-o.pdf"));
    otherInstance.RecordDisposedInput(*Item("watch/m1-seen.pdf"));
    ASSERT_TRUE(otherInstance.Keep());
    WritePdf("watch/k1.pdf");
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf m1-o.pdf m1-seen.pdf") << "another instance's file was taken";
    EXPECT_EQ(window->curDocCount, 1);
    CloseAll({window});

    auto restarted = OpenWorkflow();
    restarted->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(restarted->curDocCount, 0);
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf m1-o.pdf m1-seen.pdf");
    CloseAll({restarted});
}

// A window closed while watching lets go of the input it had in hand: another window of the
// workflow takes it.
TEST_F(OneWorkflowManyWindowsTest, AnInputInTheHandOfAWindowClosedWhileWatchingIsTakenByAnother) {
    SaveWorkflow();
    const fw::Ref<WorkflowWindow> first = window, second = OpenWorkflow();
    first->BevelButton2_Action();
    // Still being written: seen and in the first window's hand, not yet taken.
    std::ofstream writer(scratch.PathOf("watch/k1.pdf"), std::ios::binary);
    writer << test::TestPdf::Simple(1) << std::flush;
    Tick();
    ASSERT_FALSE(second->writtenOutputs.ClaimInput(*Item("watch/k1.pdf"))) << "the first window has not taken the input in hand";
    first->dataDirty = false;
    first->Close();
    writer.close();
    second->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(second->curDocCount, 1);
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf");
    CloseAll({second});
}

// Stop pressed while a window looks over the watched folder, between two of its files: the window
// no longer watches, and has none of the files in hand, also those it looked at after the press.
// Another window of the workflow that watches takes every one of them.
TEST_F(OneWorkflowManyWindowsTest, AWindowStoppedInTheMiddleOfALookOverTheFolderHasNoneOfItsFilesInHand) {
    // Each yield of the look gives the event thread its turn, where the user's press lands.
    SwitchAtEveryYield();
    SaveWorkflow();
    const fw::Ref<WorkflowWindow> first = window, second = OpenWorkflow();
    for (const char* name : {"watch/k1.pdf", "watch/k2.pdf", "watch/k3.pdf", "watch/k4.pdf"}) WritePdf(name);
    first->BevelButton2_Action();
    bool pressed = false;
    session.Loop().SetEventThreadYieldHandler([&] {
        if (pressed || first->currunmode != WorkflowWindow::RunModeWatching || first->processingJob) return;
        pressed = true;
        first->BevelButton4_Action();
    });
    Tick();
    session.Loop().SetEventThreadYieldHandler({});
    ASSERT_TRUE(pressed) << "the first window never looked over the folder";
    ASSERT_EQ(first->currunmode, WorkflowWindow::RunModeReady);
    for (const char* name : {"watch/k1.pdf", "watch/k2.pdf", "watch/k3.pdf", "watch/k4.pdf"})
        EXPECT_TRUE(second->writtenOutputs.ClaimInput(*Item(name))) << name << " is still in the stopped window's hand";
    second->writtenOutputs.ReleaseClaims();

    second->BevelButton2_Action();
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(second->curDocCount, 4);
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf k3-o.pdf k3-seen.pdf k4-o.pdf k4-seen.pdf");
    CloseAll({first, second});
}

// Close asked of a window whose watch is handing a poll's inputs to jobs, or that has files in
// hand between polls: while the question is open the window takes nothing, and lets go of what it
// had in hand, so that another window of the workflow that watches takes those files meanwhile.
TEST_F(OneWorkflowManyWindowsTest, AWindowAskedToCloseLetsGoOfItsFilesAndAnotherWindowTakesThemMeanwhile) {
    SwitchAtEveryYield();
    SaveWorkflow();
    const fw::Ref<WorkflowWindow> first = window, second = OpenWorkflow();
    const struct {
        const char* name;
        bool duringAJob;  // else between two polls, with a file still being written in hand
        const char* answer;
    } cases[] = {{"during a job", true, "No"}, {"between polls", false, "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyFolders({"watch"});
        first->BevelButton2_Action();
        for (const char* name : {"watch/k1.pdf", "watch/k2.pdf", "watch/k3.pdf"}) WritePdf(name, 20);
        std::ofstream writer;
        if (c.duringAJob) {
            first->Timer1_Action();
            for (int i = 0; i < 10000 && !first->processingJob; ++i) scheduler.RunFor(std::chrono::milliseconds(1));
            ASSERT_TRUE(first->processingJob);
        } else {
            writer.open(scratch.PathOf("watch/k1.pdf"), std::ios::binary | std::ios::app);
            Tick();
            first->dataDirty = true;
        }
        second->BevelButton2_Action();
        std::string whileAsked;
        session.User().AnswerModal(c.duringAJob ? "Stop Job?" : "Save Workflow?", [&](fw::Window& question) {
            writer.close();
            for (int i = 0; i < 8; ++i) Tick();
            whileAsked = Listing("watch");
            fw::ScriptedUser::Press(question, c.answer);
        });
        first->_FileClose_Action();
        EXPECT_EQ(session.User().PendingModalAnswers(), 0);
        EXPECT_EQ(whileAsked, "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf k3-o.pdf k3-seen.pdf");
        EXPECT_EQ(Taken({first, second}), 3) << "an input was taken twice, or not at all";
        first->BevelButton4_Action();
        second->BevelButton4_Action();
        first->dataDirty = false;
        first->curDocCount = second->curDocCount = 0;
    }
    CloseAll({first, second});
}

// Another program instance's job has an input in hand (it holds the input's claim): the window
// passes it over until that instance lets go, and an input still there then is taken. The window
// lets go of each input it had in hand once its job has ended, however it ended.
TEST_F(OneWorkflowManyWindowsTest, AnInputAnotherInstanceHasInHandIsTakenOnlyOnceItLetsGo) {
    SaveWorkflow();
    WritePdf("watch/k1.pdf");
    scratch.WriteFile("watch/bad.pdf", "not a PDF at all");
    test::OtherProcessHold other(ClaimFileOf("watch/k1.pdf"));
    ASSERT_TRUE(other.Holds());
    window->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "bad.pdf.err k1.pdf") << "an input another instance had in hand was taken";
    EXPECT_EQ(window->curDocCount, 1);

    other.LetGo();
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "bad.pdf.err k1-o.pdf k1-seen.pdf");
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.PathOf("run/quillark-claims"))) << "claims left after their jobs";
    for (const char* disposed : {"watch/bad.pdf.err", "watch/k1-seen.pdf"}) {
        fw::FileClaim::Outcome outcome = fw::FileClaim::Outcome::Unavailable;
        int error = 0;
        EXPECT_TRUE(fw::FileClaim::Take(scratch.PathOf("run/quillark-claims"), Item(disposed)->Identity().value(),
                                        outcome, error))
            << disposed << " is still claimed after its job";
    }
    CloseAll({window});
}

// Another instance of the program polls the folder at each moment a file appears in it while the
// window's job runs (its output put in place, its input renamed): it finds nothing to take,
// neither the input the job has in hand, nor its output, nor the input where the job put it;
// with the window's state folder where no file is marked, or with a state folder of its own.
TEST_F(OneWorkflowManyWindowsTest, AnotherInstancePollingAsEachFileAppearsFindsNothingToTake) {
    std::string skipped;  // a case the file system cannot hold: said as the test's skip, after the others ran
    for (const bool ownStateFolder : {false, true}) {
        SCOPED_TRACE(ownStateFolder ? "a state folder of its own" : "the same state folder, no marks");
        if (ownStateFolder && !test::KeepsExtendedAttributes(scratch.Path())) {
            skipped = "a state folder of its own: the scratch folder keeps no extended attributes";
            continue;
        }
        const fw::ExtendedAttribute::UnsupportedForTests noMarks(!ownStateFolder);
        EmptyFolders({"watch"});
        if (ownStateFolder) EmptyFolders({"other-state"});
        SaveWorkflow();
        WritePdf("watch/k1.pdf");
        WrittenOutputs otherInstance(std::make_shared<WrittenOutputsRecord>(workflow->PosixPath()));
        const std::string watched = scratch.PathOf("watch");
        std::vector<std::string> taken;
        std::string appearances;
        // The other instance's hand-over: a file it does not know as the workflow's and holds itself.
        const test::FileAppearanceSpy spy([&](const std::string& appeared) {
            if (appeared.rfind(watched + "/", 0) != 0) return;
            if (ownStateFolder) fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("other-state"));
            appearances += " " + std::filesystem::path(appeared).filename().string();
            for (const auto& entry : std::filesystem::directory_iterator(watched)) {
                if (entry.path().extension() != ".pdf" || !entry.is_regular_file()) continue;
                const fw::FolderItem item(entry.path().string());
                bool firstTime = false;
                if (otherInstance.RefusesAsInput(item, firstTime)) continue;
                bool heldElsewhere = false;
                std::string cannotClaim;
                const auto inHand = otherInstance.HoldInput(item, heldElsewhere, cannotClaim);
                EXPECT_EQ(cannotClaim, "");
                if (heldElsewhere || otherInstance.RefusesAsInput(item, firstTime)) continue;
                taken.push_back(entry.path().filename().string() + " when " +
                                std::filesystem::path(appeared).filename().string() + " appeared");
            }
            fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("state"));
        });
        window->BevelButton2_Action();
        for (int i = 0; i < 8; ++i) Tick();
        ASSERT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf");
        EXPECT_EQ(appearances, " k1-o.pdf k1-seen.pdf") << "the moments were not all seen";
        std::string all;
        for (const std::string& each : taken) all += "\n  " + each;
        EXPECT_TRUE(taken.empty()) << "the other instance would take:" << all;
        window->BevelButton4_Action();
    }
    CloseAll({window});
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A file ready at a poll is taken after the files before it: another instance that noted it as
// its own meanwhile (an input it renamed) keeps it.
TEST_F(OneWorkflowManyWindowsTest, AFileAnotherInstanceNotedWhileEarlierFilesWereTakenIsLeftToIt) {
    SaveWorkflow();
    WritePdf("watch/k1.pdf");
    WritePdf("watch/m1-seen.pdf", 2);
    std::filesystem::last_write_time(scratch.PathOf("watch/m1-seen.pdf"),
                                     std::filesystem::last_write_time(scratch.PathOf("watch/k1.pdf")) +
                                         std::chrono::seconds(1));
    WrittenOutputs otherInstance(std::make_shared<WrittenOutputsRecord>(workflow->PosixPath()));
    const test::FileAppearanceSpy spy([&](const std::string& appeared) {
        if (appeared != scratch.PathOf("watch/k1-seen.pdf")) return;
        otherInstance.RecordDisposedInput(*Item("watch/m1-seen.pdf"));
        EXPECT_TRUE(otherInstance.Keep());
    });
    window->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf m1-seen.pdf") << "another instance's renamed input was taken";
    EXPECT_EQ(window->curDocCount, 1);
    CloseAll({window});
}

// The marks on the files are what another instance goes by, whatever its state folder: one with
// a state folder of its own takes none of the workflow's files, and a restart after 600 jobs that
// renamed their inputs (more than the state file once kept) takes none of the 1,200 files left.
TEST_F(OneWorkflowManyWindowsTest, AnInstanceWithAnotherStateFolderAndARestartAfterManyJobsTakeNone) {
    if (!test::KeepsExtendedAttributes(scratch.PathOf("watch"))) GTEST_SKIP() << "the scratch folder keeps no extended attributes";
    SaveWorkflow();
    constexpr int kJobs = 600;
    for (int job = 0; job < kJobs; ++job) WritePdf("watch/k" + std::to_string(job) + ".pdf");
    window->BevelButton2_Action();
    for (int i = 0; i < 6 && window->curDocCount < kJobs; ++i) Tick();
    ASSERT_EQ(window->curDocCount, kJobs);
    const std::string listing = Listing("watch");
    CloseAll({window});
    window = nullptr;  // nothing of its record is left in the program

    auto restarted = OpenWorkflow();
    restarted->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(restarted->curDocCount, 0) << "files of the earlier jobs were taken after a restart";
    CloseAll({restarted});
    restarted = nullptr;

    std::filesystem::create_directories(scratch.PathOf("other-state"));
    fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("other-state"));
    auto elsewhere = OpenWorkflow();
    elsewhere->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(elsewhere->curDocCount, 0) << "an instance with another state folder took the workflow's files";
    EXPECT_EQ(Listing("watch"), listing) << "the watched folder changed";
    CloseAll({elsewhere});
}

// Another process holds the state file's lock all along: each output is still known at once, to
// this instance and to another one, with no wait for the lock.
TEST_F(OneWorkflowManyWindowsTest, AHeldStateFileLockLetsNoOtherInstanceTakeTheOutputs) {
    if (!test::KeepsExtendedAttributes(scratch.PathOf("watch"))) GTEST_SKIP() << "the scratch folder keeps no extended attributes";
    SaveWorkflow();
    std::filesystem::create_directories(scratch.PathOf("state/quillark"));
    scratch.WriteFile("state/quillark/written-files.lock", "");
    test::OtherProcessHold stateFileHeld(scratch.PathOf("state/quillark/written-files.lock"));
    ASSERT_TRUE(stateFileHeld.Holds());
    for (const char* name : {"watch/k1.pdf", "watch/k2.pdf"}) WritePdf(name);
    window->BevelButton2_Action();
    for (int i = 0; i < 6; ++i) Tick();
    ASSERT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf");
    EXPECT_EQ(window->curDocCount, 2);
    WrittenOutputs otherInstance(std::make_shared<WrittenOutputsRecord>(workflow->PosixPath()));
    for (const char* name : {"watch/k1-o.pdf", "watch/k1-seen.pdf", "watch/k2-o.pdf", "watch/k2-seen.pdf"}) {
        bool firstTime = false;
        EXPECT_TRUE(otherInstance.RefusesAsInput(*Item(name), firstTime)) << name << " would be taken by another instance";
    }
    CloseAll({window});
}

// A state file that does not read as one (another format, a damaged line, a last line cut short)
// is said once in the log and kept aside as written-files-2.bad; what of it reads is still known.
TEST_F(OneWorkflowManyWindowsTest, ADamagedStateFileIsSaidOnceAndKeptAside) {
    const fw::ExtendedAttribute::UnsupportedForTests stateFileOnly;
    SaveWorkflow();
    CloseAll({window});
    window = nullptr;  // each case a restart: nothing known but what the state file says
    const struct {
        const char* name;
        const char* header;
        const char* after;
        bool salvaged;
    } cases[] = {
        {"another format", "quillark written files 9\n", "", false},
        {"a damaged line", "quillark written files 1\n", "o 1 2 three 4 /x.pdf\n", true},
        {"a last line cut short", "quillark written files 1\n", "o 1 2 3", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (const char* made : {"watch/k1-o.pdf", "watch/k1-seen.pdf", "watch/m1-o-o.pdf", "watch/m1-o-seen.pdf"})
            std::filesystem::remove(scratch.PathOf(made));
        std::filesystem::remove_all(scratch.PathOf("state/quillark"));
        std::filesystem::create_directories(scratch.PathOf("state/quillark"));
        std::filesystem::remove(scratch.PathOf("log.txt"));
        // An output of the workflow's that the file names before its damage.
        WritePdf("watch/m1-o.pdf");
        const auto identity = Item("watch/m1-o.pdf")->Identity();
        ASSERT_TRUE(identity);
        const std::string text = each.header + ("workflow " + workflow->PosixPath() + "\no " +
                                                std::to_string(identity->device) + " " + std::to_string(identity->inode) +
                                                " " + std::to_string(identity->length) + " " +
                                                std::to_string(identity->writtenNanoseconds) + " " +
                                                scratch.PathOf("watch/m1-o.pdf") + "\n") +
                                 each.after;
        scratch.WriteFile("state/quillark/written-files-2", text);
        auto opened = OpenWorkflow();
        WritePdf("watch/k1.pdf");
        opened->BevelButton2_Action();
        for (int i = 0; i < 4; ++i) Tick();
        ASSERT_TRUE(Exists("state/quillark/written-files-2.bad")) << "not kept aside";
        EXPECT_EQ(scratch.ReadFile("state/quillark/written-files-2.bad"), text) << "not kept aside as it was";
        int said = 0;
        for (const std::string& line : LogLines()) said += line.find("written-files") != std::string::npos ? 1 : 0;
        EXPECT_EQ(said, 1) << "the damaged state file was not said once";
        EXPECT_EQ(opened->curDocCount, each.salvaged ? 1 : 2) << "what of the damaged file reads was not kept";
        CloseAll({opened});
    }
}

// A runtime folder where claims cannot be made (a file stands in its way): the inputs are claimed
// in the state folder instead, the log says so once for the watched folder, and each input is
// taken once by the two windows.
TEST_F(OneWorkflowManyWindowsTest, ClaimsThatCannotBeMadeInTheRuntimeFolderAreSaidOnceAndMadeInTheStateFolder) {
    scratch.WriteFile("run/quillark-claims", "a file where the claims folder belongs");
    SaveWorkflow();
    const fw::Ref<WorkflowWindow> first = window, second = OpenWorkflow();
    for (const char* name : {"watch/k1.pdf", "watch/k2.pdf", "watch/k3.pdf"}) WritePdf(name);
    first->BevelButton2_Action();
    second->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf k3-o.pdf k3-seen.pdf");
    EXPECT_EQ(Taken({first, second}), 3);
    int said = 0;
    for (const std::string& line : LogLines()) said += line.find("cannot be claimed") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1) << "not said once for the watched folder";
    EXPECT_TRUE(std::filesystem::is_directory(scratch.PathOf("state/quillark/claims")));
    CloseAll({first, second});
}

// The job reads its input while another process may lock it: no lock of this program's is ever
// on an input (on SMB mounts it would refuse the job's own reads).
TEST_F(OneWorkflowManyWindowsTest, NoInputIsLockedWhileItsJobRuns) {
    SaveWorkflow();
    WritePdf("watch/k1.pdf");
    bool lockable = false;
    const test::FileAppearanceSpy spy([&](const std::string& appeared) {
        if (appeared != scratch.PathOf("watch/k1-o.pdf")) return;
        test::OtherProcessHold other(scratch.PathOf("watch/k1.pdf"));
        lockable = other.Holds();
    });
    window->BevelButton2_Action();
    for (int i = 0; i < 4; ++i) Tick();
    ASSERT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf");
    EXPECT_TRUE(lockable) << "the input was locked by the job";
    CloseAll({window});
}

}  // namespace
}  // namespace quillark
