// Another program that watches the same folder is killed while it deletes an input it has set
// aside: the window that goes on watching puts the input back within a poll or two, as a start
// would, with the same log line, and takes it; what a running process has under a private name
// stays its own.
#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "framework/files/PrivateName.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

void KillWhenSetAside(fw::FileMover::Step step) {
    if (step == fw::FileMover::Step::SetAside) ::kill(::getpid(), SIGKILL);
}

// The other program: deletes the file as its job's end does, and is killed once it has set the
// file aside. True when it was.
bool OtherProgramKilledDeleting(const std::string& posixPath) {
    const auto expected = fw::FolderItem(posixPath).Identity();
    if (!expected) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        fw::FileMover::SetStepHookForTests(&KillWhenSetAside);
        fw::FolderItem(posixPath).DeleteIfSame(*expected);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class PrivateLeftoversWhileWatchingTest : public test::WorkflowRunTest {};

TEST_F(PrivateLeftoversWhileWatchingTest, AnInputAnotherProgramLeftSetAsideIsPutBackWithinTwoPollsAndTaken) {
    EmptyFolders({"watch", "out"});
    WatchFolder("Delete input file");
    window->ListBox2->SetBooleanProperty("recursefldr", true);
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    Tick();
    // A running process's (this one's) is its own to finish, whatever the polls.
    const std::string busy = fw::PrivateName::For(fw::PrivateName::Kind::SetAside, "busy.pdf");
    WritePdf("watch/sub/" + busy);
    WritePdf("watch/sub/a.pdf");
    ASSERT_TRUE(OtherProgramKilledDeleting(scratch.PathOf("watch/sub/a.pdf")));
    ASSERT_EQ(Listing("watch").find("sub/.quillark-"), 4u) << Listing("watch");
    ASSERT_FALSE(Exists("watch/sub/a.pdf"));

    for (int poll = 0; poll < 2 && !Exists("watch/sub/a.pdf"); ++poll) Tick();
    ASSERT_TRUE(Exists("watch/sub/a.pdf")) << "still hidden: " << Listing("watch");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u) << scratch.ReadFile("log.txt");
    EXPECT_EQ(lines[0].rfind("a.pdf: was left as '.quillark-", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("' in " + scratch.PathOf("watch/sub") +
                            " by a Quillark program that ended; it was put back under its name."),
              std::string::npos)
        << lines[0];

    for (int poll = 0; poll < 6; ++poll) Tick();
    EXPECT_EQ(Listing("out"), "a.pdf");
    EXPECT_EQ(Listing("watch"), "sub sub/" + busy);
    EXPECT_EQ(LogLines().size(), 1u) << scratch.ReadFile("log.txt");
}

}  // namespace
}  // namespace quillark
