// One workflow file's record of its windows' files, each checked against the disk when it is
// asked about, and merged with the state file's when either changed.
#include "jobs/WrittenOutputsRecord.h"

#include <algorithm>
#include <iterator>

namespace quillark {

std::uint64_t WrittenOutputsRecord::NewRun() {
    static std::uint64_t lastRun = kEarlierRun;
    return ++lastRun;
}

std::shared_ptr<WrittenOutputsRecord> WrittenOutputsRecord::Shared(const std::string& workflowPath) {
    // A record lives while a window holds it; the state file keeps it between.
    static std::map<std::string, std::weak_ptr<WrittenOutputsRecord>> records;
    std::erase_if(records, [](const auto& record) { return record.second.expired(); });
    std::weak_ptr<WrittenOutputsRecord>& slot = records[workflowPath];
    std::shared_ptr<WrittenOutputsRecord> record = slot.lock();
    if (!record) {
        record = std::make_shared<WrittenOutputsRecord>(workflowPath);
        slot = record;
    }
    return record;
}

void WrittenOutputsRecord::Record(const fw::FolderItem& file, Kind kind, std::uint64_t run) {
    const auto identity = file.Identity();
    if (identity) Add(file.PosixPath(), *identity, kind, run, /*coming*/ false);
}

void WrittenOutputsRecord::RecordComing(const std::string& posixPath, const fw::FolderItem::FileIdentity& identity,
                                        std::uint64_t run) {
    Add(posixPath, identity, Kind::Output, run, /*coming*/ true);
}

void WrittenOutputsRecord::SettleComing(const fw::FolderItem::FileIdentity& identity, bool inPlace) {
    const auto found = entries_.find(Key{identity.device, identity.inode});
    if (found == entries_.end() || !found->second.coming) return;
    if (inPlace) {
        found->second.coming = false;
    } else {
        entries_.erase(found);
        ++revision_;
    }
}

void WrittenOutputsRecord::Add(const std::string& posixPath, const fw::FolderItem::FileIdentity& identity, Kind kind,
                               std::uint64_t run, bool coming) {
    ++sequence_;
    entries_[Key{identity.device, identity.inode}] =
        Entry{identity.length, identity.writtenNanoseconds, run, posixPath, false, kind, sequence_, sequence_, coming};
    ++revision_;
    PruneWhenLarge();
}

void WrittenOutputsRecord::PruneWhenLarge() {
    if (entries_.size() < pruneAt_) return;
    Prune();
    pruneAt_ = std::max(kPruneFloor, 2 * entries_.size());
}

WrittenOutputsRecord::Entry* WrittenOutputsRecord::Match(const fw::FolderItem& file) {
    if (entries_.empty()) return nullptr;  // no look at the disk for a workflow that wrote nothing
    const auto identity = file.Identity();
    if (!identity) return nullptr;
    const auto found = entries_.find(Key{identity->device, identity->inode});
    if (found == entries_.end()) return nullptr;
    Entry& entry = found->second;
    if (entry.length != identity->length || entry.writtenNanoseconds != identity->writtenNanoseconds) {
        entries_.erase(found);
        ++revision_;
        return nullptr;
    }
    // An input put elsewhere since is the user's again; the entry stays for where it was put.
    if (entry.kind == Kind::DisposedInput && file.PosixPath() != entry.posixPath) return nullptr;
    return &entry;
}

std::optional<WrittenOutputsRecord::Found> WrittenOutputsRecord::Find(const fw::FolderItem& file) {
    const Entry* entry = Match(file);
    if (!entry) return std::nullopt;
    return Found{entry->kind, entry->run, entry->recordedAt};
}

std::optional<WrittenOutputsRecord::Kind> WrittenOutputsRecord::RefusesAsInput(const fw::FolderItem& file,
                                                                              bool& firstTime) {
    ReadStateFileIfChanged();
    Entry* entry = Match(file);
    firstTime = entry && !entry->refusedAsInput;
    if (!entry) return std::nullopt;
    entry->refusedAsInput = true;
    return entry->kind;
}

bool WrittenOutputsRecord::ClaimInput(const fw::FolderItem& file, const void* holder) {
    const auto identity = file.Identity();
    if (!identity) return true;
    const Key key{identity->device, identity->inode};
    const auto found = claims_.find(key);
    // A claim on this file under another name is stale: its holder's input was renamed or
    // deleted and its inode number given again.
    if (found != claims_.end() && found->second.holder != holder && found->second.posixPath == file.PosixPath())
        return false;
    claims_[key] = Claim{holder, file.PosixPath()};
    if (claims_.size() >= claimsPruneAt_) {
        // Inputs disposed of since are no one's to take any more.
        std::erase_if(claims_, [](const auto& claim) {
            const auto now = fw::FolderItem(claim.second.posixPath).Identity();
            return !now || Key{now->device, now->inode} != claim.first;
        });
        claimsPruneAt_ = std::max(kPruneFloor, 2 * claims_.size());
    }
    return true;
}

void WrittenOutputsRecord::ReleaseClaims(const void* holder) {
    std::erase_if(claims_, [holder](const auto& claim) { return claim.second.holder == holder; });
}

void WrittenOutputsRecord::Adopt(const WrittenOutputsRecord& other) {
    std::vector<std::pair<Key, Entry>> adopted(other.entries_.begin(), other.entries_.end());
    std::sort(adopted.begin(), adopted.end(),
              [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
    for (auto& [key, entry] : adopted) {
        entry.sequence = ++sequence_;
        entry.recordedAt = 0;  // as old as any run of this record; still its own run's
        if (entries_.emplace(key, std::move(entry)).second) ++revision_;
    }
    PruneWhenLarge();
}

void WrittenOutputsRecord::Prune() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (entry->second.coming) {
            ++entry;
            continue;
        }
        const auto identity = fw::FolderItem(entry->second.posixPath).Identity();
        const bool same = identity && Key{identity->device, identity->inode} == entry->first &&
                          identity->length == entry->second.length &&
                          identity->writtenNanoseconds == entry->second.writtenNanoseconds;
        if (same) {
            ++entry;
        } else {
            entry = entries_.erase(entry);
            ++revision_;
        }
    }
}

std::vector<WrittenOutputsRecord::Remembered> WrittenOutputsRecord::Newest(std::size_t most, bool pruned) {
    if (pruned) Prune();
    std::vector<std::pair<std::uint64_t, Remembered>> all;
    all.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) {
        all.push_back({entry.sequence, Remembered{entry.kind, key.first, key.second, entry.length,
                                                  entry.writtenNanoseconds, entry.posixPath}});
    }
    const std::size_t kept = std::min(most, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Remembered> newest;
    newest.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) newest.push_back(std::move(all[i].second));
    return newest;
}

void WrittenOutputsRecord::Restore(const std::vector<Remembered>& files) {
    // Pruned before, not after: an entry read here may be another instance's output that is
    // about to be put in place, not at its path yet; its writer's next write settles it.
    PruneWhenLarge();
    // Oldest first, so that each takes a sequence number below the next one's.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const Entry entry{file->length, file->writtenNanoseconds, kEarlierRun, file->posixPath, false, file->kind,
                          ++sequence_};
        if (entries_.emplace(Key{file->device, file->inode}, entry).second) ++revision_;
    }
}

void WrittenOutputsRecord::ReadStateFileIfChanged() {
    if (workflowPath_.empty()) return;
    if (stateFileLooked_ && WrittenOutputsFile::CurrentStamp() == stateFileSeen_) return;
    const bool unchangedHere = keptRevision_ == revision_;
    std::optional<WrittenOutputsFile::Stamp> stamp;
    Restore(WrittenOutputsFile::Read(workflowPath_, &stamp));
    stateFileSeen_ = stamp;
    stateFileLooked_ = true;
    // What came from the file needs no writing back; what was new here before still does.
    if (unchangedHere) keptRevision_ = revision_;
}

bool WrittenOutputsRecord::KeepInStateFile(std::unique_ptr<fw::FileLock>* held, Keeping keeping) {
    if (workflowPath_.empty()) return true;  // an untitled workflow's files are known while its window is open
    if (keptRevision_ == revision_) return true;
    std::optional<WrittenOutputsFile::Stamp> written;
    const bool kept = WrittenOutputsFile::Update(
        workflowPath_,
        [this, keeping](const std::vector<Remembered>& found) {
            Restore(found);  // the other instances' entries, known here from now on
            return Newest(WrittenOutputsFile::kMaxFilesPerWorkflow, keeping == Keeping::Full);
        },
        &written, held);
    if (!kept) return false;
    stateFileSeen_ = written;
    stateFileLooked_ = true;
    keptRevision_ = revision_;
    return true;
}

}  // namespace quillark
