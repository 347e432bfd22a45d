// The workflow document: one window holds every setting of one workflow in its controls (four
// settings panels, the information, bookmark and page-label lists) and a few properties, and
// shares its run state with the jobs it starts. Jobs find the controls by name.
//
// The class is split by concern: WorkflowWindow.cpp (life, run modes, page chooser, disclosure,
// contextual menus), _form.cpp (the stored form as data and its wiring), _panels.cpp (the four
// settings panels), _choosers.cpp (the folder choosers and the open-action display), _info.cpp
// (the information list and its buttons), _bookmarks.cpp, _bookmarklevels.cpp and _pagelabels.cpp
// (the two lists), _run.cpp (handing files to jobs), _watch.cpp (the watched folder and folder
// runs), _file.cpp (saving and loading workflow files), _lifecycle.cpp (closing) and _commands.cpp
// (the menu).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/files/FolderItem.h"
#include "framework/graphics/Graphics.h"
#include "framework/runtime/Semaphore.h"
#include "framework/runtime/Thread.h"
#include "framework/runtime/Timer.h"
#include "framework/text/Text.h"
#include "framework/ui/BevelButton.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"
#include "jobs/JobHost.h"
#include "propertylist/PropertyListBox.h"
#include "workflow/WatchReadiness.h"

namespace quillark {

class WorkflowWindow : public fw::Window, public JobHost {
public:
    // Run modes (currunmode).
    static constexpr int RunModeStopped = 0;
    static constexpr int RunModeReady = 1;
    static constexpr int RunModeWatching = 2;
    static constexpr int RunModeProcessing = 3;

    // Pages of tabpanel1, in the order of the page chooser's items.
    enum Page {
        PageWorkflowSettings = 0,
        PageInfoEntries = 1,
        PageViewer = 2,
        PagePageSettings = 3,
        PagePresentation = 4,
        PageBookmarks = 5,
        PagePageLabels = 6,
    };

    // Columns of the bookmark list (ListBox6).
    static constexpr int BookmarkLevelColumn = 0;
    static constexpr int BookmarkOpenColumn = 17;
    static constexpr int BookmarkTitleColumn = 18;
    static constexpr int BookmarkPageColumn = 19;
    static constexpr int BookmarkYColumn = 20;
    static constexpr int BookmarkColumnCount = 28;
    static constexpr int MaxBookmarkLevel = 16;

    // ---- Properties (a new window starts at 0, False, "" or nil; Event_Open sets the rest).
    // The run state a job shares (sourcePath, destPath, inputDisposition, processingJob,
    // userstop, systemStop, stopFlag, singlePass, threadlock, curDocCount, overallDocCount)
    // comes from JobHost.
    bool dataDirty = false;       // unsaved changes
    fw::Ref<fw::FolderItem> myFile;
    int standardWinHeight = 0;    // height with the details shown
    int minWinHeight = 0;         // height with only the status strip
    int currunmode = 0;           // RunMode…
    bool loadmode = false;        // a workflow file is being read into the window
    int lb6editcolumn = 0;
    int lb6editrow = 0;
    int lb7editcolumn = 0;
    int lb7editrow = 0;

    // ---- Controls of the form, in creation order
    fw::Ref<fw::PagePanel> tabpanel1;
    fw::Ref<fw::Listbox> ListBox1;
    fw::Ref<PropertyListBox> ListBox2;
    fw::Ref<PropertyListBox> ListBox3;
    fw::Ref<PropertyListBox> ListBox4;
    fw::Ref<PropertyListBox> ListBox5;
    fw::Ref<fw::BevelButton> BevelButton1;
    fw::Ref<fw::BevelButton> BevelButton3;
    fw::Ref<fw::Listbox> ListBox6;
    fw::Ref<fw::BevelButton> BevelButton5;
    fw::Ref<fw::BevelButton> BevelButton6;
    fw::Ref<fw::BevelButton> BevelButton7;
    fw::Ref<fw::BevelButton> BevelButton8;
    fw::Ref<fw::Listbox> ListBox7;
    fw::Ref<fw::BevelButton> BevelButton9;
    fw::Ref<fw::BevelButton> BevelButton10;
    fw::Ref<fw::Separator> Separator2;
    fw::Ref<fw::DisclosureTriangle> DisclosureTriangle1;
    fw::Ref<fw::ProgressBar> ProgressBar1;
    fw::Ref<fw::BevelButton> BevelButton2;  // Run
    fw::Ref<fw::BevelButton> BevelButton4;  // Stop
    fw::Ref<fw::StaticText> StaticText2;    // status line
    fw::Ref<fw::ProgressWheel> ChasingArrows1;
    fw::Ref<fw::Timer> Timer1;
    fw::Ref<fw::PopupMenu> PopupMenu2;  // page chooser
    fw::Ref<fw::ContextualMenu> ContextualMenu1;
    fw::Ref<fw::ContextualMenu> ContextualMenu2;
    fw::Ref<fw::ContextualMenu> ContextualMenu3;
    fw::Ref<fw::ContextualMenu> ContextualMenu4;
    fw::Ref<fw::Timer> Timer2;

    // ---- Run modes
    // Stores the mode and sets the status strip, the timer and the settings controls for it.
    void SetRunMode(int mode) override;
    // The window whose controls a job reads.
    fw::Window& HostWindow() override { return *this; }
    // Enables or disables the settings lists and the information list's buttons.
    void ChangeControlState(bool enable);

    // ---- Jobs, the watched folder and folder runs
    // Hands one PDF file to a new job: inline during a folder run or without threads, else on a
    // thread of its own (and returns at once).
    void ProcessFile(const fw::Ref<fw::FolderItem>& file, const fw::String& subfolderPath);
    enum class JobPlace { AsSet, Inline };
    // Inline: the job runs on the caller's thread, whatever the preferences say.
    void ProcessFile(const fw::Ref<fw::FolderItem>& file, const fw::String& subfolderPath, JobPlace place);
    // A candidate PDF of the watched folder found ready to take: whole, by the system's notice
    // that its writer closed it or by the settle period.
    struct WatchedFile {
        fw::Ref<fw::FolderItem> item;
        fw::String subfolderPath;  // below the watched folder, ":"-separated, as jobs take it
        fw::String stamp;          // its length and time of writing when it was found ready
        std::int64_t writtenNanoseconds = 0;
    };
    // What one look over the watched folder found: the candidate PDFs that are ready, the path of
    // every candidate met, and the files under private names (their paths).
    struct WatchLook {
        std::vector<WatchedFile> ready;
        std::set<std::string> seen;
        std::vector<std::string> privateNames;
    };
    // Adds what it finds below folder to `look`, depth-first (subfolders when the workflow says so).
    void ScanWatchFolder(const fw::Ref<fw::FolderItem>& folder, const fw::String& path, WatchLook& look);
    // Puts right the private names a look met whose owner has ended, as the start of a watch does:
    // a program killed while the watch goes on would otherwise keep its input hidden until then.
    void PutRightLeftoversMet(const std::vector<std::string>& privateNames);
    // A folder run: one inline job per candidate PDF, until a job ends stopped.
    void ProcessFolders(const fw::Ref<fw::FolderItem>& folder, const fw::String& path);

    // ---- Workflow files
    // Writes the workflow to file (asking for one when nil); true when the file was written.
    bool SaveWorkflow(fw::Ref<fw::FolderItem>& file);
    // Reads a workflow file into this new window; false when it could not be read or was refused.
    bool LoadWorkflow(const fw::Ref<fw::FolderItem>& file);

    // ---- Menu handlers (registered by item name)
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _FileClose_Action();
    bool _FileOpen_Action();
    bool _FileRunWorkflow_Action();
    bool _FileStopWorkflow_Action();
    bool _EditAdd_Action();
    bool _EditDelete_Action();
    bool _FileProcessFile_Action();
    bool _FileProcessFolder_Action();

    // ---- Open-action parameter row and folder choosers
    void SetOpenActionDisplay();
    void ChooseWatchFolder();
    void ChooseInputDisp();
    void ChooseOutputFolder();

    // ---- Bookmark and page-label lists
    // Repairs the bookmark levels (row 0 at level 1, no row more than one deeper than the row
    // above) and sets the widths of the indentation columns.
    void FixBookmarkList();
    void AddBookmarkRow();
    void AddPageLabelRow();

    // ---- Handlers of the form's controls (wired in _form.cpp)
    bool ListBox1_CellClick(int row, int column, int x, int y);
    void ListBox1_DoubleClick();
    void ListBox1_CellAction(int row, int column);
    void ListBox1_Open();
    void ListBox1_Change();
    void ListBox2_CellTextChange(int row, int column);
    bool ListBox2_EditProperty(const fw::String& key);
    void ListBox2_Open();
    void ListBox2_PropertyChanged(const fw::String& key, const fw::String& value);
    void ListBox3_CellTextChange(int row, int column);
    void ListBox3_Open();
    void ListBox3_PropertyChanged(const fw::String& key, const fw::String& value);
    void ListBox4_CellTextChange(int row, int column);
    void ListBox4_Open();
    void ListBox4_PropertyChanged(const fw::String& key, const fw::String& value);
    void ListBox5_CellTextChange(int row, int column);
    void ListBox5_Open();
    void ListBox5_PropertyChanged(const fw::String& key, const fw::String& value);
    void BevelButton1_Action();
    void BevelButton3_Action();
    void ListBox6_Open();
    void ListBox6_Change();
    bool ListBox6_HeaderPressed(int column);
    bool ListBox6_CellBackgroundPaint(const fw::Ref<fw::Graphics>& g, int row, int column);
    bool ListBox6_CellClick(int row, int column, int x, int y);
    bool ListBox6_KeyDown(const fw::String& key);
    bool ListBox6_DragReorderRows(int newPosition, int parentRow);
    void ListBox6_CellGotFocus(int row, int column);
    void ListBox6_CellTextChange(int row, int column);
    void ListBox6_CellAction(int row, int column);
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void ListBox7_Open();
    bool ListBox7_CellClick(int row, int column, int x, int y);
    void ListBox7_Change();
    bool ListBox7_HeaderPressed(int column);
    void ListBox7_CellGotFocus(int row, int column);
    bool ListBox7_KeyDown(const fw::String& key);
    void ListBox7_CellTextChange(int row, int column);
    bool ListBox7_DragReorderRows(int newPosition, int parentRow);
    void BevelButton9_Action();
    void BevelButton10_Action();
    void DisclosureTriangle1_Action();
    void BevelButton2_Action();
    void BevelButton4_Action();
    void Timer1_Action();
    void PopupMenu2_Change();
    void ContextualMenu1_Action(const fw::String& item);
    void ContextualMenu2_Action(const fw::String& item);
    void ContextualMenu3_Action(const fw::String& item);
    void ContextualMenu4_Action(const fw::String& item);
    void Timer2_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;
    void AddMenuHandlers() override;
    void Event_EnableMenuItems() override;
    bool Event_CancelClose(bool appQuitting) override;
    void Event_CloseCancelled() override;

private:
    // The save dialog for a workflow file; nil when the user cancels it.
    fw::Ref<fw::FolderItem> AskWhereToSave();
    // The name the save dialog offers: the title, or for a window read from a file that is no
    // workflow, that name with ".pwf" in place of its extension.
    fw::String SuggestedSaveName() const;
    // Asks before removing the selected rows of a list; true when they were removed.
    bool RemoveSelectedRows(fw::Listbox& list, const char* title, const char* message);
    bool WalkFolder(const fw::Ref<fw::FolderItem>& folder, const fw::String& path);
    // Shows the text in the status line and redraws it at once.
    void ShowFolderRunStatus(const fw::String& text);
    // Judged by the name and the Mac type, given what one look at the item found it to be.
    bool IsCandidatePDF(const fw::FolderItem& item, fw::FolderItem::EntryKind kind) const;
    void NoteFailedDisposal();
    // Hands the ready files of one poll to jobs, oldest first, one after another, until the watch
    // stops or the window closes; a file written again since the poll found it is left for later.
    void TakeWatchedFiles(const std::vector<WatchedFile>& ready);
    void TakeWatchedFile(const WatchedFile& file);
    // While Close or Quit asks, the watch has no file in hand but a running job's input.
    void LetGoWhileCloseIsAsked();
    // Opens the watch on the watched folder for the system's notices.
    void StartWatchNotices();
    // Says in the log, at the start of a watch, when outputs go where it takes inputs on a file
    // system that keeps no marks: then only the state file tells them from inputs.
    void NoteOutputsOtherProgramsWouldTake();
    // Files a program that ended left under private names there (and in the folder inputs move
    // to) go back under their own names, each said in the log.
    void PutBackLeftovers(const fw::Ref<fw::FolderItem>& folder, bool below);
    // A file of this workflow (an output, or an input it renamed or moved) found among the inputs:
    // logged the first time it is passed over. An input another window of the workflow has in
    // hand is passed over too, in silence; any other is taken in hand by this window.
    bool IsOwnFile(const fw::FolderItem& item);
    void WaitForJobToEnd();
    // Stop with no job running: out of watching, the timer off.
    void StopBetweenJobs();
    // Whether Stop or a cancel key was pressed during the poll's or folder run's jobs or between
    // them: the batch then takes no further file.
    bool BatchStopAsked();
    // A Stop pressed during a job ends the watch as Stop between jobs ends it: true when one was.
    bool EndWatchIfStopAsked();
    // The workflow's own files, shared by its windows and kept for its workflow file in the state
    // file: read when the workflow is loaded, merged in when they changed and a job or a folder
    // run has ended, when the workflow gets a file of its own, and when the window closes.
    void RecallOwnFiles();
    void KeepOwnFiles();

    // The watching run's memory of inputs whose disposal failed: skipped until watching starts
    // again, so that one stuck file is neither processed nor logged at every poll.
    std::set<fw::String> failedDisposals_;
    // Private names the watch put right, or said it could not, that are still there: left alone
    // until watching starts again, so that each is said once.
    std::set<std::string> leftoversSaid_;
    fw::String handedToJob_;  // the watched input last handed to a job (its POSIX path)
    fw::String handedToJobStamp_;  // and its length and time of writing then
    // Watched inputs left under their names because they looked cut short, as a file still being
    // written does: each with its length and time of writing and since when the window has seen
    // them so. One that stands still this long is cut short for good, and marked failed.
    struct CutShortInput {
        fw::String stamp;
        std::int64_t sinceMicroseconds = 0;
    };
    static constexpr std::int64_t kCutShortStandStillMicroseconds = 10'000'000;
    std::map<fw::String, CutShortInput> cutShortInputs_;
    bool leaveCutShortInput_ = false;  // the job being handed over leaves such an input
    bool watchFolderMissing_ = false;  // the last poll found no watched folder (and said so)
    WatchReadiness watchReadiness_;    // which files of the watched folder are whole
    bool takingWatchedFiles_ = false;  // a poll is handing its ready files to jobs
    // Close or Quit asked about the window and it may still go: the watch takes no further input
    // until it stays open after all.
    bool closeAsked_ = false;
    fw::FiberId watchedFilesFiber_ = 0;  // the thread that does so, when jobs run on threads
    bool ownFilesNotKeptSaid_ = false;        // a failed write of the state file was logged
    // The jobs started on threads of their own, for closing and quitting to wait on.
    std::vector<std::weak_ptr<fw::Thread>> threadedJobs_;

    void _CreateControls0();
    void WireHandlers();

    // Bookmark levels (_bookmarklevels.cpp).
    int BookmarkLevel(int row) const;
    void SetBookmarkLevel(int row, int level);
    // Lowers the row's level to one below the row above's, when it is deeper than that.
    void BoundByRowAbove(int row);
    // Shows indentation columns 1 to `deepest` (at most 16); nothing for 0 or less.
    void ShowIndentColumns(int deepest);
};

}  // namespace quillark
