#include "pdf/PDFSource.h"

#include <algorithm>

namespace quillark {

PDFSource::PDFSource(fw::Ref<fw::BinaryStream> stream) : stream_(std::move(stream)) {
    if (stream_) length_ = stream_->Length();
}

std::int64_t PDFSource::ReadAt(std::int64_t offset, char* dest, std::int64_t count) {
    if (!stream_ || offset < 0 || offset >= length_ || count <= 0) return 0;
    count = std::min(count, length_ - offset);
    stream_->SetPosition(offset);
    std::int64_t total = 0;
    while (total < count) {
        const std::int64_t got = stream_->ReadInto(dest + total, count - total);
        if (got <= 0) break;
        total += got;
    }
    if (total < count) readFailed_ = true;
    return total;
}

std::int64_t PDFSource::ReadShared(std::int64_t offset, char* dest, std::int64_t count) const {
    if (!stream_ || offset < 0 || offset >= length_ || count <= 0) return 0;
    return stream_->ReadAt(offset, dest, std::min(count, length_ - offset));
}

}  // namespace quillark
