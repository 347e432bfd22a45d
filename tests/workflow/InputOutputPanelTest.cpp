// The input and output panel's rules as a person meets them: menu choices through the panel's
// contextual menu, the three folder dialogs chosen or cancelled, the forced "Delete input file"
// with its notice and "afterprocnowarn", and the same rules while a workflow file is read.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "support/ScratchFolder.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// Titles that queued answers are matched against and that DialogsShown counts.
constexpr const char* kWatchTitle = "Select Watch Folder";
constexpr const char* kMoveTitle = "Input File Destination";
constexpr const char* kOutputTitle = "Select Output Folder";
constexpr const char* kNotice = "Setting Changed";

class InputOutputPanelTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    fw::ScriptedUser& user = session.User();
    test::WorkflowTestApp app;
    test::ScratchFolder scratch;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    PropertyListBox& panel = *window->ListBox2;

    fw::Ref<fw::FolderItem> Folder(const std::string& name) {
        // The folder is made first so that the item names a folder that exists. A second call with
        // the same name finds the folder already there and returns another item for it.
        std::filesystem::create_directories(scratch.PathOf(name));
        return fw::FolderItem::FromPosixPath(scratch.PathOf(name));
    }
    // The text the panel shows for a chosen folder.
    static std::string Described(const std::string& name) {
        return "The folder '" + name + "' on the disk 'Computer'";
    }
    int Row(const char* key) const {
        // Looks the key up in the key column on each call, so the tests do not depend on row
        // order; -1 means no row has that key.
        for (int row = 0; row < panel.ListCount(); ++row)
            if (fw::Equals(panel.Cell(row, PropertyListBox::KeyColumn), key)) return row;
        return -1;
    }
    // states holds one enabled flag per panel row.
    bool Enabled(const char* key) const { return panel.states[Row(key)]; }
    // A click on the row's value opens the panel's menu; the user picks the item.
    void Choose(const char* key, const char* item) {
        // The menu choice is queued before the click, because the menu opens and is answered
        // during the click.
        user.ChooseFromMenu(item);
        const std::size_t menusBefore = user.Transcript().size();
        // The vertical middle of the key's row plus one. With a row height of 20, row 3 gives 1 +
        // 60 + 10 = 71.
        const int y = 1 + Row(key) * panel.rowHeight + panel.rowHeight / 2;
        panel.UserMouseDown(300, y);
        panel.UserMouseUp(300, y);
        // The first transcript entry after the click must be a menu, which shows that the click
        // opened the panel's menu.
        ASSERT_EQ(user.Transcript().at(menusBefore).kind, fw::ScriptedUser::Shown::Kind::Menu) << key;
    }
    void ClickTickBox(const char* key) {
        const int row = Row(key);
        panel.UserClickCheckBox(row, PropertyListBox::ValueColumn);
    }
    int DialogsShown(const char* title) const {
        int n = 0;
        // Equals gives a bool, which adds 0 or 1 to the count.
        for (const auto& shown : user.Transcript()) n += fw::Equals(shown.title, title);
        return n;
    }
    void WatchFolderSet() {
        // Sets the watch folder through the chooser, so a later switch to watching finds a folder
        // already set and asks nothing.
        user.AnswerFileDialog(kWatchTitle, Folder("In"));
        window->ChooseWatchFolder();
    }
};

TEST_F(InputOutputPanelTest, WatchingWithNoFolderAsksAndACancelPutsManualInputBack) {
    // nullptr answers the folder dialog as a cancel.
    user.AnswerFileDialog(kWatchTitle, nullptr);
    Choose("inputtype", "Watching folder");
    EXPECT_EQ(DialogsShown(kWatchTitle), 1);
    // A cancelled watch folder puts the input type back, disables the folder row, leaves run mode
    // 0 and keeps the default disposal without a notice.
    EXPECT_EQ(panel.GetProperty("inputtype"), "Choosing manually");
    EXPECT_FALSE(Enabled("watchfldr"));
    EXPECT_EQ(window->currunmode, 0);
    EXPECT_EQ(panel.GetProperty("afterproc"), "Do nothing with input file");
    EXPECT_EQ(window->sourcePath, "");
    EXPECT_EQ(panel.GetProperty("watchfldr"), "(none selected)");
}

TEST_F(InputOutputPanelTest, AFolderChosenWhileInputsStayForcesDeleteWithANotice) {
    // Both answers are queued before the choice, which shows the folder dialog first and then the
    // notice.
    user.AnswerFileDialog(kWatchTitle, Folder("In"));
    user.AnswerModal(kNotice, "OK");
    Choose("inputtype", "Watching folder");
    EXPECT_EQ(window->sourcePath, Folder("In")->AbsolutePath());
    EXPECT_EQ(panel.GetProperty("watchfldr"), Described("In"));
    EXPECT_TRUE(Enabled("watchfldr"));
    // Watching while inputs are left in place replaces the default disposal with deletion and
    // disables the pattern row.
    EXPECT_EQ(panel.GetProperty("afterproc"), "Delete input file");
    EXPECT_FALSE(Enabled("afterfldr"));
    EXPECT_EQ(DialogsShown(kNotice), 1);
    EXPECT_EQ(user.PendingModalAnswers(), 0);
    // The run mode moves from 0 to 1 once a watch folder is set.
    EXPECT_EQ(window->currunmode, 1);
    EXPECT_TRUE(window->dataDirty);
    const auto& notice = user.Transcript().back();
    EXPECT_EQ(notice.title, kNotice);
    EXPECT_FALSE(app.prefs->GetBoolean("afterprocnowarn")) << "OK without the box stores nothing";
}

TEST_F(InputOutputPanelTest, TheNoticeBoxSilencesLaterNotices) {
    WatchFolderSet();
    Choose("inputtype", "Choosing manually");
    // The third argument ticks the notice's box before OK is pressed.
    user.AnswerModal(kNotice, "OK", {"Don't warn me about this again"});
    Choose("inputtype", "Watching folder");
    EXPECT_TRUE(app.prefs->GetBoolean("afterprocnowarn"));
    EXPECT_EQ(DialogsShown(kWatchTitle), 1) << "the folder is kept: no second dialog";

    // Leaving inputs in place again and then switching back forces deletion once more, this time
    // without a notice.
    Choose("afterproc", "Do nothing with input file");
    Choose("inputtype", "Choosing manually");
    Choose("inputtype", "Watching folder");  // an unexpected notice would fail here
    EXPECT_EQ(panel.GetProperty("afterproc"), "Delete input file");
    EXPECT_EQ(DialogsShown(kNotice), 1);
    EXPECT_EQ(window->currunmode, 1);
}

TEST_F(InputOutputPanelTest, WatchingLeavesAnyOtherDisposalAloneWithoutANotice) {
    WatchFolderSet();
    window->inputDisposition = Folder("Done")->AbsolutePath();
    // Each disposal other than doing nothing survives a switch to watching, with its pattern
    // unchanged.
    for (const char* disposal : {"Rename input file", "Move input file", "Delete input file"}) {
        SCOPED_TRACE(disposal);
        Choose("inputtype", "Choosing manually");
        Choose("afterproc", disposal);
        const std::string pattern = panel.GetProperty("afterfldr");
        Choose("inputtype", "Watching folder");
        EXPECT_EQ(panel.GetProperty("afterproc"), disposal);
        EXPECT_EQ(panel.GetProperty("afterfldr"), pattern);
        EXPECT_EQ(window->currunmode, 1);
    }
    EXPECT_EQ(DialogsShown(kNotice), 0);
}

TEST_F(InputOutputPanelTest, RenameAlwaysResetsThePatternAndMoveAsksOnlyWithoutAFolder) {
    panel.SetProperty("afterfldr", "custom-$F");
    // Renaming enables the pattern row and sets "$f.done" each time it is chosen, overwriting
    // whatever was there.
    Choose("afterproc", "Rename input file");
    EXPECT_TRUE(Enabled("afterfldr"));
    EXPECT_EQ(panel.GetProperty("afterfldr"), "$f.done");
    panel.SetProperty("afterfldr", "again-$F");
    Choose("afterproc", "Rename input file");
    EXPECT_EQ(panel.GetProperty("afterfldr"), "$f.done");

    // With no move folder stored, the move chooser asks once.
    user.AnswerFileDialog(kMoveTitle, Folder("Done"));
    Choose("afterproc", "Move input file");
    EXPECT_EQ(window->inputDisposition, Folder("Done")->AbsolutePath());
    EXPECT_EQ(panel.GetProperty("afterfldr"), Described("Done"));
    EXPECT_TRUE(Enabled("afterfldr"));

    Choose("afterproc", "Rename input file");
    // A move folder is already stored, so no dialog opens, and the row's text stays as the rename
    // left it.
    Choose("afterproc", "Move input file");  // a second dialog would fail: none is queued
    EXPECT_EQ(panel.GetProperty("afterfldr"), "$f.done");
    EXPECT_EQ(DialogsShown(kMoveTitle), 1);

    // Delete disables the pattern row without clearing it.
    Choose("afterproc", "Delete input file");
    EXPECT_FALSE(Enabled("afterfldr"));
    EXPECT_EQ(panel.GetProperty("afterfldr"), "$f.done") << "a disabled row keeps its value";
}

TEST_F(InputOutputPanelTest, ACancelledMoveFolderFallsBackByTheInputType) {
    struct Case {
        bool watching;
        const char* fallback;
    };
    for (const Case& c : {Case{false, "Do nothing with input file"}, Case{true, "Delete input file"}}) {
        SCOPED_TRACE(c.fallback);
        // Each case gets a fresh window, so nothing carries over from the previous case.
        window = fw::Window::Create<WorkflowWindow>();
        PropertyListBox& list = *window->ListBox2;
        if (c.watching) {
            // SetProperty applies the same rules as a menu choice, so the watch-folder dialog and
            // the notice come up and are answered here.
            user.AnswerFileDialog(kWatchTitle, Folder("In"));
            user.AnswerModal(kNotice, "OK");
            list.SetProperty("inputtype", "Watching folder");
            // Renaming is set first, so the fallback below has to be chosen by the cancel rather
            // than left over.
            list.SetProperty("afterproc", "Rename input file");
        }
        window->dataDirty = false;
        user.AnswerFileDialog(kMoveTitle, nullptr);
        // A cancelled move folder falls back to doing nothing for manual input and to deletion
        // while watching, the same disposal the watching rule forces for inputs left in place.
        list.SetProperty("afterproc", "Move input file");
        EXPECT_EQ(list.GetProperty("afterproc"), c.fallback);
        // Row 7 is the afterfldr row, and it is disabled in both fallbacks.
        EXPECT_FALSE(list.states[7]) << "afterfldr";
        EXPECT_TRUE(window->dataDirty);
        EXPECT_EQ(window->inputDisposition, "");
    }
}

TEST_F(InputOutputPanelTest, SubfoldersGateTheMirrorBox) {
    // Ticking recursion enables the mirror box, which stays unticked.
    ClickTickBox("recursefldr");
    EXPECT_TRUE(Enabled("hierfldr"));
    EXPECT_EQ(panel.GetProperty("hierfldr"), "0");
    ClickTickBox("hierfldr");
    EXPECT_EQ(panel.GetProperty("hierfldr"), "1");
    // Unticking recursion clears the mirror box and disables it.
    ClickTickBox("recursefldr");
    EXPECT_EQ(panel.GetProperty("hierfldr"), "0");
    EXPECT_FALSE(Enabled("hierfldr"));
    ClickTickBox("recursefldr");
    EXPECT_TRUE(Enabled("hierfldr"));
    EXPECT_EQ(panel.GetProperty("hierfldr"), "0") << "ticking again only enables it";
}

TEST_F(InputOutputPanelTest, TheDestinationFolderIsAskedForOnceAndKept) {
    // A cancelled output folder reverts the output type to asking for each file.
    user.AnswerFileDialog(kOutputTitle, nullptr);
    Choose("outputtype", "Destination folder");
    EXPECT_EQ(panel.GetProperty("outputtype"), "Ask for each file");
    EXPECT_FALSE(Enabled("outputfldr"));

    user.AnswerFileDialog(kOutputTitle, Folder("Out"));
    Choose("outputtype", "Destination folder");
    EXPECT_EQ(window->destPath, Folder("Out")->AbsolutePath());
    EXPECT_EQ(panel.GetProperty("outputfldr"), Described("Out"));
    EXPECT_TRUE(Enabled("outputfldr"));

    // Leaving the destination keeps the stored folder, and choosing it again reuses that folder
    // without a dialog. Two dialogs were shown in all: one cancelled, one answered.
    Choose("outputtype", "Ask for each file");
    EXPECT_FALSE(Enabled("outputfldr"));
    EXPECT_EQ(window->destPath, Folder("Out")->AbsolutePath());
    EXPECT_EQ(panel.GetProperty("outputfldr"), Described("Out"));
    Choose("outputtype", "Destination folder");
    EXPECT_EQ(DialogsShown(kOutputTitle), 2);
}

TEST_F(InputOutputPanelTest, TheEllipsisButtonsChooseFoldersOrEditText) {
    // A move folder is stored up front, so only the ellipsis itself can ask for one.
    window->inputDisposition = Folder("Done")->AbsolutePath();
    struct Case {
        const char* key;
        const char* afterproc;
        const char* dialog;  // nullptr: the long-text editor
    };
    const std::vector<Case> cases = {
        {"watchfldr", "Do nothing with input file", kWatchTitle},
        {"afterfldr", "Move input file", kMoveTitle},
        {"afterfldr", "Rename input file", nullptr},
        {"outputfldr", "Do nothing with input file", kOutputTitle},
        {"outputname", "Do nothing with input file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.afterproc);
        // The disposal decides what the afterfldr button does: a folder dialog for moving, the
        // long-text editor for a rename pattern.
        panel.SetProperty("afterproc", c.afterproc);
        window->dataDirty = false;
        if (c.dialog) user.AnswerFileDialog(c.dialog, nullptr);
        // The call returns true in exactly the cases that showed a folder dialog, each one
        // cancelled here.
        EXPECT_EQ(window->ListBox2_EditProperty(c.key), c.dialog != nullptr);
        if (c.dialog) { EXPECT_EQ(user.Transcript().back().title, c.dialog); }
    }
    // A cancel with a folder already set changes nothing; only the move chooser still marks it.
    EXPECT_EQ(window->inputDisposition, Folder("Done")->AbsolutePath());
}

TEST_F(InputOutputPanelTest, ACancelWithAFolderSetChangesNothing) {
    WatchFolderSet();
    user.AnswerFileDialog(kOutputTitle, Folder("Out"));
    window->ChooseOutputFolder();
    const std::string watch = window->sourcePath;
    const std::string out = window->destPath;
    // Run mode 0 and a clear flag are set before the cancels, so any change the cancels make would
    // show.
    window->SetRunMode(0);
    window->dataDirty = false;
    user.AnswerFileDialog(kWatchTitle, nullptr);
    window->ChooseWatchFolder();
    user.AnswerFileDialog(kOutputTitle, nullptr);
    window->ChooseOutputFolder();
    EXPECT_EQ(window->sourcePath, watch);
    EXPECT_EQ(window->destPath, out);
    EXPECT_EQ(window->currunmode, 0);
    EXPECT_FALSE(window->dataDirty);
    window->inputDisposition = Folder("Done")->AbsolutePath();
    user.AnswerFileDialog(kMoveTitle, nullptr);
    // A cancel with a move folder set still marks the workflow changed.
    window->ChooseInputDisp();
    EXPECT_TRUE(window->dataDirty) << "the move chooser marks the workflow either way";
}

TEST_F(InputOutputPanelTest, WhileAFileLoadsNothingAsksAndNothingIsForced) {
    // loadmode is the flag that reading a workflow file sets; while it is on, the panel's rules
    // run without any questions.
    window->loadmode = true;
    panel.SetProperty("inputtype", "Watching folder");  // a dialog or notice would fail the test
    EXPECT_EQ(panel.GetProperty("inputtype"), "Watching folder");
    EXPECT_EQ(panel.GetProperty("afterproc"), "Do nothing with input file");
    EXPECT_TRUE(Enabled("watchfldr"));
    EXPECT_EQ(window->currunmode, 0) << "the reader sets the run mode at its end";
    panel.SetProperty("afterproc", "Move input file");
    panel.SetProperty("outputtype", "Destination folder");
    EXPECT_TRUE(Enabled("afterfldr"));
    EXPECT_TRUE(Enabled("outputfldr"));
    panel.SetProperty("afterproc", "Rename input file");
    EXPECT_EQ(panel.GetProperty("afterfldr"), "$f.done");
    EXPECT_TRUE(user.Transcript().empty());
    // Even in loadmode, a switch to manual input moves the run mode back to 0 and marks the
    // workflow changed.
    window->SetRunMode(1);
    panel.SetProperty("inputtype", "Choosing manually");
    EXPECT_EQ(window->currunmode, 0) << "manual input still stops the window";
    EXPECT_TRUE(window->dataDirty);
}

TEST_F(InputOutputPanelTest, WhileAFileLoadsTheChoosersChangeNothingAtAll) {
    const struct {
        const char* name;
        // A pointer to a member function, called through the window in the loop below.
        void (WorkflowWindow::*choose)();
    } choosers[] = {
        {"watch", &WorkflowWindow::ChooseWatchFolder},
        {"move", &WorkflowWindow::ChooseInputDisp},
        {"output", &WorkflowWindow::ChooseOutputFolder},
    };
    // With loadmode on, each chooser returns without a dialog and without touching a path, the
    // flag or the disposal.
    window->loadmode = true;
    panel.SetProperty("afterproc", "Move input file");
    for (const auto& chooser : choosers) {
        SCOPED_TRACE(chooser.name);
        window->dataDirty = false;
        (window.Get()->*chooser.choose)();
        EXPECT_FALSE(window->dataDirty);
        EXPECT_TRUE(user.Transcript().empty()) << "no dialog";
        // The three paths joined give an empty string only if each of them is empty.
        EXPECT_EQ(window->sourcePath + window->inputDisposition + window->destPath, "");
        EXPECT_EQ(panel.GetProperty("afterproc"), "Move input file");
    }
}

TEST_F(InputOutputPanelTest, TypingOneCharacterMarksTheWorkflowChanged) {
    const int row = Row("outputname");
    // Opens the output-name cell for editing. The keystroke alone sets the flag, with no commit.
    panel.EditCell(row, PropertyListBox::ValueColumn);
    panel.UserType("x");
    EXPECT_TRUE(window->dataDirty);
}

}  // namespace
}  // namespace quillark
