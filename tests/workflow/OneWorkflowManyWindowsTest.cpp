// Several windows of one workflow file in one program, whose destination is their own watched
// folder: each takes the others' outputs and renamed inputs as its own, each input is taken once,
// and a restart after all of them takes none of their files.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/SpecialFolder.h"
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
    static void CloseAll(const std::vector<fw::Ref<WorkflowWindow>>& windows) {
        for (const auto& each : windows) {
            each->BevelButton4_Action();
            each->dataDirty = false;
            each->Close();
        }
    }
    static int Taken(const std::vector<fw::Ref<WorkflowWindow>>& windows) {
        int taken = 0;
        for (const auto& each : windows) taken += each->curDocCount;
        return taken;
    }

    fw::Ref<fw::FolderItem> workflow = Item("flow.pwf");
};

TEST_F(OneWorkflowManyWindowsTest, EachInputIsTakenOnceAndARestartTakesNoneOfTheirFiles) {
    SaveWorkflow();
    const std::vector<fw::Ref<WorkflowWindow>> windows = {window, OpenWorkflow()};
    WritePdf("watch/k1.pdf");
    WritePdf("watch/k2.pdf");
    for (const auto& each : windows) each->BevelButton2_Action();
    for (int i = 0; i < 12; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf")
        << "a window took another's output or an input twice";
    EXPECT_EQ(Taken(windows), 2);
    EXPECT_EQ(windows[0]->curDocCount, 1) << "the second input waits for no window";
    CloseAll(windows);

    const std::vector<fw::Ref<WorkflowWindow>> restarted = {OpenWorkflow(), OpenWorkflow()};
    for (const auto& each : restarted) each->BevelButton2_Action();
    for (int i = 0; i < 8; ++i) Tick();
    EXPECT_EQ(Listing("watch"), "k1-o.pdf k1-seen.pdf k2-o.pdf k2-seen.pdf")
        << "a file of an earlier window was taken after the restart";
    EXPECT_EQ(Taken(restarted), 0);
    CloseAll(restarted);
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

}  // namespace
}  // namespace quillark
