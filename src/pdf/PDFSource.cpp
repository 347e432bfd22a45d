/*
 * Serves positioned reads of a document's bytes. A non-empty source no longer than one stream
 * window is copied whole, at construction, into a buffer taken from StreamWindowCache, then served
 * by memcpy, and the buffer goes back to the cache at destruction. A longer source is read through
 * the stream: in order by ReadAt, or by positioned reads in ReadShared.
 */
#include "pdf/PDFSource.h"

#include <algorithm>
#include <cstring>

#include "framework/files/StreamWindowCache.h"

namespace quillark {

PDFSource::PDFSource(fw::Ref<fw::BinaryStream> stream) : stream_(std::move(stream)) {
    if (!stream_) return;
    length_ = stream_->Length();
    // For any other source held_ stays empty and every read goes through the stream.
    if (length_ <= 0 || length_ > static_cast<std::int64_t>(fw::StreamWindowCache::kWindowSize)) return;
    std::unique_ptr<char[]> bytes = fw::StreamWindowCache::Take();
    // A file that is already shorter than its length is read as before, failing where it fails.
    if (stream_->ReadAt(0, bytes.get(), length_) == length_) held_ = std::move(bytes);
    else fw::StreamWindowCache::Give(std::move(bytes));
}

PDFSource::~PDFSource() { fw::StreamWindowCache::Give(std::move(held_)); }

std::int64_t PDFSource::ReadAt(std::int64_t offset, char* dest, std::int64_t count) {
    if (!stream_ || offset < 0 || offset >= length_ || count <= 0) return 0;
    // Every read is clamped to the length found at opening: length 100, offset 90 and count 50
    // read 10 bytes.
    count = std::min(count, length_ - offset);
    if (held_) {
        std::memcpy(dest, held_.get() + offset, static_cast<std::size_t>(count));
        return count;
    }
    // ReadInto may give fewer bytes than asked, so the loop goes on until count is reached or a
    // read gives zero or less.
    stream_->SetPosition(offset);
    std::int64_t total = 0;
    while (total < count) {
        const std::int64_t got = stream_->ReadInto(dest + total, count - total);
        if (got <= 0) break;
        total += got;
    }
    // Count was already clamped to the end found at opening, so a short total here means the file
    // gave less than it held then.
    if (total < count) readFailed_ = true;
    return total;
}

std::int64_t PDFSource::ReadShared(std::int64_t offset, char* dest, std::int64_t count) const {
    if (!stream_ || offset < 0 || offset >= length_ || count <= 0) return 0;
    count = std::min(count, length_ - offset);
    if (held_) {
        std::memcpy(dest, held_.get() + offset, static_cast<std::size_t>(count));
        return count;
    }
    return stream_->ReadAt(offset, dest, count);
}

}  // namespace quillark
