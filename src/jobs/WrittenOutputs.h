// The files a window's jobs wrote, known by file identity, so that the window never takes its own
// output as an input and a run (a folder run, one watching session) never writes over an output
// it wrote itself. An input a job renamed or moved is the window's own file too, where the job
// put it: a watch that met it again would take it again and again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/files/FolderItem.h"

namespace quillark {

class WrittenOutputs {
public:
    enum class Origin { NotWritten, EarlierRun, ThisRun };
    enum class Kind { Output, DisposedInput };

    // Outputs recorded from now on are this run's; those recorded before, an earlier run's.
    void StartRun() { ++run_; }
    // Remembers a complete output as it is now.
    void Record(const fw::FolderItem& output) { Record(output, Kind::Output); }
    // Remembers an input as a job renamed or moved it: known only at that path, so that the user
    // who moves it on, or back, has it taken again.
    void RecordDisposedInput(const fw::FolderItem& input) { Record(input, Kind::DisposedInput); }
    // Whether the file is an output of this window, unchanged since it was written, and of which
    // run. A file changed since, or a new file given a deleted output's inode number, is not: it
    // is taken for what it is, and its entry goes.
    Origin OriginOf(const fw::FolderItem& file);
    // For an input candidate: which kind of this window's own file it is, if it is one.
    // `firstTime` is set when the file is refused for the first time, so that the refusal is said
    // once.
    std::optional<Kind> RefusesAsInput(const fw::FolderItem& file, bool& firstTime);

    std::size_t Size() const { return entries_.size(); }

    // An entry as a state file keeps it, so that a window of the same workflow knows its files
    // after a restart.
    struct Remembered {
        Kind kind = Kind::Output;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t length = 0;
        std::int64_t writtenNanoseconds = 0;
        std::string posixPath;
        friend bool operator==(const Remembered&, const Remembered&) = default;
    };
    // Counts each change of what is remembered: a saved copy is current while it is the same.
    std::uint64_t Revision() const { return revision_; }
    // The `most` newest entries whose files are still as they were written or put, newest first.
    std::vector<Remembered> Newest(std::size_t most);
    // Takes entries as an earlier run's, newest first, each as old as any recorded so far;
    // entries already known stay as they are.
    void Restore(const std::vector<Remembered>& files);

private:
    struct Entry {
        std::int64_t length = 0;
        std::int64_t writtenNanoseconds = 0;
        std::uint64_t run = 0;
        std::string posixPath;  // where it was written: where pruning looks for it
        bool refusedAsInput = false;
        Kind kind = Kind::Output;
        std::uint64_t sequence = 0;  // the order of recording: larger is newer
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

    void Record(const fw::FolderItem& file, Kind kind);
    Entry* Match(const fw::FolderItem& file);
    // Drops the entries whose file is no longer at its path as written (deleted, replaced, moved
    // or changed), so that a window that writes for weeks holds about what is still on the disk.
    void Prune();

    static constexpr std::size_t kPruneFloor = 1024;
    std::map<Key, Entry> entries_;
    std::uint64_t run_ = 0;
    std::uint64_t sequence_ = 0;
    std::uint64_t revision_ = 0;
    std::size_t pruneAt_ = kPruneFloor;
};

}  // namespace quillark
