// Moves across file systems and identity-checked deletes killed part way: the user's file stays
// under its own name, or under a private name that says whose it was and what it was called.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "framework/files/PrivateName.h"
#include "support/OtherFileSystem.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FolderItem;
using quillark::test::OtherFileSystemAt;
using quillark::test::PatternBytes;

// A child killed by the system once it writes past a file size, as kill -9 would end it: the copy
// is cut where it was, with no chance to tidy up.
TEST(FileMoverTest, AMoveAcrossFileSystemsKilledDuringItsCopyLeavesTheInputUnderItsNameAndNoCutCopyUnderIt) {
    quillark::test::ScratchFolder here;
    if (!OtherFileSystemAt(here.Path(), "/dev/shm")) GTEST_SKIP() << "/dev/shm is not another writable file system here";
    quillark::test::ScratchFolder there("/dev/shm");
    const std::string bytes = PatternBytes(4 << 20);
    here.WriteFile("a.pdf", bytes);
    const auto expected = FolderItem(here.PathOf("a.pdf")).Identity();
    ASSERT_TRUE(expected);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FolderItem(here.PathOf("a.pdf")).MoveFileToIfSame(fw::FolderItem::FromPosixPath(there.PathOf("a.pdf")), *expected);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy was not cut";
    EXPECT_EQ(here.Listing(), "a.pdf") << "the input was hidden";
    EXPECT_EQ(here.ReadFile("a.pdf"), bytes);
    EXPECT_FALSE(FolderItem(there.PathOf("a.pdf")).Exists()) << "a cut copy took the input's name";
    for (const auto& entry : std::filesystem::directory_iterator(there.Path()))
        EXPECT_TRUE(fw::PrivateName::IsPrivate(entry.path().filename().string())) << entry.path();
}

// Between the look and the set-aside the input was rewritten, and while it lay aside a third file
// took its name: the one set aside cannot go back, and the caller hears where it lies.
std::string raceFolder;

void RewriteAndTakeTheName(fw::FileMover::Step step) {
    if (step != fw::FileMover::Step::SetAside) return;
    for (const auto& entry : std::filesystem::directory_iterator(raceFolder)) {
        if (entry.path().filename().string().rfind(".quillark-", 0) != 0) continue;
        std::ofstream(entry.path(), std::ios::app) << " and rewritten";
    }
    std::ofstream(raceFolder + "/a.pdf") << "third";
}

TEST(FileMoverTest, AFileThatCannotGoBackToItsNameIsSaidToBeDisplacedAndNothingIsReplaced) {
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting ? "delete" : "move across file systems");
        quillark::test::ScratchFolder here;
        if (!deleting && !OtherFileSystemAt(here.Path(), "/dev/shm")) continue;
        quillark::test::ScratchFolder there(deleting ? here.Path() : std::string("/dev/shm"));
        raceFolder = here.Path();
        here.WriteFile("a.pdf", "read");
        FolderItem input(here.PathOf("a.pdf"));
        const auto expected = input.Identity();
        ASSERT_TRUE(expected);
        fw::FileMover::SetStepHookForTests(&RewriteAndTakeTheName);
        // Across file systems the set-aside comes after the copy: this time the file read is
        // moved, and the file that lies aside is the rewritten one.
        const bool done = deleting ? input.DeleteIfSame(*expected)
                                   : input.MoveFileToIfSame(FolderItem::FromPosixPath(there.PathOf("a.pdf")), *expected);
        fw::FileMover::SetStepHookForTests(nullptr);
        EXPECT_EQ(done, !deleting);
        if (deleting) {
            EXPECT_EQ(input.LastErrorCode(), FolderItem::kAnotherFile);
        } else {
            EXPECT_EQ(there.ReadFile("a.pdf"), "read");
        }
        ASSERT_FALSE(input.DisplacedPath().empty());
        EXPECT_EQ(input.DisplacedPath().rfind(here.PathOf(".quillark-"), 0), 0u) << input.DisplacedPath();
        EXPECT_EQ(here.ReadFile("a.pdf"), "third");
        std::ifstream displaced(input.DisplacedPath());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(displaced), std::istreambuf_iterator<char>()),
                  "read and rewritten");
    }
}

}  // namespace
