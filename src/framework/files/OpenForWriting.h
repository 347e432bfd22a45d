// Whether some process has a file open for writing. A writer that pauses, sets the file's time,
// or writes through a memory mapping leaves no closing notice and no change to see; only the
// system can tell that it still has the file open. On Linux it can where it grants leases: a read
// lease cannot be placed on a file that any process has open for writing. It cannot tell where
// leases are not kept (network mounts, some FUSE file systems) nor on a file that is neither ours
// nor may be leased by us.
#pragma once

#include <functional>
#include <string>

namespace fw {

class OpenForWriting {
public:
    enum class Answer {
        No,          // no process has it open for writing
        Yes,         // some process (this one included) has it open for writing or mapped writable
        CannotTell,  // the system cannot say here, or the file could not be opened
    };

    // Asks the system about the file at that POSIX path, or what a test installed.
    static Answer Ask(const std::string& posixPath);

    // Tests answer in the system's place; an empty asker restores it.
    using Asker = std::function<Answer(const std::string& posixPath)>;
    static void SetAsker(Asker asker);
};

}  // namespace fw
