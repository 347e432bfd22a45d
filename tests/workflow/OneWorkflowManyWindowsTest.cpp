// Several windows of one workflow file, in one program or in two, whose destination is their own
// watched folder: each takes the others' outputs and renamed inputs as its own, each input is
// taken once, and a restart after all of them takes none of their files.
#include <filesystem>
#include <fstream>
#include <string>
#include <initializer_list>

#include <gtest/gtest.h>

#include "framework/files/SpecialFolder.h"
#include "jobs/WrittenOutputsRecord.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

class OneWorkflowManyWindowsTest : public test::WorkflowRunTest {
protected:
    OneWorkflowManyWindowsTest() {
        std::filesystem::create_directories(scratch.PathOf("state"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("state"));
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

}  // namespace
}  // namespace quillark
