// The three folder choosers of the input and output panel, and the open-action parameter row of
// the viewer panel. A chooser keeps the chosen path in a window property and shows it in words in
// its display row; cancelled with no folder set, it puts the setting that needed the folder back
// to one that needs none.
#include "workflow/WorkflowWindow.h"

#include "framework/ui/FolderItemDialog.h"
#include "shared/CommonLib.h"

namespace quillark {

namespace {

fw::String Described(const fw::String& path) { return "The " + CommonLib::GetFriendlyPathName(path); }

}  // namespace

// The viewer panel's oadest value is looked up in the table below. A match enables the oaparam row
// and puts that kind's parameter list in its help text. Any other value disables the row, shows
// "(none)" and empties the stored parameters. For example, "FitR" enables the row with help "left
// bottom right top", while a kind not in the table clears it.
void WorkflowWindow::SetOpenActionDisplay() {
    struct Destination {
        const char* kind;
        const char* help;
    };
    // Only these destination kinds take parameters; the kind is compared whole with fw::Equals
    // against each entry in turn, and the first match wins.
    static constexpr Destination kWithParameters[] = {
        {"FitH", "Parameters: top"},
        {"FitV", "Parameters: left"},
        {"FitR", "Parameters: left bottom right top"},
        {"FitBH", "Parameters: top"},
        {"FitBV", "Parameters: left"},
        {"XYZ", "Parameters: left top zoom"},
    };
    PropertyListBox& list = *ListBox3;
    const fw::String destination = list.GetProperty("oadest");
    for (const Destination& entry : kWithParameters) {
        if (fw::Equals(destination, entry.kind)) {
            list.SetState("oaparam", true);
            list.SetHelp("oaparam", entry.help);
            return;
        }
    }
    list.SetState("oaparam", false);
    list.SetHelp("oaparam", "Parameters: (none)");
    // Emptying the value keeps parameters typed for an earlier kind from staying with a kind that
    // takes none.
    list.SetProperty("oaparam", "");
}

// Does nothing while loadmode is set, which LoadWorkflow does for the length of a read. A chosen
// folder is stored, shown in words, marks the workflow changed and readies the run mode. A cancel
// only has an effect when no watch folder was ever set: input then falls back to manual choosing
// and the run mode to stopped.
void WorkflowWindow::ChooseWatchFolder() {
    if (loadmode) return;
    fw::SelectFolderDialog dialog;
    dialog.SetPromptText("Select watch folder:");
    dialog.SetActionButtonCaption("Select");
    dialog.SetTitle("Select Watch Folder");
    const fw::Ref<fw::FolderItem> folder = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (folder) {
        sourcePath = folder->AbsolutePath();
        ListBox2->SetProperty("watchfldr", Described(sourcePath));
        dataDirty = true;
        SetRunMode(RunModeReady);
    } else if (sourcePath.empty()) {
        ListBox2->SetProperty("inputtype", "Choosing manually");
        SetRunMode(RunModeStopped);
    }
}

// Opens at the current destination when there is one. A cancel with none set changes what happens
// after processing: "Do nothing" when input is chosen manually, otherwise "Delete input file", and
// the folder row is disabled. The changed flag is set even on a cancel.
void WorkflowWindow::ChooseInputDisp() {
    if (loadmode) return;
    fw::SelectFolderDialog dialog;
    dialog.SetTitle("Input File Destination");
    dialog.SetPromptText("Select a folder to move the input file to after processing:");
    dialog.SetActionButtonCaption("Select");
    if (!inputDisposition.empty()) dialog.SetInitialDirectory(fw::GetFolderItem(inputDisposition));
    const fw::Ref<fw::FolderItem> folder = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (folder) {
        inputDisposition = folder->AbsolutePath();
        ListBox2->SetProperty("afterfldr", Described(inputDisposition));
    } else if (inputDisposition.empty()) {
        const bool manual = fw::Equals(ListBox2->GetProperty("inputtype"), "Choosing manually");
        ListBox2->SetProperty("afterproc", manual ? "Do nothing with input file" : "Delete input file");
        ListBox2->SetState("afterfldr", false);
    }
    dataDirty = true;
}

// A choice also enables the folder row. A cancel with no folder set switches the output type to
// asking for each file. Unlike the watch folder, the run mode is left alone.
void WorkflowWindow::ChooseOutputFolder() {
    if (loadmode) return;
    fw::SelectFolderDialog dialog;
    dialog.SetPromptText("Select output folder:");
    dialog.SetActionButtonCaption("Select");
    dialog.SetTitle("Select Output Folder");
    const fw::Ref<fw::FolderItem> folder = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (folder) {
        destPath = folder->AbsolutePath();
        ListBox2->SetProperty("outputfldr", Described(destPath));
        ListBox2->SetState("outputfldr", true);
        dataDirty = true;
    } else if (destPath.empty()) {
        ListBox2->SetProperty("outputtype", "Ask for each file");
    }
}

}  // namespace quillark
