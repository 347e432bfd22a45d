#include "framework/files/ReplacementFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "framework/files/FileMover.h"
#include "framework/files/MacFileAttributes.h"

namespace fw {

namespace {

// The temporary name is hidden and ends in ".tmp": a folder walk never takes it for a PDF.
std::string TemporaryNameIn(const std::string& folder) {
    thread_local std::mt19937_64 generator(std::random_device{}() ^
                                           (static_cast<std::uint64_t>(::getpid()) << 32));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string name = folder;
    if (name.empty() || name.back() != '/') name += '/';
    name += ".quillark-";
    for (int i = 0; i < 12; ++i, bits >>= 4) name += kDigits[bits & 15];
    name += ".tmp";
    return name;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file the target names in the end, and what stands there now (`exists` false when nothing
// does): a link is followed, so that it keeps pointing at the new file. A dangling link is left as
// the target: it is taken, so no new file goes in its place, and nothing is created where it
// points (which could be anywhere). A target that is no link needs one look only.
std::string ResolvedTarget(const std::string& target, struct stat& info, bool& exists) {
    exists = ::lstat(target.c_str(), &info) == 0;
    if (!exists || !S_ISLNK(info.st_mode)) return target;
    char resolved[PATH_MAX];
    std::string followed = ::realpath(target.c_str(), resolved) == nullptr ? target : std::string(resolved);
    exists = ::stat(followed.c_str(), &info) == 0;
    return followed;
}

// A new file with no name yet in the folder, where the file system allows it: a write that is
// killed part way then leaves nothing behind. -1 where it does not (the caller names one instead),
// or where it could not be linked in afterwards (no /proc to name the descriptor by).
int OpenUnnamedIn(const std::string& folder) {
#ifdef O_TMPFILE
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (!canLink) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives an unnamed file the name `to`; EEXIST when it is taken. The descriptor itself is linked
// where the kernel lets this process (AT_EMPTY_PATH), which spares a walk through /proc on every
// file; where it does not, the descriptor's name under /proc is linked, as any process may.
int LinkUnnamed(int fd, const std::string& to) {
    static std::atomic<bool> emptyPathRefused{false};
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
        // Refused for want of the right (ENOENT, as for an empty name, or EPERM): the other way is
        // tried; any other error is the target's.
        if (errno != ENOENT && errno != EPERM) return errno;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    emptyPathRefused.store(true, std::memory_order_relaxed);
    return 0;
}

// What the user set on the file being replaced stays on its successor: its group and its extended
// attributes (ACLs among them), as far as the user may set them. Failures are silent: the new
// file is then as a new file would be.
void KeepAttributesOf(const std::string& replaced, const struct stat& info, int fd) {
    if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Not a member of that group: the file keeps the writer's.
    }
    const ssize_t listLength = ::listxattr(replaced.c_str(), nullptr, 0);
    if (listLength <= 0) return;
    std::string names(static_cast<std::size_t>(listLength), '\0');
    const ssize_t got = ::listxattr(replaced.c_str(), names.data(), names.size());
    if (got <= 0) return;
    names.resize(static_cast<std::size_t>(got));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        const ssize_t size = ::getxattr(replaced.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(replaced.c_str(), name.c_str(), value.data(), value.size());
        if (read < 0) continue;
        ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(read), 0);
    }
}

}  // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& targetPosixPath,
                                                         std::string_view macType,
                                                         std::string_view macCreator) {
    struct stat existing {};
    bool exists = false;
    const std::string target = ResolvedTarget(targetPosixPath, existing, exists);
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    // Devices, pipes and sockets are never replaced by a file.
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    // A file its owner made read-only stays as it is, as it would if it were opened for writing.
    if (exists && ::access(target.c_str(), W_OK) != 0) return nullptr;
    const std::string folder = FolderOf(target);
    // The new file keeps the group, extended attributes and permissions of the file it replaces.
    auto adopt = [&](int fd) {
        if (!exists) return;
        KeepAttributesOf(target, existing, fd);
        ::fchmod(fd, existing.st_mode & 0777);
    };
    const int unnamed = OpenUnnamedIn(folder);
    if (unnamed >= 0) {
        adopt(unnamed);
        return std::unique_ptr<ReplacementFile>(
            new ReplacementFile(unnamed, std::string(), target, String(macType), String(macCreator), exists));
    }
    // Only a file system without unnamed files gets a named one; other failures are the folder's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryNameIn(folder);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        adopt(fd);
        return std::unique_ptr<ReplacementFile>(new ReplacementFile(
            fd, std::move(temporary), target, String(macType), String(macCreator), exists));
    }
    errno = EEXIST;
    return nullptr;
}

ReplacementFile::ReplacementFile(int fd, std::string temporaryPath, std::string targetPath,
                                 String macType, String macCreator, bool replacesExisting)
    : fd_(fd),
      temporaryPath_(std::move(temporaryPath)),
      targetPath_(std::move(targetPath)),
      macType_(std::move(macType)),
      macCreator_(std::move(macCreator)),
      replacesExisting_(replacesExisting) {}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Commit(const std::function<void()>& beforePutInPlace) {
    if (fd_ < 0) return false;
    // The codes are set only now: while it is written the file is no candidate for a folder walk.
    MacFileAttributes::Apply(fd_, macType_, macCreator_);
    if (temporaryPath_.empty()) return CommitUnnamed(beforePutInPlace);
    bool ok = !replacesExisting_ || ::fsync(fd_) == 0;
    if (ok && beforePutInPlace) beforePutInPlace();
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    // A target that was missing at Create may have been made since (another job that picked the
    // same free name): that file is not ours to replace.
    int error = EIO;
    if (!ok && errno != 0) error = errno;
    if (ok) {
        error = replacesExisting_ ? (::rename(temporaryPath_.c_str(), targetPath_.c_str()) == 0 ? 0 : errno)
                                  : FileMover::RenameWithoutReplacing(temporaryPath_, targetPath_);
    }
    if (error == 0) {
        temporaryPath_.clear();
        return true;
    }
    ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    errno = error;
    return false;
}

bool ReplacementFile::CommitUnnamed(const std::function<void()>& beforePutInPlace) {
    int error = 0;
    if (replacesExisting_ && ::fsync(fd_) != 0) error = errno;
    if (error == 0 && beforePutInPlace) beforePutInPlace();
    if (error == 0 && !replacesExisting_) {
        // Linked under the target's name only if that name is still free.
        error = LinkUnnamed(fd_, targetPath_);
        if (error == 0 && ::close(fd_) != 0 && errno != EINTR) {
            error = errno;
            ::unlink(targetPath_.c_str());
        }
        fd_ = -1;
    } else if (error == 0) {
        // A file cannot be renamed over another without a name: it gets one only for the rename.
        std::string named;
        for (int attempt = 0; attempt < 100; ++attempt) {
            named = TemporaryNameIn(FolderOf(targetPath_));
            error = LinkUnnamed(fd_, named);
            if (error != EEXIST) break;
        }
        if (error == 0 && ::close(fd_) != 0 && errno != EINTR) error = errno;
        fd_ = -1;
        if (error == 0 && ::rename(named.c_str(), targetPath_.c_str()) != 0) error = errno;
        if (error != 0 && !named.empty()) ::unlink(named.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (error == 0) return true;
    errno = error;
    return false;
}

void ReplacementFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace fw
