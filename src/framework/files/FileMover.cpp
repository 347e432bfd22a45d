#include "framework/files/FileMover.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/ExtendedAttribute.h"
#include "framework/files/MacFileAttributes.h"
#include "framework/files/PrivateName.h"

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
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.Release();
        }
        return *this;
    }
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

void (*stepHook)(FileMover::Step) = nullptr;

void Reached(FileMover::Step step) {
    if (stepHook != nullptr) stepHook(step);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PrivatePathBeside(const std::string& path, PrivateName::Kind kind) {
    const std::string folder = FolderOf(path);
    return (folder == "/" ? folder : folder + "/") + PrivateName::For(kind, NameOf(path));
}

// Renames from to to, then makes sure that what went was the expected file: another file that
// took from's place between the look before and the rename is put back where it was. Should a
// third file have taken that name meanwhile, nothing is replaced: the other file stays under
// `to`, and `displaced` says so. `renamed`, when given, is reached between the rename and the look.
int RenameVerified(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected,
                   std::string* displaced, std::optional<FileMover::Step> renamed = std::nullopt) {
    if (const int error = FileMover::RenameWithoutReplacing(from, to); error != 0) return error;
    if (renamed) Reached(*renamed);
    if (CheckIsExpected(to, expected) == 0) return 0;
    if (FileMover::RenameWithoutReplacing(to, from) != 0 && displaced != nullptr) *displaced = to;
    return FileMover::kAnotherFile;
}

// The private folder a set-aside file lies in, when its name was too long for a private name;
// "" when it lies under a private name of its own.
std::string AsideFolderOf(const std::string& aside) {
    const std::string folder = FolderOf(aside);
    return PrivateName::IsPrivate(NameOf(folder)) ? folder : std::string();
}

// Renames the expected file at `path` to a private name beside it, which says what it was called,
// and checks it as RenameVerified does; `aside` receives where it lies. A name too long to be
// held whole in a private name goes, under its own name, into a private folder of that name: a
// kill then leaves the whole name for whoever puts the file back.
int PutAside(const std::string& path, const FolderItem::FileIdentity& expected, std::string& aside,
             std::string* displaced) {
    if (const int error = CheckIsExpected(path, expected); error != 0) return error;
    const std::string name = NameOf(path);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        aside = PrivatePathBeside(path, PrivateName::Kind::SetAside);
        if (PrivateName::Parse(NameOf(aside))->ownName == name) {
            const int error = RenameVerified(path, aside, expected, displaced, FileMover::Step::SetAside);
            if (error != EEXIST) return error;
            continue;
        }
        const std::string folder = aside;
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        Reached(FileMover::Step::AsideFolderMade);
        aside = folder + "/" + name;
        const int error = RenameVerified(path, aside, expected, displaced, FileMover::Step::SetAside);
        // Emptied again unless another file was left in it for the caller to put back.
        if (error != 0) ::rmdir(folder.c_str());
        return error;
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

int SyncFolderOf(const std::string& path) {
    Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return errno;
    // Some file systems cannot sync a folder; their renames are as safe as they can be made.
    if (::fsync(folder.Get()) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

// Removes a copy this call put in place, unless another file took its name since.
void RemoveCopy(const std::string& to, const struct stat& source) {
    FolderItem::FileIdentity copy;
    if (IdentityAt(to, copy) != 0) return;
    if (copy.length == source.st_size) FileMover::DeleteIfSame(to, copy);
}

// Copies the open file `in` (in the state `source`) to `to`: under a private name in to's folder
// first, synced, checked to be whole and made from a file that did not change meanwhile, and
// only then renamed to `to`, never over another file. A kill on the way leaves no cut copy under
// the file's name; what it leaves under the private name is a copy of a file still there.
int CopyIntoPlace(int in, const struct stat& source, const std::string& to,
                  const FolderItem::BeforeInPlace& copyFirst = {}) {
    std::string copy;
    Descriptor out(-1);
    for (int attempt = 0; attempt < 10 && out.Get() < 0; ++attempt) {
        copy = PrivatePathBeside(to, PrivateName::Kind::Copy);
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return errno;
        out = Descriptor(fd);
    }
    if (out.Get() < 0) return EEXIST;
    Reached(FileMover::Step::CopyCreated);
    int error = CopyContents(in, out.Get(), source);
    if (error == 0) {
        Reached(FileMover::Step::CopySynced);
        struct stat written {}, now {};
        if (::fstat(out.Get(), &written) != 0 || ::fstat(in, &now) != 0) {
            error = errno;
        } else if (written.st_size != source.st_size) {
            error = EIO;
        } else if (!(FolderItem::FileIdentity::Of(now) == FolderItem::FileIdentity::Of(source))) {
            error = FileMover::kAnotherFile;  // written to while it was copied: not the file read
        } else if (copyFirst) {
            const int fd = out.Get();
            copyFirst(FolderItem::FileIdentity::Of(written), [fd](std::string_view name, std::string_view value) {
                return ExtendedAttribute::SetOn(fd, name, value);
            });
        }
    }
    if (::close(out.Release()) != 0 && error == 0) error = errno;
    if (error == 0) error = FileMover::RenameWithoutReplacing(copy, to);
    if (error != 0) {
        ::unlink(copy.c_str());
        return error;
    }
    // The name too must be on the disk before the source may go; a copy that cannot be made to
    // last goes again, so that a failure leaves no second file of that name behind.
    if (const int syncError = SyncFolderOf(to); syncError != 0) {
        RemoveCopy(to, source);
        return syncError;
    }
    return 0;
}

int OpenPlainFile(const std::string& path, Descriptor& in, struct stat& info) {
    in = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0) return errno;
    if (::fstat(in.Get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return 0;
}

}  // namespace

void FileMover::SetStepHookForTests(void (*hook)(Step)) { stepHook = hook; }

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
    Descriptor in(-1);
    struct stat source {};
    if (const int error = OpenPlainFile(from, in, source); error != 0) return error;
    const int error = CopyIntoPlace(in.Get(), source, to);
    return error == kAnotherFile ? EAGAIN : error;
}

int FileMover::MoveIfSame(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected,
                          std::string* displaced, const FolderItem::BeforeInPlace& copyFirst) {
    // The look first: a file that is plainly another one is not moved about at all.
    if (const int error = CheckIsExpected(from, expected); error != 0) return error;
    const int error = RenameVerified(from, to, expected, displaced);
    if (error != EXDEV) return error;
    // Across file systems: the input keeps its name until its copy is in place, and then goes
    // only if it is still the file that was copied.
    Descriptor in(-1);
    struct stat source {};
    if (const int openError = OpenPlainFile(from, in, source); openError != 0) return openError;
    if (!(FolderItem::FileIdentity::Of(source) == expected)) return kAnotherFile;
    if (const int copyError = CopyIntoPlace(in.Get(), source, to, copyFirst); copyError != 0) return copyError;
    Reached(Step::CopyInPlace);
    const int deleteError = DeleteIfSame(from, expected, displaced);
    // Gone or replaced since it was copied: the file read is where it was to go, and what lies
    // under its old name now is another file's, left alone.
    if (deleteError == 0 || deleteError == ENOENT || deleteError == kAnotherFile) return 0;
    // Kept where it was: one file, not two.
    RemoveCopy(to, source);
    return deleteError;
}

int FileMover::DeleteIfSame(const std::string& path, const FolderItem::FileIdentity& expected,
                            std::string* displaced) {
    // Deleted under a private name, once that name is known to hold the expected file: an unlink
    // by the usual name could remove a file put there a moment before.
    std::string aside;
    if (const int error = PutAside(path, expected, aside, displaced); error != 0) return error;
    const std::string asideFolder = AsideFolderOf(aside);
    if (::unlink(aside.c_str()) != 0) {
        const int error = errno;
        if (RenameWithoutReplacing(aside, path) != 0 && displaced != nullptr) *displaced = aside;
        if (!asideFolder.empty()) ::rmdir(asideFolder.c_str());
        return error;
    }
    if (!asideFolder.empty()) {
        Reached(Step::AsideDeleted);
        ::rmdir(asideFolder.c_str());
    }
    return 0;
}

int FileMover::MoveWithoutReplacing(const std::string& from, const std::string& to) {
    const int error = RenameWithoutReplacing(from, to);
    if (error != EXDEV) return error;
    Descriptor in(-1);
    struct stat source {};
    if (const int openError = OpenPlainFile(from, in, source); openError != 0) return openError;
    if (const int copyError = CopyIntoPlace(in.Get(), source, to); copyError != 0)
        return copyError == kAnotherFile ? EAGAIN : copyError;
    if (::unlink(from.c_str()) != 0) {
        // Keep one file, not two: the move did not happen.
        const int unlinkError = errno;
        RemoveCopy(to, source);
        return unlinkError;
    }
    return 0;
}

}  // namespace fw
