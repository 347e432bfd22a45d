// The lock file: one holder at a time, also within one process, and free again once let go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "framework/files/FileLock.h"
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

}  // namespace
}  // namespace quillark::test
