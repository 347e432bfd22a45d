// One workflow file's record of its windows' files, each checked against the disk when it is
// asked about, and merged with the state file's when either changed.
#include "jobs/WrittenOutputsRecord.h"

#include <algorithm>
#include <iterator>

#include "framework/files/ExtendedAttribute.h"
#include "jobs/WrittenOutputsMark.h"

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

const std::string& WrittenOutputsRecord::WorkflowDigest() {
    if (workflowDigest_.empty()) workflowDigest_ = WrittenOutputsMark::WorkflowDigest(workflowPath_);
    return workflowDigest_;
}

bool WrittenOutputsRecord::Mark(Kind kind, const fw::FolderItem::FileIdentity& identity, const std::string& posixPath,
                                const fw::BinaryStream::SetAttribute& setAttribute) {
    // An untitled workflow's files are known while its window is open, and in no other.
    if (workflowPath_.empty()) return false;
    const std::string text = WrittenOutputsMark::Text(kind, WorkflowDigest(), identity, posixPath);
    return setAttribute(WrittenOutputsMark::kAttribute, text) == fw::ExtendedAttribute::Outcome::Set;
}

void WrittenOutputsRecord::Record(const fw::FolderItem& file, Kind kind, std::uint64_t run) {
    const auto identity = file.Identity();
    if (!identity) return;
    const std::string& posixPath = file.PosixPath();
    const bool marked = Mark(kind, *identity, posixPath, [&posixPath](std::string_view name, std::string_view value) {
        return fw::ExtendedAttribute::Set(posixPath, name, value);
    });
    Add(posixPath, *identity, kind, run, /*coming*/ false, marked);
}

bool WrittenOutputsRecord::RecordComing(Kind kind, const std::string& posixPath,
                                        const fw::FolderItem::FileIdentity& identity, std::uint64_t run,
                                        const fw::BinaryStream::SetAttribute& setAttribute) {
    const bool marked = setAttribute && Mark(kind, identity, posixPath, setAttribute);
    Add(posixPath, identity, kind, run, /*coming*/ true, marked);
    return marked;
}

void WrittenOutputsRecord::SettleComing(const fw::FolderItem::FileIdentity& identity, bool inPlace) {
    const auto found = entries_.find(Key{identity.device, identity.inode});
    if (found == entries_.end() || !found->second.coming) return;
    if (inPlace) {
        found->second.coming = false;
    } else {
        if (!found->second.marked) ++revision_;
        entries_.erase(found);
    }
}

void WrittenOutputsRecord::Add(const std::string& posixPath, const fw::FolderItem::FileIdentity& identity, Kind kind,
                               std::uint64_t run, bool coming, bool marked) {
    ++sequence_;
    Entry& entry = entries_[Key{identity.device, identity.inode}];
    // The state file changes when it gains an entry, or loses one the file now marked had there.
    if (!marked || (entry.sequence != 0 && !entry.marked)) ++revision_;
    if (!marked && !workflowPath_.empty()) added_.push_back(Key{identity.device, identity.inode});
    entry = Entry{identity.length, identity.writtenNanoseconds, run, posixPath, false, kind, sequence_, sequence_, coming,
                  marked};
    PruneWhenLarge();
}

void WrittenOutputsRecord::PruneWhenLarge() {
    if (entries_.size() < pruneAt_) return;
    Prune();
    pruneAt_ = std::max(kPruneFloor, 2 * entries_.size());
}

WrittenOutputsRecord::Entry* WrittenOutputsRecord::Match(const fw::FolderItem& file) {
    // No look at the disk for an untitled workflow that wrote nothing: it has no marks.
    if (entries_.empty() && workflowPath_.empty()) return nullptr;
    const auto identity = file.Identity();
    if (!identity) return nullptr;
    const Key key{identity->device, identity->inode};
    auto found = entries_.find(key);
    if (found != entries_.end() && (found->second.length != identity->length ||
                                    found->second.writtenNanoseconds != identity->writtenNanoseconds)) {
        if (!found->second.marked) ++revision_;
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        // Another instance's file, or one of this workflow's from before: known by its mark.
        if (workflowPath_.empty()) return nullptr;
        const auto kind = WrittenOutputsMark::Read(file.PosixPath(), *identity, WorkflowDigest());
        if (!kind) return nullptr;
        found = entries_
                    .emplace(key, Entry{identity->length, identity->writtenNanoseconds, kEarlierRun, file.PosixPath(),
                                        false, *kind, ++sequence_, 0, false, /*marked*/ true})
                    .first;
        PruneWhenLarge();
        found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
    }
    Entry& entry = found->second;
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
        // Marked for the other workflow, or for none: kept in the state file of this one.
        entry.marked = false;
        if (entries_.emplace(key, std::move(entry)).second) {
            ++revision_;
            if (!workflowPath_.empty()) added_.push_back(key);
        }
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
            if (!entry->second.marked) ++revision_;
            entry = entries_.erase(entry);
        }
    }
}

std::vector<WrittenOutputsRecord::Remembered> WrittenOutputsRecord::Unmarked(bool pruned) {
    if (pruned) Prune();
    std::vector<std::pair<std::uint64_t, Remembered>> all;
    for (const auto& [key, entry] : entries_) {
        if (entry.marked) continue;
        all.push_back({entry.sequence, Remembered{entry.kind, key.first, key.second, entry.length,
                                                  entry.writtenNanoseconds, entry.posixPath}});
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Remembered> newest;
    newest.reserve(all.size());
    for (auto& each : all) newest.push_back(std::move(each.second));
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
        const auto [found, added] = entries_.emplace(Key{file->device, file->inode}, entry);
        if (added) {
            ++revision_;
        } else if (found->second.writtenNanoseconds < entry.writtenNanoseconds) {
            // A file given the inode number of one known here, written later: the later entry is
            // the one that can still match.
            found->second = entry;
            ++revision_;
        }
    }
}

void WrittenOutputsRecord::ReadStateFileIfChanged() {
    if (workflowPath_.empty()) return;
    const std::optional<WrittenOutputsFile::Stamp> current = WrittenOutputsFile::CurrentStamp();
    if (stateFileLooked_ && current == stateFileSeen_) return;
    const bool unchangedHere = keptRevision_ == revision_;
    // Only added to since, as far as it can tell: what was added is read, however long the file.
    // The serial tells whether it is still the file read, whatever its inode number.
    std::optional<std::vector<Remembered>> added;
    if (stateFileLooked_ && current && stateFileSeen_ && current->device == stateFileSeen_->device &&
        current->inode == stateFileSeen_->inode && current->length >= readTo_.end)
        added = WrittenOutputsFile::ReadAddedSince(workflowPath_, readTo_);
    if (added) {
        Restore(*added);
        stateFileSeen_ = current;
    } else {
        std::optional<WrittenOutputsFile::Stamp> stamp;
        Restore(WrittenOutputsFile::Read(workflowPath_, &stamp, &readTo_));
        stateFileSeen_ = stamp;
    }
    stateFileLooked_ = true;
    // What came from the file needs no writing back; what was new here before still does.
    if (unchangedHere) keptRevision_ = revision_;
}

bool WrittenOutputsRecord::KeepInStateFile(std::unique_ptr<fw::FileLock>* held, Keeping keeping) {
    if (workflowPath_.empty()) return true;  // an untitled workflow's files are known while its window is open
    if (keptRevision_ == revision_) return true;
    if (!stateFileLooked_) ReadStateFileIfChanged();
    const bool compact = keeping == Keeping::Full && stateFileSeen_ && stateFileSeen_->length >= compactAt_;
    if (stateFileSeen_ && !compact) {
        std::vector<Remembered> added;
        for (const Key& key : added_) {
            const auto found = entries_.find(key);
            if (found == entries_.end() || found->second.marked) continue;
            const Entry& entry = found->second;
            added.push_back(Remembered{entry.kind, key.first, key.second, entry.length, entry.writtenNanoseconds,
                                       entry.posixPath});
        }
        // Entries that only went need no writing: the file's lines for them match no file now.
        if (added.empty()) {
            added_.clear();
            keptRevision_ = revision_;
            return true;
        }
        WrittenOutputsFile::Around around;
        const auto appended = WrittenOutputsFile::Append(workflowPath_, added, around, held);
        if (appended == WrittenOutputsFile::Appended::Failed) return false;
        if (appended == WrittenOutputsFile::Appended::Added) {
            // Nothing added by another instance in between: the file is read up to here.
            if (around.from == readTo_ && around.after) {
                stateFileSeen_ = around.after;
                readTo_ = around.to;
            }
            added_.clear();
            keptRevision_ = revision_;
            return true;
        }
        // No state file of this format to add to: written whole.
    }
    std::optional<WrittenOutputsFile::Stamp> written;
    const bool kept = WrittenOutputsFile::Update(
        workflowPath_,
        [this, keeping](const std::vector<Remembered>& found) {
            Restore(found);  // the other instances' entries, known here from now on
            return Unmarked(keeping == Keeping::Full);
        },
        &written, held, &readTo_);
    if (!kept) return false;
    stateFileSeen_ = written;
    stateFileLooked_ = true;
    compactAt_ = std::max(kCompactFloor, 2 * readTo_.end);
    added_.clear();
    keptRevision_ = revision_;
    return true;
}

}  // namespace quillark
