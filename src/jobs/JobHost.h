// What a job needs of the workflow window that runs it. The window sits above the jobs, so a job
// never includes it; WorkflowWindow derives from JobHost as well as from fw::Window and so hands
// itself to each PDFProcessor it makes:
//
//     class WorkflowWindow : public fw::Window, public JobHost {
//         fw::Window& HostWindow() override { return *this; }
//         void SetRunMode(int mode) override;   // the window's own, as it is
//     };
//     auto job = fw::MakeRef<PDFProcessor>();
//     job->srcfile = file;
//     job->SetParent(fw::RefCast<WorkflowWindow>(fw::Ref<fw::Window>(shared_from_this())));
//
// The run-state members below are the window's own (it reads and writes them under these
// names); they live here so that the job can reach them without the window's header. The job
// finds the window's controls by name through HostWindow(): ListBox1 and ListBox6/ListBox7
// (fw::Listbox), ListBox2 to ListBox5 (PropertyListBox), ProgressBar1 and StaticText2.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/runtime/Semaphore.h"
#include "framework/text/Text.h"
#include "jobs/PageSettings.h"
#include "jobs/RefreshPacer.h"
#include "jobs/WrittenOutputs.h"

namespace fw {
class Control;
class FolderItem;
class Window;
}

namespace quillark {

class JobHost {
public:
    virtual ~JobHost() = default;

    // The window whose controls hold the settings.
    virtual fw::Window& HostWindow() = 0;
    // 0 stopped, 1 ready, 2 watching, 3 processing.
    virtual void SetRunMode(int mode) = 0;

    // One job of the window at a time: a job takes it first and releases it last.
    fw::Ref<fw::Semaphore> threadlock;
    bool processingJob = false;   // a job holds the lock
    bool userstop = false;        // Stop was pressed during a job: the job asks "Stop Job?"
    bool systemStop = false;      // the window is closing: the job ends at its next check
    bool stopFlag = false;        // the last job was stopped: ends a folder run
    // Stop was pressed (or a cancel key) during a job: the poll or folder run it belongs to ends
    // once that job has ended, whatever the job made of the press. The window clears it.
    bool stopAfterJob = false;
    bool singlePass = false;      // a folder run is walking: jobs run inline
    // The run mode a job hands the window back in: the last one set other than processing, so
    // that a job started by hand on a ready window leaves it ready rather than watching.
    int restingRunMode = 0;
    // The last job left its watched input under its name because it looked cut short (the
    // window tries it again later); the window clears it.
    bool inputLeftCutShort = false;
    // The last job found another file at its input's path when it came to dispose of the input,
    // and left that file as it was, for a later run to take.
    bool inputReplaced = false;
    std::int32_t curDocCount = 0;
    std::int32_t overallDocCount = 0;
    fw::String sourcePath;        // the watch folder, ":"-separated, ending in ":"; "" for none
    fw::String destPath;          // the output folder; "" asks with a save dialog for each file
    fw::String inputDisposition;  // the folder "Move input file" moves the input into
    // Every output the jobs of the workflow's windows wrote: never an input of the window, and
    // never written over by a later output of the same run. The window starts each run.
    WrittenOutputs writtenOutputs;

    // What one job of this window leaves for the next; only the jobs read and write it.
    struct JobMemo {
        // The controls found by name: a window's controls are never removed or renamed, so a name
        // found once names the same control for the window's life.
        std::vector<std::pair<fw::String, fw::Ref<fw::Control>>> controls;
        // The page pass's settings, as the lists' SettingsRevision last gave them: read again
        // whenever a list changed, also between two jobs.
        PageSettings pageSettings;
        // The input and output settings a job reads (ListBox2), as its SettingsRevision last gave
        // them.
        struct IoSettings {
            std::uint64_t revision = ~std::uint64_t{0};
            fw::String outputName;   // "outputname"
            fw::String afterProc;    // "afterproc"
            fw::String afterFolder;  // "afterfldr"
            fw::String inputType;    // "inputtype"
        };
        IoSettings io;
        // The output folder as the last job named it (destPath and its subfolders), made into an
        // item again only when that name changes.
        fw::String outputFolderPath;
        fw::Ref<fw::FolderItem> outputFolder;
        // The jobs' redraws of the progress bar and the status line, paced across jobs.
        RefreshPacer refreshes;
    };
    JobMemo jobMemo;
};

}  // namespace quillark
