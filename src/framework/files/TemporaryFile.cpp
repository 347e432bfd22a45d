/*
 * Makes scratch files with no name in any folder. Create(folder) first asks for an unnamed file
 * with O_TMPFILE. Where that flag is not compiled in, or the call fails, it makes a file with
 * mkostemp and unlinks it at once. Either way the object keeps only the open descriptor. WriteAt
 * and ReadAt use pwrite and pread at explicit offsets, so no shared file position matters between
 * calls, and the destructor's close releases the storage.
 */
#include "framework/files/TemporaryFile.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/files/SpecialFolder.h"

namespace fw {

std::unique_ptr<TemporaryFile> TemporaryFile::Create(const std::string& folder) {
    // An empty folder is refused here, which also keeps pattern.back() below from reading an empty
    // string.
    if (folder.empty()) return nullptr;
#ifdef O_TMPFILE
    // O_EXCL: the file can never be given a name later.
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) return std::unique_ptr<TemporaryFile>(new TemporaryFile(descriptor));
#endif
    // File systems without unnamed files: a fresh name, removed as soon as the file is open.
    std::string pattern = folder;
    if (pattern.back() != '/') pattern.push_back('/');
    pattern += "quillark-XXXXXX";
    // mkostemp rewrites the XXXXXX in place, so it needs a writable, zero-terminated copy of the
    // pattern.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fallback = ::mkostemp(path.data(), O_CLOEXEC);
    if (fallback < 0) return nullptr;
    ::unlink(path.data());
    return std::unique_ptr<TemporaryFile>(new TemporaryFile(fallback));
}

std::unique_ptr<TemporaryFile> TemporaryFile::Create() {
    const Ref<FolderItem> folder = SpecialFolder::Temporary();
    if (!folder) return nullptr;
    return Create(folder->PosixPath());
}

TemporaryFile::~TemporaryFile() { ::close(descriptor_); }

bool TemporaryFile::WriteAt(std::int64_t offset, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::pwrite(descriptor_, bytes, size, static_cast<off_t>(offset));
        // An interrupted call is simply retried. A return of 0 is treated as failure, since
        // looping on it would never end.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
        offset += wrote;
    }
    return true;
}

std::int64_t TemporaryFile::ReadAt(std::int64_t offset, char* bytes, std::size_t size) {
    std::int64_t total = 0;
    while (size > 0) {
        const ssize_t got = ::pread(descriptor_, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // Zero means the end of the file: the count so far is returned, so a read past the end
        // gives 0, not -1.
        if (got == 0) break;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
        total += got;
    }
    return total;
}

}  // namespace fw
