// Saving the window as a workflow file and loading one into it; the file format itself is the
// business of WorkflowFileWriter and WorkflowFileReader.
#include "workflow/WorkflowWindow.h"

#include "framework/files/TextInputStream.h"
#include "framework/ui/FolderItemDialog.h"
#include "shared/AppServices.h"
#include "shared/MessageText.h"
#include "shared/StandardDialog.h"
#include "workflow/WorkflowFileReader.h"
#include "workflow/WorkflowFileWriter.h"

namespace quillark {

fw::Ref<fw::FolderItem> WorkflowWindow::AskWhereToSave() {
    fw::SaveAsDialog dialog;
    dialog.SetFilter("LmFoWorkflow");
    dialog.SetPromptText("Save workflow as:");
    dialog.SetActionButtonCaption("Save");
    dialog.SetTitle("Save Workflow");
    dialog.SetSuggestedFileName(SuggestedSaveName());
    // Without it the Open dialog, which offers workflows by their extension, would not show the file.
    dialog.SetDefaultExtension(".pwf");
    return dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
}

fw::String WorkflowWindow::SuggestedSaveName() const {
    const fw::String title = Title();
    // A window read from a file that is no workflow is titled with that file's name: the
    // suggestion is a workflow beside it, never the file itself.
    const std::size_t dot = title.rfind('.');
    if (myFile || dot == fw::String::npos || dot == 0 || fw::Equals(title.substr(dot), ".pwf")) return title;
    return title.substr(0, dot) + ".pwf";
}

bool WorkflowWindow::SaveWorkflow(fw::Ref<fw::FolderItem>& file) {
    fw::Ref<fw::FolderItem> target = file ? file : AskWhereToSave();
    if (!target) return false;
    WorkflowFileWriter writer(*this);
    if (!writer.Save(target)) {
        // The old file is untouched, and the window keeps its file, title and changed flag.
        auto notice = fw::Window::Create<StandardDialog>();
        notice->DoDialog("Workflow Not Saved",
                         "The workflow '" + Title() + "' could not be saved as '" + target->Name() +
                             "'. Any earlier file of that name was left as it was.",
                         "OK", "", "", 3);
        return false;
    }
    file = target;
    myFile = target;
    KeepOwnFiles();  // under the workflow's new file
    dataDirty = false;
    App().ChangeChildWindowName(this, target->Name());
    SetTitle(target->Name());
    return true;
}

bool WorkflowWindow::LoadWorkflow(const fw::Ref<fw::FolderItem>& file) {
    if (!file || !file->Exists()) return false;
    fw::Ref<fw::TextInputStream> stream = file->OpenAsTextFile();
    if (!stream) return false;

    struct LoadMode {
        explicit LoadMode(bool& flag) : flag_(flag) { flag_ = true; }
        ~LoadMode() { flag_ = false; }
        bool& flag_;
    } loading(loadmode);

    const fw::String name = file->Name();
    // The file's name and its lines are anyone's bytes: they are quoted readable and short.
    const fw::String quotedName = MessageText::UserText(name);
    WorkflowFileReader reader(*this, [&](WorkflowFileReader::Question question, const fw::String& keyword) {
        auto dialog = fw::Window::Create<StandardDialog>();
        int answer = 0;
        if (question == WorkflowFileReader::Question::IncorrectFileFormat) {
            answer = dialog->DoDialog("Incorrect File Format",
                                      "The file '" + quotedName +
                                          "' appears to be improperly formatted. Do you still want to try to open it?",
                                      "Yes", "No", "", 1);
        } else {
            answer = dialog->DoDialog("Unknown Keyword",
                                      "The file '" + quotedName + "' contains an unknown keyword ('" +
                                          MessageText::UserText(keyword) +
                                          "') and may be the wrong type. Continue opening (the resulting workflow "
                                          "may be empty or incorrect)?",
                                      "Yes", "No", "", 1);
        }
        return answer != 2;
    });
    const bool result = reader.Read(*stream, file->PosixName());

    // Saving writes workflow text: a file that was none (a PDF opened as a workflow) must not be
    // replaced by it, so the window asks for a name, as an untitled one does.
    myFile = reader.HeaderMatched() ? file : nullptr;
    RecallOwnFiles();  // before a workflow that runs when opened starts watching
    SetTitle(name);
    if (fw::Equals(ListBox2->GetProperty("inputtype"), "Choosing manually")) SetRunMode(RunModeStopped);
    else SetRunMode(ListBox2->GetBooleanProperty("autorun") ? RunModeWatching : RunModeReady);
    stream->Close();
    return result;
}

}  // namespace quillark
