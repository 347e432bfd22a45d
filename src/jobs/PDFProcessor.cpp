#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "framework/core/NilObjectException.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/Clock.h"
#include "framework/runtime/WorkerPool.h"
#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"
#include "jobs/ProgressBarSink.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFXRefReader.h"
#include "propertylist/PropertyListBox.h"
#include "shared/AppServices.h"
#include "shared/CommonLib.h"
#include "shared/StandardDialog.h"

namespace quillark {

PDFProcessor::PDFProcessor()
    : ee(std::make_unique<ExprEval>()),
      pagesAheadFrom(fw::WorkerPool::Shared().Helpers() > 0 ? 256 : ~std::size_t{0}),
      microseconds([] { return fw::Microseconds(); }) {}

PDFProcessor::~PDFProcessor() = default;

namespace {

PDFProcessor::InputOpenedHook& InstalledInputOpenedHook() {
    static PDFProcessor::InputOpenedHook hook;
    return hook;
}

}  // namespace

void PDFProcessor::SetInputOpenedHook(InputOpenedHook hook) { InstalledInputOpenedHook() = std::move(hook); }

void PDFProcessor::Event_Run() { DoRun(); }

JobHost& PDFProcessor::Host() const {
    if (host_ == nullptr) throw fw::NilObjectException("the job has no window");
    return *host_;
}

template <class C>
C& PDFProcessor::Named(std::string_view name) const {
    auto& controls = Host().jobMemo.controls;
    for (const auto& [known, control] : controls) {
        if (known == name) {
            if (auto* kind = dynamic_cast<C*>(control.Get())) return *kind;
            break;
        }
    }
    fw::Ref<C> control = Host().HostWindow().ControlNamed<C>(name);
    controls.emplace_back(fw::String(name), control);
    return *control;
}

PropertyListBox& PDFProcessor::Panel(std::string_view name) const { return Named<PropertyListBox>(name); }

fw::Listbox& PDFProcessor::List(std::string_view name) const { return Named<fw::Listbox>(name); }

fw::String PDFProcessor::LogPrefix() const {
    return (!inputName_.empty() ? inputName_ : srcfile ? srcfile->PosixName() : fw::String()) + ": ";
}

void PDFProcessor::LogJob(std::string_view message) {
    fw::String line = LogPrefix();
    line += message;
    // A setting that is wrong on every page says so once.
    if (!logged_.insert(line).second) return;
    App().WriteLog(line);
}

void PDFProcessor::DoRun() {
    JobHost& host = Host();
    host.threadlock->Signal();
    host.processingJob = true;
    host.inputReplaced = false;
    host.HostWindow().WatchCancelKeys(true);
    // Where the input is until the job disposes of it (a rename or a move leaves this path).
    const std::string inputPath = srcfile ? srcfile->PosixPath() : std::string();
    try {
        if (OpenInput()) {
            bool ok = true;
            if (SettleDestination(ok)) {
                ok = RunSteps(ok);
                DisposeOfInput(ok);
            } else {
                lmfo->ClosePDF();
            }
        }
    } catch (const std::exception& error) {
        // Whatever went wrong inside a step, the lock is released and the window set back below;
        // the input keeps its content, and a partial output never reaches its place.
        if (lmfo) lmfo->ClosePDF();
        LogJob(fw::String("the job failed (") + error.what() + ")" +
               (wroteOutput_ ? " after the output file was written." : "; nothing was written."));
        // A failed job like any other: an input still in place is disposed of as after a failure,
        // so that a watched folder does not take it again.
        if (!inputPath.empty() && srcfile->PosixPath() == inputPath && srcfile->Exists()) {
            try {
                DisposeOfInput(false);
            } catch (const std::exception& disposing) {
                LogJob(fw::String("could not dispose of the input (") + disposing.what() + ").");
            }
        }
    }
    EndJob();
}

void PDFProcessor::LogRefusal(std::string_view reason) {
    LogJob("could not open because of a file error. The file may be locked or not a proper PDF file. Reason: " +
           fw::String(reason) + ".");
}

void PDFProcessor::LogAddFailure(std::string_view what) {
    fw::String line = "could not update " + fw::String(what) + " in this file (terminal)";
    if (lmfo->noNumberFree)
        line += ": no object number is free, as the file uses or refers to number " +
                fw::Str(PDFXRefReader::kMaxObjectNumber) + ", the highest a PDF file may give an object";
    else if (lmfo->numbersUnknown)
        line += ": the file could not be read whole, so the object numbers it refers to are not known";
    LogJob(line + ".");
}

bool PDFProcessor::OpenInput() {
    // Looked at before the open as well: a file that does not open is told apart from a new one
    // put at its path later by this look.
    inputRead_ = srcfile ? srcfile->Identity() : std::nullopt;
    if (srcfile) inputName_ = srcfile->PosixName();
    lmfo = std::make_unique<PDFEditor>(srcfile);
    if (lmfo->fileOK && InstalledInputOpenedHook()) InstalledInputOpenedHook()(srcfile->PosixPath());
    // The file as the open found it, before any of it was read: one rewritten in place while the
    // job read it is another file to the disposal, whether the job fails or not.
    if (lmfo->fileOK && lmfo->bstream) {
        if (auto opened = lmfo->bstream->IdentityWhenOpened()) inputRead_ = opened;
    }
    if (!lmfo->fileOK) {
        const PDFOpenFailure reason = lmfo->openFailure;
        const bool cutShort = lmfo->cutShort;
        const bool gone = reason == PDFOpenFailure::Unreadable && srcfile && srcfile->LastErrorCode() == ENOENT;
        lmfo.reset();
        const auto notTaken = [this] {
            // Not taken after all: it counts as no document.
            JobHost& host = Host();
            --host.curDocCount;
            --host.overallDocCount;
        };
        if (cutShort && cutShortInput == CutShortInput::Leave) {
            Host().inputLeftCutShort = true;
            notTaken();
            return false;
        }
        if (gone) {
            if (missingInput == MissingInput::PassOver) notTaken();
            else LogRefusal(DescribeOpenFailure(reason));
            return false;
        }
        MarkInput(Marking::Err);
        LogRefusal(DescribeOpenFailure(reason));
        return false;
    }
    Host().SetRunMode(3);
    // The input was just opened as a plain file: its path is a file's, without asking the disk.
    SetStatus("Processing the " + CommonLib::GetFriendlyPathName(fw::FolderItem::PosixToColonPath(
                                      srcfile->PosixPath(), fw::FolderItem::ItemKind::File)));
    auto& bar = Named<fw::ProgressBar>("ProgressBar1");
    bar.SetMaximum(100);
    bar.SetValue(0);
    lmfo->ProducerName = App().namestring;
    stopflag = false;
    if (lmfo->infoObjID != 0 || !lmfo->infoDict.empty()) {
        const fw::String info = InformationDictionary().dict;
        varauthor = PDFEditor::DecodePDFString(lmfo->GetDerefDictValue(info, "/Author"));
        vartitle = PDFEditor::DecodePDFString(lmfo->GetDerefDictValue(info, "/Title"));
        varsubject = PDFEditor::DecodePDFString(lmfo->GetDerefDictValue(info, "/Subject"));
    }
    varopenname = srcfile->Name();
    // Until the open action or the page pass names another, the page codes describe the first page.
    pendingBoxPage_ = 0;
    return true;
}

bool PDFProcessor::RunSteps(bool ok) {
    varsavename = destfile ? destfile->Name() : fw::String();
    // An output without the edits the workflow makes to pages is no output of the workflow.
    if (ok && PagesUnlisted() && WorkflowChangesPages()) {
        // A tree whose objects the table leads elsewhere is refused as damaged, as writing it would be.
        damagedObject_ = DamagedPageTreeObject();
        if (damagedObject_ == 0) {
            // What in the tree stopped the listing, when the walk met it.
            const fw::String& why = lmfo->pageTreeProblem;
            LogJob("the document's pages could not be found in its page tree" +
                   (why.empty() ? fw::String() : " (" + why + ")") +
                   ", so the page settings, open action, page labels and bookmarks could not be applied; the job "
                   "failed, nothing was written.");
        }
        ok = false;
    }
    if (ok) ok = ProcessViewerSettings();
    ShowProgress(10);
    ok = CheckUserStop(ok);
    ok = RunPagePass(ok);
    if (ok) ok = ProcessInfoDict();
    ok = CheckUserStop(ok);
    if (ok) {
        auto& bar = Named<fw::ProgressBar>("ProgressBar1");
        ProgressBarSink sink(Host().HostWindow(), bar, Host().jobMemo.refreshes);
        ok = WriteOutput(&sink);
        if (ok) {
            wroteOutput_ = true;
        } else if (lmfo->damagedObject != 0) {
            damagedObject_ = lmfo->damagedObject;  // said when the input is marked
        } else if (!lmfo->readBackProblem.empty()) {
            readBackProblem_ = lmfo->readBackProblem;  // said when the input is marked
        } else {
            fw::String line = "could not write the output file " + destfile->PosixPath();
            if (lmfo->writeErrorCode != 0) line += fw::String(" (") + std::strerror(lmfo->writeErrorCode) + ")";
            LogJob(line + "; nothing was written.");
        }
    }
    lmfo->ClosePDF();
    return ok;
}

void PDFProcessor::LoadPendingBoxes() {
    if (pendingBoxPage_ < 0) return;
    const int page = pendingBoxPage_;
    pendingBoxPage_ = -1;
    ReadPageBoxVals(page);
}

bool PDFProcessor::RunPagePass(bool ok) {
    const bool pageEdits = ThereArePageEdits();
    // A tree that counts pages none of which could be listed failed the job before its steps.
    if (pageEdits && ok && lmfo->GetPageCount() == 0)
        LogJob("the document has no pages; the page and presentation settings were not applied.");
    if (!pageEdits || lmfo->GetPageCount() == 0) {
        // The information step's codes see the open action's page, and its boxes count towards
        // the document's version, as when they were read with the open action.
        if (ok && openActionBoxes_) LoadPendingBoxes();
        ShowProgress(60);
        return ok;
    }
    // Every page is read below, the open action's among them (a pass that ends early writes
    // nothing): its boxes need no reading of their own, and they must not replace a page's.
    pendingBoxPage_ = -1;
    // However the pass ends, even by an exception, the workers are done with the document and the
    // runs before the document goes.
    struct RunsEnd {
        PDFProcessor& job;
        ~RunsEnd() { job.EndPreparedRuns(); }
    } runsEnd{*this};
    const int barPages = lmfo->GetPageCount();
    int shownProgress = -1;
    varpage = 0;
    while (ok && varpage < barPages) {
        // A prepared page whose edited text the store holds already.
        const PageWorker::Page* storedAhead = nullptr;
        if (PageWorker::Page* prepared = PreparedPage(varpage)) {
            TakePreparedPage(*prepared);
            if (prepared->editedLength > 0) storedAhead = prepared;
        } else {
            SettleTakenBoxes();
            ReadPageBoxVals(varpage);
            updatedPage = false;
            ok = ProcessPage();
        }
        if (ok) {
            if (updatedPage) {
                const int number = lmfo->pagelist[static_cast<std::size_t>(varpage)];
                ok = storedAhead ? lmfo->UpdateObject(number, *currentRun_->stored, storedAhead->editedAt,
                                                      storedAhead->editedLength,
                                                      storedAhead->readBack ? PDFEditor::ReadBack::Done
                                                                            : PDFEditor::ReadBack::Pending)
                                 : lmfo->UpdateObject(number, pageObj);
                // A broken tree may name a page as a parent.
                if (treeNodes_.erase(number) > 0) {
                    inheritedBoxes_.clear();
                    ForgetPreparedPages();
                }
                if (!ok) LogJob("could not update page " + fw::Str(varpage + 1) + " in this file (terminal).");
            }
            if (ok) {
                ++varpage;
                ok = CheckUserStop(ok);
            }
        } else if (!Ending() && !ee->stopSignal) {
            LogJob("could not update page " + fw::Str(varpage + 1) + " in this file (terminal).");
        }
        // The bar moves by whole steps: a large document repaints it only when one is reached.
        const int progress = static_cast<int>(10 + static_cast<std::int64_t>(varpage) * 50 / barPages);
        if (progress != shownProgress) {
            ShowProgress(progress);
            shownProgress = progress;
        }
        fw::Yield();
    }
    // The later settings' page codes describe the last page the pass read, never the one after.
    varpage = std::min(varpage, barPages - 1);
    return ok;
}

void PDFProcessor::EndJob() {
    JobHost& host = Host();
    lmfo.reset();
    host.processingJob = false;
    // A cancel key pressed after the job's last check still ends the run the job belongs to.
    if (host.HostWindow().TakeCancelKeyPress()) host.stopAfterJob = true;
    host.HostWindow().WatchCancelKeys(false);
    host.threadlock->Release();
    bool watching = false;
    try {
        watching = fw::Equals(CurrentIoSettings().inputType, "Watching folder");
    } catch (const fw::NilObjectException&) {
        watching = false;
    }
    // A job hands the window back in the mode it had: watching goes on after a watched job, and a
    // job started by hand on a ready or stopped window never starts the watch. A stopped job
    // ends a watch.
    const int before = host.restingRunMode;
    if (stopflag) {
        host.stopFlag = true;
        host.SetRunMode(watching ? std::min(before, 1) : 0);
    } else if (host.singlePass) {
        host.SetRunMode(watching ? 1 : 0);
    } else {
        host.SetRunMode(watching ? before : 0);
    }
}

bool PDFProcessor::CheckUserStop(bool ok) {
    if (!ok) return false;
    if (Ending()) return false;
    JobHost& host = Host();
    if (host.systemStop) {
        // Ended as the user's Stop ends a job: should the window stay open after all, its watching
        // cycle is over rather than taking the next input while the close is still being answered.
        stopflag = true;
        LogJob("the job was stopped because its window is closing; nothing was written.");
        return false;
    }
    if (host.userstop || host.HostWindow().TakeCancelKeyPress()) {
        // The press asked to stop: whatever the answer for this job, its run ends after it.
        host.stopAfterJob = true;
        auto dialog = fw::Window::Create<StandardDialog>();
        const int answer = dialog->DoDialog(
            "Stop Job?", "The workflow '" + host.HostWindow().Title() + "' is processing a job. Stop it now?",
            "Stop", "No", "", 3);
        // The question answered every press made before it.
        host.HostWindow().TakeCancelKeyPress();
        if (answer == 1) {
            stopflag = true;
            LogJob("the job was stopped by the user; nothing was written.");
            return false;
        }
        host.userstop = false;
    }
    return true;
}

void PDFProcessor::ShowProgress(int value) {
    auto& bar = Named<fw::ProgressBar>("ProgressBar1");
    bar.SetValue(value);
    Host().jobMemo.refreshes.Refresh(Host().HostWindow(), bar.Left(), bar.Top(), bar.Width(), bar.Height());
}

void PDFProcessor::SetStatus(std::string_view text) {
    auto& status = Named<fw::StaticText>("StaticText2");
    status.SetText(text);
    Host().jobMemo.refreshes.Refresh(Host().HostWindow(), status.Left(), status.Top(), status.Width(), status.Height());
}

}  // namespace quillark
