/*
 * Entries live in a map ordered by deadline and then id, so the map's order is deadline order with
 * ties broken by arrival. An index from id to deadline lets Remove rebuild an entry's key from the
 * id alone.
 */
#include "framework/runtime/DeadlineQueue.h"

namespace fw {

DeadlineQueue::EntryId DeadlineQueue::Add(std::chrono::microseconds deadline, std::function<void()> callback) {
    const EntryId id = nextId_++;
    entries_.emplace(Key{deadline, id}, std::move(callback));
    deadlineOf_.emplace(id, deadline);
    return id;
}

bool DeadlineQueue::Remove(EntryId id) {
    const auto found = deadlineOf_.find(id);
    if (found == deadlineOf_.end()) return false;
    entries_.erase(Key{found->second, id});
    deadlineOf_.erase(found);
    return true;
}

void DeadlineQueue::Clear() {
    entries_.clear();
    deadlineOf_.clear();
}

std::optional<std::chrono::microseconds> DeadlineQueue::Earliest() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.deadline;
}

std::function<void()> DeadlineQueue::TakeDue(std::chrono::microseconds now, EntryId addedBefore) {
    // The walk stops at the first entry not yet due. Due entries whose id is at or past
    // addedBefore are skipped, not waited for, so an older due entry behind them can still run.
    for (auto entry = entries_.begin(); entry != entries_.end() && entry->first.deadline <= now; ++entry) {
        if (entry->first.id >= addedBefore) continue;
        std::function<void()> callback = std::move(entry->second);
        deadlineOf_.erase(entry->first.id);
        entries_.erase(entry);
        return callback;
    }
    return {};
}

}  // namespace fw
