// The window's menu commands: registered by item name when the window is made, enabled at each
// menu update while the window is in front.
#include "workflow/WorkflowWindow.h"

#include "framework/ui/FolderItemDialog.h"
#include "shared/AppServices.h"
#include "shared/MenuAccessors.h"
#include "shared/MessageText.h"
#include "shared/StandardDialog.h"

namespace quillark {

// Each handler is keyed by its menu item's name, and its bool result goes back to whoever invoked
// it. Add and Delete reuse the info-entries page's + and - buttons rather than doing work of their
// own.
void WorkflowWindow::AddMenuHandlers() {
    AddMenuHandler("FileSave", [this] { return _FileSave_Action(); });
    AddMenuHandler("FileSaveAs", [this] { return _FileSaveAs_Action(); });
    AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
    AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
    AddMenuHandler("FileRunWorkflow", [this] { return _FileRunWorkflow_Action(); });
    AddMenuHandler("FileStopWorkflow", [this] { return _FileStopWorkflow_Action(); });
    AddMenuHandler("EditAdd", [this] { return _EditAdd_Action(); });
    AddMenuHandler("EditDelete", [this] { return _EditDelete_Action(); });
    AddMenuHandler("FileProcessFile", [this] { return _FileProcessFile_Action(); });
    AddMenuHandler("FileProcessFolder", [this] { return _FileProcessFolder_Action(); });
}

namespace {

// Only enables: each menu update starts with these items disabled. Without a menu bar (tests of
// the window alone) there is nothing to enable.
void Enable(const fw::Ref<fw::MenuItem>& item) {
    if (item) item->SetEnabled(true);
}

// As with Enable, a missing item is skipped.
void MakeVisible(const fw::Ref<fw::MenuItem>& item) {
    if (item) item->SetVisible(true);
}

}  // namespace

// Save, Save As and Close are always enabled. Run and Stop follow the run-strip buttons
// BevelButton2 and BevelButton4, so the menu and the strip agree. Processing a file or folder, and
// Add/Delete, are offered only below the watching run mode. Add and Delete also need the
// info-entries page in front, and Delete needs at least one selected row.
void WorkflowWindow::Event_EnableMenuItems() {
    Enable(FileSave());
    Enable(FileSaveAs());
    Enable(FileClose());
    MakeVisible(FileRunWorkflow());
    MakeVisible(FileStopWorkflow());
    MakeVisible(FileDivider1());
    if (BevelButton2->Enabled()) Enable(FileRunWorkflow());
    if (BevelButton4->Enabled()) Enable(FileStopWorkflow());
    if (currunmode < RunModeWatching) {
        Enable(FileProcessFile());
        Enable(FileProcessFolder());
    }
    if (tabpanel1->Value() == PageInfoEntries && currunmode < RunModeWatching) {
        Enable(EditAdd());
        if (ListBox1->SelCount() > 0) Enable(EditDelete());
    }
}

// The copy is needed because SaveWorkflow takes its argument by reference and rewrites it. A null
// myFile makes SaveWorkflow ask where to save, as Save As does.
bool WorkflowWindow::_FileSave_Action() {
    fw::Ref<fw::FolderItem> file = myFile;
    SaveWorkflow(file);
    return false;
}

// A cancelled dialog leaves the file, title and changed flag as they were.
bool WorkflowWindow::_FileSaveAs_Action() {
    fw::Ref<fw::FolderItem> file = AskWhereToSave();
    if (file) SaveWorkflow(file);
    return false;
}

bool WorkflowWindow::_FileClose_Action() {
    Close();
    return false;
}

// Returns true whether or not a file was chosen, unlike the other actions here.
bool WorkflowWindow::_FileOpen_Action() {
    fw::OpenDialog dialog;
    dialog.SetFilter("LmFoWorkflow;application/pdf");
    dialog.SetPromptText("Choose a workflow or PDF file");
    dialog.SetActionButtonCaption("Open");
    dialog.SetTitle("Open");
    fw::Ref<fw::FolderItem> file = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (!file) return true;
    stopFlag = false;
    // The last four characters are uppercased, so "Report.Pdf" gives ".PDF" and is taken as a PDF.
    // A name shorter than four characters is compared whole.
    const fw::String ending = fw::Uppercase(fw::Right(file->Name(), 4));
    const fw::String macType = file->MacType();
    if (fw::Equals(macType, "PDF ") || ending == ".PDF") {
        // Opening a single PDF counts as one more document overall and as the first of its batch.
        ++overallDocCount;
        curDocCount = 1;
        ProcessFile(file, "");
    } else if (fw::Equals(macType, "Pwfl") || ending == ".PWF") {
        // A workflow is handed to the application, which opens it on its own terms.
        App().OpenWorkflow(file);
    } else {
        // Chosen with the dialog's filter off: closing without a word would look like a failure.
        auto notice = fw::Window::Create<StandardDialog>();
        notice->DoDialog("Cannot Open File",
                         "The file '" + MessageText::UserText(file->Name()) +
                             "' is neither a workflow file nor a PDF, so it was not opened.",
                         "OK", "", "", 3);
    }
    return true;
}

bool WorkflowWindow::_EditAdd_Action() {
    BevelButton1_Action();
    return false;
}

bool WorkflowWindow::_EditDelete_Action() {
    BevelButton3_Action();
    return false;
}

}  // namespace quillark
