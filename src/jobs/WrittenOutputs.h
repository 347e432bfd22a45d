// A window's view of the files its workflow's windows wrote, known by file identity, so that the
// window never takes its own output as an input and a run (a folder run, one watching session)
// never writes over an output it wrote itself. An input a job renamed or moved is the window's
// own file too, where the job put it: a watch that met it again would take it again and again.
// The files are held in the workflow file's record (WrittenOutputsRecord), shared with the other
// windows of that file and, through marks on the files (or the state file where the file system
// keeps no marks), with other program instances; this view tells the window's own run from
// every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/files/BinaryStream.h"
#include "framework/files/FileClaim.h"
#include "framework/files/FileLock.h"
#include "framework/files/FolderItem.h"

namespace quillark {

class WrittenOutputsRecord;

class WrittenOutputs {
public:
    enum class Origin { NotWritten, EarlierRun, ThisRun };
    enum class Kind { Output, DisposedInput };

    // A record of its own, as an untitled window has.
    WrittenOutputs();
    // A view of that record, as each window of its workflow file has.
    explicit WrittenOutputs(std::shared_ptr<WrittenOutputsRecord> record);
    ~WrittenOutputs();
    WrittenOutputs(const WrittenOutputs&) = delete;
    WrittenOutputs& operator=(const WrittenOutputs&) = delete;

    // Outputs recorded from now on, by this window or another of its workflow in this program,
    // are this run's: a run never writes over them. All others (of another instance, or from
    // before the run began) are an earlier run's, which a run may replace.
    void StartRun();
    // Remembers a complete output as it is now.
    void Record(const fw::FolderItem& output);
    // Notes a complete output before it is put in place at that path, as its new file is now: it
    // is marked through `setAttribute` as the workflow's, so that no other instance of the
    // program takes it as an input, whatever its state folder. Where it cannot be marked and it
    // goes where a watch of the workflow looks (`watched`), it is noted in the state file instead.
    // The hold returned (null but there) keeps the other instances from writing the state file,
    // which would drop the entry of a file not at its path yet: it is let go once the output is
    // in place or failed to be, which OutputPutInPlace is then told.
    [[nodiscard]] std::unique_ptr<fw::FileLock> NoteComingOutput(const std::string& posixPath,
                                                                 const fw::FolderItem::FileIdentity& identity,
                                                                 const fw::BinaryStream::SetAttribute& setAttribute,
                                                                 bool watched);
    void OutputPutInPlace(const fw::FolderItem::FileIdentity& identity, bool inPlace);
    // The same for the copy of an input a job moves to another file system, before the copy takes
    // its name at that path: a move killed then leaves the copy known as the workflow's moved
    // input, which a watch of the folder it went to would otherwise take as a new one. Settled
    // by MovedInputPutInPlace.
    [[nodiscard]] std::unique_ptr<fw::FileLock> NoteComingMovedInput(const std::string& posixPath,
                                                                     const fw::FolderItem::FileIdentity& identity,
                                                                     const fw::BinaryStream::SetAttribute& setAttribute,
                                                                     bool watched);
    void MovedInputPutInPlace(const fw::FolderItem::FileIdentity& identity, bool inPlace) {
        OutputPutInPlace(identity, inPlace);
    }
    // Remembers an input as a job renamed or moved it: known only at that path, so that the user
    // who moves it on, or back, has it taken again.
    void RecordDisposedInput(const fw::FolderItem& input);
    // Whether the file is an output of the workflow, unchanged since it was written, and of which
    // run. A file changed since, or a new file given a deleted output's inode number, is not: it
    // is taken for what it is, and its entry goes.
    Origin OriginOf(const fw::FolderItem& file);
    // For an input candidate: which kind of the workflow's own file it is, if it is one, once
    // the state file was read again if another instance changed it. `firstTime` is set when the
    // file is refused for the first time, so that the refusal is said once.
    std::optional<Kind> RefusesAsInput(const fw::FolderItem& file, bool& firstTime);
    // Takes the input in hand for this window: false when another window of the workflow has it
    // in hand (checking it, or its job), so that no two windows take one input.
    bool ClaimInput(const fw::FolderItem& file);
    // Holds the input against every other holder, in this program or another instance of it,
    // whatever its state folder, until the claim returned goes: a claim in the user's runtime
    // folder (in the state folder where that cannot be used), never a lock on the input itself,
    // which could refuse the job's own reads. `heldElsewhere` is set when another holder has it,
    // or the file at that path is no longer the one claimed. Null too when no claim can be
    // placed: `cannotClaim` then says so, once for each folder in the program, and the input is
    // still taken, held against the windows of this program and known by its marks.
    [[nodiscard]] std::unique_ptr<fw::FileClaim> HoldInput(const fw::FolderItem& file, bool& heldElsewhere,
                                                           std::string& cannotClaim);
    // The window has no input in hand any more (its watch or folder run ended).
    void ReleaseClaims();

    // Moves the view to the record of that workflow file (the program's one record of it, read
    // from the state file), taking this record's entries along; "" for a record of its own.
    void UseRecordOf(const std::string& workflowPath);
    const std::string& WorkflowPath() const;
    // Merges the record into the state file when it changed; false when it could not be written.
    bool Keep();

    std::size_t Size() const;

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

private:
    std::unique_ptr<fw::FileLock> NoteComing(Kind kind, const std::string& posixPath,
                                             const fw::FolderItem::FileIdentity& identity,
                                             const fw::BinaryStream::SetAttribute& setAttribute, bool watched);

    std::shared_ptr<WrittenOutputsRecord> record_;
    std::uint64_t run_;
    std::uint64_t runStart_;  // the record's Clock() when the run began
};

}  // namespace quillark
