// The state file of a workflow's own files: damaged or foreign text read as what of it makes
// sense, paths with any bytes kept whole, the bounds, and the file written whole or not at all.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/files/SpecialFolder.h"
#include "jobs/WrittenOutputsFile.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using Remembered = WrittenOutputs::Remembered;
using Kind = WrittenOutputs::Kind;
const std::string kHeader = "quillark written files 1\n";
const std::string kSerial = "0123456789abcdef";
const std::string kNewHeader = "quillark written files 2 " + kSerial + "\n";

// Each section as "<workflow>: <count>".
std::vector<std::string> Summary(const std::vector<WrittenOutputsFile::Section>& sections) {
    std::vector<std::string> summary;
    for (const auto& section : sections)
        summary.push_back(section.workflowPath + ": " + std::to_string(section.files.size()));
    return summary;
}

// Damaged is what no writer of the format leaves: it is said and kept aside by the readers.
TEST(WrittenOutputsFileTest, DamagedOrForeignTextReadsAsWhatOfItMakesSense) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> sections;
        bool damaged;
    } cases[] = {
        {"empty", "", {}, false},
        {"another format", "quillark written files 3\nworkflow /w\no 1 2 3 4 /a\n", {}, true},
        {"a serial out of shape", "quillark written files 2 12345\nworkflow /w\nend\n", {}, true},
        {"binary noise", std::string("\0\xFF\n\x01", 4), {}, true},
        {"a header alone", kHeader, {}, false},
        {"one of each kind", kHeader + "workflow /w\no 1 2 3 4 /a\ni 1 3 3 -4 /b c\n", {"/w: 2"}, false},
        {"an entry before any section", kHeader + "o 1 2 3 4 /a\nworkflow /w\n", {"/w: 0"}, true},
        {"a last line cut short", kHeader + "workflow /w\no 1 2 3 4 /a\no 1 2 3", {"/w: 1"}, true},
        {"lines out of shape",
         kHeader + "workflow /w\nx 1 2 3 4 /a\no 1 2 3 /a\no  1 2 3 4 /a\no 1 2 3 4 a\no -1 2 3 4 /a\n"
                   "o 1 2 3 99999999999999999999 /a\no 1 2 3 4 /a%zz\no 1 2 3 4 /a%4\no 1 2 3 4 /a\tb\n",
         {"/w: 0"}, true},
        {"a relative workflow path", kHeader + "workflow w\no 1 2 3 4 /a\nworkflow /v\n", {"/v: 0"}, true},
        {"a workflow named again, as additions",
         kHeader + "workflow /w\no 1 2 3 4 /a\nworkflow /v\nworkflow /w\no 1 2 3 4 /b\n", {"/w: 2", "/v: 0"}, false},
        {"a path past the limit", kHeader + "workflow /w\no 1 2 3 4 /" + std::string(4096, 'a') + "\n", {"/w: 0"}, true},
        {"ended appends", kNewHeader + "workflow /w\no 1 2 3 4 /a\nend\nworkflow /w\no 1 2 3 4 /b\nend\n", {"/w: 2"},
         false},
        {"an append not whole yet, cut inside a line",
         kNewHeader + "workflow /w\nend\nworkflow /w\no 1 2 3 4 /a\no 1 2", {"/w: 0"}, false},
        {"an append not whole yet, cut after a line", kNewHeader + "workflow /w\nend\nworkflow /w\no 1 2 3 4 /a\n",
         {"/w: 0"}, false},
        {"no end at all", kNewHeader + "workflow /w\no 1 2 3 4 /a\n", {}, true},
        {"an entry after an end", kNewHeader + "workflow /w\nend\no 1 2 3 4 /a\nend\n", {"/w: 0"}, true},
        {"an end line in the first format", kHeader + "workflow /w\nend\n", {"/w: 0"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool damaged = !c.damaged;
        EXPECT_EQ(Summary(WrittenOutputsFile::Parse(c.text, &damaged)), c.sections);
        EXPECT_EQ(damaged, c.damaged);
    }
}

TEST(WrittenOutputsFileTest, AnyPathReadsBackAsWritten) {
    const std::vector<WrittenOutputsFile::Section> sections = {
        {"/home/ana/flow 100%.pwf",
         {{Kind::Output, 18446744073709551615u, 7, 1234, -5, "/home/ana/In/a\nb%41\x7F\r.pdf"},
          {Kind::DisposedInput, 2, 9, 0, 1'700'000'000'123'456'789, "/home/ana/In/\xC3\xA9t\xC3\xA9 seen.pdf"}}},
        {"/w", {}},
    };
    const std::string text = WrittenOutputsFile::Format(sections, kSerial);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto read = WrittenOutputsFile::Parse(text);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].workflowPath, sections[0].workflowPath);
    EXPECT_EQ(read[0].files, sections[0].files);
    EXPECT_EQ(read[1].workflowPath, "/w");
    EXPECT_EQ(WrittenOutputsFile::Format(read, kSerial), text);
}

// However many files a workflow has, all are kept; past the workflows saved last, and past the
// byte bound, what does not fit is left out.
TEST(WrittenOutputsFileTest, WhatPassesTheBoundsIsLeftOut) {
    constexpr std::size_t kManyFiles = 5000;
    std::vector<WrittenOutputsFile::Section> sections;
    for (std::size_t w = 0; w < WrittenOutputsFile::kMaxWorkflows + 3; ++w) {
        WrittenOutputsFile::Section section{"/w" + std::to_string(w), {}};
        const std::size_t files = w == 0 ? kManyFiles : 1;
        for (std::size_t f = 0; f < files; ++f)
            section.files.push_back({Kind::Output, 1, f, 1, 1, "/out/" + std::to_string(f)});
        sections.push_back(std::move(section));
    }
    const auto read = WrittenOutputsFile::Parse(WrittenOutputsFile::Format(sections, kSerial));
    ASSERT_EQ(read.size(), WrittenOutputsFile::kMaxWorkflows) << "the workflows saved last";
    EXPECT_EQ(read[0].files.size(), kManyFiles) << "a workflow's files were left out";
    EXPECT_EQ(read.back().workflowPath, "/w" + std::to_string(WrittenOutputsFile::kMaxWorkflows - 1));

    // Files of long names fill the byte bound: the text stays within it, and whole.
    WrittenOutputsFile::Section wide{"/wide", {}};
    const std::size_t wideFiles = WrittenOutputsFile::kMaxFileBytes / 4000 + 10;
    for (std::size_t f = 0; f < wideFiles; ++f) wide.files.push_back({Kind::Output, 1, f, 1, 1, "/" + std::string(4000, 'a')});
    const std::string text = WrittenOutputsFile::Format({wide}, kSerial);
    EXPECT_LE(text.size(), WrittenOutputsFile::kMaxFileBytes);
    EXPECT_EQ(text.back(), '\n');
    bool damaged = true;
    const auto wideRead = WrittenOutputsFile::Parse(text, &damaged);
    EXPECT_FALSE(damaged);
    ASSERT_EQ(wideRead.size(), 1u);
    EXPECT_GT(wideRead[0].files.size(), 0u);
    EXPECT_LT(wideRead[0].files.size(), wideFiles);
}

class WrittenOutputsStateTest : public ::testing::Test {
protected:
    WrittenOutputsStateTest() {
        std::filesystem::create_directories(scratch.PathOf("state"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::State, fw::FolderItem::FromPosixPath(scratch.PathOf("state")));
    }
    ~WrittenOutputsStateTest() override { fw::SpecialFolder::ResetForTests(); }
    std::string Workflow(const std::string& name) {
        scratch.WriteFile(name, "workflow");
        return scratch.PathOf(name);
    }
    std::string StatePath() const { return scratch.PathOf("state/quillark/written-files-2"); }
    ScratchFolder scratch;
};

TEST_F(WrittenOutputsStateTest, EachWorkflowKeepsItsFilesAndAGoneWorkflowTakesItsWith) {
    const std::string a = Workflow("a.pwf"), b = Workflow("b.pwf");
    const std::vector<Remembered> files = {{Kind::Output, 1, 2, 3, 4, "/out/x.pdf"}};
    EXPECT_TRUE(WrittenOutputsFile::Read(a).empty()) << "no state file yet";
    ASSERT_TRUE(WrittenOutputsFile::Write(a, files));
    ASSERT_TRUE(WrittenOutputsFile::Write(b, {}));
    EXPECT_EQ(WrittenOutputsFile::Read(a), files);
    std::set<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf("state/quillark")))
        beside.insert(entry.path().filename().string());
    EXPECT_EQ(beside, (std::set<std::string>{"written-files-2", "written-files.lock"}))
        << "no temporary file left beside it";
    std::filesystem::remove(a);
    ASSERT_TRUE(WrittenOutputsFile::Write(b, files));
    EXPECT_TRUE(WrittenOutputsFile::Read(a).empty());
    EXPECT_EQ(WrittenOutputsFile::Read(b), files);
}

TEST_F(WrittenOutputsStateTest, AFileThatCannotBeReplacedStaysAsItWas) {
    const std::string a = Workflow("a.pwf");
    std::filesystem::create_directories(StatePath());  // a folder where the file belongs
    EXPECT_FALSE(WrittenOutputsFile::Write(a, {{Kind::Output, 1, 2, 3, 4, "/out/x.pdf"}}));
    EXPECT_TRUE(std::filesystem::is_directory(StatePath()));
    EXPECT_TRUE(WrittenOutputsFile::Read(a).empty());
}

// A program of the first format still running beside this one reads its own file as it always
// did, and keeps aside as damaged any it cannot read: this program's file is none it reads, and
// the entries of its file are read here until this program has a file of its own.
TEST_F(WrittenOutputsStateTest, AProgramOfTheFirstFormatBesideItLeavesThisFormatsFileAlone) {
    const std::string a = Workflow("a.pwf");
    const std::string firstFormatPath = scratch.PathOf("state/quillark/written-files");
    const auto firstFormatProgramReads = [&] {
        std::ifstream in(firstFormatPath);
        std::string header;
        if (in && std::getline(in, header) && header + "\n" != kHeader)
            std::filesystem::rename(firstFormatPath, firstFormatPath + ".bad");
    };
    const auto paths = [&a] {
        std::set<std::string> read;
        for (const Remembered& file : WrittenOutputsFile::Read(a)) read.insert(file.posixPath);
        return read;
    };
    std::filesystem::create_directories(scratch.PathOf("state/quillark"));
    const std::string itsFile = kHeader + "workflow " + a + "\no 1 2 3 4 /out/old.pdf\n";
    scratch.WriteFile("state/quillark/written-files", itsFile);
    EXPECT_EQ(paths(), (std::set<std::string>{"/out/old.pdf"}));
    ASSERT_TRUE(WrittenOutputsFile::Write(a, {{Kind::Output, 1, 5, 6, 7, "/out/new.pdf"}}));
    firstFormatProgramReads();
    EXPECT_EQ(paths(), (std::set<std::string>{"/out/new.pdf", "/out/old.pdf"}));
    EXPECT_FALSE(std::filesystem::exists(firstFormatPath + ".bad"));
    EXPECT_EQ(scratch.ReadFile("state/quillark/written-files"), itsFile) << "that program's file is its own";
}

// Program instances on one workflow write the file at once: each adds its entries to what the
// others wrote, and none is lost to a write that read the file before another's landed.
TEST_F(WrittenOutputsStateTest, WritersAtOnceEachAddToWhatTheOthersWrote) {
    const std::string a = Workflow("a.pwf"), b = Workflow("b.pwf");
    ASSERT_TRUE(WrittenOutputsFile::Write(b, {{Kind::Output, 9, 9, 9, 9, "/out/b.pdf"}}));
    constexpr int kWriters = 4, kEntriesEach = 40;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (std::uint64_t entry = 0; entry < kEntriesEach; ++entry) {
                const std::uint64_t inode = 1000 * writer + entry;
                ok = WrittenOutputsFile::Write(a, {{Kind::Output, 1, inode, 1, 1, "/out/" + std::to_string(inode)}}) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    std::set<std::uint64_t> inodes;
    for (const Remembered& file : WrittenOutputsFile::Read(a)) inodes.insert(file.inode);
    EXPECT_EQ(inodes.size(), std::size_t{kWriters * kEntriesEach}) << "entries were lost between writers";
    EXPECT_EQ(WrittenOutputsFile::Read(b).size(), 1u) << "another workflow's section was lost";
}

// A writer killed between the steps of a write (by the signal nobody can catch, at the step the
// hook names) leaves a file that reads as it was, without damage, and that the next writer adds
// to: the whole lines of an append it cut short are kept and ended, the rest of it goes.
TEST_F(WrittenOutputsStateTest, AWriterKilledBetweenItsStepsLeavesAFileTheNextReaderReadsWhole) {
    const std::string a = Workflow("a.pwf"), b = Workflow("b.pwf");
    const auto entries = [](std::uint64_t first, std::uint64_t count) {
        std::vector<Remembered> files;
        for (std::uint64_t inode = first; inode < first + count; ++inode)
            files.push_back({Kind::Output, 1, inode, 1, 1, "/out/" + std::string(40, 'x') + std::to_string(inode)});
        return files;
    };
    // Runs the write in a child process killed at the step.
    const auto killedAt = [](const char* step, const std::function<void()>& write) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            WrittenOutputsFile::SetStepHookForTests([step](std::string_view now) {
                if (now == step) ::raise(SIGKILL);
            });
            write();
            ::_exit(0);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    const auto append = [&a](const std::vector<Remembered>& files) {
        WrittenOutputsFile::Around around;
        return WrittenOutputsFile::Append(a, files, around);
    };
    const auto inodes = [&a] {
        std::set<std::uint64_t> read;
        for (const Remembered& file : WrittenOutputsFile::Read(a)) read.insert(file.inode);
        return read;
    };
    const struct {
        const char* name;
        const char* step;
        bool cutBefore;  // an append of another writer was cut short before this one
        bool whole;      // a whole write, not an append
    } cases[] = {
        {"an append, between its pieces", "append piece written", false, false},
        {"an append after one cut short, once that is trimmed", "cut append trimmed", true, false},
        {"a whole write, before its rename", "whole file before its rename", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(scratch.PathOf("state/quillark"));
        ASSERT_TRUE(WrittenOutputsFile::Write(b, entries(900, 1)));
        ASSERT_TRUE(WrittenOutputsFile::Write(a, entries(0, 10)));
        WrittenOutputsFile::Place place;
        WrittenOutputsFile::Read(a, nullptr, &place);  // another instance that read it before
        if (c.cutBefore) {
            ASSERT_TRUE(killedAt("append piece written", [&] { append(entries(1000, 3000)); }));
        }
        const auto write = [&] {
            if (c.whole) WrittenOutputsFile::Write(a, entries(5000, 10));
            else append(entries(5000, 3000));
        };
        ASSERT_TRUE(killedAt(c.step, write)) << "the writer was not killed at that step";

        std::set<std::uint64_t> read = inodes();
        EXPECT_EQ(read, inodes()) << "read differently twice";
        EXPECT_EQ(read.size(), 10u) << "an append cut short was taken, or the file lost entries";
        EXPECT_EQ(WrittenOutputsFile::Read(b).size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("state/quillark/written-files-2.bad")))
            << "a file a killed writer left was taken for damage";

        // The next writer adds to it; what a reader reads then is whole, from its start or from
        // where it stood.
        ASSERT_EQ(append(entries(9000, 1)), WrittenOutputsFile::Appended::Added);
        read = inodes();
        EXPECT_TRUE(read.count(9000) && read.count(0) && read.count(9)) << "entries were lost";
        for (const std::uint64_t inode : read)
            EXPECT_TRUE(inode < 10 || (inode >= 1000 && inode < 8000) || inode == 9000) << "a stray entry " << inode;
        const auto added = WrittenOutputsFile::ReadAddedSince(a, place);
        ASSERT_TRUE(added.has_value()) << "not taken for the file read before";
        std::set<std::uint64_t> readThen(read.begin(), read.lower_bound(10));
        for (const Remembered& file : *added) readThen.insert(file.inode);
        EXPECT_EQ(readThen, read) << "a reader that stood at the old end read otherwise";
        EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("state/quillark/written-files-2.bad")));
    }
}

}  // namespace
}  // namespace quillark::test
