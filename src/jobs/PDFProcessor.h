// One job: the settings of one workflow window applied to one PDF file. DoRun takes the window's
// job lock, opens the file, runs the catalog, page and information steps under one ok flag with
// the stop question between them, writes the new file, disposes of the input and, on every path,
// drops the document, releases the lock and sets the window's run mode. The steps live in files
// of their own (PDFProcessor_<step>.cpp); the window is reached through JobHost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/Thread.h"
#include "framework/text/Text.h"
#include "jobs/DollarCodes.h"
#include "jobs/ExprEval.h"
#include "jobs/JobHost.h"
#include "jobs/PageSettings.h"
#include "jobs/PageSteps.h"
#include "jobs/PageWorker.h"
#include "jobs/PreparedRun.h"
#include "pdf/PDFResolver.h"

namespace fw {
class Control;
class FolderItem;
class Listbox;
class Window;
}  // namespace fw

namespace quillark {

class PDFEditor;
class PDFProgressSink;
class PropertyListBox;

class PDFProcessor : public fw::Thread, private PageStepHost {
public:
    PDFProcessor();
    ~PDFProcessor() override;

    // The window whose settings the job applies: any window that is also a JobHost.
    template <class W>
    void SetParent(const fw::Ref<W>& window) {
        parentwin = window;
        host_ = window.Get();
    }

    // The whole job, on the calling thread. Run() starts it on a thread of its own instead.
    void DoRun();
    // The stop protocol between steps: false when the job is to end.
    bool CheckUserStop(bool ok);

    // The steps; each returns the job's ok flag.
    bool ProcessViewerSettings();
    bool ProcessInfoDict();
    // What the trailer's /Info names. Own: an information dictionary, written in the trailer or as
    // an object. Other: none, a missing object, or one that is plainly no information dictionary:
    // the catalog, a page, a page-tree node, an annotation, a stream's, one with a /Subtype or a
    // /Type other than /Info and no information entry (a font), or no dictionary at all (a
    // number, an array). Shared: an information dictionary that other
    // objects name too, which the information step tells, as it sweeps the file for that.
    // Unreadable: an information dictionary followed by other text in its object, not edited there.
    enum class InfoKind { Other, Own, Shared, Unreadable };
    struct InfoDictionary {
        InfoKind kind = InfoKind::Other;
        fw::String before;  // the object's text before the dictionary ("4 0 obj\r")
        fw::String dict;    // the dictionary, "<<" to ">>"
        fw::String after;   // and after it
    };
    InfoDictionary InformationDictionary();
    bool ThereArePageEdits();
    // Whether the workflow changes anything that names pages: the page settings, the open action,
    // page labels or bookmarks.
    bool WorkflowChangesPages();
    // The page tree counts pages, but none could be listed from it (pages written in place of
    // their references, a tree deeper than the walk goes).
    bool PagesUnlisted();
    // The page tree's root or one of its kids whose row in the table leads to bytes that are not
    // that object (the table is damaged); 0 when none does.
    int DamagedPageTreeObject();
    bool ProcessPageSettings();
    bool ProcessTransitions();
    // Both, in the page pass.
    bool ProcessPage();
    // Loads pageObj and varboxes for the page at this 0-based index of the page list.
    void ReadPageBoxVals(int page);
    // The key's value in the object or the nearest ancestor along /Parent that has it; "" when
    // none does, or when the chain leads back into itself.
    fw::String GetValueFromParent(int objNum, std::string_view key);
    // The setting text with its $ codes replaced, or the value of the expression it then is.
    // `setting` names it, as the window shows it, in the message of an error in its expression.
    // `row` and `field` name a list row's setting ("Bookmark", 2, "Title").
    fw::String EvaluateString(std::string_view text, std::string_view setting = {}, int row = 0,
                              std::string_view field = {});

    fw::Ref<fw::Window> parentwin;
    fw::Ref<fw::FolderItem> srcfile;
    fw::Ref<fw::FolderItem> destfile;
    std::unique_ptr<PDFEditor> lmfo;
    std::unique_ptr<ExprEval> ee;
    fw::String vartitle;
    fw::String varsubject;
    fw::String varauthor;
    fw::String varopenname;
    fw::String varsavename;
    std::array<fw::String, 21> varboxes;
    std::int32_t varpage = 0;
    fw::String pageObj;
    bool updatedPage = false;
    bool stopflag = false;  // this job is to stop (the window's stopFlag is another thing)
    // An expression failed and nobody was asked: this job fails, as on any other error, and a
    // watch or a folder run goes on with the next input.
    bool expressionFailed = false;
    // A code read a value of the document that cannot be read as what it must be (a page box
    // that is no four numbers): the job fails, as on an expression's error.
    bool valueUnreadable = false;
    fw::String subFolder;
    // What becomes of an input that does not open because it looks cut short: a watch that has
    // not yet seen it stand still long enough leaves it under its name, as its writer may still
    // be at work, and says so through the window's inputLeftCutShort.
    enum class CutShortInput { MarkFailed, Leave };
    CutShortInput cutShortInput = CutShortInput::MarkFailed;
    // What becomes of an input already gone from its path when the job opens it: one that a poll
    // or a folder walk found was taken by someone else since, and is passed over without a word;
    // one handed over by hand is said to be unreadable. Neither is renamed: nothing is there.
    enum class MissingInput { Report, PassOver };
    MissingInput missingInput = MissingInput::Report;

    // The page count from which the page pass prepares pages ahead on worker threads (by default
    // only when the machine has cores to spare); tests set it.
    std::size_t pagesAheadFrom;

    // The transition "Random" draws from this clock (the framework's Microseconds); tests fix it.
    std::function<std::int64_t()> microseconds;

    // Called by every job once its input is open and the document's table read, before anything
    // else is read: tests change the input there, as a writer that rewrites it under the job does.
    using InputOpenedHook = std::function<void(const std::string& inputPosixPath)>;
    static void SetInputOpenedHook(InputOpenedHook hook);

protected:
    void Event_Run() override;

private:
    JobHost& Host() const;
    PropertyListBox& Panel(std::string_view name) const;
    fw::Listbox& List(std::string_view name) const;
    // The window's control of that name and kind, as ControlNamed gives it (NilObjectException
    // when there is none), found once per job: the steps ask for the same few many times a file.
    template <class C>
    C& Named(std::string_view name) const;

    // The driver's parts.
    bool OpenInput();
    // The line of an input refused as no proper PDF file (marked ".err" first, named as it was
    // read): the reason given.
    void LogRefusal(std::string_view reason);
    // The line of a step that could not add an object to the document ("could not update `what`
    // in this file (terminal)"), with the cause when no object number was free.
    void LogAddFailure(std::string_view what);
    bool RunSteps(bool ok);
    bool RunPagePass(bool ok);
    void EndJob();
    void ShowProgress(int value);
    void SetStatus(std::string_view text);
    // Logs the input's name as the job read it, ": " and the message, once per job for a repeated message.
    void LogJob(std::string_view message);
    // What each of the job's log lines begins with (the workers match their lines against it).
    fw::String LogPrefix() const;
    // The job is to end at its next check: stopped, or failed by an expression or by a value of
    // the document that a setting needs and that cannot be read.
    bool Ending() const { return stopflag || expressionFailed || valueUnreadable; }

    // Output file and disposal.
    const JobHost::JobMemo::IoSettings& CurrentIoSettings();
    bool SettleDestination(bool& ok);
    fw::String OutputName();
    fw::Ref<fw::FolderItem> DestinationInFolder(std::string_view outputName, bool& ok);
    // "name 2.pdf", "name 3.pdf", …: the first that holds no file, or only an output of this
    // window from an earlier run; nil when there is none.
    fw::Ref<fw::FolderItem> FreeDestination(const fw::FolderItem& folder, std::string_view outputName);
    bool IsInputFile(const fw::Ref<fw::FolderItem>& item) const;
    // Writes the document to destfile, noted as this workflow's output (before it appears there
    // when that is the watched folder).
    bool WriteOutput(PDFProgressSink* bar);
    void DisposeOfInput(bool ok);
    enum class Marking { Done, Err };
    void MarkInput(Marking marking);
    void RenameInput(std::string_view newName);
    void MoveInput();
    // After a disposal of the input failed with `error`: true when it failed because the input's
    // path holds another file by now (said, and left for a later run) or nothing at all (nothing
    // to say: someone else disposed of it).
    bool InputLeftAlone(int error);
    fw::FolderItem::FileIdentity InputRead() const;
    // Renames the input to target's name, if it is still the file read.
    bool RenameInputTo(const fw::FolderItem& target);

    // Catalog sections.
    // The five flags and, with full screen, the mode outside it; the document's other keys stay.
    bool WriteViewerPreferences(fw::String& catalog, PropertyListBox& viewer, bool fullScreen);
    bool WriteOpenAction(fw::String& catalog, PropertyListBox& viewer);
    bool WritePageLabels(fw::String& catalog, fw::Listbox& labels);
    bool WriteOutlines(fw::String& catalog, fw::Listbox& list);

    // Page step helpers.
    StepPage CurrentStepPage();
    DollarValues CodeValues() const;
    // What the page steps ask of the job.
    fw::String Evaluate(std::string_view setting, std::string_view name) override {
        return EvaluateString(setting, name);
    }
    bool ExpressionStopped() const override { return ee->stopSignal || valueUnreadable; }
    void Log(std::string_view message) override { LogJob(message); }
    std::int64_t Microseconds() override { return microseconds(); }
    const fw::String& InheritedBox(int parent, std::size_t box) override;
    // InheritedBox's value the first time it is asked for.
    fw::String ReadInheritedBox(int parent, std::size_t box);
    PDFResolver& Values() override;
    void NeedsDocument() override {}  // the job's reader has the document
    void Step() override;
    // A code read a box of the page in hand that could not be read: said once, and the job fails.
    void BoxUnreadable(std::size_t box);
    // Reads the boxes of the page the open action named, if they are still to be read.
    void LoadPendingBoxes();

    // The page and presentation settings the page pass reads on every page, kept by the window
    // from job to job and read from their lists again only when a list changed since
    // (SettingsRevision).
    PageSettings& CurrentPageSettings();
    fw::String editedPage_;  // the page steps' working copy of the page

    // What the page-tree nodes above the pages hold, read once per job: a large document's one
    // node may list every page, and each page asks it for each box it lacks.
    struct TreeNode {
        bool missing = false;
        int parent = 0;
        fw::String object;  // the node's text, read once for all the keys asked of it, if short
        std::vector<std::pair<fw::String, fw::String>> values;  // key, value ("" when absent)
    };
    static constexpr std::size_t kKeptNodeText = 4096;
    const fw::String& NodeValue(int objNum, std::string_view key, TreeNode& node);
    std::unordered_map<int, TreeNode> treeNodes_;
    // The boxes that the pages of each parent inherit, as GetValueFromParent gives them: most
    // pages of a document share a parent and lack the same boxes. Forgotten when a tree node
    // changes. The workers read them too.
    std::unordered_map<int, PageWorker::ParentBoxes> inheritedBoxes_;

    // Pages prepared ahead on worker threads (PDFProcessor_ahead.cpp): the run the job is taking
    // pages from, and the next run, which the workers prepare meanwhile.
    PageWorker::Page* PreparedPage(int index);
    void StartRun(PreparedRun& run, int first, std::pair<std::uint64_t, std::uint64_t> revisions);
    // StartRun in two: the run's table of pages (false when the settings cannot be prepared),
    // then the snapshot of the job's values and the workers' start.
    bool PlanRun(PreparedRun& run, int first, std::pair<std::uint64_t, std::uint64_t> revisions);
    void LaunchRun(PreparedRun& run);
    void FinishRun(PreparedRun& run);
    // Gives the run's edited texts to the document's store, as the job is about to take its pages.
    void StoreEditedTexts(PreparedRun& run);
    void DropRun(PreparedRun& run);
    void TakePreparedPage(PageWorker::Page& page);
    enum class Buffers { Keep, Release };
    void ForgetPreparedPages(Buffers buffers = Buffers::Keep);
    // At the end of the pass, however it ends: waits for the workers and gives back the runs.
    void EndPreparedRuns() noexcept;
    // Makes varboxes those of the last page taken, before the job reads or replaces them.
    void SettleTakenBoxes();
    std::array<fw::String, 21>* takenBoxes_ = nullptr;
    // Counts a use of a page object by a run; false when a run has one not taken yet.
    bool MarkInRun(int number);
    std::vector<std::uint16_t> pendingUses_;  // by object number: its pages in runs not taken
    std::unique_ptr<PreparedRun> currentRun_;
    std::unique_ptr<PreparedRun> nextRun_;
    // The settings' revisions with which preparing gave nothing (pages are then done on the
    // job's thread until the settings change).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> refusedRevisions_;
    int poorRuns_ = 0;  // runs in a row in which most pages needed the job

    JobHost* host_ = nullptr;
    std::optional<PDFResolver> values_;  // over lmfo, made when first asked
    // The page whose boxes the $ codes see until the page pass reads its own (the first page, or
    // the open action's): read only when a code asks for a box, or, for the open action's page,
    // when no page pass follows (-1: none pending).
    int pendingBoxPage_ = -1;
    bool openActionBoxes_ = false;  // the pending page is the open action's
    std::set<fw::String> logged_;      // messages this job has logged already
    bool wroteOutput_ = false;
    // The input as the job opened it (which file, its length and time of writing): the only file
    // the job disposes of. A file put at its path while the job ran is another one.
    std::optional<fw::FolderItem::FileIdentity> inputRead_;
    // The input's name when the job read it: each of the job's lines names it so, the lines
    // written after it was marked ".err" or moved too, as a user looks for the name they gave it.
    fw::String inputName_;
    // The write was refused because the input's table leads object n elsewhere (0: it was not):
    // the input is then refused as one whose table is found damaged at opening is.
    int damagedObject_ = 0;
    // The write was refused because what it wrote anew did not read back whole: why ("" when it
    // was not). The input is marked failed in every kind of run, as it would fail again.
    fw::String readBackProblem_;
};

}  // namespace quillark
