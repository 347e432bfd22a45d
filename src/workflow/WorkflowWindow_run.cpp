// Handing a PDF file to a job, and the Run and Stop commands of the menu.
#include "workflow/WorkflowWindow.h"

#include <new>

#include "jobs/PDFProcessor.h"
#include "shared/AppServices.h"

namespace quillark {

void WorkflowWindow::ProcessFile(const fw::Ref<fw::FolderItem>& file, const fw::String& subfolderPath) {
    ProcessFile(file, subfolderPath, JobPlace::AsSet);
}

void WorkflowWindow::ProcessFile(const fw::Ref<fw::FolderItem>& file, const fw::String& subfolderPath,
                                 JobPlace place) {
    userstop = false;
    fw::Ref<PDFProcessor> job;
    try {
        job = fw::MakeRef<PDFProcessor>();
    } catch (const std::bad_alloc&) {
        job = nullptr;
    }
    if (!job) {
        App().WriteLog(file->PosixName() + ": could not create new processor; there may not be enough memory.");
        return;
    }
    job->srcfile = file;
    job->SetParent(fw::RefCast<WorkflowWindow>(fw::Ref<fw::Window>(shared_from_this())));
    if (ListBox2->GetBooleanProperty("hierfldr")) job->subFolder = subfolderPath;
    if (leaveCutShortInput_) job->cutShortInput = PDFProcessor::CutShortInput::Leave;
    // Found by a poll or a folder walk: gone by now, someone else took it.
    if (singlePass || place == JobPlace::Inline) job->missingInput = PDFProcessor::MissingInput::PassOver;

    // A file handed over outside a folder run and a watching session is a run of its own.
    if (!singlePass && currunmode != RunModeWatching) writtenOutputs.StartRun();
    if (singlePass || place == JobPlace::Inline) {
        job->DoRun();  // a folder run, or a watch's poll, goes on only once this job has ended
    } else if (App().prefs->GetBoolean("newusethreads")) {
        job->Run();
        std::erase_if(threadedJobs_, [](const std::weak_ptr<fw::Thread>& j) { return j.expired(); });
        threadedJobs_.push_back(job.Shared());
    } else {
        job->DoRun();
    }
}

bool WorkflowWindow::_FileRunWorkflow_Action() {
    SetRunMode(RunModeWatching);
    return false;
}

bool WorkflowWindow::_FileStopWorkflow_Action() {
    BevelButton4_Action();
    return false;
}

}  // namespace quillark
