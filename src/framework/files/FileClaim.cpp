// Claim files named after the claimed file's device and inode, locked with flock, removed by
// their holder while it still holds them.
#include "framework/files/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fw {

std::string FileClaim::ClaimFilePath(const std::string& claimsFolder, const FolderItem::FileIdentity& identity) {
    return claimsFolder + "/" + std::to_string(identity.device) + "-" + std::to_string(identity.inode) + ".claim";
}

std::unique_ptr<FileClaim> FileClaim::Take(const std::string& claimsFolder, const FolderItem::FileIdentity& identity,
                                           Outcome& outcome, int& error) {
    error = 0;
    if (::mkdir(claimsFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        outcome = Outcome::Unavailable;
        return nullptr;
    }
    const std::string path = ClaimFilePath(claimsFolder, identity);
    // A holder removes its claim file before it lets go: a lock had on a file removed meanwhile
    // claims nothing, and the claim file now there (or a new one) is tried again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int descriptor = -1;
        do {
            descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0) {
            error = errno;
            outcome = Outcome::Unavailable;
            return nullptr;
        }
        int locked = -1;
        do {
            locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int lockError = errno;
            ::close(descriptor);
            if (lockError == EWOULDBLOCK) {
                outcome = Outcome::HeldElsewhere;
                return nullptr;
            }
            error = lockError;
            outcome = Outcome::Unavailable;
            return nullptr;
        }
        struct stat held {}, named {};
        if (::fstat(descriptor, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            outcome = Outcome::Held;
            return std::unique_ptr<FileClaim>(new FileClaim(descriptor, path));
        }
        ::close(descriptor);
    }
    // Claim files that come and go as fast as they are tried: others are busy with this file.
    outcome = Outcome::HeldElsewhere;
    return nullptr;
}

FileClaim::~FileClaim() {
    ::unlink(path_.c_str());
    ::close(descriptor_);
}

}  // namespace fw
