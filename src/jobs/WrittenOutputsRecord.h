// The record of the files the windows of one workflow file wrote, or renamed or moved as inputs,
// known by file identity: one per workflow file in the program, shared by its windows (an
// untitled window has one of its own). A saved workflow's files are marked (WrittenOutputsMark),
// which every program instance reads, whatever its state folder; a file that could not be marked
// (a file system that keeps no marks) is kept in the state file instead, with the other program
// instances' entries for the same workflow file. Each window reads it through its own
// WrittenOutputs, which tells its own run's files from all the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"
#include "jobs/WrittenOutputsFile.h"

namespace quillark {

class WrittenOutputsRecord {
public:
    // The state file is written whole again once it has doubled, and not below this length.
    static constexpr std::int64_t kCompactFloor = 256 << 10;
    using Kind = WrittenOutputs::Kind;
    using Remembered = WrittenOutputs::Remembered;
    // Runs are numbered across the program, so that one window's run is never another's; 0 is
    // the run of the entries read from the state file.
    static constexpr std::uint64_t kEarlierRun = 0;
    static std::uint64_t NewRun();

    // A record of its own, for an untitled window ("") or for a workflow file as another
    // program instance would hold it.
    explicit WrittenOutputsRecord(std::string workflowPath = "") : workflowPath_(std::move(workflowPath)) {}
    // The program's one record of that workflow file, made when no window holds it.
    static std::shared_ptr<WrittenOutputsRecord> Shared(const std::string& workflowPath);

    const std::string& WorkflowPath() const { return workflowPath_; }

    // Marks the file as the workflow's too, where it can.
    void Record(const fw::FolderItem& file, Kind kind, std::uint64_t run);
    // An output (or a moved input's copy) about to be put in place at that path, as its new file
    // is now, marked through `setAttribute`: kept (in the state file too, when it could not be
    // marked) while it is not there yet, until it is settled. False when it could not be marked.
    bool RecordComing(Kind kind, const std::string& posixPath, const fw::FolderItem::FileIdentity& identity,
                      std::uint64_t run, const fw::BinaryStream::SetAttribute& setAttribute);
    // The coming output is in place (an entry like any other from now on), or will never be (its
    // entry goes).
    void SettleComing(const fw::FolderItem::FileIdentity& identity, bool inPlace);
    struct Found {
        Kind kind;
        std::uint64_t run;
        std::uint64_t recordedAt;  // the Clock() when a window of this program recorded it; 0 else
    };
    // Counts what is recorded here: a run that began at one count holds what came after it.
    std::uint64_t Clock() const { return sequence_; }
    // The entry of a file that is still as it was written or put, else nothing; a file changed
    // since, or a new file given a deleted entry's inode number, loses its entry. A file with no
    // entry here is known by its mark, as an earlier run's.
    std::optional<Found> Find(const fw::FolderItem& file);
    // Find for an input candidate, the state file read first when another instance changed it:
    // `firstTime` is set when the file is refused for the first time, so that it is said once.
    std::optional<Kind> RefusesAsInput(const fw::FolderItem& file, bool& firstTime);

    // An input a window has in hand (checks, then its job) is no other window's to take: false
    // when another holder has this file at this path. Released by its holder, all at once.
    bool ClaimInput(const fw::FolderItem& file, const void* holder);
    void ReleaseClaims(const void* holder);

    // Takes the other record's entries that this one lacks, runs and all: a window that moves to
    // another workflow file takes its files along.
    void Adopt(const WrittenOutputsRecord& other);

    // Reads the workflow's section of the state file again when the file changed since it was
    // last read or written here: one look at its stamp otherwise. Nothing for an untitled one.
    void ReadStateFileIfChanged();
    // Adds the entries recorded here since to the workflow's files at the end of the state
    // file, under its lock, at a cost that does not grow with the file; now and then (when the
    // file has doubled since) writes it whole instead, merged with the other instances' entries
    // and without the files gone or changed since. Nothing to do when nothing was added. False
    // when it could not be written. `held`, when given, gets the state file's lock after a
    // write, still held. A quick keep never writes the file whole.
    enum class Keeping { Full, Quick };
    bool KeepInStateFile(std::unique_ptr<fw::FileLock>* held = nullptr, Keeping keeping = Keeping::Full);

    std::size_t Size() const { return entries_.size(); }
    // Counts each change of what the state file is to keep: a saved copy is current while it is
    // the same.
    std::uint64_t Revision() const { return revision_; }
    // The entries of files that are not marked and still as they were written or put, newest
    // first, however many; unpruned, however their files are now.
    std::vector<Remembered> Unmarked(bool pruned = true);
    // Takes entries as an earlier run's, newest first, each newer than any known so far (they
    // are news to this record); entries already known stay as they are.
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
        std::uint64_t recordedAt = 0;  // the sequence, for an entry a window of this record recorded
        bool coming = false;           // an output not yet in place: pruning leaves it
        bool marked = false;           // known by its mark: the state file need not keep it
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
    struct Claim {
        const void* holder = nullptr;
        std::string posixPath;
    };

    void Add(const std::string& posixPath, const fw::FolderItem::FileIdentity& identity, Kind kind, std::uint64_t run,
             bool coming, bool marked);
    bool Mark(Kind kind, const fw::FolderItem::FileIdentity& identity, const std::string& posixPath,
              const fw::BinaryStream::SetAttribute& setAttribute);
    const std::string& WorkflowDigest();
    Entry* Match(const fw::FolderItem& file);
    // Drops the entries whose file is no longer at its path as written (deleted, replaced, moved
    // or changed), so that a window that writes for weeks holds about what is still on the disk.
    void Prune();
    void PruneWhenLarge();

    static constexpr std::size_t kPruneFloor = 1024;
    std::string workflowPath_;
    std::string workflowDigest_;  // made at the first mark
    std::map<Key, Entry> entries_;
    std::map<Key, Claim> claims_;
    std::uint64_t sequence_ = 0;
    std::uint64_t revision_ = 0;
    std::size_t pruneAt_ = kPruneFloor;
    std::size_t claimsPruneAt_ = kPruneFloor;
    std::vector<Key> added_;  // unmarked entries recorded since the state file was last written
    WrittenOutputsFile::Place readTo_;  // which state file was read or written, and how far
    std::int64_t compactAt_ = kCompactFloor;  // the length at which it is written whole again
    std::optional<WrittenOutputsFile::Stamp> stateFileSeen_;  // the state file as last read or written
    bool stateFileLooked_ = false;                            // at all yet
    std::uint64_t keptRevision_ = 0;                          // the revision the state file holds
};

}  // namespace quillark
