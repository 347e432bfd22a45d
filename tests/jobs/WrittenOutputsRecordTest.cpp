// Program instances on one workflow file, each with a record of its own: each sees the others'
// files through the state file once they are kept, a write keeps every instance's entries, and a
// restart after them knows them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/files/ExtendedAttribute.h"
#include "framework/files/SpecialFolder.h"
#include "jobs/WrittenOutputs.h"
#include "jobs/WrittenOutputsFile.h"
#include "jobs/WrittenOutputsRecord.h"
#include "support/ExtendedAttributeSupport.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

class WrittenOutputsInstancesTest : public ::testing::Test {
protected:
    WrittenOutputsInstancesTest() {
        std::filesystem::create_directories(scratch.PathOf("state"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, fw::FolderItem::FromPosixPath(scratch.PathOf("state")));
        scratch.WriteFile("flow.pwf", "workflow");
    }
    ~WrittenOutputsInstancesTest() override { fw::SpecialFolder::ResetForTests(); }
    // What is shared through the state file: as on a file system that keeps no marks on files.
    const fw::ExtendedAttribute::UnsupportedForTests stateFileOnly_;
    fw::FolderItem Write(const std::string& name) {
        scratch.WriteFile(name, "output " + name);
        return fw::FolderItem(scratch.PathOf(name));
    }
    // An instance's view of its own record of flow.pwf, as another process holds it.
    std::unique_ptr<WrittenOutputs> Instance() const {
        return std::make_unique<WrittenOutputs>(std::make_shared<WrittenOutputsRecord>(scratch.PathOf("flow.pwf")));
    }
    static bool Refuses(WrittenOutputs& instance, const fw::FolderItem& file) {
        bool firstTime = false;
        return instance.RefusesAsInput(file, firstTime).has_value();
    }
    static constexpr const char* kStateFile = "state/quillark/written-files-2";
    ScratchFolder scratch;
};

TEST_F(WrittenOutputsInstancesTest, EachSeesTheOthersKeptFilesAndARestartKnowsThemAll) {
    const auto one = Instance(), two = Instance();
    const fw::FolderItem first = Write("a-o.pdf");
    one->Record(first);
    EXPECT_FALSE(Refuses(*two, first)) << "not kept yet";
    ASSERT_TRUE(one->Keep());
    EXPECT_TRUE(Refuses(*two, first)) << "the state file was not read again after another instance wrote it";

    const fw::FolderItem second = Write("b-o.pdf");
    two->RecordDisposedInput(second);
    ASSERT_TRUE(two->Keep());
    EXPECT_TRUE(Refuses(*one, second));
    // The first instance writes again: what the second kept stays.
    const fw::FolderItem third = Write("c-o.pdf");
    one->Record(third);
    ASSERT_TRUE(one->Keep());
    EXPECT_EQ(WrittenOutputsFile::Read(scratch.PathOf("flow.pwf")).size(), 3u) << "an instance's entries were lost";

    const auto restarted = Instance();
    for (const fw::FolderItem* file : {&first, &second, &third}) {
        SCOPED_TRACE(file->PosixPath());
        EXPECT_TRUE(Refuses(*restarted, *file));
    }
}

// A file written over by the user since is no longer the workflow's: no instance takes the state
// file's line for it as its entry, and the file loses the line when it is next written whole,
// once additions have doubled it.
TEST_F(WrittenOutputsInstancesTest, AFileChangedSinceIsNoOnesAndLeavesTheStateFileWhenItIsWrittenWhole) {
    const auto one = Instance(), two = Instance();
    const fw::FolderItem output = Write("a-o.pdf");
    one->Record(output);
    ASSERT_TRUE(one->Keep());
    scratch.WriteFile("a-o.pdf", "the user's own file now");
    EXPECT_FALSE(Refuses(*two, output));
    EXPECT_FALSE(Refuses(*Instance(), output)) << "a restart took the old line for the changed file";

    std::filesystem::create_directories(scratch.PathOf("many"));
    const auto lengthNow = [&] { return std::filesystem::file_size(scratch.PathOf("state/quillark/written-files-2")); };
    const auto lengthBefore = lengthNow();
    int added = 0;
    while (lengthNow() < 2 * WrittenOutputsRecord::kCompactFloor && added < 20000) {
        for (int i = 0; i < 500; ++i, ++added) two->Record(Write("many/" + std::to_string(added) + "-o.pdf"));
        ASSERT_TRUE(two->Keep());
    }
    ASSERT_GT(lengthNow(), lengthBefore);
    std::set<std::string> kept;
    for (const auto& file : WrittenOutputsFile::Read(scratch.PathOf("flow.pwf"))) kept.insert(file.posixPath);
    EXPECT_EQ(kept.count(scratch.PathOf("a-o.pdf")), 0u) << "the changed file's line outlived the whole writes";
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(added)) << "files were lost in the whole writes";
}

// Noting a job's files costs the same however many came before: each keep adds its lines to the
// state file, which is not written anew, and another instance reads what was added.
TEST_F(WrittenOutputsInstancesTest, AKeepAddsToTheStateFileWithoutWritingItWhole) {
    const auto one = Instance(), two = Instance();
    std::filesystem::create_directories(scratch.PathOf("many"));
    for (int i = 0; i < 1000; ++i) one->Record(Write("many/" + std::to_string(i) + "-o.pdf"));
    ASSERT_TRUE(one->Keep());
    const std::string state = scratch.PathOf("state/quillark/written-files-2");
    const auto inode = [&] { return fw::FolderItem(state).Identity().value().inode; };
    const auto before = inode();
    const auto lengthBefore = std::filesystem::file_size(state);
    const fw::FolderItem next = Write("next-o.pdf");
    one->Record(next);
    ASSERT_TRUE(one->Keep());
    EXPECT_EQ(inode(), before) << "the state file was written anew for one file";
    EXPECT_LT(std::filesystem::file_size(state) - lengthBefore, 512u) << "more than the new file's lines were written";
    EXPECT_TRUE(Refuses(*two, next)) << "another instance did not read what was added";
    EXPECT_TRUE(Refuses(*two, fw::FolderItem(scratch.PathOf("many/0-o.pdf"))));
}

// Another instance that looks while an append is being written sees any part of it: it takes
// the append only once it is whole, so that no entry after the part it saw is filed under no
// workflow. The append is cut where a writer may be when the reader looks.
TEST_F(WrittenOutputsInstancesTest, AReaderTakesAnAppendOnlyOnceItIsWhole) {
    const auto one = Instance();
    one->Record(Write("first-o.pdf"));
    ASSERT_TRUE(one->Keep());
    const std::string before = scratch.ReadFile(kStateFile);
    std::filesystem::create_directories(scratch.PathOf("many"));
    std::vector<fw::FolderItem> files;
    for (int i = 0; i < 2000; ++i) {
        files.push_back(Write("many/" + std::to_string(i) + "-o.pdf"));
        one->Record(files.back());
    }
    ASSERT_TRUE(one->Keep());
    const std::string after = scratch.ReadFile(kStateFile);
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the files were not appended";
    const std::string appended = after.substr(before.size());
    const std::size_t firstLineEnd = appended.find('\n');
    const struct {
        const char* name;
        std::size_t cut;
    } cases[] = {
        {"inside the append's first line", firstLineEnd / 2},
        {"after its first line", firstLineEnd + 1},
        {"after a few whole entries", appended.find('\n', appended.size() / 3) + 1},
        {"inside an entry", appended.size() / 2},
        {"before its last byte", appended.size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file, as an append makes it, seen at each stage.
        scratch.WriteFile(kStateFile, before);
        const auto two = Instance();
        EXPECT_FALSE(Refuses(*two, files.front()));
        scratch.WriteFile(kStateFile, before + appended.substr(0, c.cut));
        Refuses(*two, files.front());
        scratch.WriteFile(kStateFile, after);
        int known = 0;
        for (const fw::FolderItem& file : files) known += Refuses(*two, file) ? 1 : 0;
        EXPECT_EQ(known, static_cast<int>(files.size())) << "entries of the append were lost";
    }
}

// A state file of the first format, as the program wrote it before appends were ended, still
// reads; the next keep writes it whole in the current format, with what it held.
TEST_F(WrittenOutputsInstancesTest, AStateFileOfTheFirstFormatReadsAndIsWrittenAnewInTheCurrentOne) {
    const fw::FolderItem old = Write("old-o.pdf");
    const auto identity = old.Identity().value();
    std::filesystem::create_directories(scratch.PathOf("state/quillark"));
    scratch.WriteFile(kStateFile, "quillark written files 1\nworkflow " + scratch.PathOf("flow.pwf") + "\no " +
                                      std::to_string(identity.device) + " " + std::to_string(identity.inode) + " " +
                                      std::to_string(identity.length) + " " +
                                      std::to_string(identity.writtenNanoseconds) + " " + old.PosixPath() + "\n");
    const auto one = Instance();
    EXPECT_TRUE(Refuses(*one, old));
    const fw::FolderItem next = Write("next-o.pdf");
    one->Record(next);
    ASSERT_TRUE(one->Keep());
    EXPECT_EQ(scratch.ReadFile(kStateFile).rfind("quillark written files 2 ", 0), 0u);
    const auto restarted = Instance();
    EXPECT_TRUE(Refuses(*restarted, old));
    EXPECT_TRUE(Refuses(*restarted, next));
}

// The system gives a deleted file's inode number to a new one: a state file written whole again
// may have the inode number of the one another instance read. That instance reads it from its
// start, not from where it was in the old one.
TEST_F(WrittenOutputsInstancesTest, AStateFileWrittenWholeIntoTheOldInodeIsReadFromItsStart) {
    const auto one = Instance(), two = Instance();
    one->Record(Write("first-o.pdf"));
    ASSERT_TRUE(one->Keep());
    EXPECT_TRUE(Refuses(*two, fw::FolderItem(scratch.PathOf("first-o.pdf"))));
    const std::string state = scratch.PathOf(kStateFile);
    const std::string oldInode = state + ".old";
    std::filesystem::create_hard_link(state, oldInode);

    std::vector<WrittenOutputs::Remembered> rewritten;
    std::vector<fw::FolderItem> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(Write(std::to_string(i) + "-o.pdf"));
        const auto identity = files.back().Identity().value();
        rewritten.push_back({WrittenOutputs::Kind::Output, identity.device, identity.inode, identity.length,
                             identity.writtenNanoseconds, files.back().PosixPath()});
    }
    ASSERT_TRUE(WrittenOutputsFile::Write(scratch.PathOf("flow.pwf"), rewritten));
    // The new text in the old inode, as the system may hand it out again.
    scratch.WriteFile(std::string(kStateFile) + ".old", scratch.ReadFile(kStateFile));
    std::filesystem::rename(oldInode, state);
    int known = 0;
    for (const fw::FolderItem& file : files) known += Refuses(*two, file) ? 1 : 0;
    EXPECT_EQ(known, 40) << "read from where the old file was read to";
}

// An output noted before it is put in place is in the state file while it is not at its path yet,
// also through the noting instance's own writes; one whose putting in place failed is no file's,
// and a later file given its inode number is not taken for it.
TEST_F(WrittenOutputsInstancesTest, AComingOutputIsKeptBeforeItIsThereAndGoesIfItNeverComes) {
    const auto one = Instance(), two = Instance();
    const fw::FolderItem comes = Write("new-file"), neverComes = Write("other-new-file");
    const auto comesIdentity = comes.Identity(), neverComesIdentity = neverComes.Identity();
    ASSERT_TRUE(comesIdentity && neverComesIdentity);
    const fw::BinaryStream::SetAttribute noMarks = [](std::string_view, std::string_view) {
        return fw::ExtendedAttribute::Outcome::Unsupported;
    };
    EXPECT_TRUE(one->NoteComingOutput(scratch.PathOf("a-o.pdf"), *comesIdentity, noMarks, /*watched*/ true))
        << "the state file is not held";
    EXPECT_TRUE(one->NoteComingOutput(scratch.PathOf("b-o.pdf"), *neverComesIdentity, noMarks, /*watched*/ true));
    EXPECT_EQ(WrittenOutputsFile::Read(scratch.PathOf("flow.pwf")).size(), 2u);

    std::filesystem::rename(scratch.PathOf("new-file"), scratch.PathOf("a-o.pdf"));
    one->OutputPutInPlace(*comesIdentity, true);
    // As a write that fails removes its new file.
    std::filesystem::remove(scratch.PathOf("other-new-file"));
    one->OutputPutInPlace(*neverComesIdentity, false);
    EXPECT_TRUE(Refuses(*two, fw::FolderItem(scratch.PathOf("a-o.pdf"))));
    const fw::FolderItem later = Write("c-o.pdf");
    one->Record(later);
    ASSERT_TRUE(one->Keep());
    const auto restarted = Instance();
    EXPECT_TRUE(Refuses(*restarted, fw::FolderItem(scratch.PathOf("a-o.pdf"))));
    EXPECT_TRUE(Refuses(*restarted, later));
}

// "Rename input file" leaves two files a job: after 1,000 jobs a restart knows all 2,000, by
// the mark on each file where the file system keeps marks, and by the state file where it keeps
// none; however many came before, nothing is forgotten while the file is still there.
TEST_F(WrittenOutputsInstancesTest, AThousandRenamingJobsAreAllKnownAfterARestart) {
    std::string skipped;  // a case the file system cannot hold: said as the test's skip, after the others ran
    for (const bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "marked files" : "a file system without marks");
        if (marks && !test::KeepsExtendedAttributes(scratch.Path())) {
            skipped = "marked files: " + scratch.Path() + " keeps no extended attributes";
            continue;
        }
        const fw::ExtendedAttribute::UnsupportedForTests unsupported(!marks);
        std::filesystem::remove_all(scratch.PathOf("state/quillark"));
        std::filesystem::remove_all(scratch.PathOf("jobs"));
        std::filesystem::create_directories(scratch.PathOf("jobs"));
        constexpr int kJobs = 1000;
        std::vector<fw::FolderItem> files;
        {
            const auto instance = Instance();
            for (int job = 0; job < kJobs; ++job) {
                files.push_back(Write("jobs/" + std::to_string(job) + "-o.pdf"));
                instance->Record(files.back());
                files.push_back(Write("jobs/" + std::to_string(job) + "-seen.pdf"));
                instance->RecordDisposedInput(files.back());
                if (job % 100 == 99) {
                    ASSERT_TRUE(instance->Keep());
                }
            }
        }
        const auto restarted = Instance();
        int taken = 0;
        for (const fw::FolderItem& file : files) taken += Refuses(*restarted, file) ? 0 : 1;
        EXPECT_EQ(taken, 0) << "files of the workflow taken as inputs after the restart";
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace quillark::test
