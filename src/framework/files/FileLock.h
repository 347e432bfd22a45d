// An exclusive advisory lock (flock) on a lock file of the program's own, for the programs that
// read, merge and write one shared file: held while the object lives, released by the system if
// the process dies. Separate opens exclude each other, so two objects in one process do as two
// processes do. Never taken on a file others read (see FileClaim).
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
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace fw
