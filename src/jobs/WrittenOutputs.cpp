// A window's outputs by file identity, each checked against the disk when it is asked about.
#include "jobs/WrittenOutputs.h"

#include <algorithm>
#include <iterator>

namespace quillark {

void WrittenOutputs::Record(const fw::FolderItem& file, Kind kind) {
    const auto identity = file.Identity();
    if (!identity) return;
    entries_[Key{identity->device, identity->inode}] =
        Entry{identity->length, identity->writtenNanoseconds, run_, file.PosixPath(), false, kind, ++sequence_};
    ++revision_;
    if (entries_.size() >= pruneAt_) {
        Prune();
        pruneAt_ = std::max(kPruneFloor, 2 * entries_.size());
    }
}

WrittenOutputs::Entry* WrittenOutputs::Match(const fw::FolderItem& file) {
    if (entries_.empty()) return nullptr;  // no look at the disk for a window that wrote nothing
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

WrittenOutputs::Origin WrittenOutputs::OriginOf(const fw::FolderItem& file) {
    const Entry* entry = Match(file);
    if (!entry) return Origin::NotWritten;
    return entry->run == run_ ? Origin::ThisRun : Origin::EarlierRun;
}

std::optional<WrittenOutputs::Kind> WrittenOutputs::RefusesAsInput(const fw::FolderItem& file, bool& firstTime) {
    Entry* entry = Match(file);
    firstTime = entry && !entry->refusedAsInput;
    if (!entry) return std::nullopt;
    entry->refusedAsInput = true;
    return entry->kind;
}

void WrittenOutputs::Prune() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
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

std::vector<WrittenOutputs::Remembered> WrittenOutputs::Newest(std::size_t most) {
    Prune();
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

void WrittenOutputs::Restore(const std::vector<Remembered>& files) {
    // Oldest first, so that each takes a sequence number below the next one's.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const Entry entry{file->length, file->writtenNanoseconds, run_, file->posixPath, false, file->kind, ++sequence_};
        if (entries_.emplace(Key{file->device, file->inode}, entry).second) ++revision_;
    }
    StartRun();  // an earlier run's, whatever run comes next
    Prune();
}

}  // namespace quillark
