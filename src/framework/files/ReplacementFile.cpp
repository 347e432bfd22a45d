#include "framework/files/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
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

// The file the target names in the end: a link is followed, so that it keeps pointing at the
// new file.
std::string ResolvedTarget(const std::string& target) {
    struct stat linkInfo {};
    if (::lstat(target.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode)) return target;
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) == nullptr) return target;  // a dangling link is replaced
    return resolved;
}

}  // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::Create(const std::string& targetPosixPath,
                                                         std::string_view macType,
                                                         std::string_view macCreator) {
    const std::string target = ResolvedTarget(targetPosixPath);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = TemporaryNameIn(folder);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // The new file keeps the permissions of the file it replaces.
        if (exists) ::fchmod(fd, existing.st_mode & 0777);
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

bool ReplacementFile::Commit() {
    if (fd_ < 0) return false;
    // The codes are set only now: while it is written the file is no candidate for a folder walk.
    MacFileAttributes::Apply(fd_, macType_, macCreator_);
    bool ok = !replacesExisting_ || ::fsync(fd_) == 0;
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
