#include "pdf/PDFLineReader.h"

#include <algorithm>

#include "framework/files/StreamWindowCache.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {
constexpr std::size_t kBufferSize = fw::StreamWindowCache::kWindowSize;
}  // namespace

PDFLineReader::PDFLineReader(PDFSource& source, std::int64_t offset)
    : source_(source), position_(offset < 0 ? source.Length() : offset) {
    // A source held whole is read where it is held, without a buffer or a copy.
    if (const std::string_view held = source.Held(); !held.empty()) {
        data_ = held.data();
        bufferLength_ = static_cast<std::int64_t>(held.size());
        return;
    }
    buffer_ = fw::StreamWindowCache::Take();
    data_ = buffer_.get();
}

// The buffer goes back for the next reader: a batch opens two readers per document.
PDFLineReader::~PDFLineReader() {
    if (buffer_) fw::StreamWindowCache::Give(std::move(buffer_));
}

bool PDFLineReader::Fill() {
    if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_) return true;
    if (!buffer_) return false;  // held whole: outside it is outside the file
    bufferStart_ = position_;
    bufferLength_ = source_.ReadAt(position_, buffer_.get(), static_cast<std::int64_t>(kBufferSize));
    PDFYield();
    return bufferLength_ > 0;
}

int PDFLineReader::PeekByte() {
    if (!Fill()) return -1;
    return static_cast<unsigned char>(data_[position_ - bufferStart_]);
}

bool PDFLineReader::ReadTrimmedLine(fw::String& line) {
    line.clear();
    if (PeekByte() < 0) return false;
    bool leading = true;
    for (;;) {
        if (!Fill()) return true;
        // Take the run of bytes up to a line end in one step.
        const char* data = data_ + (position_ - bufferStart_);
        const std::int64_t available = bufferStart_ + bufferLength_ - position_;
        std::int64_t k = 0;
        while (k < available && data[k] != '\r' && data[k] != '\n') ++k;
        std::int64_t from = 0;
        if (leading) {
            while (from < k && PDFLexer::IsWhitespace(static_cast<unsigned char>(data[from]))) ++from;
            lineStart_ = position_ + from;
            if (from < k) leading = false;
        }
        if (from < k && line.size() < kMaxLine)
            line.append(data + from, static_cast<std::size_t>(std::min<std::int64_t>(k - from, kMaxLine - line.size())));
        position_ += k;
        if (k < available) break;  // stopped on a line end
    }
    const int end = PeekByte();
    ++position_;
    if (end == '\r' && PeekByte() == '\n') ++position_;
    return true;
}

int PDFLineReader::ReadStandardEntry(std::int64_t& offset, int& generation) {
    constexpr std::int64_t kLongest = 21;  // the entry, a blank, CR LF
    if (!Fill()) return -1;
    if (bufferStart_ + bufferLength_ - position_ < kLongest) {
        // Too near the window's end to see a whole entry: start the window here.
        if (bufferStart_ + bufferLength_ < source_.Length()) {
            bufferLength_ = 0;
            if (!Fill()) return -1;
        }
        if (bufferStart_ + bufferLength_ - position_ < kLongest - 2) return -1;
    }
    const char* p = data_ + (position_ - bufferStart_);
    const std::int64_t available = bufferStart_ + bufferLength_ - position_;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::int64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (!digit(p[i])) return -1;
        value = value * 10 + (p[i] - '0');
    }
    if (p[10] != ' ' || p[16] != ' ') return -1;
    for (int i = 11; i < 16; ++i)
        if (!digit(p[i])) return -1;
    // Nearly every row's generation is 00000: its digits together have no bit but the zero's.
    int rowGeneration = 0;
    if ((p[11] | p[12] | p[13] | p[14] | p[15]) != '0')
        for (int i = 11; i < 16; ++i) rowGeneration = rowGeneration * 10 + (p[i] - '0');
    const char kind = p[17];
    if (kind != 'n' && kind != 'f' && kind != 'N' && kind != 'F') return -1;
    std::int64_t k = 18;
    if (k < available && p[k] == ' ') ++k;
    if (k >= available) {
        if (position_ + k != source_.Length()) return -1;  // the last line of the file has no end
    } else if (p[k] == '\r') {
        ++k;
        if (k < available && p[k] == '\n') ++k;
        else if (k >= available && position_ + k != source_.Length()) return -1;
    } else if (p[k] == '\n') {
        ++k;
    } else {
        return -1;
    }
    position_ += k;
    offset = value;
    generation = rowGeneration;
    return (kind == 'n' || kind == 'N') ? 1 : 0;
}

}  // namespace quillark
