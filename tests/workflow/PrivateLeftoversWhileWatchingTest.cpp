// Another program that watches the same folder is killed while it deletes an input it has set
// aside: the window that goes on watching puts the input back within a poll or two, as a start
// would, with the same log line, and takes it; what a running process has under a private name
// stays its own.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "framework/files/PrivateName.h"
#include "support/KilledAtStep.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

using fw::FileMover;

// 230 bytes, a character of two bytes among them: too long for a private name, so it is set
// aside whole in a private folder.
const std::string kLongName = std::string(200, 'n') + "\xc3\xa9" + std::string(24, 'e') + ".pdf";

struct KilledCase {
    const char* name;
    std::string input;
    FileMover::Step step;
    enum class Line { PutBack, EmptyFolderRemoved } line;
    bool inputStays;  // else it was gone before the kill
};

// The case's name, not its bytes, in a failure's title.
void PrintTo(const KilledCase& c, std::ostream* out) { *out << c.name; }

class PrivateLeftoversWhileWatchingTest : public test::WorkflowRunTest,
                                          public testing::WithParamInterface<KilledCase> {
protected:
    // What the other program left in watch/sub; "" once it is gone.
    std::string Leftover(const std::vector<std::string>& ownNames) const {
        for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf("watch/sub"))) {
            const std::string name = entry.path().filename().string();
            if (fw::PrivateName::IsPrivate(name) && std::find(ownNames.begin(), ownNames.end(), name) == ownNames.end())
                return name;
        }
        return "";
    }
};

TEST_P(PrivateLeftoversWhileWatchingTest, WhatAProgramKilledDeletingAnInputLeftIsPutRightWithinTwoPolls) {
    const KilledCase& c = GetParam();
    EmptyFolders({"watch", "out"});
    WatchFolder("Delete input file");
    window->ListBox2->SetBooleanProperty("recursefldr", true);
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    Tick();
    WritePdf("watch/sub/" + c.input);
    const std::string inputPath = scratch.PathOf("watch/sub/" + c.input);
    const auto expected = fw::FolderItem(inputPath).Identity();
    ASSERT_TRUE(expected);
    // The other program deletes the input as its job's end does.
    ASSERT_TRUE(test::KilledAt(c.step, [&] { fw::FolderItem(inputPath).DeleteIfSame(*expected); }));
    const std::string leftover = Leftover({});
    ASSERT_FALSE(leftover.empty()) << Listing("watch");
    ASSERT_EQ(Exists("watch/sub/" + c.input), c.step == FileMover::Step::AsideFolderMade) << Listing("watch");

    // A running process's (this one's) are its own to finish, whatever the polls: a file under a
    // private name, and a private folder holding a long name.
    const std::string busy = fw::PrivateName::For(fw::PrivateName::Kind::SetAside, "busy.pdf");
    const std::string busyFolder = fw::PrivateName::For(fw::PrivateName::Kind::SetAside, kLongName);
    WritePdf("watch/sub/" + busy);
    WritePdf("watch/sub/" + busyFolder + "/" + kLongName);
    const std::vector<std::string> busyNames = {busy, busyFolder};

    for (int poll = 0; poll < 2 && !Leftover(busyNames).empty(); ++poll) Tick();
    ASSERT_EQ(Leftover(busyNames), "") << "still there after two polls: " << Listing("watch");
    // Back under its whole name, or already taken from there.
    EXPECT_TRUE(!c.inputStays || Exists("watch/sub/" + c.input) || Listing("out") == c.input) << Listing("watch");
    const std::string in = "'" + leftover + "' in " + scratch.PathOf("watch/sub");
    const std::string line =
        c.line == KilledCase::Line::EmptyFolderRemoved
            ? leftover + ": an empty working folder, " + in + ", left by a Quillark program that ended, was removed."
            : c.input + ": was left " + (c.input == kLongName ? "in the folder " : "as ") + in +
                  " by a Quillark program that ended; it was put back under its name.";
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u) << scratch.ReadFile("log.txt");
    EXPECT_EQ(lines[0], line);

    for (int poll = 0; poll < 6; ++poll) Tick();
    EXPECT_EQ(Listing("out"), c.inputStays ? c.input : "");
    std::vector<std::string> left = {"sub", "sub/" + busy, "sub/" + busyFolder, "sub/" + busyFolder + "/" + kLongName};
    std::sort(left.begin(), left.end());
    std::string all;
    for (const std::string& name : left) all += (all.empty() ? "" : " ") + name;
    EXPECT_EQ(Listing("watch"), all);
    lines = LogLines();
    EXPECT_EQ(lines.size(), 1u) << scratch.ReadFile("log.txt");
}

INSTANTIATE_TEST_SUITE_P(
    KilledAtEachStep, PrivateLeftoversWhileWatchingTest,
    testing::Values(
        KilledCase{"AShortNameSetAside", "a.pdf", FileMover::Step::SetAside, KilledCase::Line::PutBack, true},
        KilledCase{"ALongNamesPrivateFolderMade", kLongName, FileMover::Step::AsideFolderMade,
                   KilledCase::Line::EmptyFolderRemoved, true},
        KilledCase{"ALongNameSetAsideInItsFolder", kLongName, FileMover::Step::SetAside, KilledCase::Line::PutBack, true},
        KilledCase{"ALongNameDeletedItsFolderLeft", kLongName, FileMover::Step::AsideDeleted,
                   KilledCase::Line::EmptyFolderRemoved, false}),
    [](const testing::TestParamInfo<KilledCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillark
