// What a killed program left under private names is put right when a watch or a folder run
// starts, one log line for each file; a file that a job takes aside and cannot put back under its
// name goes back under a free one, and the log says where.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FileMover.h"
#include "framework/files/PrivateName.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

// Of an earlier boot of this machine, outside any container: its process has ended, whatever its id.
const std::string kEnded = ".quillark-" + fw::PrivateName::ThisProcess().substr(0, 32) +
                           ".deadbeef00000000000000000000beef.4026531836.1.1-";

class PrivateLeftoversAtStartTest : public test::WorkflowRunTest {
protected:
    int LinesHolding(const std::string& text) const {
        const std::vector<std::string> lines = LogLines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST_F(PrivateLeftoversAtStartTest, AWatchPutsBackWhatAnEndedProgramLeftAndTakesIt) {
    EmptyFolders({"watch", "out", "moved"});
    WatchFolder("Move input file");
    window->inputDisposition = Colon(scratch.PathOf("moved"), true);
    WritePdf(std::string("watch/") + kEnded + "1-a.pdf.going");
    scratch.WriteFile(std::string("moved/") + kEnded + "2-b.pdf.coming", "%PDF-1.4 cut");
    // A running program's (this one's) is its own to finish, and no input meanwhile, even with
    // the type of a PDF.
    const std::string busy = fw::PrivateName::For(fw::PrivateName::Kind::SetAside, "c.pdf");
    WritePdf("watch/" + busy);
    if (!Item("watch/" + busy)->SetMacType("PDF ")) std::cerr << "no Mac types here: only the name is tried\n";

    window->BevelButton2_Action();
    EXPECT_EQ(LinesHolding("a.pdf: was left as '" + kEnded + "1-a.pdf.going' in " + scratch.PathOf("watch") +
                           " by a Quillark program that ended; it was put back under its name."),
              1);
    EXPECT_EQ(LinesHolding("b.pdf: an unfinished copy"), 1);
    EXPECT_EQ(LogLines().size(), 2u);
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(Listing("moved"), "a.pdf");
    EXPECT_EQ(Listing("out"), "a.pdf");
    EXPECT_EQ(Listing("watch"), busy);
}

// A name too long for a private name was set aside under its whole name in a private folder.
TEST_F(PrivateLeftoversAtStartTest, AWatchPutsBackALongNameWholeAndWritesAndMovesItUnderThatName) {
    EmptyFolders({"watch", "out", "moved"});
    WatchFolder("Move input file");
    window->ListBox2->SetBooleanProperty("recursefldr", true);
    window->inputDisposition = Colon(scratch.PathOf("moved"), true);
    const std::string longName = std::string(226, 'l') + ".pdf";
    const std::string aside = kEnded + "1-" + std::string(150, 'l') + ".pdf.going";
    WritePdf("watch/" + aside + "/" + longName);
    // This program's own folder, with a file in it being deleted: no input, not looked into.
    const std::string busy = fw::PrivateName::For(fw::PrivateName::Kind::SetAside, "c.pdf");
    WritePdf("watch/" + busy + "/c.pdf");

    window->BevelButton2_Action();
    EXPECT_EQ(LinesHolding(longName + ": was left in the folder '" + aside + "' in " + scratch.PathOf("watch") +
                           " by a Quillark program that ended; it was put back under its name."),
              1);
    EXPECT_EQ(LogLines().size(), 1u);
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(Listing("moved"), longName);
    EXPECT_EQ(Listing("out"), longName);
    EXPECT_EQ(Listing("watch"), busy + " " + busy + "/c.pdf");
}

TEST_F(PrivateLeftoversAtStartTest, AFolderRunPutsBackWhatAnEndedProgramLeftAndTakesIt) {
    EmptyFolders({"in", "out"});
    OutputTo("out");
    Configure({{"outputtype", "Destination folder"}});
    WritePdf("in/a.pdf");
    WritePdf(std::string("in/") + kEnded + "1-a.pdf.going", 2);
    window->ProcessFolders(Item("in"), "");
    EXPECT_EQ(LinesHolding("was put back as 'a 2.pdf'."), 1);
    EXPECT_EQ(Listing("in"), "a 2.pdf a.pdf");
    EXPECT_EQ(Listing("out"), "a 2.pdf a.pdf");
}

std::string raceFolder;

// The input, taken aside to be deleted, proves rewritten, and a third file took its name.
void RewriteAndTakeTheName(fw::FileMover::Step step) {
    if (step != fw::FileMover::Step::SetAside) return;
    for (const auto& entry : fs::directory_iterator(raceFolder)) {
        if (!fw::PrivateName::IsPrivate(entry.path().filename().string())) continue;
        std::ofstream(entry.path(), std::ios::app) << "\n% rewritten\n";
    }
    std::ofstream(raceFolder + "/a.pdf") << "third";
}

TEST_F(PrivateLeftoversAtStartTest, AReplacedInputThatCannotGoBackToItsNameTakesAFreeOneAndTheLogSaysWhich) {
    EmptyFolders({"watch", "out"});
    WatchFolder("Delete input file");
    raceFolder = scratch.PathOf("watch");
    WritePdf("watch/a.pdf");
    window->BevelButton2_Action();
    fw::FileMover::SetStepHookForTests(&RewriteAndTakeTheName);
    for (int i = 0; i < 4 && Listing("out").empty(); ++i) Tick();
    fw::FileMover::SetStepHookForTests(nullptr);
    window->BevelButton4_Action();
    EXPECT_EQ(Listing("out"), "a.pdf");
    EXPECT_EQ(Listing("watch"), "a 2.pdf a.pdf");
    EXPECT_EQ(scratch.ReadFile("watch/a.pdf"), "third");
    EXPECT_NE(scratch.ReadFile("watch/a 2.pdf").find("% rewritten"), std::string::npos);
    EXPECT_EQ(LinesHolding("a.pdf: was replaced while it was processed, and another file took that name too; the file "
                           "that replaced it was put back as 'a 2.pdf'."),
              1)
        << scratch.ReadFile("log.txt");
}

}  // namespace
}  // namespace quillark
