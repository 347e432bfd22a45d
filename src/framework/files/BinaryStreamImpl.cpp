#include "framework/files/BinaryStreamImpl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/StreamWindowCache.h"

namespace fw {

namespace {

constexpr std::size_t kWindowSize = StreamWindowCache::kWindowSize;
// A memory stream is not grown past this by a write at a far position.
constexpr std::int64_t kLargestMemoryStream = std::int64_t{1} << 40;

}  // namespace

BinaryStream::Impl::Impl(Storage storage, int fd, Access access)
    : inMemory_(storage == Storage::Memory), fd_(fd), access_(access), uncaughtAtCreation_(std::uncaught_exceptions()) {}

std::unique_ptr<BinaryStream::Impl> BinaryStream::Impl::OverBytes(String bytes, Access access) {
    std::unique_ptr<Impl> impl(new Impl(Storage::Memory, -1, access));
    impl->buffer_ = std::move(bytes);
    impl->fill_ = impl->buffer_.size();
    return impl;
}

std::unique_ptr<BinaryStream::Impl> BinaryStream::Impl::OverFile(int fd, Access access, std::int64_t length,
                                                                 std::optional<FolderItem::FileIdentity> openedAs) {
    std::unique_ptr<Impl> impl(new Impl(Storage::File, fd, access));
    impl->fileLength_ = length;
    impl->openedAs_ = openedAs;
    // Appending starts, and stays, at the end.
    if (access == Access::Append) impl->bufferOffset_ = impl->fileLength_;
    impl->window_ = StreamWindowCache::Take();
    return impl;
}

std::unique_ptr<BinaryStream::Impl> BinaryStream::Impl::OverReplacement(
    std::unique_ptr<ReplacementFile> file) {
    // A replacement starts empty: it is a new file.
    auto impl = OverFile(file->Descriptor(), Access::ReadWrite, 0);
    impl->replacement_ = std::move(file);
    return impl;
}

BinaryStream::Impl::~Impl() {
    if (!closed_) Release();
}

std::int64_t BinaryStream::Impl::Length() const {
    if (inMemory_) return static_cast<std::int64_t>(buffer_.size());
    return std::max(fileLength_, bufferOffset_ + static_cast<std::int64_t>(fill_));
}

const String& BinaryStream::Impl::Bytes() const {
    static const String kNone;
    return inMemory_ ? buffer_ : kNone;
}

std::int64_t BinaryStream::Impl::ReadIntoSlowly(char* dest, std::int64_t count) {
    if (count <= 0 || closed_ || error_ || access_ == Access::Append) return 0;
    std::int64_t total = 0;
    if (inMemory_) {
        if (cursor_ < buffer_.size()) {
            const auto n = std::min<std::size_t>(buffer_.size() - cursor_, static_cast<std::uint64_t>(count));
            std::memcpy(dest, buffer_.data() + cursor_, n);
            cursor_ += n;
            total = static_cast<std::int64_t>(n);
        }
        return total;
    }
    while (total < count) {
        if (cursor_ < fill_) {
            const auto n = std::min<std::size_t>(fill_ - cursor_, static_cast<std::uint64_t>(count - total));
            std::memcpy(dest + total, window_.get() + cursor_, n);
            cursor_ += n;
            total += static_cast<std::int64_t>(n);
            continue;
        }
        if (!Flush()) break;
        bufferOffset_ += static_cast<std::int64_t>(cursor_);
        cursor_ = fill_ = 0;
        // A large read goes straight to the caller's memory, past the window.
        if (count - total >= static_cast<std::int64_t>(kWindowSize)) {
            const std::int64_t got = ReadDirect(dest + total, count - total);
            bufferOffset_ += got;
            total += got;
            break;
        }
        if (!Refill()) break;
    }
    return total;
}

std::int64_t BinaryStream::Impl::ReadFully(std::int64_t offset, char* dest, std::int64_t count, bool& failed) const {
    std::int64_t total = 0;
    while (total < count) {
        const auto asked = static_cast<std::size_t>(
            std::min<std::int64_t>(count - total, std::numeric_limits<ssize_t>::max()));
        const ssize_t got = ::pread(fd_, dest + total, asked, offset + total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        total += got;
        // A short read that reached the length the file had is its end: asking again would only
        // be told so (a file that grew meanwhile gave the new bytes in this read already).
        if (static_cast<std::size_t>(got) < asked && offset + total >= fileLength_) break;
    }
    return total;
}

std::int64_t BinaryStream::Impl::ReadDirect(char* dest, std::int64_t count) {
    bool failed = false;
    const std::int64_t total = ReadFully(bufferOffset_, dest, count, failed);
    if (failed) FailWith(errno);
    return total;
}

std::int64_t BinaryStream::Impl::ReadAt(std::int64_t offset, char* dest, std::int64_t count) const {
    // Reads only what never changes while nobody writes: the descriptor and the bytes in memory.
    if (count <= 0 || offset < 0 || closed_ || access_ == Access::Append) return 0;
    if (inMemory_) {
        if (static_cast<std::uint64_t>(offset) >= buffer_.size()) return 0;
        const auto n = std::min<std::uint64_t>(buffer_.size() - static_cast<std::size_t>(offset),
                                               static_cast<std::uint64_t>(count));
        std::memcpy(dest, buffer_.data() + offset, static_cast<std::size_t>(n));
        return static_cast<std::int64_t>(n);
    }
    bool failed = false;  // a shared read leaves the stream's own error as it was
    return ReadFully(offset, dest, count, failed);
}

bool BinaryStream::Impl::Refill() {
    const std::int64_t got = ReadDirect(window_.get(), static_cast<std::int64_t>(kWindowSize));
    fill_ = static_cast<std::size_t>(got);
    return got > 0;
}

void BinaryStream::Impl::SetPosition(std::int64_t position) {
    if (closed_ || access_ == Access::Append) return;
    position = std::max<std::int64_t>(position, 0);
    if (inMemory_) {
        cursor_ = static_cast<std::size_t>(std::min(position, kLargestMemoryStream));
        return;
    }
    if (position >= bufferOffset_ && position - bufferOffset_ <= static_cast<std::int64_t>(fill_)) {
        cursor_ = static_cast<std::size_t>(position - bufferOffset_);
        return;
    }
    Flush();
    bufferOffset_ = position;
    cursor_ = fill_ = 0;
}

void BinaryStream::Impl::Write(const char* bytes, std::size_t count) {
    if (closed_ || access_ == Access::ReadOnly) {
        error_ = true;
        return;
    }
    if (error_ || count == 0) return;
    if (inMemory_) {
        if (static_cast<std::int64_t>(cursor_) + static_cast<std::int64_t>(count) > kLargestMemoryStream) {
            error_ = true;
            return;
        }
        try {
            if (cursor_ + count > buffer_.size()) buffer_.resize(cursor_ + count);
            fill_ = buffer_.size();
        } catch (const std::bad_alloc&) {
            error_ = true;
            return;
        }
        std::memcpy(buffer_.data() + cursor_, bytes, count);
        cursor_ += count;
        return;
    }
    while (count > 0) {
        if (cursor_ == kWindowSize) {
            if (!Flush()) return;
            bufferOffset_ += static_cast<std::int64_t>(cursor_);
            cursor_ = fill_ = 0;
        }
        // A large write from an empty window goes straight to the file.
        if (cursor_ == 0 && fill_ == 0 && count >= kWindowSize) {
            if (!WriteAt(bytes, count, bufferOffset_)) return;
            bufferOffset_ += static_cast<std::int64_t>(count);
            fileLength_ = std::max(fileLength_, bufferOffset_);
            return;
        }
        const std::size_t n = std::min(kWindowSize - cursor_, count);
        std::memcpy(window_.get() + cursor_, bytes, n);
        if (dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = cursor_;
            dirtyEnd_ = cursor_ + n;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, cursor_);
            dirtyEnd_ = std::max(dirtyEnd_, cursor_ + n);
        }
        cursor_ += n;
        fill_ = std::max(fill_, cursor_);
        bytes += n;
        count -= n;
    }
}

bool BinaryStream::Impl::WriteAt(const char* bytes, std::size_t count, std::int64_t offset) {
    while (count > 0) {
        // Appending writes at the end whatever the offset; the others write where they stand.
        const ssize_t done = access_ == Access::Append ? ::write(fd_, bytes, count)
                                                       : ::pwrite(fd_, bytes, count, offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // A write that takes nothing without a reason means the device has no room.
            FailWith(done < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

void BinaryStream::Impl::FailWith(int code) {
    if (!error_) errorCode_ = code;
    error_ = true;
}

bool BinaryStream::Impl::Flush() {
    if (inMemory_ || dirtyBegin_ == dirtyEnd_) return !error_;
    const std::size_t begin = dirtyBegin_;
    const std::size_t end = dirtyEnd_;
    dirtyBegin_ = dirtyEnd_ = 0;
    // After an error nothing more reaches the file.
    if (error_) return false;
    const std::int64_t offset = bufferOffset_ + static_cast<std::int64_t>(begin);
    if (!WriteAt(window_.get() + begin, end - begin, offset)) return false;
    fileLength_ = std::max(fileLength_, offset + static_cast<std::int64_t>(end - begin));
    return true;
}

void BinaryStream::Impl::Reserve(std::int64_t length) {
    // An appending stream writes at the file's end wherever that is: its length is not known here.
    if (inMemory_ || fd_ < 0 || error_ || closed_ || access_ != Access::ReadWrite) return;
    const std::int64_t from = std::max(fileLength_, reserved_);
    if (length <= from) return;
#ifdef FALLOC_FL_KEEP_SIZE
    // Blocks taken up front: the file system then maps each page written into them for less
    // than it takes to find it a block one page at a time.
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, from, length - from) == 0) reserved_ = length;
#endif
}

bool BinaryStream::Impl::Close() {
    if (closed_) return closeResult_;
    if (!inMemory_) {
        Flush();
        // Room reserved past the end is given back; failing that, it only costs disk space.
        if (reserved_ > fileLength_ && fd_ >= 0 && !error_) {
            [[maybe_unused]] const int trimmed = ::ftruncate(fd_, fileLength_);
        }
        if (replacement_) {
            const std::function<void()> beforePutInPlace = [this] { NoteBeforeCommit(); };
            if (error_ || !replacement_->Commit(beforeCommit_ ? beforePutInPlace : nullptr)) {
                FailWith(errno);
                replacement_->Discard();
            }
            replacement_.reset();
        } else if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR && access_ != Access::ReadOnly) {
            FailWith(errno);
        }
        fd_ = -1;
        StreamWindowCache::Give(std::move(window_));
    }
    closed_ = true;
    closeResult_ = !error_;
    return closeResult_;
}

void BinaryStream::Impl::NoteBeforeCommit() {
    // Complete and synced as it will be seen: its length and last write are settled, and putting
    // it in place changes neither, nor its device and inode.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return;
    // Attributes leave the length and the last write as they are.
    const int descriptor = fd_;
    const BinaryStream::SetAttribute setAttribute = [descriptor](std::string_view name, std::string_view value) {
        return ExtendedAttribute::SetOn(descriptor, name, value);
    };
    beforeCommit_(FolderItem::FileIdentity::Of(info), setAttribute);
}

void BinaryStream::Impl::Discard() {
    if (closed_) return;
    // With the error set, nothing more is flushed and a new file is thrown away on close.
    error_ = true;
    Close();
}

void BinaryStream::Impl::Release() {
    if (closed_) return;
    if (replacement_ && std::uncaught_exceptions() > uncaughtAtCreation_) error_ = true;
    Close();
}

}  // namespace fw
