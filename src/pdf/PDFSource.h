// The bytes of the document being read: positioned bulk reads from its open stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/files/BinaryStream.h"
#include "framework/core/Ref.h"

namespace quillark {

class PDFSource {
public:
    explicit PDFSource(fw::Ref<fw::BinaryStream> stream);
    ~PDFSource();
    PDFSource(const PDFSource&) = delete;
    PDFSource& operator=(const PDFSource&) = delete;

    std::int64_t Length() const { return length_; }
    // Up to `count` bytes from `offset` into `dest`; the number read (0 outside the file).
    std::int64_t ReadAt(std::int64_t offset, char* dest, std::int64_t count);
    // ReadAt for the worker pool's threads: several may call it at once, and it moves nothing
    // that ReadAt uses. A short read is the caller's to judge: ReadFailed is not set.
    std::int64_t ReadShared(std::int64_t offset, char* dest, std::int64_t count) const;
    // The whole source when it was small enough to be read once at opening (the bytes as they
    // were then, which never change); empty otherwise, and for an empty source.
    std::string_view Held() const { return held_ ? std::string_view(held_.get(), static_cast<std::size_t>(length_)) : std::string_view(); }
    const fw::Ref<fw::BinaryStream>& Stream() const { return stream_; }
    // A read within the length found at opening gave fewer bytes: the file shrank or failed since,
    // and what was read from it cannot be trusted to be whole.
    bool ReadFailed() const { return readFailed_; }

private:
    fw::Ref<fw::BinaryStream> stream_;
    std::int64_t length_ = 0;
    // A source of one stream window or less, read whole at opening: a small document's reads then
    // cost no system call (the stream's window would be read twice, once by the stream and once by
    // the shared reads that bypass it) and no copy through the stream.
    std::unique_ptr<char[]> held_;
    bool readFailed_ = false;
};

}  // namespace quillark
