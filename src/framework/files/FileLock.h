// An exclusive advisory lock (flock) on a lock file, for the programs that read, merge and write
// one shared file, or on a file a program has in hand: held while the object lives, released by
// the system if the process dies. Separate opens exclude each other, so two objects in one process
// do as two processes do.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace fw {

class FileLock {
public:
    // The lock on the file at that POSIX path (made when missing), waiting at most `patience`
    // for another holder to let go; null when it cannot be had, so that a stuck holder costs a
    // caller its write, never its thread.
    static std::unique_ptr<FileLock> Acquire(const std::string& posixPath, std::chrono::milliseconds patience);
    // The lock on an existing file, opened read-only (so that a folder watch sees no write), had
    // at once or not at all: null with `heldElsewhere` set when another holder has it, null alone
    // when the file cannot be opened (gone, unreadable).
    static std::unique_ptr<FileLock> TryHold(const std::string& posixPath, bool& heldElsewhere);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace fw
