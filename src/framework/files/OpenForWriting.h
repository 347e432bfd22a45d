// Whether some process has a file open for writing. A writer that pauses, sets the file's time,
// or writes through a memory mapping leaves no closing notice and no change to see; only the
// system can tell that it still has the file open. On Linux it can where it grants leases: a read
// lease cannot be placed on a file that any process has open for writing. It cannot tell where
// leases are not kept, nor on a file that is neither ours nor may be leased by us, nor where a
// lease knows only of this machine's writers (network and FUSE file systems): there a client
// refuses a lease for reasons of its own (an NFS client without a delegation, an SMB client without
// an oplock), and a writer on another machine holds the file unseen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

    // A kind of file system, as statfs names it (its f_type).
    using FileSystemType = std::uint32_t;
    // Whether a lease on a file of that kind is refused for its writers, and only for them, on
    // every machine. False for the network and FUSE file systems: no lease is asked for there.
    static bool LeasesSeeEveryWriter(FileSystemType type);
    // Tests say which kind of file system holds a path (nothing: it cannot be told); an empty
    // reader restores statfs.
    using TypeReader = std::function<std::optional<FileSystemType>(const std::string& posixPath)>;
    static void SetTypeReader(TypeReader reader);
};

}  // namespace fw
