// The lock file: one holder at a time, also within one process, and free again once let go. A
// file in hand: held by one process at a time, seen by another process, and never looking written
// to a folder watch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "framework/files/FileLock.h"
#include "framework/files/InotifyFolderWatch.h"
#include "support/OtherProcessHold.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

TEST(FileLockTest, OneHolderAtATimeAndFreeOnceLetGo) {
    ScratchFolder scratch;
    const std::string path = scratch.PathOf("state.lock");
    constexpr std::chrono::milliseconds kNoWait{0};
    auto held = fw::FileLock::Acquire(path, kNoWait);
    ASSERT_TRUE(held) << "the lock file is made when missing";
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_FALSE(fw::FileLock::Acquire(path, kNoWait)) << "a second holder while the first holds it";
    held.reset();
    EXPECT_TRUE(fw::FileLock::Acquire(path, kNoWait));
    EXPECT_FALSE(fw::FileLock::Acquire(scratch.PathOf("missing/state.lock"), kNoWait)) << "no folder to make it in";
}

TEST(FileLockTest, AFileInHandIsHeldByOneProcessAtATimeAndLooksUnwritten) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.PathOf("w"));
    scratch.WriteFile("w/a.pdf", "input");
    const std::string path = scratch.PathOf("w/a.pdf");
    fw::InotifyFolderWatch watch(scratch.PathOf("w"), false);
    ASSERT_TRUE(watch.Active());

    OtherProcessHold other(path);
    ASSERT_TRUE(other.Holds());
    bool elsewhere = false;
    EXPECT_FALSE(fw::FileLock::TryHold(path, elsewhere));
    EXPECT_TRUE(elsewhere) << "another process's hold was not seen";
    other.LetGo();

    auto held = fw::FileLock::TryHold(path, elsewhere);
    EXPECT_TRUE(held) << "not free once the holder is gone";
    EXPECT_FALSE(elsewhere);
    EXPECT_FALSE(fw::FileLock::TryHold(path, elsewhere)) << "a second hold in the same process";
    EXPECT_TRUE(elsewhere);
    held.reset();
    EXPECT_TRUE(watch.TakeNotices().empty()) << "holding the file made it look written";
    EXPECT_EQ(scratch.ReadFile("w/a.pdf"), "input");

    EXPECT_FALSE(fw::FileLock::TryHold(scratch.PathOf("w/gone.pdf"), elsewhere));
    EXPECT_FALSE(elsewhere) << "a missing file is no one's";
}

}  // namespace
}  // namespace quillark::test
