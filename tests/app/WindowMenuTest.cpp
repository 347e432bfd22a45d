// The Window menu: one entry per open workflow window, Cmd+1 to Cmd+9 by position and renumbered
// when a window closes, entries tied to their own window even when titles repeat, renaming after
// a save, and the application's commands: Choose Logfile and the show-preferences event.
#include "app/WindowMenuItem.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/MenuAccessors.h"
#include "support/AppFixture.h"

namespace quillark::test {
namespace {

namespace fs = std::filesystem;

using WindowMenuTest = AppFixture;

TEST_F(WindowMenuTest, TenWindowsGetCmd1To9AndCloseRenumbers) {
    LightMainApp& a = Start();
    for (int i = 2; i <= 10; ++i) a.NewWorkflow();
    std::vector<std::string> expected = {"untitled|1"};
    for (int i = 2; i <= 9; ++i) expected.push_back("untitled " + std::to_string(i) + "|" + std::to_string(i));
    expected.push_back("untitled 10|");
    EXPECT_EQ(WindowEntries(), expected);
    EXPECT_EQ(WindowMenu()->Count(), 10);
    EXPECT_EQ(a.wfwsOpen, 10);

    EXPECT_TRUE(a.PressShortcut("Cmd+3") || fw::FrontWindow() == a.wfs[3]);
    EXPECT_EQ(fw::FrontWindow(), a.wfs[3]) << "Cmd+3 brings the third window forward";

    a.wfs[1]->Close();
    expected.clear();
    for (int i = 2; i <= 10; ++i) expected.push_back("untitled " + std::to_string(i) + "|" + std::to_string(i - 1));
    EXPECT_EQ(WindowEntries(), expected) << "the former tenth entry gains Cmd+9";
    EXPECT_EQ(WindowMenu()->Count(), 9);
    EXPECT_EQ(WindowMenu()->Item(0)->Text(), "untitled 2");
    EXPECT_EQ(a.wfwsOpen, 9);
}

TEST_F(WindowMenuTest, EntriesFollowTheirOwnWindowWhenTitlesRepeat) {
    LightMainApp& a = Start({WorkflowFile("same.pwf")});
    a.OpenWorkflow(WorkflowFile("same.pwf"));
    ASSERT_EQ(WindowEntries(), (std::vector<std::string>{"same.pwf|1", "same.pwf|2"}));
    auto first = a.openwindows[1];

    // Choosing the first entry brings its own window forward, not the frontmost of that title.
    a.wfs[2]->Show();
    a.ChooseMenuItem(fw::Ref<fw::MenuItem>(first));
    EXPECT_EQ(fw::FrontWindow(), a.wfs[1]);

    // Discarding the second window removes its own entry and nothing else.
    a.wfs[2]->Close();
    EXPECT_EQ(a.openwindows.size(), 2u);
    EXPECT_EQ(a.openwindows[1], first);
    EXPECT_EQ(a.openwindows[1]->TargetWindow(), a.wfs[1]);
}

TEST_F(WindowMenuTest, AWindowNeverListedTakesNoEntryWhenItCloses) {
    LightMainApp& a = Start();
    a.wfs[1]->SetTitle("Workflow");
    scratch.WriteFile("docs/bad.txt", "x");
    a.OpenWorkflow(Item("docs/bad.txt"));  // its window, also titled "Workflow", closes
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"untitled|1"}));
    EXPECT_EQ(a.openwindows[1]->TargetWindow(), a.wfs[1]);
    EXPECT_EQ(a.wfwsOpen, 1);
}

TEST_F(WindowMenuTest, ASaveRetitlesTheEntryInPlace) {
    LightMainApp& a = Start();
    a.NewWorkflow();
    a.ChangeChildWindowName(a.wfs[1].Get(), "report.pwf");
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"report.pwf|1", "untitled 2|2"}));
}

TEST_F(WindowMenuTest, AnEntryTitledWithADashIsDisabledAndHidden) {
    LightMainApp& a = Start();
    a.NewWorkflow();
    a.ChangeChildWindowName(a.wfs[2].Get(), "-");
    a.UpdateMenus();
    EXPECT_TRUE(a.openwindows[1]->Enabled());
    EXPECT_TRUE(a.openwindows[1]->Visible());
    EXPECT_FALSE(a.openwindows[2]->Enabled());
    EXPECT_FALSE(a.openwindows[2]->Visible());
}

TEST_F(WindowMenuTest, ChooseLogfileMovesTheLogWrittenSoFar) {
    LightMainApp& a = Start();
    a.WriteLog("a.pdf: first");
    const std::string oldPath = scratch.PathOf("app/Quillark Logfile");
    ASSERT_TRUE(fs::exists(oldPath));

    session.User().AnswerFileDialog("Save Logfile", Item("docs/run.log"));
    a.ChooseMenuItem("FileLogfile");
    ASSERT_EQ(session.User().Transcript().size(), 1u);
    EXPECT_EQ(session.User().Transcript()[0].texts, (std::vector<fw::String>{"Save logfile as:"}));
    EXPECT_FALSE(fs::exists(oldPath));
    a.WriteLog("b.pdf: second");
    const std::string moved = scratch.ReadFile("docs/run.log");
    EXPECT_NE(moved.find("a.pdf: first"), std::string::npos);
    EXPECT_NE(moved.find("b.pdf: second"), std::string::npos);

    // Cancelled: nothing changes.
    session.User().AnswerFileDialog("Save Logfile", nullptr);
    a.ChooseMenuItem("FileLogfile");
    EXPECT_EQ(a.logfile->PosixPath(), scratch.PathOf("docs/run.log"));
}

// The chosen log is added to, never replaced, so the dialog does not ask to replace it; the log
// written so far stays where it was rather than take its place.
TEST_F(WindowMenuTest, ChooseLogfileOnAnExistingFileAddsToItWithoutAskingToReplaceIt) {
    LightMainApp& a = Start();
    a.WriteLog("a.pdf: first");
    scratch.WriteFile("docs/run.log", "earlier line\n");
    session.User().AnswerFileDialog("Save Logfile", Item("docs/run.log"));
    a.ChooseMenuItem("FileLogfile");
    ASSERT_EQ(session.User().Transcript().size(), 1u);
    EXPECT_EQ(session.User().Transcript()[0].texts, (std::vector<fw::String>{"Save logfile as:"}));
    a.WriteLog("b.pdf: second");
    const std::string chosen = scratch.ReadFile("docs/run.log");
    EXPECT_EQ(chosen.rfind("earlier line\n", 0), 0u) << chosen;
    EXPECT_NE(chosen.find("b.pdf: second"), std::string::npos);
    EXPECT_NE(scratch.ReadFile("app/Quillark Logfile").find("a.pdf: first"), std::string::npos);
}

TEST_F(WindowMenuTest, ChooseLogfileBeforeAnyLineMovesNothing) {
    LightMainApp& a = Start();
    session.User().AnswerFileDialog("Save Logfile", Item("docs/later.log"));
    a.ChooseMenuItem("Filelogfile");
    EXPECT_FALSE(fs::exists(scratch.PathOf("docs/later.log")));
    a.WriteLog("x: y");
    EXPECT_TRUE(fs::exists(scratch.PathOf("docs/later.log")));
    EXPECT_FALSE(fs::exists(scratch.PathOf("app/Quillark Logfile")));
}

TEST_F(WindowMenuTest, TheShowPreferencesEventOpensTheDialogAndOthersAreLeftAlone) {
    LightMainApp& a = Start();
    session.User().AnswerModal("Preferences", "Cancel");
    EXPECT_TRUE(a.RaiseAppleEvent("AEVT", "pref"));
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    EXPECT_FALSE(a.RaiseAppleEvent("aevt", "odoc"));
    EXPECT_FALSE(a.RaiseAppleEvent("misc", "pref"));
    EXPECT_EQ(session.User().Transcript().size(), 1u);
}

}  // namespace
}  // namespace quillark::test
