// PDFEditor: whether anything in the source refers to one object, for a step that must not edit an
// object the trailer names when other objects use it too.
#include "pdf/PDFEditor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Whether `text` (a piece of the source beginning at `base`) holds a reference to `n` whose "R"
// lies outside [skipFrom, skipTo) and that is not the value of `key`. The reference rules are
// PDFReferenceScan's: each "R" is judged in a window that holds no other, from the one before it.
bool PieceRefersTo(std::string_view text, std::int64_t base, int n, std::string_view key, std::int64_t skipFrom,
                   std::int64_t skipTo) {
    std::size_t from = 0;
    for (const char* r = static_cast<const char*>(std::memchr(text.data(), 'R', text.size())); r;) {
        const auto at = static_cast<std::size_t>(r - text.data());
        const std::size_t windowEnd = std::min(text.size(), at + 2);
        const std::int64_t where = base + static_cast<std::int64_t>(at);
        if ((where < skipFrom || where >= skipTo) && PDFReferenceScan::Highest(text.substr(from, windowEnd - from)) == n) {
            // Back over the generation and the number (a reference, so nothing else lies between)
            // to the token before them.
            std::size_t i = at;
            auto skipWhitespace = [&] {
                while (i > 0 && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i - 1]))) --i;
            };
            auto skipDigits = [&] {
                while (i > 0 && IsDigit(text[i - 1])) --i;
            };
            skipWhitespace();
            skipDigits();
            skipWhitespace();
            skipDigits();
            skipWhitespace();
            const bool asKeyValue = i >= key.size() && text.substr(i - key.size(), key.size()) == key &&
                                    PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i]));
            if (!asKeyValue) return true;
        }
        from = at;
        r = at + 1 < text.size() ? static_cast<const char*>(std::memchr(r + 1, 'R', text.size() - at - 1)) : nullptr;
    }
    return false;
}

}  // namespace

bool PDFEditor::SourceRefersTo(int n, std::string_view exceptAsValueOf) {
    if (!fileOK || !source_ || n < 1 || n > objectCount) return false;
    // Object n's own bytes say nothing of who uses it.
    std::int64_t skipFrom = 0, skipTo = 0;
    if (static_cast<std::size_t>(n) < xrefoffset.size() && xrefoffset[static_cast<std::size_t>(n)] > 0) {
        skipFrom = xrefoffset[static_cast<std::size_t>(n)];
        skipTo = EndOffset(n);
    }
    if (const std::string_view held = source_->Held(); !held.empty())
        return PieceRefersTo(held, 0, n, exceptAsValueOf, skipFrom, skipTo);
    // In pieces that overlap by what a reference split between two of them needs, as the sweep for
    // the highest reference reads them.
    constexpr std::int64_t kPiece = 256 << 10;
    constexpr std::int64_t kOverlap = 64;
    const std::int64_t length = source_->Length();
    const auto pieces = static_cast<std::size_t>((length + kPiece - 1) / kPiece);
    // A piece that cannot be read tells nothing: only what is found counts.
    std::atomic<bool> found{false};
    fw::WorkerPool::Shared().ForRanges(pieces, 1, [&](std::size_t begin, std::size_t end) {
        PDFWorkerScope scope;
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(kPiece + kOverlap)]);
        for (std::size_t i = begin; i < end && !found.load(std::memory_order_relaxed); ++i) {
            const std::int64_t start = std::max<std::int64_t>(0, static_cast<std::int64_t>(i) * kPiece - kOverlap);
            const std::int64_t stop = std::min(length, static_cast<std::int64_t>(i + 1) * kPiece);
            const std::int64_t got = source_->ReadShared(start, buffer.get(), stop - start);
            if (got != stop - start) return;
            if (PieceRefersTo({buffer.get(), static_cast<std::size_t>(got)}, start, n, exceptAsValueOf, skipFrom, skipTo))
                found = true;
        }
    });
    return found;
}

}  // namespace quillark
