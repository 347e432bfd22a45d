// A file whose name is too long for a private name is set aside under its whole name, in a
// private folder: a kill at any step leaves what the next start puts back under exactly that name.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "shared/PrivateLeftovers.h"
#include "support/KilledAtStep.h"
#include "support/OtherFileSystem.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using fw::FileMover;
using fw::FolderItem;

// Collects every line Recover reports for one folder, this time with below set to true.
std::vector<std::string> Recover(const std::string& folder) {
    std::vector<std::string> lines;
    PrivateLeftovers::Recover(folder, /*below*/ true, [&](const fw::String& line) { lines.push_back(line); });
    return lines;
}

// 230 bytes, a character of two bytes among them.
const std::string kLongName = std::string(200, 'n') + "\xc3\xa9" + std::string(24, 'e') + ".pdf";

// DeleteIfSame is interrupted at each step where the private folder or its content is in a given
// state. Each case gives whether the file survives, and the phrase the single line from the next
// Recover must hold.
TEST(LongNameLeftoversTest, ADeleteKilledAtEachStepLeavesTheWholeNameForTheNextStart) {
    const struct {
        const char* why;
        FileMover::Step step;
        bool fileStays;         // else it was deleted before the kill
        const char* lineHolds;  // the one line the next start writes
    } cases[] = {
        {"its private folder made", FileMover::Step::AsideFolderMade, true, "an empty working folder"},
        {"set aside in it", FileMover::Step::SetAside, true, "it was put back under its name."},
        {"deleted, the folder still there", FileMover::Step::AsideDeleted, false, "an empty working folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchFolder in;
        in.WriteFile(kLongName, "kept");
        const auto expected = FolderItem(in.PathOf(kLongName)).Identity();
        ASSERT_TRUE(expected);
        ASSERT_TRUE(KilledAt(c.step, [&] { FileMover::DeleteIfSame(in.PathOf(kLongName), *expected); }));
        const std::vector<std::string> lines = Recover(in.Path());
        ASSERT_EQ(lines.size(), 1u) << in.Listing();
        EXPECT_NE(lines[0].find(c.lineHolds), std::string::npos) << lines[0];
        // Killed after the delete, only an empty private folder was left, and Recover removes it,
        // so the folder ends up empty.
        EXPECT_EQ(in.Listing(), c.fileStays ? kLongName : "");
        if (c.fileStays) {
            EXPECT_EQ(in.ReadFile(kLongName), "kept");
        }
        // Once a folder has been put right, a second Recover finds nothing to report.
        EXPECT_TRUE(Recover(in.Path()).empty());
    }
}

TEST(LongNameLeftoversTest, AMoveAcrossFileSystemsKilledOnceTheInputIsSetAsideGivesItBackWhole) {
    ScratchFolder in;
    if (!OtherFileSystemAt(in.Path(), "/dev/shm")) GTEST_SKIP() << "/dev/shm is not another writable file system here";
    ScratchFolder there("/dev/shm");
    in.WriteFile(kLongName, "the input");
    const auto expected = FolderItem(in.PathOf(kLongName)).Identity();
    ASSERT_TRUE(expected);
    ASSERT_TRUE(KilledAt(FileMover::Step::SetAside,
                         [&] { FileMover::MoveIfSame(in.PathOf(kLongName), there.PathOf(kLongName), *expected); }));
    // Killed once the input is set aside, the destination already holds the file, and Recover puts
    // the input back too, so the file ends up in both folders.
    EXPECT_EQ(there.Listing(), kLongName);
    const std::vector<std::string> lines = Recover(in.Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(kLongName + ": was left in the folder '.quillark-", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("it was put back under its name."), std::string::npos) << lines[0];
    EXPECT_EQ(in.Listing(), kLongName);
    EXPECT_EQ(in.ReadFile(kLongName), "the input");
}

// A file-scope variable, because the step hook is a plain function pointer and cannot capture the
// folder.
std::string raceFolder;

// The file, once in its private folder, proves rewritten, and a third file takes its name.
void RewriteAndTakeTheName(FileMover::Step step) {
    // Acts only at SetAside. It appends to each regular file below the folder, which includes the
    // set-aside file in its private folder, so that file no longer matches its identity. It then
    // creates a new file under the long name.
    if (step != FileMover::Step::SetAside) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(raceFolder))
        if (entry.is_regular_file()) std::ofstream(entry.path(), std::ios::app) << " rewritten";
    std::ofstream(raceFolder + "/" + kLongName) << "third";
}

TEST(LongNameLeftoversTest, AFileThatTookTheNameAndCannotGoBackLeavesItsPrivateFolderWhenPutBack) {
    ScratchFolder in;
    raceFolder = in.Path();
    in.WriteFile(kLongName, "kept");
    const auto expected = FolderItem(in.PathOf(kLongName)).Identity();
    ASSERT_TRUE(expected);
    std::string displaced;
    FileMover::SetStepHookForTests(&RewriteAndTakeTheName);
    // The changed file makes DeleteIfSame refuse with kAnotherFile. It reports the displaced
    // file's path inside its private folder.
    EXPECT_EQ(FileMover::DeleteIfSame(in.PathOf(kLongName), *expected, &displaced), FileMover::kAnotherFile);
    FileMover::SetStepHookForTests(nullptr);
    ASSERT_EQ(displaced.rfind(in.Path() + "/.quillark-", 0), 0u) << displaced;
    // The long name is taken by the third file, so PutBack gives the displaced file the next free
    // name, with " 2" before ".pdf".
    const fw::String putAs = PrivateLeftovers::PutBack(displaced, FolderItem(in.Path()), kLongName);
    const std::string second = std::string(200, 'n') + "\xc3\xa9" + std::string(24, 'e') + " 2.pdf";
    EXPECT_EQ(std::string(putAs), second);
    // Only the two files are listed, so putting the file back also removed its private folder.
    EXPECT_EQ(in.Listing(), second + " " + kLongName);
    EXPECT_EQ(in.ReadFile(second), "kept rewritten");
}

}  // namespace
}  // namespace quillark::test
