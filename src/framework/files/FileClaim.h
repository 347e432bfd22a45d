// A claim on a file, by its identity, for programs that share a folder: held through a lock
// (flock) on a claim file of their own in a folder they share, never on the file itself, so that
// reads and writes of the file are never refused (SMB mounts make a flock on the file mandatory;
// NFS refuses an exclusive one on a file open for reading). The claim follows the file through
// renames within its file system. Held while the object lives; a process that ends lets go of
// its claims with it, and its claim files count for nothing.
#pragma once

#include <memory>
#include <string>

#include "framework/files/FolderItem.h"

namespace fw {

class FileClaim {
public:
    enum class Outcome {
        Held,           // the claim is this object's
        HeldElsewhere,  // another holder (another process, or another object here) has it
        Unavailable,    // no claim could be placed (the claims folder cannot be used): `error`
    };
    // The claim on the file as it is now, in the claims folder at that POSIX path (made when
    // missing); null unless Held.
    static std::unique_ptr<FileClaim> Take(const std::string& claimsFolder, const FolderItem::FileIdentity& identity,
                                           Outcome& outcome, int& error);
    // The claim file of a file, for a test that claims it as another process would.
    static std::string ClaimFilePath(const std::string& claimsFolder, const FolderItem::FileIdentity& identity);
    ~FileClaim();  // the claim file goes, then the lock
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

private:
    FileClaim(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}
    int descriptor_;
    std::string path_;
};

}  // namespace fw
