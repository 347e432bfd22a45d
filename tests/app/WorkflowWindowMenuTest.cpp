// The real application with real workflow windows: the window's menu items enabled by run mode,
// page and selection; its commands reached from the menu bar; workflow files opened, saved and
// named in the Window menu; quitting while a job runs.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/BundlePictures.h"
#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "framework/files/SpecialFolder.h"
#include "framework/headless/HeadlessSession.h"
#include "shared/MenuAccessors.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"
#include "workflow/WorkflowWindow.h"

namespace quillark::test {
namespace {

// Runs the full MainApp with one real workflow window, with its special folders pointed into a
// scratch folder.
class WorkflowWindowMenuTest : public ::testing::Test {
protected:
    WorkflowWindowMenuTest() {
        // The folders are created first, so the special folders below point at folders that exist.
        for (const char* folder : {"config", "app", "resources", "docs", "out"})
            std::filesystem::create_directories(scratch.PathOf(folder));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Preferences, Item("config"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::ApplicationFolder, Item("app"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Resources, Item("resources"));
        BundlePictures::ForgetForTests();
        // File types are registered before the application starts.
        FileTypes::Register();
        app = std::make_unique<MainApp>();
        // With no files to open, Start opens one workflow window. wfs is indexed from 1, so with
        // that one window its size is 2.
        app->Start({});
        window = fw::RefCast<WorkflowWindow>(app->wfs.at(1));
    }
    ~WorkflowWindowMenuTest() override {
        // The app is destroyed first, while the special folders still point into the scratch
        // folder.
        app.reset();
        fw::SpecialFolder::ResetForTests();
        BundlePictures::ForgetForTests();
    }
    fw::Ref<fw::FolderItem> Item(const std::string& relative) const {
        return fw::FolderItem::FromPosixPath(scratch.PathOf(relative));
    }
    // The menus are updated before each read, so the result reflects the window's current mode,
    // page and selection.
    bool Enabled(const char* name) {
        app->UpdateMenus();
        return app->MenuBar()->FindItem(name)->Enabled();
    }

    ScratchFolder scratch;
    fw::HeadlessSession session;
    std::unique_ptr<MainApp> app;
    fw::Ref<WorkflowWindow> window;
};

TEST_F(WorkflowWindowMenuTest, TheItemsFollowTheRunModeThePageAndTheSelection) {
    ASSERT_TRUE(window);
    for (const char* name : {"FileSave", "FileSaveAs", "FileClose", "FileProcessFile", "FileProcessFolder"})
        EXPECT_TRUE(Enabled(name)) << name;
    for (const char* name : {"FileRunWorkflow", "FileStopWorkflow", "EditAdd", "EditDelete"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(FileRunWorkflow()->Visible());
    EXPECT_TRUE(FileDivider1()->Visible());

    // On the info-entries page Add is enabled, but Delete stays off until a row is selected.
    window->PopupMenu2->SetListIndex(WorkflowWindow::PageInfoEntries);
    EXPECT_TRUE(Enabled("EditAdd"));
    EXPECT_FALSE(Enabled("EditDelete"));
    window->ListBox1->AddRow(std::vector<fw::String>{"Dept:", "Sales", "n", "..."});
    window->ListBox1->SetSelected(9, true);
    EXPECT_TRUE(Enabled("EditDelete"));

    // Setting a source folder is what lets Ready mode enable Run.
    window->sourcePath = fw::FolderItem::PosixToColonPath(scratch.PathOf("docs"), fw::FolderItem::ItemKind::Folder);
    window->SetRunMode(WorkflowWindow::RunModeReady);
    EXPECT_TRUE(Enabled("FileRunWorkflow"));
    EXPECT_FALSE(Enabled("FileStopWorkflow"));
    EXPECT_TRUE(Enabled("EditAdd"));

    // Running switches the window to watching, which swaps Run for Stop and turns off processing
    // and editing.
    app->ChooseMenuItem("FileRunWorkflow");  // the window runs it and answers False, as specified
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    EXPECT_FALSE(Enabled("FileRunWorkflow"));
    EXPECT_TRUE(Enabled("FileStopWorkflow"));
    for (const char* name : {"FileProcessFile", "FileProcessFolder", "EditAdd", "EditDelete"})
        EXPECT_FALSE(Enabled(name)) << name << " in mode 2";
    // While processing, Process File stays off and Stop stays on.
    window->SetRunMode(WorkflowWindow::RunModeProcessing);
    EXPECT_FALSE(Enabled("FileProcessFile"));
    EXPECT_TRUE(Enabled("FileStopWorkflow"));
}

// The window behind a file dialog must not change under it (closing it ended the program).
TEST_F(WorkflowWindowMenuTest, WhileAFileDialogIsUpTheMenuKeysDoNotAct) {
    const struct {
        const char* dialog;
        const char* shortcut;
    } dialogs[] = {{"Open", "Cmd+O"}, {"Process File", "Cmd+Shift+O"}, {"Process Folder", "Cmd+Alt+O"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog);
        const int windows = fw::WindowCount();
        std::vector<fw::String> taken;
        // While the dialog is up, every menu key is pressed and any key that dispatches is
        // recorded. Returning nullptr cancels the dialog.
        session.User().RespondToFileDialog(d.dialog, [&]() -> fw::Ref<fw::FolderItem> {
            for (const char* key : {"Cmd+W", "Cmd+O", "Cmd+N", "Cmd+Shift+O", "Cmd+Q"})
                if (app->PressShortcut(key)) taken.push_back(key);
            return nullptr;
        });
        EXPECT_TRUE(app->PressShortcut(d.shortcut));
        EXPECT_EQ(taken, std::vector<fw::String>{});
        EXPECT_EQ(fw::WindowCount(), windows);
        EXPECT_FALSE(window->IsClosed());
        EXPECT_EQ(session.User().Transcript().size(), 1u) << "no second dialog";
        // Reset clears the transcript, so the next case again expects exactly one dialog.
        session.User().Reset();
    }
    // Once the dialog is gone the keys act again.
    app->PressShortcut("Cmd+W");
    EXPECT_TRUE(window->IsClosed());
}

TEST_F(WorkflowWindowMenuTest, SavingNamesTheWindowAndItsEntryAndOpenLoadsTheFileInANewWindow) {
    // The output name is set here to check that it survives saving and loading again.
    window->ListBox2->SetProperty("outputname", "$F-edited");
    session.User().AnswerFileDialog("Save Workflow", Item("docs/Mine.pwf"));
    app->ChooseMenuItem("FileSave");
    EXPECT_EQ(window->Title(), "Mine.pwf");
    EXPECT_EQ(app->openwindows.at(1)->Text(), "Mine.pwf");
    EXPECT_FALSE(window->dataDirty);

    // Save As suggests the current title and moves the window to the new file.
    bool suggested = false;
    session.User().AnswerFileDialog("Save Workflow", Item("docs/Other.pwf"));
    app->ChooseMenuItem("FileSaveAs");
    for (const auto& shown : session.User().Transcript())
        if (shown.title == "Save Workflow") suggested = true;
    EXPECT_TRUE(suggested);
    EXPECT_EQ(window->Title(), "Other.pwf");
    EXPECT_EQ(window->myFile->Name(), "Other.pwf");

    // File > Open in the window: a workflow file opens in a new window, the window's own answer.
    session.User().AnswerFileDialog("Open", Item("docs/Mine.pwf"));
    EXPECT_TRUE(app->ChooseMenuItem("FileOpen"));
    // The loaded file opens in a new window at index 2, which makes the size 3.
    ASSERT_EQ(app->wfs.size(), 3u);
    auto loaded = fw::RefCast<WorkflowWindow>(app->wfs.at(2));
    EXPECT_EQ(loaded->Title(), "Mine.pwf");
    EXPECT_EQ(loaded->ListBox2->GetProperty("outputname"), "$F-edited");
    EXPECT_FALSE(loaded->dataDirty);
    EXPECT_EQ(app->openwindows.back()->Text(), "Mine.pwf");
}

TEST_F(WorkflowWindowMenuTest, OpenWithAPDFRunsItThroughTheWindow) {
    // With threads off, the job has finished by the time ChooseMenuItem returns, as the checks
    // right after it expect.
    app->prefs->Set("newusethreads", false);
    scratch.WriteFile("docs/report.pdf", TestPdf::Simple(1));
    window->destPath = fw::FolderItem::PosixToColonPath(scratch.PathOf("out"), fw::FolderItem::ItemKind::Folder);
    window->loadmode = true;
    window->ListBox2->SetProperty("outputtype", "Destination folder");
    window->loadmode = false;
    // stopFlag is set beforehand; a run that completes leaves it cleared.
    window->stopFlag = true;
    session.User().AnswerFileDialog("Open", Item("docs/report.pdf"));
    EXPECT_TRUE(app->ChooseMenuItem("FileOpen"));
    EXPECT_TRUE(std::filesystem::exists(scratch.PathOf("out/report.pdf")));
    EXPECT_EQ(window->curDocCount, 1);
    EXPECT_EQ(window->overallDocCount, 1);
    EXPECT_FALSE(window->stopFlag);
    EXPECT_EQ(app->wfs.size(), 2u);
}

// A file of another kind, chosen past the dialog's filter, is refused with a notice naming it.
TEST_F(WorkflowWindowMenuTest, OpenWithAFileThatIsNeitherAWorkflowNorAPDFSaysSo) {
    scratch.WriteFile("docs/notes.txt", "Quillark\n");
    session.User().AnswerFileDialog("Open", Item("docs/notes.txt"));
    session.User().AnswerModal("Cannot Open File", "OK");
    EXPECT_TRUE(app->ChooseMenuItem("FileOpen"));
    EXPECT_EQ(session.User().PendingModalAnswers(), 0) << "no notice was shown";
    // There are two entries: the Open dialog, then the notice.
    ASSERT_EQ(session.User().Transcript().size(), 2u);
    const auto& texts = session.User().Transcript().back().texts;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const fw::String& text) {
        return text == "The file 'notes.txt' is neither a workflow file nor a PDF, so it was not opened.";
    })) << "the notice names the file and says why";
    EXPECT_EQ(app->wfs.size(), 2u);
    // The refused file starts no processing and opens no window.
    EXPECT_EQ(window->overallDocCount, 0);
}

TEST_F(WorkflowWindowMenuTest, QuittingWhileAJobRunsStopsItAndWaitsForIt) {
    // With no ticker and a switch at every yield, the test moves the scheduler forward itself
    // through RunFor.
    fw::SchedulerOptions options;
    options.ticker = false;
    options.switchEveryNthYield = 1;
    fw::Scheduler::Instance().Configure(options);
    // Forty pages keep the job running long enough to still be in progress when Quit is called.
    scratch.WriteFile("docs/long.pdf", TestPdf::Simple(40));
    window->destPath = fw::FolderItem::PosixToColonPath(scratch.PathOf("out"), fw::FolderItem::ItemKind::Folder);
    window->loadmode = true;
    window->ListBox2->SetProperty("outputtype", "Destination folder");
    window->ListBox4->SetProperty("pagerot", "90");
    window->loadmode = false;
    window->dataDirty = false;
    window->ProcessFile(Item("docs/long.pdf"), "");
    // Steps the scheduler in 1 ms slices, up to 10000 of them, until the job has started.
    for (int i = 0; i < 10000 && !window->processingJob; ++i)
        fw::Scheduler::Instance().RunFor(std::chrono::milliseconds(1));
    ASSERT_TRUE(window->processingJob);
    // Quit asks before stopping the running job; the answer Stop lets the quit go ahead.
    session.User().AnswerModal("Stop Job?", "Stop");
    EXPECT_TRUE(app->Quit());
    EXPECT_FALSE(window->processingJob);
    // After the quit no scheduled task is left running and the stopped job never wrote its output
    // file.
    EXPECT_EQ(fw::Scheduler::Instance().LiveCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("out/long.pdf")));
}

}  // namespace
}  // namespace quillark::test
