#include "pdf/PDFObjectScanner.h"

#include <algorithm>
#include <cstring>

#include "pdf/PDFContainerScan.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

constexpr std::string_view kLengthKey = "/Length";
// A token is decided by its own bytes and at most this many after them (an octal escape).
constexpr std::size_t kLookAhead = 4;
// A buffer grown for one odd object is given back rather than kept for the rest of the document.
constexpr std::size_t kKeepBuffer = 8u << 20;

inline bool IsKeyword(const PDFLexer::Span& span, std::string_view text, std::string_view keyword) {
    return span.kind == PDFLexer::Kind::Regular && span.end - span.start == keyword.size() &&
           PDFLexer::KeywordEquals(span.Raw(text), keyword);
}

std::int32_t DereferencedLength(int objectNumber, const PDFObjectScanner::Fetch& fetch) {
    const fw::String object = fetch(objectNumber);
    const std::size_t at = PDFObjectHeader::End(object);
    if (at == std::string_view::npos) return 0;
    const PDFLexer::Span value = PDFLexer::ScanValue(object, at);
    return PDFValueReader::IntValue(value.Raw(object));
}

}  // namespace

PDFObjectScanner::PDFObjectScanner(PDFSource& source, Fetch fetch, Reads reads)
    : source_(source), fetch_(std::move(fetch)), reads_(reads) {}

std::int64_t PDFObjectScanner::ReadSource(std::int64_t offset, char* dest, std::int64_t count) {
    if (reads_ == Reads::Stream) return source_.ReadAt(offset, dest, count);
    // Every read asks for bytes within the source's length: fewer is a failure, which the
    // stream's reads would record; this measure is left to them.
    const std::int64_t got = source_.ReadShared(offset, dest, count);
    if (got < std::min(count, source_.Length() - offset)) undecided_ = true;
    return got;
}

std::int32_t PDFObjectScanner::StreamLength(std::string_view text, const Fetch& fetch) {
    const std::size_t after = PDFValueReader::AfterKey(text, kLengthKey);
    if (after == PDFDictEntries::npos) return 0;
    const PDFLexer::Span number = PDFLexer::ScanValue(text, after);
    const std::int32_t n = PDFValueReader::IntValue(number.Raw(text));
    if (n > 0) {
        const PDFLexer::Span generation = PDFLexer::ScanValue(text, number.next);
        const PDFLexer::Span r = PDFLexer::ScanValue(text, generation.next);
        if (IsKeyword(r, text, "R")) return DereferencedLength(n, fetch);
    }
    return n;
}

PDFObjectScanner::Extent PDFObjectScanner::MeasureText(std::string_view text, const Fetch& fetch) {
    const std::int64_t n = static_cast<std::int64_t>(text.size());
    std::int64_t pos = 0;
    while (pos + 1 < n) {
        const PDFLexer::Span span = PDFLexer::Scan(text, static_cast<std::size_t>(pos));
        pos = static_cast<std::int64_t>(span.next);
        if (IsKeyword(span, text, "stream")) {
            const std::int32_t length = StreamLength(text, fetch);
            if (length > 0) {
                std::int64_t q = pos;
                if (q < n && text[static_cast<std::size_t>(q)] == '\r') ++q;
                if (q < n && text[static_cast<std::size_t>(q)] == '\n') ++q;
                pos = q + length;
            }
        } else if (IsKeyword(span, text, "endobj")) {
            if (pos + 1 < n) return {pos, true};
            return {n, false};
        }
    }
    return {n, false};
}

bool PDFObjectScanner::Load(std::int64_t start, std::int64_t want) {
    want = std::min(want, spanLength_ - start);
    if (want <= 0) return false;
    const std::int64_t from = offset_ + start;
    windowStart_ = start;
    if (from >= cacheStart_ && from + want <= cacheStart_ + cacheLength_) {
        window_ = cache_ + (from - cacheStart_);
        windowLength_ = want;
        return true;
    }
    if (const std::string_view held = source_.Held(); !held.empty()) {
        // The source is held whole: every window is a view of it, with no buffer and no copy.
        cache_ = held.data();
        cacheStart_ = 0;
        cacheLength_ = static_cast<std::int64_t>(held.size());
        window_ = cache_ + std::min(from, cacheLength_);
        windowLength_ = std::clamp<std::int64_t>(cacheLength_ - from, 0, want);
        if (windowLength_ < want) spanLength_ = start + windowLength_;
        return windowLength_ > 0;
    }
    // Reading on from the bytes last read (the writer's pass, the page list) reads ahead; a read
    // elsewhere reads what it needs, as a lookup of one object should.
    std::int64_t read = want;
    if (cacheLength_ > 0 && from >= cacheStart_ && from <= cacheStart_ + cacheLength_)
        read = std::max(want, std::min(kReadAhead, std::min(source_.Length(), readAheadEnd_) - from));
    if (capacity_ < static_cast<std::size_t>(read)) {
        buffer_.reset();  // the old bytes are not needed: the read replaces them
        capacity_ = 0;
        buffer_.reset(new char[static_cast<std::size_t>(read)]);
        capacity_ = static_cast<std::size_t>(read);
    }
    const std::int64_t got = ReadSource(from, buffer_.get(), read);
    cache_ = buffer_.get();
    cacheStart_ = from;
    cacheLength_ = got;
    window_ = cache_;
    windowLength_ = std::min(got, want);
    // A short read ends the object's text where the bytes ended.
    if (windowLength_ < want) spanLength_ = start + windowLength_;
    return windowLength_ > 0;
}

int PDFObjectScanner::ByteAt(std::int64_t index) {
    if (index < windowStart_ || index >= windowStart_ + windowLength_) {
        if (index >= spanLength_ || !Load(index, static_cast<std::int64_t>(kTailWindow))) return -1;
    }
    return static_cast<unsigned char>(window_[index - windowStart_]);
}

std::optional<std::int32_t> PDFObjectScanner::WindowStreamLength() {
    if (windowStart_ != 0) return std::nullopt;
    const std::string_view text = Window();
    const bool complete = Complete();
    auto decided = [&](const PDFLexer::Span& s) {
        return complete || s.next + kLookAhead <= text.size();
    };
    // The key's last entry in the window is the object's when the dictionary closed within the
    // window, or the window holds everything: otherwise a later entry could follow.
    const PDFDictEntries::Lookup found = PDFDictEntries::Find(text, kLengthKey, PDFDictEntries::Extent::KeyOnly);
    if (!complete && found.ranOut) return std::nullopt;
    if (!found.entry.Found()) return 0;
    const PDFLexer::Span number = PDFLexer::ScanValue(text, found.entry.keyEnd);
    if (!decided(number)) return std::nullopt;
    const std::int32_t n = PDFValueReader::IntValue(number.Raw(text));
    if (n > 0) {
        const PDFLexer::Span generation = PDFLexer::ScanValue(text, number.next);
        const PDFLexer::Span r = PDFLexer::ScanValue(text, generation.next);
        if (!decided(r)) return std::nullopt;
        if (IsKeyword(r, text, "R")) return DereferencedLength(n, fetch_);
    }
    return n;
}

int PDFObjectScanner::HeaderGeneration(std::string_view text, int objectNumber, std::int64_t* headerEnd) {
    return HeaderGeneration(text, objectNumber, headerEnd, nullptr);
}

int PDFObjectScanner::HeaderGeneration(std::string_view text, int objectNumber, std::int64_t* headerEnd, bool* plain) {
    const std::optional<PDFObjectHeader> header = PDFObjectHeader::Read(text);
    if (plain) *plain = header && header->plain;
    if (!header) return -1;
    if (headerEnd) *headerEnd = static_cast<std::int64_t>(header->end);
    if (header->number != objectNumber) return -1;
    return header->generation > 65535 ? 0 : static_cast<int>(header->generation);
}

PDFObjectScanner::Extent PDFObjectScanner::Measure(std::int64_t offset, std::int64_t spanLength, int objectNumber,
                                                   int rowGeneration) {
    undecided_ = false;
    offset_ = offset;
    spanLength_ = std::min(spanLength, source_.Length() - offset);
    windowStart_ = 0;
    windowLength_ = 0;
    if (capacity_ > kKeepBuffer) {
        buffer_.reset();
        capacity_ = 0;
        cacheLength_ = 0;
    }
    if (spanLength_ <= 0 || !Load(0, static_cast<std::int64_t>(initialWindow_))) return {};
    int generation = 0;
    std::int64_t headerEnd = 0;  // the walk need not read the header's three tokens again
    bool plain = false;
    if (objectNumber > 0) {
        // The header is judged on its first bytes, enough for comments between its words; a window
        // too small for them (tests) reads them apart.
        constexpr std::int64_t kHeaderBytes = 4096;
        std::string_view head = Window().substr(0, kHeaderBytes);
        char separate[kHeaderBytes];
        if (!Complete() && windowLength_ < kHeaderBytes) {
            head = {separate, static_cast<std::size_t>(ReadSource(offset_, separate, std::min(kHeaderBytes, spanLength_)))};
        }
        generation = HeaderGeneration(head, objectNumber, &headerEnd, &plain);
        // A header of another generation than the row's is another object's bytes, as one of
        // another number is: a reference "n g R" to the row's object would name nothing.
        if (generation < 0 || (rowGeneration >= 0 && generation != rowGeneration)) return {0, false, true, 0};
    }
    const std::int64_t plainHeaderEnd = plain ? headerEnd : 0;
    // The walk ends early only at an "endobj" that leaves two bytes or more after it. When the
    // window holds the whole object and no such bytes occur in it, the walk's answer is known
    // without it: the whole span. That is the usual object ending in "endobj" and one line end.
    if (Complete() && spanLength_ - 2 >= headerEnd &&
        PDFLexer::FindLettersIgnoringCase(Window().substr(static_cast<std::size_t>(headerEnd),
                                                          static_cast<std::size_t>(spanLength_ - 2 - headerEnd)),
                                          "endobj") == std::string_view::npos)
        return {spanLength_, false, false, generation, plainHeaderEnd};
    Extent extent = Walk(headerEnd);
    extent.generation = generation;
    extent.plainHeaderEnd = plainHeaderEnd;
    return extent;
}

PDFObjectScanner::Extent PDFObjectScanner::Walk(std::int64_t start) {
    std::int64_t pos = start;
    while (pos + 1 < spanLength_) {
        if (pos < windowStart_ || pos >= windowStart_ + windowLength_) {
            if (!Load(pos, static_cast<std::int64_t>(kTailWindow))) break;
        }
        const PDFLexer::Span span = PDFLexer::Scan(Window(), static_cast<std::size_t>(pos - windowStart_));
        if (!Complete() && span.next + kLookAhead > static_cast<std::size_t>(windowLength_)) {
            // The token may run on past the window.
            const std::int64_t tokenStart = windowStart_ + static_cast<std::int64_t>(span.start);
            if (tokenStart > pos) {
                // White space before it carries nothing: it is left behind, however long it is.
                pos = tokenStart;
                if (!Load(pos, std::max<std::int64_t>(windowLength_, kTailWindow))) break;
            } else if (windowStart_ == pos && windowLength_ >= kStreamWindow) {
                // A token this long is no keyword: it is stepped over without being held.
                pos = StepOverLongToken(pos);
            } else {
                // Read again from its start, twice as much when the window already started there.
                const std::int64_t want = windowStart_ == pos ? windowLength_ * 2
                                                              : std::max<std::int64_t>(windowLength_, kTailWindow);
                if (!Load(pos, std::min(want, kStreamWindow))) break;
            }
            continue;
        }
        const std::string_view window = Window();
        pos = windowStart_ + static_cast<std::int64_t>(span.next);
        if (IsKeyword(span, window, "stream")) {
            const std::int32_t length = DictionaryStreamLength(pos);
            if (length > 0) {
                std::int64_t q = pos;
                if (ByteAt(q) == '\r') ++q;
                if (ByteAt(q) == '\n') ++q;
                pos = q + length;
            }
        } else if (IsKeyword(span, window, "endobj")) {
            if (pos + 1 < spanLength_) return {pos, true};
            return {spanLength_, false};
        }
    }
    return {spanLength_, false};
}

std::int32_t PDFObjectScanner::DictionaryStreamLength(std::int64_t streamEnd) {
    if (const auto length = WindowStreamLength()) return *length;
    // A shared scanner holds no more than its usual reads: the rest is left to the stream's.
    const std::int64_t largest = reads_ == Reads::Shared ? kReadAhead : kMaxWholeObject;
    if (reads_ == Reads::Shared && (streamEnd > largest || spanLength_ > largest)) {
        undecided_ = true;
        return 0;
    }
    // The object's bytes up to the keyword hold its dictionary: read from the start they settle
    // the length unless the dictionary does not close before the keyword.
    if (streamEnd <= kMaxWholeObject && Load(0, streamEnd)) {
        if (const auto length = WindowStreamLength()) return *length;
    }
    if (spanLength_ <= kMaxWholeObject && Load(0, spanLength_)) return StreamLength(Window(), fetch_);
    // An object this large whose dictionary does not settle within it is not held in memory:
    // its length is taken as missing, and the walk goes on over the data.
    return 0;
}

template <typename Step>
std::int64_t PDFObjectScanner::StepThrough(std::int64_t at, Step step) {
    while (at < spanLength_) {
        if (at < windowStart_ || at >= windowStart_ + windowLength_) {
            if (!Load(at, longTokenWindow_)) break;
        }
        const std::string_view bytes(window_ + (at - windowStart_), static_cast<std::size_t>(windowStart_ + windowLength_ - at));
        const std::size_t stop = step(bytes);
        if (stop != std::string_view::npos) return at + static_cast<std::int64_t>(stop);
        at += static_cast<std::int64_t>(bytes.size());
        PDFYield();
    }
    return spanLength_;
}

std::int64_t PDFObjectScanner::ContainerEnd(std::int64_t at, PDFContainerScan::Container container) {
    // The same scan as the lexer's, fed one window at a time: a string or comment cut by a
    // window's end goes on in the next, and a "<" or ">" at the end is looked at again with the
    // byte after it.
    PDFContainerScan scan(container);
    while (at < spanLength_) {
        if (at < windowStart_ || at >= windowStart_ + windowLength_) {
            if (!Load(at, longTokenWindow_)) break;
        }
        const auto from = static_cast<std::size_t>(at - windowStart_);
        const PDFContainerScan::End end =
            scan.ContainerEnd(Window(), from, Complete() ? PDFContainerScan::Piece::Last : PDFContainerScan::Piece::More);
        if (end.closed) return windowStart_ + static_cast<std::int64_t>(end.at);
        at = windowStart_ + static_cast<std::int64_t>(end.at);
        // Stopped before the window's end: on from that byte in a window that begins there.
        if (end.at < static_cast<std::size_t>(windowLength_) && !Load(at, longTokenWindow_)) break;
        PDFYield();
    }
    return spanLength_;
}

std::int64_t PDFObjectScanner::StepOverLongToken(std::int64_t pos) {
    // Each kind ends as the token rules end it, window by window, at the end of the object's
    // bytes at the latest; the lexer's positions after a token are kept (PDFLexer::Scan).
    const int first = ByteAt(pos);
    const int second = ByteAt(pos + 1);
    const std::int64_t end = spanLength_;
    if (first == '(') {
        PDFTokenRules::Literal state;
        return StepThrough(pos + 1, [&](std::string_view bytes) { return PDFTokenRules::LiteralEnd(bytes, 0, state); });
    }
    if (first == '<' && second == '<') return ContainerEnd(pos + 2, PDFContainerScan::Container::Dictionary);
    if (first == '<') {
        return StepThrough(pos + 1, [](std::string_view bytes) {
            const PDFTokenRules::HexStop stop = PDFTokenRules::HexEnd(bytes, 0);
            return stop.closed || stop.at < bytes.size() ? stop.at : std::string_view::npos;
        });
    }
    if (first == '[') return ContainerEnd(pos + 1, PDFContainerScan::Container::Array);
    if (first == '%') {
        const std::int64_t stop = StepThrough(pos + 1, [](std::string_view bytes) {
            const std::size_t lineEnd = PDFTokenRules::CommentEnd(bytes, 0);
            return lineEnd < bytes.size() ? lineEnd : std::string_view::npos;
        });
        if (stop >= end) return end + 1;  // as the lexer leaves a comment that runs to the end
        const std::int64_t lineEnd = (ByteAt(stop) == '\r' && stop + 1 < end && ByteAt(stop + 1) == '\n') ? stop + 1 : stop;
        return lineEnd + 1;
    }
    return StepThrough(pos + 1, [](std::string_view bytes) {
        const std::size_t stop = PDFTokenRules::RegularEnd(bytes, 0);
        return stop < bytes.size() ? stop : std::string_view::npos;
    });
}

std::int64_t PDFObjectScanner::LongTokenEnd(std::int64_t offset, std::int64_t spanLength, std::int64_t at) {
    undecided_ = false;
    offset_ = offset;
    spanLength_ = std::min(spanLength, source_.Length() - offset);
    windowStart_ = 0;
    windowLength_ = 0;
    return StepOverLongToken(at);
}

std::optional<std::string_view> PDFObjectScanner::ReadSpan(std::int64_t offset, std::int64_t length) {
    offset_ = offset;
    spanLength_ = std::min(length, source_.Length() - offset);
    windowStart_ = 0;
    windowLength_ = 0;
    if (spanLength_ < length || !Load(0, length)) return std::nullopt;
    return Held(length);
}

std::optional<std::string_view> PDFObjectScanner::Cached(std::int64_t offset, std::int64_t length) const {
    if (length < 0 || offset < cacheStart_ || offset + length > cacheStart_ + cacheLength_) return std::nullopt;
    return std::string_view(cache_ + (offset - cacheStart_), static_cast<std::size_t>(length));
}

std::optional<std::string_view> PDFObjectScanner::Held(std::int64_t length) const {
    if (windowStart_ != 0 || windowLength_ < length) return std::nullopt;
    return std::string_view(window_, static_cast<std::size_t>(length));
}

}  // namespace quillark
