// A window's run and its input claims over its workflow's shared record.
#include "jobs/WrittenOutputs.h"

#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "framework/files/SpecialFolder.h"
#include "jobs/WrittenOutputsFile.h"
#include "jobs/WrittenOutputsRecord.h"

namespace quillark {

WrittenOutputs::WrittenOutputs() : WrittenOutputs(std::make_shared<WrittenOutputsRecord>()) {}

WrittenOutputs::WrittenOutputs(std::shared_ptr<WrittenOutputsRecord> record)
    : record_(std::move(record)), run_(WrittenOutputsRecord::NewRun()), runStart_(record_->Clock()) {}

WrittenOutputs::~WrittenOutputs() { record_->ReleaseClaims(this); }

void WrittenOutputs::StartRun() {
    run_ = WrittenOutputsRecord::NewRun();
    runStart_ = record_->Clock();
}

void WrittenOutputs::Record(const fw::FolderItem& output) { record_->Record(output, Kind::Output, run_); }

std::unique_ptr<fw::FileLock> WrittenOutputs::NoteComingOutput(const std::string& posixPath,
                                                               const fw::FolderItem::FileIdentity& identity,
                                                               const fw::BinaryStream::SetAttribute& setAttribute,
                                                               bool watched) {
    return NoteComing(Kind::Output, posixPath, identity, setAttribute, watched);
}

std::unique_ptr<fw::FileLock> WrittenOutputs::NoteComingMovedInput(const std::string& posixPath,
                                                                   const fw::FolderItem::FileIdentity& identity,
                                                                   const fw::BinaryStream::SetAttribute& setAttribute,
                                                                   bool watched) {
    return NoteComing(Kind::DisposedInput, posixPath, identity, setAttribute, watched);
}

std::unique_ptr<fw::FileLock> WrittenOutputs::NoteComing(Kind kind, const std::string& posixPath,
                                                         const fw::FolderItem::FileIdentity& identity,
                                                         const fw::BinaryStream::SetAttribute& setAttribute,
                                                         bool watched) {
    if (record_->RecordComing(kind, posixPath, identity, run_, setAttribute) || !watched) return nullptr;
    std::unique_ptr<fw::FileLock> held;
    // Not written, the entry is still known here and written with the next Keep; until then
    // another instance may take the output, as before the state file was shared.
    record_->KeepInStateFile(&held, WrittenOutputsRecord::Keeping::Quick);
    return held;
}

void WrittenOutputs::OutputPutInPlace(const fw::FolderItem::FileIdentity& identity, bool inPlace) {
    record_->SettleComing(identity, inPlace);
}

void WrittenOutputs::RecordDisposedInput(const fw::FolderItem& input) {
    record_->Record(input, Kind::DisposedInput, run_);
}

WrittenOutputs::Origin WrittenOutputs::OriginOf(const fw::FolderItem& file) {
    const auto found = record_->Find(file);
    if (!found) return Origin::NotWritten;
    // Another window's output since this run began is a distinct input's, as its own would be.
    const bool thisRun = found->run != WrittenOutputsRecord::kEarlierRun &&
                         (found->run == run_ || found->recordedAt > runStart_);
    return thisRun ? Origin::ThisRun : Origin::EarlierRun;
}

std::optional<WrittenOutputs::Kind> WrittenOutputs::RefusesAsInput(const fw::FolderItem& file, bool& firstTime) {
    return record_->RefusesAsInput(file, firstTime);
}

bool WrittenOutputs::ClaimInput(const fw::FolderItem& file) { return record_->ClaimInput(file, this); }

void WrittenOutputs::ReleaseClaims() { record_->ReleaseClaims(this); }

std::unique_ptr<fw::FileClaim> WrittenOutputs::HoldInput(const fw::FolderItem& file, bool& heldElsewhere,
                                                         std::string& cannotClaim) {
    heldElsewhere = false;
    cannotClaim.clear();
    const auto identity = file.Identity();
    if (!identity) return nullptr;  // gone: nothing to hold, and nothing for a job
    // The runtime folder is every instance's of this user on this machine; the state folder a
    // second best, looked at only when the first cannot be used.
    std::string runtimeRefusal;
    const auto place = [&runtimeRefusal](int which) -> std::string {
        if (which == 0) {
            const fw::Ref<fw::FolderItem> runtime = fw::SpecialFolder::Runtime(runtimeRefusal);
            return runtime ? runtime->PosixPath() + "/quillark-claims" : std::string();
        }
        const fw::Ref<fw::FolderItem> state = fw::SpecialFolder::State();
        if (!state) return std::string();
        fw::FolderItem folder(state->PosixPath() + "/" + std::string(WrittenOutputsFile::kFolderName));
        if (!folder.Directory()) folder.CreateAsFolder();
        return folder.PosixPath() + "/claims";
    };
    std::unique_ptr<fw::FileClaim> claim;
    std::string refused;  // where and why not
    for (int which = 0; which < 2 && !claim; ++which) {
        const std::string claims = place(which);
        if (claims.empty()) {
            if (refused.empty()) refused = "the runtime folder (" + runtimeRefusal + ")";
            continue;
        }
        fw::FileClaim::Outcome outcome = fw::FileClaim::Outcome::Unavailable;
        int error = 0;
        claim = fw::FileClaim::Take(claims, *identity, outcome, error);
        if (outcome == fw::FileClaim::Outcome::HeldElsewhere) {
            heldElsewhere = true;
            return nullptr;
        }
        if (!claim && refused.empty()) refused = claims + " (" + std::generic_category().message(error) + ")";
    }
    if (!refused.empty()) {
        const fw::Ref<fw::FolderItem> folder = file.Parent();
        const std::string folderPath = folder ? folder->PosixPath() : file.PosixPath();
        // Once for each folder in the program, whichever window meets it first.
        static std::mutex saidLock;
        static std::set<std::string> said;
        const std::lock_guard guard(saidLock);
        if (said.insert(folderPath).second) {
            cannotClaim = folderPath + ": inputs cannot be claimed in " + refused +
                          (claim ? "; they are claimed in the state folder instead, where only the Quillark "
                                   "programs that share it and cannot claim in theirs either look."
                                 : "; another Quillark program may take an input of this folder at the same time.");
        }
    }
    // Claimed as it was when looked at: a file put in its place since is taken at a later look.
    const auto now = file.Identity();
    if (claim && (!now || now->device != identity->device || now->inode != identity->inode)) {
        heldElsewhere = true;
        return nullptr;
    }
    return claim;
}

void WrittenOutputs::UseRecordOf(const std::string& workflowPath) {
    if (workflowPath == record_->WorkflowPath()) {
        record_->ReadStateFileIfChanged();
        return;
    }
    std::shared_ptr<WrittenOutputsRecord> next =
        workflowPath.empty() ? std::make_shared<WrittenOutputsRecord>() : WrittenOutputsRecord::Shared(workflowPath);
    // Read first, so that what is taken along counts as new to the file.
    next->ReadStateFileIfChanged();
    next->Adopt(*record_);
    record_->ReleaseClaims(this);
    record_ = std::move(next);
    runStart_ = record_->Clock();  // its own run's files came along under its run
}

const std::string& WrittenOutputs::WorkflowPath() const { return record_->WorkflowPath(); }

bool WrittenOutputs::Keep() { return record_->KeepInStateFile(); }

std::size_t WrittenOutputs::Size() const { return record_->Size(); }

}  // namespace quillark
