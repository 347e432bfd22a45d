// The state behind a BinaryStream: either a block of memory, or a file descriptor with one window
// of the file buffered in memory, so that reading or writing a byte at a time costs no system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "framework/files/BinaryStream.h"
#include "framework/files/ReplacementFile.h"

namespace fw {

class BinaryStream::Impl {
public:
    enum class Access { ReadOnly, ReadWrite, Append };

    static std::unique_ptr<Impl> OverBytes(String bytes, Access access);
    // Takes the descriptor, which must be open for `access`; `length` is the file's length as
    // the caller just found it (fstat), so that opening a file costs no call twice; `openedAs`,
    // what that look found the file to be.
    static std::unique_ptr<Impl> OverFile(int fd, Access access, std::int64_t length,
                                          std::optional<FolderItem::FileIdentity> openedAs = std::nullopt);
    // Writes a new file that replaces its target when closed without error.
    static std::unique_ptr<Impl> OverReplacement(std::unique_ptr<ReplacementFile> file);

    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Served from the window without a call when it holds the bytes: the lexer reads a byte at a time.
    std::int64_t ReadInto(char* dest, std::int64_t count) {
        if (count > 0 && cursor_ < fill_ && static_cast<std::uint64_t>(count) <= fill_ - cursor_ &&
            !error_ && !closed_) {
            std::memcpy(dest, Data() + cursor_, static_cast<std::size_t>(count));
            cursor_ += static_cast<std::size_t>(count);
            return count;
        }
        return ReadIntoSlowly(dest, count);
    }
    std::int64_t ReadAt(std::int64_t offset, char* dest, std::int64_t count) const;
    void Write(const char* bytes, std::size_t count);
    void Reserve(std::int64_t length);

    std::int64_t Position() const { return bufferOffset_ + static_cast<std::int64_t>(cursor_); }
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    std::optional<FolderItem::FileIdentity> IdentityWhenOpened() const { return openedAs_; }
    bool EOF() const { return closed_ || error_ || Position() >= Length(); }
    bool Error() const { return error_; }
    int ErrorCode() const { return errorCode_; }
    bool Close();
    void Discard();
    void SetBeforeCommit(BinaryStream::BeforeCommit beforeCommit) { beforeCommit_ = std::move(beforeCommit); }
    // A stream released without Close: closed as Close would, except while an exception unwinds
    // the stack, when a new file is thrown away rather than put in place half written.
    void Release();
    const String& Bytes() const;

private:
    enum class Storage { Memory, File };
    Impl(Storage storage, int fd, Access access);

    const char* Data() const { return inMemory_ ? buffer_.data() : window_.get(); }

    std::int64_t ReadIntoSlowly(char* dest, std::int64_t count);
    bool Flush();
    void NoteBeforeCommit();
    bool Refill();
    std::int64_t ReadDirect(char* dest, std::int64_t count);
    // pread until `count` bytes, the end of the file or an error (`failed`), from `offset`.
    std::int64_t ReadFully(std::int64_t offset, char* dest, std::int64_t count, bool& failed) const;
    bool WriteAt(const char* bytes, std::size_t count, std::int64_t offset);
    // Sets the sticky error with the system's reason, unless an earlier failure gave one.
    void FailWith(int code);

    bool inMemory_;
    int fd_;
    Access access_;
    std::unique_ptr<ReplacementFile> replacement_;
    BinaryStream::BeforeCommit beforeCommit_;
    // In memory: all the bytes (fill_ is their count; the cursor may stand past them).
    String buffer_;
    // Over a file: the window that starts at bufferOffset_; its first fill_ bytes are valid and
    // those in [dirtyBegin_, dirtyEnd_) are not yet written out. Left uninitialised on purpose:
    // zeroing it cost more than the whole edit of a small document.
    std::unique_ptr<char[]> window_;
    std::int64_t bufferOffset_ = 0;
    std::size_t cursor_ = 0;
    std::size_t fill_ = 0;
    std::size_t dirtyBegin_ = 0;
    std::size_t dirtyEnd_ = 0;
    std::int64_t fileLength_ = 0;
    std::optional<FolderItem::FileIdentity> openedAs_;
    std::int64_t reserved_ = 0;  // the file's room on disk from Reserve; given back past its end on Close
    bool error_ = false;
    int errorCode_ = 0;
    bool closed_ = false;
    bool closeResult_ = false;
    int uncaughtAtCreation_;
};

}  // namespace fw
