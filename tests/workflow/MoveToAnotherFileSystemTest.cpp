// "Move to" a folder of another file system inside the watched tree, subfolders watched: a watch
// killed once the input's copy has its name there, before the input went, is run again. The copy
// is the workflow's moved input and is never taken; the input left under its name is taken once.
// The other file system is a tmpfs mounted in a mount namespace of the test's own, in a child
// process that runs the test's other half.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/ExtendedAttribute.h"
#include "framework/files/FileMover.h"
#include "framework/files/SpecialFolder.h"
#include "support/OtherFileSystem.h"
#include "support/TestChild.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

constexpr const char* kChildVariable = "QUILLARK_MOVE_CHILD";
constexpr int kCannotMount = 77;

// A mount namespace of this process's own, where a tmpfs lies at `folder`.
bool TmpfsOfItsOwnAt(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not allowed as this user: in a user namespace of its own, as its root.
        const std::string uid = "0 " + std::to_string(::getuid()) + " 1";
        const std::string gid = "0 " + std::to_string(::getgid()) + " 1";
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid;
        std::ofstream("/proc/self/gid_map") << gid;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m") == 0;
}

void KillWhenTheCopyHasItsName(fw::FileMover::Step step) {
    if (step == fw::FileMover::Step::CopyInPlace) ::kill(::getpid(), SIGKILL);
}

class MoveToAnotherFileSystemChild : public test::WorkflowRunTest {
protected:
    MoveToAnotherFileSystemChild() {
        std::filesystem::create_directories(scratch.PathOf("state"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, Item("state"));
    }
    ~MoveToAnotherFileSystemChild() override { fw::SpecialFolder::ResetForTests(); }
};

TEST_F(MoveToAnotherFileSystemChild, TheCopyOfAKilledMoveIsNeverTaken) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of the test below";
    const std::string done = scratch.PathOf("watch/Done");
    std::filesystem::create_directories(done);
    if (!TmpfsOfItsOwnAt(done) || !test::OtherFileSystemAt(scratch.PathOf("watch"), done)) {
        std::cout << "no mount namespace of its own here\n";
        std::_Exit(kCannotMount);
    }
    fw::Ref<fw::FolderItem> workflow = Item("flow.pwf");
    for (const bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "marked on the file" : "noted in the state file");
        const fw::ExtendedAttribute::UnsupportedForTests noMarks(!marks);
        for (const auto& entry : std::filesystem::directory_iterator(done)) std::filesystem::remove_all(entry.path());
        std::filesystem::remove(scratch.PathOf("watch/a.pdf"));
        EmptyFolders({"out", "state"});
        window = fw::Window::Create<WorkflowWindow>();
        WatchFolder("Move input file");
        window->ListBox2->SetBooleanProperty("recursefldr", true);
        window->inputDisposition = Colon(done, true);
        ASSERT_TRUE(window->SaveWorkflow(workflow));
        window->dataDirty = false;
        WritePdf("watch/a.pdf");

        const pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            fw::FileMover::SetStepHookForTests(&KillWhenTheCopyHasItsName);
            window->BevelButton2_Action();
            for (int i = 0; i < 8; ++i) Tick();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the move was not killed";
        ASSERT_EQ(Listing("watch"), "Done Done/a.pdf a.pdf");
        scratch.WriteFile("log.txt", "");

        auto restarted = fw::Window::Create<WorkflowWindow>();
        ASSERT_TRUE(restarted->LoadWorkflow(workflow));
        restarted->BevelButton2_Action();
        for (int i = 0; i < 8; ++i) Tick();
        EXPECT_EQ(restarted->curDocCount, 1) << scratch.ReadFile("log.txt");
        EXPECT_EQ(Listing("watch"), "Done Done/a 2.pdf Done/a.pdf");
        for (const std::string& line : LogLines()) {
            EXPECT_EQ(line.find("already lies in"), std::string::npos) << line;
            EXPECT_EQ(line.find("was not renamed, moved or deleted"), std::string::npos) << line;
        }
        for (const fw::Ref<WorkflowWindow>& each : {restarted, window}) {
            each->BevelButton4_Action();
            each->dataDirty = false;
            each->Close();
        }
    }
}

class MoveToAnotherFileSystemTest : public ::testing::Test {};

TEST_F(MoveToAnotherFileSystemTest, TheCopyOfAMoveKilledBeforeTheInputWentIsNotTakenAfterARestart) {
    const int code = test::RunTestChild("MoveToAnotherFileSystemChild.*", kChildVariable);
    ASSERT_NE(code, -1) << "the child did not end by itself";
    if (code == kCannotMount) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(code, 0) << "the child's test failed (its output is above)";
}

}  // namespace
}  // namespace quillark
