// The state file that keeps, for each workflow file, the files its windows wrote or renamed or
// moved as inputs, so that a window of the workflow still knows them after a restart. It lives in
// the user's state folder ($XDG_STATE_HOME/quillark, else ~/.local/state/quillark), shared by the
// program instances: each write merges under a lock on "written-files.lock" beside it, so that
// no instance's entries are lost to another's write. It holds the files that are not marked
// (WrittenOutputsMark), as on a file system that keeps no marks: all of them, for the
// kMaxWorkflows workflows saved last, within kMaxFileBytes; a file that is gone or changed, and a
// workflow file that is gone, leave it at the next write. A damaged or foreign file reads as what
// of it makes sense, or nothing: it is said once in the log and kept aside as written-files-2.bad,
// never written over unread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/FileLock.h"
#include "framework/files/FolderItem.h"
#include "jobs/WrittenOutputs.h"

namespace quillark {

class WrittenOutputsFile {
public:
    static constexpr std::size_t kMaxWorkflows = 16;
    static constexpr std::size_t kMaxFileBytes = 32 << 20;
    static constexpr std::string_view kFolderName = "quillark";
    // This format's name: a program that knows only the first format would keep a file of another
    // format aside as damaged under the name it reads. The lock is every format's.
    static constexpr std::string_view kFileName = "written-files-2";
    static constexpr std::string_view kFirstFormatFileName = "written-files";
    static constexpr std::string_view kLockFileName = "written-files.lock";
    static constexpr std::string_view kDamagedFileName = "written-files-2.bad";

    struct Section {
        std::string workflowPath;  // the workflow file's POSIX path
        std::vector<WrittenOutputs::Remembered> files;  // newest first
    };

    // The text's sections, most recently saved first (a section named again adds to the first),
    // within the bounds; lines that do not parse
    // are passed over, and `damaged`, when given, tells whether there were any (or another
    // header, or a last line cut short, or more than the byte bound). An append not whole yet
    // (no "end" line after it: still being written, or its writer was killed) is passed over,
    // and is no damage.
    static std::vector<Section> Parse(std::string_view text, bool* damaged = nullptr);
    // The sections as text, within the bounds: what does not fit is left out. `serial` names this
    // text among the state files written whole (NewSerial).
    static std::string Format(const std::vector<Section>& sections, std::string_view serial);
    static std::string NewSerial();

    // Where a reader is in the state file: which file it read (the serial of its header, new at
    // each whole write, since the system gives a deleted file's inode number to a new one), and
    // how far, to the end of the last whole append. A file of the first format has no serial.
    struct Place {
        std::string serial;
        std::int64_t end = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };

    // Whether the state file changed, as its file identity tells it: a change is a new length or
    // time, or a new file. Whether a file of the same inode number is still the one read, only
    // the serial of its header tells (Place).
    using Stamp = fw::FolderItem::FileIdentity;
    // Nothing when there is no state file.
    static std::optional<Stamp> CurrentStamp();

    // The files kept for the workflow file at that path; none when there is no state file.
    // `stamp`, when given, gets the stamp of the file as it was before it was read: a file
    // replaced meanwhile shows as changed at the next look. `place`, when given, gets where the
    // read ended.
    static std::vector<WrittenOutputs::Remembered> Read(const std::string& workflowPath,
                                                        std::optional<Stamp>* stamp = nullptr,
                                                        Place* place = nullptr);
    // Under the lock: reads the file, lets `merge` turn the workflow's files as found (newest
    // first) into those to keep, and writes them as its section, the newest one, replacing the
    // state file by a complete new one. `written`, when given, gets the new file's stamp and
    // `place` its end;
    // `held`, when given, gets the lock after a write, still held, so that no other instance
    // writes before the caller let go of it. False when the lock or the write failed; the old
    // file stays.
    using Merge = std::function<std::vector<WrittenOutputs::Remembered>(const std::vector<WrittenOutputs::Remembered>&)>;
    static bool Update(const std::string& workflowPath, const Merge& merge, std::optional<Stamp>* written = nullptr,
                       std::unique_ptr<fw::FileLock>* held = nullptr, Place* place = nullptr);
    // Adds the files to the workflow's files at the end of the state file, under the lock,
    // without reading or writing the rest, so that it costs the same however long the file is:
    // a section of the workflow named again, which readers merge with its first one, then an
    // "end" line that makes it whole. An append left cut by a killed writer is cut back to its
    // last whole line first, and made whole. `before` and `after` get the file's stamps around
    // the addition, `from` and `to` where its text begins and ends (a reader at `from` has read
    // everything before it); `held` as for Update. NoFile when there is no state file of this
    // format to add to (the caller then writes it whole with Update); Failed when the lock or
    // the write failed.
    enum class Appended { Added, NoFile, Failed };
    struct Around {
        std::optional<Stamp> before, after;
        Place from, to;
    };
    static Appended Append(const std::string& workflowPath, const std::vector<WrittenOutputs::Remembered>& files,
                           Around& around, std::unique_ptr<fw::FileLock>* held = nullptr);
    // The workflow's files added to the state file after `place`, as far as its last whole
    // append, which `place` then names. Nothing when the file is not the one `place` was in (or of
    // the first format): the caller reads it whole.
    static std::optional<std::vector<WrittenOutputs::Remembered>> ReadAddedSince(const std::string& workflowPath,
                                                                                 Place& place);
    // Called between the steps of a write, by name, so that a test can end the process there.
    using Step = std::function<void(std::string_view step)>;
    static void SetStepHookForTests(Step hook);
    // Update that adds the files (newest first) to those found: a file found too keeps the place
    // and the state given here.
    static bool Write(const std::string& workflowPath, const std::vector<WrittenOutputs::Remembered>& files);
};

}  // namespace quillark
