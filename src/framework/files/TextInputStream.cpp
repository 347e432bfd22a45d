/*
 * Hands out lines from a BinaryStream that is read in 64 KiB chunks. pending_ holds the last chunk
 * and next_ marks how far into it the caller has got. ReadLine, ReadAll and EOF each call
 * FillIfEmpty, which fetches a new chunk only when the current one is used up. An empty read, or a
 * closed stream, marks the end.
 */
#include "framework/files/TextInputStream.h"

#include <utility>

namespace fw {

namespace {

constexpr std::int64_t kChunkSize = 64 * 1024;

}  // namespace

TextInputStream::TextInputStream(Ref<BinaryStream> stream) : stream_(std::move(stream)) {}

bool TextInputStream::FillIfEmpty() {
    if (next_ < pending_.size()) return true;
    if (!stream_) return false;
    pending_ = stream_->Read(kChunkSize);
    next_ = 0;
    return !pending_.empty();
}

String TextInputStream::ReadLine() {
    String line;
    while (FillIfEmpty()) {
        const std::size_t end = pending_.find_first_of("\r\n", next_);
        if (end == String::npos) {
            line.append(pending_, next_, String::npos);
            next_ = pending_.size();
            continue;
        }
        line.append(pending_, next_, end - next_);
        const char ending = pending_[end];
        next_ = end + 1;
        // A CR LF pair may straddle two chunks.
        if (ending == '\r' && FillIfEmpty() && pending_[next_] == '\n') ++next_;
        return line;
    }
    return line;
}

String TextInputStream::ReadAll() {
    String all;
    while (FillIfEmpty()) {
        all.append(pending_, next_, String::npos);
        next_ = pending_.size();
    }
    return all;
}

// This can read a chunk from the stream, so it is not a const query.
bool TextInputStream::EOF() { return !FillIfEmpty(); }

void TextInputStream::Close() {
    if (stream_) stream_->Close();
    stream_ = nullptr;
    pending_.clear();
    next_ = 0;
}

}  // namespace fw
