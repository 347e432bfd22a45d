// The workflow window's life, its run modes and the controls of its status strip: the page
// chooser, the disclosure triangle, Run and Stop, and the contextual menus of the settings panels.
#include "workflow/WorkflowWindow.h"

#include "shared/AppServices.h"
#include "shared/CommonLib.h"

namespace quillark {

void WorkflowWindow::Event_Open() {
    threadlock = fw::MakeRef<fw::Semaphore>(1);
    // 400 shows the +/- buttons of the list pages, which sit at top 375.
    standardWinHeight = 400;
    minWinHeight = 62;
    // The stored form already shows run mode 0; no SetRunMode here.
    currunmode = RunModeStopped;
    PopupMenu2->SetListIndex(PageWorkflowSettings);
    tabpanel1->SetTop(91);
    tabpanel1->SetValue(PageWorkflowSettings);
}

void WorkflowWindow::Event_Close() {
    writtenOutputs.ReleaseClaims();  // a closed window that is still referenced takes nothing
    KeepOwnFiles();
    if (AppServices* app = AppServices::Installed()) app->CloseChildWindow(this);
}

void WorkflowWindow::SetRunMode(int mode) {
    // Watching that starts afresh gives stuck inputs another chance, and is a new run: not the
    // return from a job, also from one whose input did not open and that never processed.
    if (mode == RunModeWatching && currunmode != RunModeProcessing && currunmode != RunModeWatching) {
        failedDisposals_.clear();
        leftoversSaid_.clear();
        watchFolderMissing_ = false;
        stopAfterJob = false;  // a press during a job before this run is no press of this run
        writtenOutputs.StartRun();
        PutBackLeftovers(sourcePath.empty() ? nullptr : fw::GetFolderItem(sourcePath),
                         ListBox2->GetBooleanProperty("recursefldr"));
        // Files written from now on are told of by the system; those there already settle first.
        StartWatchNotices();
        NoteOutputsOtherProgramsWouldTake();
    }
    if (mode < RunModeWatching) watchReadiness_.Stop();
    currunmode = mode;
    if (mode < RunModeStopped || mode > RunModeProcessing) return;
    if (mode != RunModeProcessing) restingRunMode = mode;

    ChasingArrows1->SetVisible(mode == RunModeWatching);
    ProgressBar1->SetVisible(mode == RunModeProcessing);
    BevelButton2->SetEnabled(mode == RunModeReady);
    BevelButton4->SetEnabled(mode == RunModeWatching || mode == RunModeProcessing);
    switch (mode) {
        case RunModeStopped: StaticText2->SetText("Status: Stopped"); break;
        case RunModeReady: StaticText2->SetText("Status: Ready"); break;
        case RunModeWatching:
            StaticText2->SetText("Watching the " + CommonLib::GetFriendlyPathName(sourcePath));
            break;
        default: StaticText2->SetText("Processing..."); break;
    }
    if (mode == RunModeWatching) Timer1->SetMode(fw::Timer::ModeMultiple);
    else if (mode == RunModeProcessing) Timer1->SetMode(fw::Timer::ModeOff);
    ChangeControlState(mode < RunModeWatching);
    if (mode == RunModeStopped) userstop = false;
    // A job's end outside a folder run (the run keeps them at its own end).
    if (mode != RunModeProcessing && !singlePass) KeepOwnFiles();
}

void WorkflowWindow::ChangeControlState(bool enable) {
    ListBox6->SetEnabled(enable);
    ListBox2->SetEnabled(enable);
    ListBox3->SetEnabled(enable);
    ListBox4->SetEnabled(enable);
    ListBox5->SetEnabled(enable);
    ListBox1->SetEnabled(enable);
    BevelButton1->SetEnabled(enable);
    BevelButton3->SetEnabled(enable && ListBox1->SelCount() > 0);
    // The bookmark buttons would change rows under a job that writes the outline: off while the
    // list is off, and back by the selection when it comes on again.
    const bool bookmarksSelected = ListBox6->SelCount() > 0;
    BevelButton5->SetEnabled(enable);
    BevelButton6->SetEnabled(enable && bookmarksSelected);
    BevelButton7->SetEnabled(enable && bookmarksSelected);
    BevelButton8->SetEnabled(enable && bookmarksSelected);
}

void WorkflowWindow::BevelButton2_Action() {
    if (currunmode != RunModeReady) return;
    curDocCount = 0;
    SetRunMode(RunModeWatching);
}

void WorkflowWindow::BevelButton4_Action() {
    if (processingJob) {
        userstop = true;      // the job's stop check asks the user
        stopAfterJob = true;  // and its poll or folder run ends after it, even if it never checks
        return;
    }
    StopBetweenJobs();
}

void WorkflowWindow::StopBetweenJobs() {
    SetRunMode(sourcePath.empty() ? RunModeStopped : RunModeReady);
    Timer1->SetMode(fw::Timer::ModeOff);
}

bool WorkflowWindow::BatchStopAsked() {
    // A cancel key pressed between two jobs, while the batch watches for them.
    if (TakeCancelKeyPress()) stopAfterJob = true;
    return stopAfterJob;
}

bool WorkflowWindow::EndWatchIfStopAsked() {
    if (!stopAfterJob) return false;
    stopAfterJob = false;
    if (currunmode == RunModeWatching) StopBetweenJobs();
    return true;
}

void WorkflowWindow::PopupMenu2_Change() {
    tabpanel1->SetValue(PopupMenu2->ListIndex());
    RefreshRect(0, 67, Width(), Height() - 67);
}

void WorkflowWindow::DisclosureTriangle1_Action() {
    SetHeight(DisclosureTriangle1->Value() ? standardWinHeight : minWinHeight);
}

void WorkflowWindow::ContextualMenu1_Action(const fw::String& item) { ListBox2->UpdatePropertyFromMenu(item); }
void WorkflowWindow::ContextualMenu2_Action(const fw::String& item) { ListBox3->UpdatePropertyFromMenu(item); }
void WorkflowWindow::ContextualMenu3_Action(const fw::String& item) { ListBox4->UpdatePropertyFromMenu(item); }
void WorkflowWindow::ContextualMenu4_Action(const fw::String& item) { ListBox5->UpdatePropertyFromMenu(item); }

}  // namespace quillark
