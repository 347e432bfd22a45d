// The watched folder (polled by Timer1: every file whose writer is done, oldest first, at each
// poll) and the folder runs and single files of Process Folder... and Process File...
#include "workflow/WorkflowWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "framework/files/ExtendedAttribute.h"
#include "framework/files/FileClaim.h"
#include "framework/files/PrivateName.h"
#include "framework/runtime/Clock.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/FolderItemDialog.h"
#include "jobs/WrittenOutputsFile.h"
#include "shared/AppServices.h"
#include "shared/CommonLib.h"
#include "shared/PrivateLeftovers.h"

namespace quillark {

namespace {

// What tells one file at a path from a new file given the same name: its length and the time it
// was last written. A job never writes its input, so an input it failed to dispose of keeps both.
// Read with one look at the file, since the watch reads it for every candidate at every poll.
struct FileStatus {
    fw::String stamp;  // "" when it is no plain file that could be read
    std::int64_t writtenNanoseconds = 0;
};

FileStatus StatusOf(const std::string& posixPath) {
    struct stat info {};
    if (::stat(posixPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const std::int64_t written = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return {fw::Str(written) + "/" + fw::Str(static_cast<std::int64_t>(info.st_size)), written};
}

fw::String FileStamp(const fw::String& posixPath) { return StatusOf(posixPath).stamp; }

bool IsPrivateName(std::string_view posixPath) {
    return fw::PrivateName::IsPrivate(posixPath.substr(posixPath.rfind('/') + 1));
}

bool IsWalkedFolder(const fw::FolderItem& folder) {
    return !folder.IsSymbolicLink() && !fw::PrivateName::IsPrivate(folder.PosixName());
}

}  // namespace

bool WorkflowWindow::IsCandidatePDF(const fw::FolderItem& item, fw::FolderItem::EntryKind kind) const {
    // Only plain files: a folder named "x.pdf" is no input, and a link to a folder is not one.
    if (kind != fw::FolderItem::EntryKind::PlainFile) return false;
    // The endings are ASCII, which no other character upper-cases to, so the last four bytes of
    // the name decide as its last four characters would.
    const std::string_view path = item.PosixPath();
    // A file on its way somewhere under a name of the program's own is no input.
    if (IsPrivateName(path)) return false;
    const std::string_view ending = path.substr(path.size() - std::min<std::size_t>(path.size(), 4));
    if (fw::Equals(ending, ".err") || fw::Equals(ending, "done")) return false;
    return fw::Equals(ending, ".pdf") || fw::Equals(item.MacType(), "PDF ");
}

void WorkflowWindow::StartWatchNotices() {
    fw::Ref<fw::FolderItem> folder = sourcePath.empty() ? nullptr : fw::GetFolderItem(sourcePath);
    if (folder && folder->Directory())
        watchReadiness_.Start(folder->PosixPath(), ListBox2->GetBooleanProperty("recursefldr"));
}

void WorkflowWindow::NoteOutputsOtherProgramsWouldTake() {
    if (sourcePath.empty() || destPath.empty()) return;
    const fw::Ref<fw::FolderItem> watched = fw::GetFolderItem(sourcePath);
    const fw::Ref<fw::FolderItem> destination = fw::FolderItem::FromAbsolutePath(destPath);
    if (!watched || !destination || !watched->Directory()) return;
    std::error_code error;
    const std::filesystem::path from = std::filesystem::weakly_canonical(watched->PosixPath(), error);
    const std::filesystem::path to = error ? std::filesystem::path() : std::filesystem::weakly_canonical(destination->PosixPath(), error);
    if (error) return;
    const auto [fromEnd, toAt] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    const bool inside = fromEnd == from.end() && (toAt == to.end() || ListBox2->GetBooleanProperty("recursefldr"));
    if (!inside || fw::ExtendedAttribute::KeptOn(watched->PosixPath())) return;
    App().WriteLog(watched->PosixName() + ": the outputs go into the watched folder " + watched->PosixPath() +
                   ", whose file system keeps no marks on files: another Quillark program watching it with this "
                   "workflow and another state folder would take them as inputs, and its outputs would be taken "
                   "here, without end.");
}

void WorkflowWindow::PutBackLeftovers(const fw::Ref<fw::FolderItem>& folder, bool below) {
    const auto log = [](const fw::String& line) { App().WriteLog(line); };
    if (folder && folder->Directory()) PrivateLeftovers::Recover(folder->PosixPath(), below, log);
    const fw::Ref<fw::FolderItem> moveTo = fw::FolderItem::FromAbsolutePath(inputDisposition);
    if (moveTo && moveTo->Directory()) PrivateLeftovers::Recover(moveTo->PosixPath(), false, log);
}

void WorkflowWindow::PutRightLeftoversMet(const std::vector<std::string>& privateNames) {
    for (const std::string& posixPath : privateNames) {
        if (leftoversSaid_.count(posixPath) != 0) continue;
        bool said = false;
        const std::size_t slash = posixPath.rfind('/');
        const auto log = [&said](const fw::String& line) {
            said = true;
            App().WriteLog(line);
        };
        PrivateLeftovers::RecoverFile(posixPath.substr(0, slash), posixPath.substr(slash + 1), log);
        // Said and still there (it could not be put right): not again while the folder is watched.
        // Not said (its owner runs, or the name is a user's): looked at again at the next poll.
        if (said && fw::FolderItem(posixPath).Exists()) leftoversSaid_.insert(posixPath);
    }
    // Only those still there are worth remembering.
    std::erase_if(leftoversSaid_, [&privateNames](const std::string& path) {
        return std::find(privateNames.begin(), privateNames.end(), path) == privateNames.end();
    });
}

void WorkflowWindow::Timer1_Action() {
    if (processingJob || takingWatchedFiles_) return;
    if (closeAsked_) {
        LetGoWhileCloseIsAsked();
        return;
    }
    NoteFailedDisposal();
    // Stop pressed during a job that was no poll's (a file handed over by hand) ends the watch.
    if (EndWatchIfStopAsked()) return;
    if (sourcePath.empty()) return;
    fw::Ref<fw::FolderItem> folder = fw::GetFolderItem(sourcePath);
    const bool present = folder && folder->Directory();
    // Polling goes on while the folder is away (renamed, unmounted): said once each way.
    if (present == watchFolderMissing_) {
        watchFolderMissing_ = !present;
        const fw::String path = folder ? fw::String(folder->PosixPath()) : sourcePath;
        const fw::String name = folder ? folder->PosixName() : sourcePath;
        App().WriteLog(name + ": the watched folder " + path +
                       (present ? " is back; watching resumes." : " is missing; watching resumes when it is back."));
    }
    if (!present) return;
    // A folder that came back, or one the system would not watch before, is tried again: until
    // then its files are judged by the settle period alone.
    if (!watchReadiness_.NoticesActive()) StartWatchNotices();
    watchReadiness_.TakeNotices();
    WatchLook look;
    ScanWatchFolder(folder, "", look);
    // Stopped while it looked, or asked to close: nothing it looked at is its to take, or another
    // window of the workflow would pass those files over until this one runs again.
    if (currunmode != RunModeWatching || closeAsked_) {
        writtenOutputs.ReleaseClaims();
        return;
    }
    watchReadiness_.KeepOnly(look.seen);
    PutRightLeftoversMet(look.privateNames);
    std::vector<WatchedFile>& ready = look.ready;
    // A writer that never lets go would keep its file waiting without a word.
    for (const std::string& held : watchReadiness_.TakeLongHeld(fw::Microseconds())) {
        if (const fw::Ref<fw::FolderItem> item = fw::FolderItem::FromPosixPath(held))
            App().WriteLog(item->PosixName() +
                           ": is still open for writing in another program after a minute; it is taken once that "
                           "program closes it.");
    }
    if (ready.empty()) return;
    std::sort(ready.begin(), ready.end(), [](const WatchedFile& a, const WatchedFile& b) {
        if (a.writtenNanoseconds != b.writtenNanoseconds) return a.writtenNanoseconds < b.writtenNanoseconds;
        return a.item->PosixPath() < b.item->PosixPath();
    });
    takingWatchedFiles_ = true;
    if (App().prefs->GetBoolean("newusethreads")) {
        // On a thread of its own, so that the windows stay responsive between and during the jobs.
        auto self = fw::RefCast<WorkflowWindow>(fw::Ref<fw::Window>(shared_from_this()));
        watchedFilesFiber_ = fw::Scheduler::Instance().Spawn(
            [self, ready = std::move(ready)] { self->TakeWatchedFiles(ready); }, "watched folder");
    } else {
        TakeWatchedFiles(ready);
    }
}

void WorkflowWindow::TakeWatchedFiles(const std::vector<WatchedFile>& ready) {
    struct Taken {
        WorkflowWindow& window;
        ~Taken() {  // also when the thread is cancelled
            window.takingWatchedFiles_ = false;
            window.WatchCancelKeys(false);
        }
    } taken{*this};
    // Escape between two jobs ends the poll as it does during one.
    WatchCancelKeys(true);
    for (const WatchedFile& file : ready) {
        if (IsClosed() || systemStop || closeAsked_ || currunmode != RunModeWatching || BatchStopAsked()) break;
        // Written again while the files before it were processed: not whole now, nor this file.
        watchReadiness_.TakeNotices();
        const fw::String path = file.item->PosixPath();
        if (!watchReadiness_.StillReady(path, FileStamp(path))) continue;
        // Claimed until its job has ended and what became of it is noted, so that no other
        // instance of the program takes it meanwhile, nor where the job put it: an input another
        // one holds is its to take, and is passed over without a word. The claim is no lock on
        // the input, which could refuse the job's own reads.
        {
            bool heldElsewhere = false;
            std::string cannotClaim;
            const std::unique_ptr<fw::FileClaim> inHand = writtenOutputs.HoldInput(*file.item, heldElsewhere, cannotClaim);
            if (!cannotClaim.empty()) App().WriteLog(cannotClaim);
            if (heldElsewhere) continue;
            // Another instance may have noted it as its own since the folder was looked at.
            if (IsOwnFile(*file.item)) continue;
            TakeWatchedFile(file);
            WatchCancelKeys(true);  // the job's end stopped watching for them
        }
        if (stopFlag || BatchStopAsked()) break;
        fw::Yield();
    }
    if (!IsClosed()) EndWatchIfStopAsked();
    if (closeAsked_) LetGoWhileCloseIsAsked();
}

void WorkflowWindow::LetGoWhileCloseIsAsked() {
    // The question may stay open for long, and the window may stay open after it: the files it
    // had in hand are another window's to take meanwhile, and its later looks take them again.
    if (!processingJob) writtenOutputs.ReleaseClaims();
}

void WorkflowWindow::TakeWatchedFile(const WatchedFile& file) {
    stopFlag = false;
    ++overallDocCount;
    ++curDocCount;
    handedToJob_ = file.item->PosixPath();
    handedToJobStamp_ = file.stamp;
    // Cut short, it is left to its writer until it has stood still for a while.
    const auto waited = cutShortInputs_.find(handedToJob_);
    leaveCutShortInput_ = waited == cutShortInputs_.end() || waited->second.stamp != handedToJobStamp_ ||
                          fw::Microseconds() - waited->second.sinceMicroseconds < kCutShortStandStillMicroseconds;
    ProcessFile(file.item, file.subfolderPath, JobPlace::Inline);
    leaveCutShortInput_ = false;
    NoteFailedDisposal();
    // Before the input is let go: an instance that takes it up then knows where it was put.
    KeepOwnFiles();
}

bool WorkflowWindow::IsOwnFile(const fw::FolderItem& item) {
    bool firstTime = false;
    const auto kind = writtenOutputs.RefusesAsInput(item, firstTime);
    // Another window of this workflow has it in hand: it is that window's to take, said by none.
    if (!kind) return !writtenOutputs.ClaimInput(item);
    if (firstTime) {
        App().WriteLog(item.PosixName() + (*kind == WrittenOutputs::Kind::Output
                                               ? ": is an output of this workflow; it is not taken as an input."
                                               : ": was renamed or moved by this workflow; it is not taken as an input again."));
    }
    return true;
}

// A watched job renames, moves or deletes its input; one that is still there under its name once
// the job has ended (and was not stopped) was not disposed of (a rename that failed, or a job
// that got no destination and leaves its input untouched), and would be taken again. A
// new file that arrived under the same name meanwhile is another file and is taken as usual.
void WorkflowWindow::NoteFailedDisposal() {
    if (handedToJob_.empty()) return;
    const fw::String path = handedToJob_;
    handedToJob_.clear();
    if (inputLeftCutShort) {
        // The time it has stood still as it is runs from when it was first seen so.
        inputLeftCutShort = false;
        const fw::String stamp = FileStamp(path);
        std::erase_if(cutShortInputs_, [](const auto& entry) { return FileStamp(entry.first).empty(); });
        CutShortInput& waiting = cutShortInputs_[path];
        if (waiting.stamp != stamp || waiting.sinceMicroseconds == 0) waiting = CutShortInput{stamp, fw::Microseconds()};
        return;
    }
    cutShortInputs_.erase(path);
    // Another file took its place while it was processed: a new file, taken as any other.
    if (std::exchange(inputReplaced, false)) return;
    fw::Ref<fw::FolderItem> item = fw::FolderItem::FromPosixPath(path);
    if (stopFlag || !item || !item->IsPlainFile() || FileStamp(path) != handedToJobStamp_) return;
    if (failedDisposals_.insert(path).second) {
        App().WriteLog(item->PosixName() +
                       ": was not renamed, moved or deleted after processing; it is skipped while this folder is watched.");
    }
}

void WorkflowWindow::ScanWatchFolder(const fw::Ref<fw::FolderItem>& folder, const fw::String& path, WatchLook& look) {
    using EntryKind = fw::FolderItem::EntryKind;
    const bool recurse = ListBox2->GetBooleanProperty("recursefldr");
    const std::int64_t now = fw::Microseconds();
    const int lookingIn = currunmode;
    const int count = folder->Count();
    for (int index = 1; index <= count; ++index) {
        fw::Ref<fw::FolderItem> item = folder->Item(index);
        const EntryKind kind = item ? item->Kind() : EntryKind::Missing;
        if (kind == EntryKind::Folder) {
            // A folder is never an input itself; a link to one is not followed. One of the program's
            // own holds a file set aside under its long name: it is put right as other leftovers are.
            if (IsPrivateName(item->PosixPath())) look.privateNames.push_back(item->PosixPath());
            else if (recurse && !item->IsSymbolicLink()) ScanWatchFolder(item, path + item->Name() + ":", look);
        } else if (kind == EntryKind::PlainFile && IsPrivateName(item->PosixPath())) {
            look.privateNames.push_back(item->PosixPath());
        } else if (item && IsCandidatePDF(*item, kind) && failedDisposals_.count(item->PosixPath()) == 0 &&
                   !IsOwnFile(*item)) {
            const std::string posixPath = item->PosixPath();
            look.seen.insert(posixPath);
            const FileStatus status = StatusOf(posixPath);
            if (!status.stamp.empty() && watchReadiness_.IsReady(posixPath, status.stamp, now))
                look.ready.push_back(WatchedFile{item, path, status.stamp, status.writtenNanoseconds});
        }
        fw::Yield();
        // Stopped or asked to close meanwhile: the look serves nothing now.
        if (currunmode != lookingIn || closeAsked_) return;
    }
}

void WorkflowWindow::ShowFolderRunStatus(const fw::String& text) {
    // The folder's text again, after an item that changed nothing: there is nothing to redraw.
    if (StaticText2->Text() == text) return;
    StaticText2->SetText(text);
    jobMemo.refreshes.Refresh(*this, StaticText2->Left(), StaticText2->Top(), StaticText2->Width(), StaticText2->Height());
}

void WorkflowWindow::ProcessFolders(const fw::Ref<fw::FolderItem>& folder, const fw::String& path) {
    singlePass = true;
    curDocCount = 0;
    writtenOutputs.StartRun();
    stopAfterJob = false;
    WatchCancelKeys(true);  // Escape between two jobs ends the run as it does during one
    PutBackLeftovers(folder, ListBox2->GetBooleanProperty("recursefldr"));
    WalkFolder(folder, path);
    WatchCancelKeys(false);
    stopAfterJob = false;
    singlePass = false;
    KeepOwnFiles();
}

void WorkflowWindow::RecallOwnFiles() {
    if (myFile) writtenOutputs.UseRecordOf(myFile->PosixPath());
}

void WorkflowWindow::KeepOwnFiles() {
    // Out of a watch and a folder run, the window has no input in hand.
    if (currunmode != RunModeWatching && currunmode != RunModeProcessing) writtenOutputs.ReleaseClaims();
    if (!myFile) return;  // an untitled workflow's files are known while its window is open
    if (writtenOutputs.WorkflowPath() != myFile->PosixPath()) writtenOutputs.UseRecordOf(myFile->PosixPath());
    if (!writtenOutputs.Keep() && !ownFilesNotKeptSaid_) {
        ownFilesNotKeptSaid_ = true;
        App().WriteLog(myFile->PosixName() +
                       ": the files this workflow wrote could not be noted in the state folder; after a restart they "
                       "may be taken as inputs.");
    }
}

// True when a job ended stopped, which ends the whole run.
bool WorkflowWindow::WalkFolder(const fw::Ref<fw::FolderItem>& folder, const fw::String& path) {
    using EntryKind = fw::FolderItem::EntryKind;
    const bool recurse = ListBox2->GetBooleanProperty("recursefldr");
    const fw::String folderText = "Processing the " + CommonLib::GetFriendlyPathName(folder->AbsolutePath());
    // An item's ":" path is its folder's, in the folder form, followed by its name: one look at
    // each item (its kind) is all the walk needs of the disk.
    const fw::String itemPathStart =
        fw::FolderItem::PosixToColonPath(folder->PosixPath(), fw::FolderItem::ItemKind::Folder);
    const int count = folder->Count();
    for (int index = 1; index <= count; ++index) {
        ShowFolderRunStatus(folderText);
        fw::Ref<fw::FolderItem> item = folder->Item(index);
        if (!item) continue;
        const EntryKind kind = item->Kind();
        if (recurse && kind == EntryKind::Folder && IsWalkedFolder(*item)) {
            if (WalkFolder(item, path + item->Name() + ":")) return true;
        } else {
            const fw::String itemPath = itemPathStart + item->Name() + (kind == EntryKind::Folder ? ":" : "");
            ShowFolderRunStatus("Processing the " + CommonLib::GetFriendlyPathName(itemPath));
            if (IsCandidatePDF(*item, kind) && !IsOwnFile(*item)) {
                if (BatchStopAsked()) return true;
                ++overallDocCount;
                ++curDocCount;
                ProcessFile(item, path);
                WatchCancelKeys(true);  // the job's end stopped watching for them
                if (stopFlag || BatchStopAsked()) return true;
            }
        }
        ShowFolderRunStatus(folderText);
        fw::Yield();
    }
    return false;
}

bool WorkflowWindow::_FileProcessFile_Action() {
    fw::OpenDialog dialog;
    dialog.SetFilter("application/pdf");
    dialog.SetPromptText("Choose a PDF file");
    dialog.SetActionButtonCaption("Process");
    dialog.SetTitle("Process File");
    fw::Ref<fw::FolderItem> file = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (!file) return true;
    const bool isPDF = fw::Equals(file->MacType(), "PDF ") || fw::Uppercase(fw::Right(file->Name(), 4)) == ".PDF";
    if (isPDF && !file->Directory()) {
        ++overallDocCount;
        curDocCount = 1;
        ProcessFile(file, "");
    }
    stopFlag = false;
    return true;
}

bool WorkflowWindow::_FileProcessFolder_Action() {
    fw::SelectFolderDialog dialog;
    dialog.SetPromptText("Choose a folder");
    dialog.SetActionButtonCaption("Process");
    dialog.SetTitle("Process Folder");
    fw::Ref<fw::FolderItem> folder = dialog.ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
    if (!folder) return true;
    stopFlag = false;
    ProcessFolders(folder, "");
    SetRunMode(fw::Equals(ListBox2->GetProperty("inputtype"), "Choosing manually") ? RunModeStopped : RunModeReady);
    return true;
}

}  // namespace quillark
