#include "framework/files/FileMover.h"

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/MacFileAttributes.h"

namespace fw {

namespace {

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int CopyBytes(int in, int out) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? errno : EIO;
            done += put;
        }
    }
}

int CopyContents(int in, int out, const struct stat& source) {
    if (const int error = CopyBytes(in, out); error != 0) return error;
    ::fchmod(out, source.st_mode & 0777);
    MacFileAttributes::CopyBetween(in, out);
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
    // The source may be deleted next: the copy must be on the disk first.
    if (::fsync(out) != 0) return errno;
    return 0;
}

}  // namespace

int FileMover::RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    // File systems without the no-replace rename: a hard link fails on a taken name just as well.
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return errno;
    if (!S_ISDIR(source.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const int unlinkError = errno;
            ::unlink(to.c_str());
            return unlinkError;
        }
        const int linkError = errno;
        if (linkError != EPERM && linkError != EOPNOTSUPP) return linkError;
    }
    // No hard links either (or a folder): look first, then rename. The gap between the two is
    // the best such a file system allows.
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileMover::CopyWithoutReplacing(const std::string& from, const std::string& to) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0) return errno;
    struct stat source {};
    if (::fstat(in.Get(), &source) != 0) return errno;
    if (!S_ISREG(source.st_mode)) return S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0) return errno;
    int error = CopyContents(in.Get(), out.Get(), source);
    if (::close(out.Release()) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(to.c_str());
    return error;
}

int FileMover::MoveWithoutReplacing(const std::string& from, const std::string& to) {
    const int error = RenameWithoutReplacing(from, to);
    if (error != EXDEV) return error;
    if (const int copyError = CopyWithoutReplacing(from, to); copyError != 0) return copyError;
    if (::unlink(from.c_str()) != 0) {
        // Keep one file, not two: the move did not happen.
        const int unlinkError = errno;
        ::unlink(to.c_str());
        return unlinkError;
    }
    return 0;
}

}  // namespace fw
