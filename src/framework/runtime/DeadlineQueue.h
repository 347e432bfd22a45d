// Callbacks waiting for a time on the event loop's clock, taken out in the order of their
// deadlines (and of their arrival, for equal deadlines). Timers and sleeping fibers use it.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace fw {

class DeadlineQueue {
public:
    using EntryId = std::uint64_t;  // never 0

    EntryId Add(std::chrono::microseconds deadline, std::function<void()> callback);
    bool Remove(EntryId id);  // false when it already ran or was removed
    void Clear();
    bool Empty() const { return entries_.empty(); }
    std::optional<std::chrono::microseconds> Earliest() const;
    // The id the next Add will get: entries added from now on have this id or a higher one.
    EntryId NextId() const { return nextId_; }
    // Removes and returns the earliest callback due at `now` among the entries whose id is
    // below `addedBefore`, or an empty function. The bound keeps a callback that schedules
    // itself again for "now" from running twice in one pass.
    std::function<void()> TakeDue(std::chrono::microseconds now, EntryId addedBefore);

private:
    struct Key {
        std::chrono::microseconds deadline;
        EntryId id;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::function<void()>> entries_;
    std::unordered_map<EntryId, std::chrono::microseconds> deadlineOf_;
    EntryId nextId_ = 1;
};

}  // namespace fw
