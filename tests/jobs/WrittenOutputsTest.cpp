// A window's memory of its outputs: which run wrote a file, files changed since they were
// written, the one-time refusal of an output as an input, and the bound on what is kept; and
// the windows of one workflow sharing one record: their runs, and the inputs each has in hand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "jobs/WrittenOutputs.h"
#include "jobs/WrittenOutputsRecord.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using Origin = WrittenOutputs::Origin;

class WrittenOutputsTest : public ::testing::Test {
protected:
    fw::FolderItem Write(const std::string& name, const std::string& bytes = "output") {
        scratch.WriteFile(name, bytes);
        return fw::FolderItem(scratch.PathOf(name));
    }
    ScratchFolder scratch;
    WrittenOutputs outputs;
};

TEST_F(WrittenOutputsTest, AnOutputIsThisRunsUntilTheNextRunStarts) {
    const fw::FolderItem output = Write("a.pdf");
    const fw::FolderItem other = Write("b.pdf");
    outputs.StartRun();
    outputs.Record(output);
    EXPECT_EQ(outputs.OriginOf(output), Origin::ThisRun);
    EXPECT_EQ(outputs.OriginOf(other), Origin::NotWritten);
    EXPECT_EQ(outputs.OriginOf(fw::FolderItem(scratch.PathOf("missing.pdf"))), Origin::NotWritten);
    outputs.StartRun();
    EXPECT_EQ(outputs.OriginOf(output), Origin::EarlierRun);

    // Known by identity, whatever the path: a link to it, or the file moved.
    std::filesystem::create_symlink(scratch.PathOf("a.pdf"), scratch.PathOf("link.pdf"));
    EXPECT_EQ(outputs.OriginOf(fw::FolderItem(scratch.PathOf("link.pdf"))), Origin::EarlierRun);
    std::filesystem::rename(scratch.PathOf("a.pdf"), scratch.PathOf("moved.pdf"));
    EXPECT_EQ(outputs.OriginOf(fw::FolderItem(scratch.PathOf("moved.pdf"))), Origin::EarlierRun);
}

TEST_F(WrittenOutputsTest, AFileThatIsNoLongerTheOutputAsWrittenIsNotAnOutput) {
    // Each change keeps the inode, as a new file given a deleted output's inode number would.
    const struct {
        const char* name;
        void (*change)(const std::string& path);
    } cases[] = {
        {"rewritten in place", [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "longer content"; }},
        {"appended to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }},
        {"same length, written at another time",
         [](const std::string& path) {
             std::ofstream(path, std::ios::in | std::ios::out) << "OUTPUT";
             std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::FolderItem output = Write("a.pdf");
        const auto before = output.Identity();
        outputs.Record(output);
        ASSERT_EQ(outputs.OriginOf(output), Origin::ThisRun);
        c.change(output.PosixPath());
        ASSERT_EQ(output.Identity()->inode, before->inode);
        EXPECT_EQ(outputs.OriginOf(output), Origin::NotWritten);
        EXPECT_EQ(outputs.Size(), 0u) << "the entry went";
        bool firstTime = true;
        EXPECT_FALSE(outputs.RefusesAsInput(output, firstTime));
        EXPECT_FALSE(firstTime);
    }
}

TEST_F(WrittenOutputsTest, AnOutputIsRefusedAsAnInputEveryTimeButSaidOnlyTheFirst) {
    const fw::FolderItem output = Write("a.pdf");
    outputs.Record(output);
    bool firstTime = false;
    EXPECT_TRUE(outputs.RefusesAsInput(output, firstTime));
    EXPECT_TRUE(firstTime);
    EXPECT_TRUE(outputs.RefusesAsInput(output, firstTime));
    EXPECT_FALSE(firstTime);
    // Written again (a new file in its place): a new output, said again.
    std::filesystem::remove(output.PosixPath());
    const fw::FolderItem again = Write("b.pdf", "another output");
    outputs.Record(again);
    EXPECT_TRUE(outputs.RefusesAsInput(again, firstTime));
    EXPECT_TRUE(firstTime);
}

TEST_F(WrittenOutputsTest, EntriesOfOutputsChangedSinceAreDroppedAsMoreAreRecorded) {
    // Every output is kept on the disk, so no inode number is given again, and changed after it is
    // recorded: none of them needs remembering.
    for (int i = 0; i < 3000; ++i) {
        const fw::FolderItem output = Write(std::to_string(i) + ".pdf");
        outputs.Record(output);
        std::ofstream(output.PosixPath(), std::ios::app) << "changed";
    }
    EXPECT_LT(outputs.Size(), 1024u);
    // One still as written is kept through a pruning.
    const fw::FolderItem kept = Write("kept.pdf");
    outputs.Record(kept);
    for (int i = 0; i < 1100; ++i) outputs.Record(Write("x" + std::to_string(i) + ".pdf"));
    EXPECT_EQ(outputs.OriginOf(kept), Origin::ThisRun);
}

// Two windows of one workflow file: a run holds what any window of the workflow wrote since it
// began, so that no window writes over an output of another input in the meantime; what came
// before the run, or from the state file, a run may replace.
TEST_F(WrittenOutputsTest, ARunHoldsWhatAnyWindowOfTheWorkflowWroteSinceItBegan) {
    const auto record = std::make_shared<WrittenOutputsRecord>();
    WrittenOutputs first(record), second(record);
    const fw::FolderItem before = Write("before.pdf");
    second.Record(before);
    first.StartRun();
    second.StartRun();
    const fw::FolderItem during = Write("during.pdf");
    first.Record(during);
    const fw::FolderItem fromFile = Write("from-file.pdf");
    const auto identity = fromFile.Identity();
    record->Restore({{WrittenOutputs::Kind::Output, identity->device, identity->inode, identity->length,
                      identity->writtenNanoseconds, fromFile.PosixPath()}});
    const struct {
        const char* name;
        const fw::FolderItem& file;
        Origin first, second;
    } cases[] = {
        {"the other's, before either run began", before, Origin::EarlierRun, Origin::EarlierRun},
        {"the first's, during both runs", during, Origin::ThisRun, Origin::ThisRun},
        {"another instance's", fromFile, Origin::EarlierRun, Origin::EarlierRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first.OriginOf(c.file), c.first);
        EXPECT_EQ(second.OriginOf(c.file), c.second);
    }
    // The second window's next run began after it: it may replace it; the first's run holds it.
    second.StartRun();
    EXPECT_EQ(second.OriginOf(during), Origin::EarlierRun);
    EXPECT_EQ(first.OriginOf(during), Origin::ThisRun);
    // Untitled windows have records of their own.
    WrittenOutputs untitled;
    EXPECT_EQ(untitled.OriginOf(during), Origin::NotWritten);
}

TEST_F(WrittenOutputsTest, AnInputInOneWindowsHandIsNoOtherWindowsToTake) {
    const auto record = std::make_shared<WrittenOutputsRecord>();
    WrittenOutputs first(record), second(record);
    const fw::FolderItem input = Write("in.pdf");
    EXPECT_TRUE(first.ClaimInput(input));
    EXPECT_TRUE(first.ClaimInput(input)) << "its own claim";
    EXPECT_FALSE(second.ClaimInput(input));
    // Renamed by the first window's job, the file under its new name is not the claimed input.
    std::filesystem::rename(input.PosixPath(), scratch.PathOf("in-seen.pdf"));
    EXPECT_TRUE(second.ClaimInput(fw::FolderItem(scratch.PathOf("in-seen.pdf"))));
    EXPECT_FALSE(first.ClaimInput(fw::FolderItem(scratch.PathOf("in-seen.pdf"))));

    const fw::FolderItem next = Write("next.pdf");
    ASSERT_TRUE(first.ClaimInput(next));
    first.ReleaseClaims();
    EXPECT_TRUE(second.ClaimInput(next)) << "released when the first window's watch ended";
    {
        WrittenOutputs closing(record);
        const fw::FolderItem last = Write("last.pdf");
        ASSERT_TRUE(closing.ClaimInput(last));
        ASSERT_FALSE(first.ClaimInput(last));
    }
    EXPECT_TRUE(first.ClaimInput(fw::FolderItem(scratch.PathOf("last.pdf")))) << "released when its window went";
}

}  // namespace
}  // namespace quillark::test
