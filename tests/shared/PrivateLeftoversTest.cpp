// A move across file systems and a delete, each killed between two of its steps: nothing is
// lost, no cut copy takes a user's name, and the next start puts back what was left under a
// private name, with one log line for each file.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/FolderItem.h"
#include "framework/files/PrivateName.h"
#include "shared/PrivateLeftovers.h"
#include "support/KilledAtStep.h"
#include "support/OtherFileSystem.h"
#include "support/ScratchFolder.h"

namespace quillark::test {
namespace {

using fw::FileMover;
using fw::FolderItem;
using fw::PrivateName;

std::vector<std::string> Recover(const std::string& folder, bool below = false) {
    std::vector<std::string> lines;
    PrivateLeftovers::Recover(folder, below, [&](const fw::String& line) { lines.push_back(line); });
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

bool AnyPrivateName(const ScratchFolder& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (PrivateName::IsPrivate(entry.path().filename().string())) return true;
    return false;
}

TEST(PrivateLeftoversTest, AMoveAcrossFileSystemsKilledAtEachStepLosesNothingAndTheNextStartPutsItRight) {
    ScratchFolder here;
    if (!OtherFileSystemAt(here.Path(), "/dev/shm")) GTEST_SKIP() << "/dev/shm is not another writable file system here";
    const std::string bytes = PatternBytes(600000);
    const struct {
        const char* name;
        FileMover::Step step;
        bool copyInPlace;           // the destination has the whole copy under the input's name
        const char* leftHere;       // what the kill leaves in the input's folder
        int linesAtStart;           // leftovers the next start says something of
    } cases[] = {
        {"copy made, empty", FileMover::Step::CopyCreated, false, "a.pdf", 1},
        {"copy whole and synced", FileMover::Step::CopySynced, false, "a.pdf", 1},
        {"copy in place", FileMover::Step::CopyInPlace, true, "a.pdf", 0},
        {"input set aside to be deleted", FileMover::Step::SetAside, true, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder in, there("/dev/shm");
        in.WriteFile("a.pdf", bytes);
        const auto expected = FolderItem(in.PathOf("a.pdf")).Identity();
        ASSERT_TRUE(expected);
        ASSERT_TRUE(KilledAt(c.step, [&] {
            FolderItem(in.PathOf("a.pdf")).MoveFileToIfSame(FolderItem::FromPosixPath(there.PathOf("a.pdf")), *expected);
        }));
        // What the kill left: the input under its own name, or (being deleted) under a private
        // name that says it; never a cut copy under the input's name.
        if (c.leftHere[0] != '\0') {
            EXPECT_EQ(in.Listing(), c.leftHere);
        } else {
            EXPECT_TRUE(AnyPrivateName(in)) << in.Listing();
        }
        EXPECT_EQ(there.Listing().find("a.pdf") == 0, c.copyInPlace) << there.Listing();
        if (c.copyInPlace) {
            EXPECT_EQ(there.ReadFile("a.pdf"), bytes);
        }

        const std::vector<std::string> lines = Recover(in.Path()), linesThere = Recover(there.Path());
        EXPECT_EQ(static_cast<int>(lines.size() + linesThere.size()), c.linesAtStart) << Joined(lines) << Joined(linesThere);
        for (const std::string& line : lines) EXPECT_EQ(line.rfind("a.pdf: ", 0), 0u) << line;
        for (const std::string& line : linesThere) EXPECT_EQ(line.rfind("a.pdf: ", 0), 0u) << line;
        EXPECT_EQ(in.Listing(), "a.pdf");
        EXPECT_EQ(in.ReadFile("a.pdf"), bytes);
        EXPECT_EQ(there.Listing(), c.copyInPlace ? "a.pdf" : "");
        EXPECT_TRUE(Recover(in.Path()).empty() && Recover(there.Path()).empty()) << "said twice";
    }
}

TEST(PrivateLeftoversTest, ADeleteKilledOnceTheFileIsSetAsideLeavesItForTheNextStartToPutBack) {
    ScratchFolder in;
    in.WriteFile("report.pdf", "kept");
    const auto expected = FolderItem(in.PathOf("report.pdf")).Identity();
    ASSERT_TRUE(expected);
    ASSERT_TRUE(KilledAt(FileMover::Step::SetAside, [&] { FolderItem(in.PathOf("report.pdf")).DeleteIfSame(*expected); }));
    ASSERT_TRUE(AnyPrivateName(in)) << in.Listing();
    const std::vector<std::string> lines = Recover(in.Path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("report.pdf: was left as '.quillark-"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("it was put back under its name."), std::string::npos) << lines[0];
    EXPECT_EQ(in.Listing(), "report.pdf");
    EXPECT_EQ(in.ReadFile("report.pdf"), "kept");
}

// Leftovers of ended processes found at a start, beside files that are not theirs to touch.
TEST(PrivateLeftoversTest, TheNextStartPutsBackWhatEndedProcessesLeftAndNothingElse) {
    ScratchFolder in;
    // A process that has ended: a child that made its names and was reaped.
    std::string ended;
    {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string owner = PrivateName::ThisProcess();
            ::write(pipeEnds[1], owner.data(), owner.size());
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        char buffer[128] = {};
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        ::close(pipeEnds[0]);
        ASSERT_GT(got, 0);
        ended.assign(buffer, static_cast<std::size_t>(got));
        ::waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(PrivateName::OwnerOf(ended), PrivateName::Owner::Ended);
    EXPECT_EQ(PrivateName::OwnerOf(PrivateName::ThisProcess()), PrivateName::Owner::Running);
    const std::string of = ".quillark-" + ended + "-";
    const std::string longName = std::string(240, 'x') + ".pdf";
    const std::string cutName = PrivateName::For(PrivateName::Kind::SetAside, longName);
    ASSERT_LE(cutName.size(), 255u);
    const auto cut = PrivateName::Parse(cutName);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->ownName.ends_with("xx.pdf")) << "the extension went with the cut";
    std::filesystem::create_directories(in.PathOf("sub"));
    in.WriteFile("taken.pdf", "the newer file of that name");
    in.WriteFile(of + "1-taken.pdf.going", "set aside");
    in.WriteFile(of + "2-a:b.pdf.going", "a colon in its name");
    in.WriteFile(of + "3-out.pdf.coming", "cut cop");
    in.WriteFile("sub/" + of + "4-deep.pdf.going", "below");
    // Not for this start: a running process's, an older form's, and a user's own dot file.
    const std::string mine = PrivateName::For(PrivateName::Kind::SetAside, "busy.pdf");
    in.WriteFile(mine, "in use");
    in.WriteFile(".quillark-123-4-1.going", "older form");
    in.WriteFile(".hidden.pdf", "the user's");

    const std::string all = Joined(Recover(in.Path(), /*below*/ true));
    EXPECT_NE(all.find("taken.pdf: was left as '" + of + "1-taken.pdf.going' in " + in.Path() +
                       " by a Quillark program that ended; it was put back as 'taken 2.pdf'."),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("a:b.pdf: was left as"), std::string::npos) << all;
    EXPECT_NE(all.find("out.pdf: an unfinished copy, '" + of + "3-out.pdf.coming' in " + in.Path() +
                       ", left by a Quillark program that ended, was removed; the file it copied was not moved."),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("deep.pdf: was left as"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4) << all;
    std::vector<std::string> left = {".hidden.pdf", ".quillark-123-4-1.going", mine, "a:b.pdf", "sub", "taken 2.pdf",
                                     "taken.pdf"};
    std::sort(left.begin(), left.end());
    std::string listing;
    for (const std::string& name : left) listing += (listing.empty() ? "" : " ") + name;
    EXPECT_EQ(in.Listing(), listing);
    EXPECT_EQ(in.ReadFile("taken 2.pdf"), "set aside");
    EXPECT_EQ(in.ReadFile("taken.pdf"), "the newer file of that name");
    EXPECT_EQ(in.ReadFile("sub/deep.pdf"), "below");
    EXPECT_TRUE(Recover(in.Path(), /*below*/ false).empty());
}

}  // namespace
}  // namespace quillark::test
