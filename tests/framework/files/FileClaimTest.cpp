// A claim on a file: one holder at a time, in one process or two, following the file through a
// rename; the claimed file itself never locked, never looking written to a folder watch; a claim
// of a process that ended counts for nothing; a claims folder that cannot be used is said.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "framework/files/FileClaim.h"
#include "framework/files/InotifyFolderWatch.h"
#include "support/OtherProcessHold.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using Outcome = fw::FileClaim::Outcome;

class FileClaimTest : public ::testing::Test {
protected:
    FileClaimTest() {
        std::filesystem::create_directories(scratch.PathOf("w"));
        scratch.WriteFile("w/a.pdf", "input");
    }
    fw::FolderItem::FileIdentity IdentityOf(const std::string& name) const {
        return fw::FolderItem(scratch.PathOf(name)).Identity().value_or(fw::FolderItem::FileIdentity{});
    }
    std::unique_ptr<fw::FileClaim> Claim(const std::string& name, Outcome& outcome) const {
        int error = 0;
        return fw::FileClaim::Take(claims, IdentityOf(name), outcome, error);
    }
    ScratchFolder scratch;
    const std::string claims = scratch.PathOf("claims");
};

TEST_F(FileClaimTest, OneHolderAtATimeFollowingTheFileAndNeverALockOnIt) {
    fw::InotifyFolderWatch watch(scratch.PathOf("w"), false);
    ASSERT_TRUE(watch.Active());
    Outcome outcome = Outcome::Unavailable;
    auto held = Claim("w/a.pdf", outcome);
    ASSERT_TRUE(held);
    EXPECT_EQ(outcome, Outcome::Held);
    EXPECT_FALSE(Claim("w/a.pdf", outcome)) << "a second claim in the same process";
    EXPECT_EQ(outcome, Outcome::HeldElsewhere);

    OtherProcessHold lockOnTheFile(scratch.PathOf("w/a.pdf"));
    EXPECT_TRUE(lockOnTheFile.Holds()) << "the claimed file itself is locked";
    lockOnTheFile.LetGo();
    EXPECT_TRUE(watch.TakeNotices().empty()) << "claiming the file made it look written";

    std::filesystem::rename(scratch.PathOf("w/a.pdf"), scratch.PathOf("w/a-seen.pdf"));
    EXPECT_FALSE(Claim("w/a-seen.pdf", outcome)) << "the claim did not follow the file through its rename";
    EXPECT_EQ(outcome, Outcome::HeldElsewhere);
    held.reset();
    EXPECT_TRUE(std::filesystem::is_empty(claims)) << "the claim file stayed";
    EXPECT_TRUE(Claim("w/a-seen.pdf", outcome)) << "not free once let go";
    EXPECT_EQ(scratch.ReadFile("w/a-seen.pdf"), "input");
}

// Another process's claim: the file is its while it lives; the claim file it leaves when it ends
// without letting go counts for nothing.
TEST_F(FileClaimTest, AnotherProcesssClaimHoldsWhileItLives) {
    std::filesystem::create_directories(claims);
    const std::string claimFile = fw::FileClaim::ClaimFilePath(claims, IdentityOf("w/a.pdf"));
    scratch.WriteFile("claims/" + std::filesystem::path(claimFile).filename().string(), "");
    OtherProcessHold other(claimFile);
    ASSERT_TRUE(other.Holds());
    Outcome outcome = Outcome::Unavailable;
    EXPECT_FALSE(Claim("w/a.pdf", outcome));
    EXPECT_EQ(outcome, Outcome::HeldElsewhere) << "another process's claim was not seen";
    other.LetGo();
    ASSERT_TRUE(std::filesystem::exists(claimFile)) << "the ended process's claim file should still lie there";
    EXPECT_TRUE(Claim("w/a.pdf", outcome)) << "the claim of an ended process still counts";
    EXPECT_EQ(outcome, Outcome::Held);
}

TEST_F(FileClaimTest, AClaimsFolderThatCannotBeUsedIsSaid) {
    scratch.WriteFile("claims", "a file where the folder belongs");
    Outcome outcome = Outcome::Held;
    int error = 0;
    EXPECT_FALSE(fw::FileClaim::Take(claims, IdentityOf("w/a.pdf"), outcome, error));
    EXPECT_EQ(outcome, Outcome::Unavailable);
    EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace quillark::test
