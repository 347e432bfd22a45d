#include "framework/files/FileMover.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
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

// The file a path names now, and its state, as FolderItem::Identity gives it (links followed).
int IdentityAt(const std::string& path, FolderItem::FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    identity = FolderItem::FileIdentity::Of(info);
    return 0;
}

// 0 when the path names the expected file in the expected state.
int CheckIsExpected(const std::string& path, const FolderItem::FileIdentity& expected) {
    FolderItem::FileIdentity now;
    if (const int error = IdentityAt(path, now); error != 0) return error;
    return now == expected ? 0 : FileMover::kAnotherFile;
}

// Renames from to to, then makes sure that what went was the expected file: another file that
// took from's place between the look before and the rename is put back where it was.
int RenameVerified(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected) {
    if (const int error = FileMover::RenameWithoutReplacing(from, to); error != 0) return error;
    if (CheckIsExpected(to, expected) == 0) return 0;
    // Should a third file have taken the name meanwhile, this one stays under `to`: nothing
    // is replaced, and nothing is lost.
    FileMover::RenameWithoutReplacing(to, from);
    return FileMover::kAnotherFile;
}

// A name beside `path` that nothing else uses, for a file on its way out of the folder.
std::string AsideName(const std::string& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + ".quillark-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(attempt) + ".going";
}

// Renames the expected file at `path` to a private name beside it (which nobody else will put a
// file at), checked as RenameVerified checks; `aside` receives that name.
int PutAside(const std::string& path, const FolderItem::FileIdentity& expected, std::string& aside) {
    if (const int error = CheckIsExpected(path, expected); error != 0) return error;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        aside = AsideName(path, attempt);
        const int error = RenameVerified(path, aside, expected);
        if (error != EEXIST) return error;
    }
    return EEXIST;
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

int FileMover::MoveIfSame(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected) {
    // The look first: a file that is plainly another one is not moved about at all.
    if (const int error = CheckIsExpected(from, expected); error != 0) return error;
    const int error = RenameVerified(from, to, expected);
    if (error != EXDEV) return error;
    // Across file systems: the copy is made from a name only this program uses, so that it is
    // the expected file that is copied and then deleted.
    std::string aside;
    if (const int asideError = PutAside(from, expected, aside); asideError != 0) return asideError;
    if (const int moveError = MoveWithoutReplacing(aside, to); moveError != 0) {
        RenameWithoutReplacing(aside, from);
        return moveError;
    }
    return 0;
}

int FileMover::DeleteIfSame(const std::string& path, const FolderItem::FileIdentity& expected) {
    // Deleted under a private name, once that name is known to hold the expected file: an unlink
    // by the usual name could remove a file put there a moment before.
    std::string aside;
    if (const int error = PutAside(path, expected, aside); error != 0) return error;
    if (::unlink(aside.c_str()) != 0) {
        const int error = errno;
        RenameWithoutReplacing(aside, path);
        return error;
    }
    return 0;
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
