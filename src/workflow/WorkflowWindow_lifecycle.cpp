// Closing a workflow window: the questions about a running job and unsaved changes. Closing and
// quitting share this path, and neither leaves a job cut off mid-write.
#include "workflow/WorkflowWindow.h"

#include "framework/runtime/EventLoop.h"
#include "framework/runtime/Scheduler.h"
#include "shared/StandardDialog.h"

namespace quillark {

bool WorkflowWindow::Event_CancelClose(bool appQuitting) {
    // While the questions are open, and once they let the window go, the watch takes no further
    // input: an input taken now would be moved or deleted under a question that may close the
    // window. CloseCancelled lifts the pause when the window stays open.
    closeAsked_ = true;
    bool stopping = false;
    if (processingJob) {
        auto question = fw::Window::Create<StandardDialog>();
        const int answer = question->DoDialog(
            "Stop Job?", "The workflow '" + Title() + "' is processing a job. Stop it now?", "Stop", "No", "", 3);
        if (answer == 2) return true;
        systemStop = true;
        stopping = true;
    }
    bool keepOpen = false;
    if (dataDirty) {
        auto question = fw::Window::Create<StandardDialog>();
        const int answer = question->DoDialog(
            "Save Workflow?", "The workflow '" + Title() + "' has not been saved; save before closing?", "Save", "No",
            "Cancel", 1);
        if (answer == 1) {
            fw::Ref<fw::FolderItem> file = myFile;
            keepOpen = !SaveWorkflow(file);
            myFile = file;
        } else if (answer == 3) {
            keepOpen = true;
        }
    }
    // The job ends at its next stop check; wait for it, so that a closing window or a quitting
    // application never cuts it mid-write, and so that a window that then stays open has no job
    // left that systemStop is meant for.
    if (stopping) WaitForJobToEnd();
    return keepOpen;
}

void WorkflowWindow::Event_CloseCancelled() {
    // The window stays open, by its own answer or because another window cancelled the quit: its
    // later jobs run as usual, and its watch takes inputs again.
    systemStop = false;
    closeAsked_ = false;
}

void WorkflowWindow::WaitForJobToEnd() {
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    auto running = [this, &scheduler] {
        // The watch's thread ends after its job, not below this call.
        if (watchedFilesFiber_ != 0 && watchedFilesFiber_ != scheduler.Current() &&
            scheduler.IsAlive(watchedFilesFiber_))
            return true;
        for (const auto& job : threadedJobs_)
            if (auto alive = job.lock(); alive && alive->IsRunning()) return true;
        return false;
    };
    // A job running inline is below this call on the stack: it stops at its next check once this
    // returns, and waiting here would never end.
    if (!running()) return;
    if (scheduler.InFiber()) {
        while (running()) scheduler.YieldNow();
    } else {
        fw::EventLoop::Instance().RunUntil([&] { return !running(); });
    }
    threadedJobs_.clear();
}

}  // namespace quillark
