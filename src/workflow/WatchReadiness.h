// Which files of a watched folder are whole, and so ready to be taken. A file its writer closed
// (or that was moved in whole) is ready at once, by the system's notice. Any other file is ready
// once its length and time have stood still for the settle period: one the system said nothing
// about (there before the watch began, in a folder that gives no notices, written from another
// machine on a network mount), and one whose last change had no close after it (truncated by
// path, its time set after its close, written through a mapping). In either case no process may
// have it open for writing, where the system can tell: a writer that pauses is waited for however
// long it pauses, and a file so held back for long is named once; where the system cannot tell
// (network and FUSE folders among others), time alone decides. A file that a writer keeps open for
// long, writing or not, is named once. What a file "is" is its stamp: its
// length and time of writing as the caller reads them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/files/FolderWatch.h"

namespace quillark {

class WatchReadiness {
public:
    // How long a file without notices must stand still.
    static constexpr std::int64_t kSettleMicroseconds = 3'000'000;
    // How long a file may wait, held back by a writer that has it open, before it is named.
    static constexpr std::int64_t kLongHeldMicroseconds = 60'000'000;

    // Opens the system's watch on the folder (closing any earlier one). Files met before keep the
    // time they have stood still, but nothing noticed before counts any more.
    void Start(const std::string& folderPosixPath, bool subfolders);
    // Closes the watch and forgets every file.
    void Stop();
    // A watch is open and the system gives notices for it.
    bool NoticesActive() const { return watch_ && watch_->Active(); }

    // Reads the notices that arrived since the last call.
    void TakeNotices();
    // Whether the file, as `stamp` says it is now, is ready; notes what it saw at time `now`
    // (microseconds). An empty stamp (the file could not be read) is never ready.
    bool IsReady(const std::string& posixPath, const std::string& stamp, std::int64_t now);
    // Whether a file found ready earlier is so still: nothing was noticed about it since, its
    // stamp is the same, and no writer has opened it.
    bool StillReady(const std::string& posixPath, const std::string& stamp) const;
    // The files that, by time `now`, have waited longer than kLongHeldMicroseconds, held open by a
    // writer (paused with the whole file written, or still writing), and were not given before
    // in that wait: a file is named once each time it waits so.
    std::vector<std::string> TakeLongHeld(std::int64_t now);
    // Forgets every file but these (the files a scan met), so that the record stays small.
    void KeepOnly(const std::set<std::string>& posixPaths);

private:
    enum class Heard { Nothing, Writing, Closed };
    struct File {
        Heard heard = Heard::Nothing;
        std::string stamp;           // as last seen; empty: not seen since the last notice
        std::int64_t sinceMicroseconds = 0;  // when it was first seen with that stamp
        // When a look first found it not ready, at every look since (a writer that goes on writing
        // keeps it waiting as much as one that pauses); heldLong: it has waited a minute, held open
        // by a writer at the last look; named: TakeLongHeld gave it for that wait.
        std::optional<std::int64_t> waitingSinceMicroseconds;
        bool heldLong = false;
        bool heldBackNamed = false;
    };
    void ForgetNotices();
    static bool HeldForWriting(const std::string& posixPath);

    std::unique_ptr<fw::FolderWatch> watch_;
    std::map<std::string, File> files_;
};

}  // namespace quillark
