// PDFEditor: the references in the source's bytes, found by one sweep of the file: the highest
// number they name (which new objects stay above), and whether anything refers to one object (for
// a step that must not edit an object the trailer names when other objects use it too).
#include "pdf/PDFEditor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// The highest so far is read far more often than raised, so the sweep's threads share it without
// taking turns.
void RaiseTo(std::atomic<int>& highest, int number) {
    int seen = highest.load(std::memory_order_relaxed);
    while (number > seen && !highest.compare_exchange_weak(seen, number, std::memory_order_relaxed)) {
    }
}

}  // namespace

template <typename Visit>
bool PDFEditor::SweepReferences(Visit&& visit) const {
    // The whole file on the pool, in pieces side by side. A reference that a piece cannot read
    // alone (its tokens begin in the piece before, however far back blanks or comments reach) is
    // read afterwards, from the bytes before it, as far back as it needs.
    constexpr std::int64_t kPiece = kReferenceSweepPiece;
    const std::int64_t length = source_->Length();
    const auto pieces = static_cast<std::size_t>((length + kPiece - 1) / kPiece);
    std::mutex mutex;
    std::atomic<bool> stopped{false};
    bool readFailed = false;
    std::vector<std::int64_t> undecided;  // the "R"s the pieces left, as offsets in the file
    fw::WorkerPool::Shared().ForRanges(pieces, 1, [&](std::size_t begin, std::size_t end) {
        PDFWorkerScope scope;
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(kPiece)]);
        std::vector<std::size_t> left;
        std::vector<std::int64_t> leftInFile;
        bool failed = false;
        for (std::size_t i = begin; i < end && !failed && !stopped.load(std::memory_order_relaxed); ++i) {
            const std::int64_t start = static_cast<std::int64_t>(i) * kPiece;
            const std::int64_t stop = std::min(length, start + kPiece);
            const std::int64_t got = source_->ReadShared(start, buffer.get(), stop - start);
            failed = got != stop - start;
            if (failed) break;
            left.clear();
            const std::string_view piece(buffer.get(), static_cast<std::size_t>(got));
            const bool goOn = PDFReferenceScan::ForEachInPiece(piece, {start == 0, stop == length}, &left,
                                                               [&](int number, std::size_t at) {
                                                                   return visit(number, start + static_cast<std::int64_t>(at));
                                                               });
            if (!goOn) stopped = true;
            for (const std::size_t at : left) leftInFile.push_back(start + static_cast<std::int64_t>(at));
        }
        const std::lock_guard lock(mutex);
        readFailed = readFailed || failed;
        undecided.insert(undecided.end(), leftInFile.begin(), leftInFile.end());
    });
    if (stopped) return true;
    if (readFailed) return false;
    for (const std::int64_t at : undecided) {
        const std::optional<int> number = DecideBefore(at, PDFReferenceScan::NumberBefore);
        if (!number) return false;
        if (*number > 0 && !visit(*number, at)) return true;
    }
    return true;
}

template <typename Decide>
std::optional<int> PDFEditor::DecideBefore(std::int64_t at, Decide&& decide) const {
    // The bytes before it, a few at first, four times as many while they do not settle it, up to
    // a bound: a hostile file's blanks or comments must not make this read it whole into memory.
    // Past the bound it stays undecided, as bytes that cannot be read do.
    constexpr std::int64_t kMostBack = 16 << 20;
    const std::int64_t length = source_->Length();
    const std::int64_t stop = std::min(length, at + 2);
    for (std::int64_t back = 4096; back <= kMostBack; back *= 4) {
        const std::int64_t start = std::max<std::int64_t>(0, at - back);
        std::string bytes(static_cast<std::size_t>(stop - start), '\0');
        if (source_->ReadShared(start, bytes.data(), stop - start) != stop - start) return std::nullopt;
        // Its last byte is the file's or the one after the "R": what follows it is decided.
        const int answer = decide(std::string_view(bytes), static_cast<std::size_t>(at - start), start == 0);
        if (answer != PDFReferenceScan::kUndecided) return answer;
        if (start == 0) return 0;
    }
    return std::nullopt;
}

bool PDFEditor::SweepSource(int n, std::string_view exceptAsValueOf) {
    // Object n's own bytes say nothing of who uses it.
    const bool asked = n >= 1 && n <= objectCount;
    std::int64_t skipFrom = 0, skipTo = 0;
    if (asked && static_cast<std::size_t>(n) < xrefoffset.size() && xrefoffset[static_cast<std::size_t>(n)] > 0) {
        skipFrom = xrefoffset[static_cast<std::size_t>(n)];
        skipTo = EndOffset(n);
    }
    // Every reference anywhere counts for the highest (in an older revision, a string, stream
    // data that reads like one): one too many only moves new numbers up. For object n's users,
    // what cannot be read counts as no reference: only what is found counts.
    std::atomic<int> highest{0};
    std::atomic<bool> found{false};
    const bool whole = fileOK && source_ && SweepReferences([&](int number, std::int64_t at) {
        RaiseTo(highest, number);
        if (number != n || !asked || (at >= skipFrom && at < skipTo) || found.load(std::memory_order_relaxed))
            return true;
        const std::optional<int> asValue = DecideBefore(at, [&](std::string_view bytes, std::size_t r, bool startsFile) {
            return PDFReferenceScan::IsValueOf(bytes, r, exceptAsValueOf, startsFile);
        });
        if (!asValue || *asValue != 1) found = true;
        return true;
    });
    if (!referencesScanned_) {
        const bool nothingToRead = !fileOK || !source_;
        NoteReferencesInSource(whole || nothingToRead ? std::optional<int>(highest.load()) : std::nullopt);
    }
    sweptFor_ = SweptFor{n, std::string(exceptAsValueOf), found.load()};
    return found;
}

bool PDFEditor::SourceRefersTo(int n, std::string_view exceptAsValueOf) {
    if (!fileOK || !source_ || n < 1 || n > objectCount) return false;
    if (sweptFor_ && sweptFor_->n == n && sweptFor_->exceptAsValueOf == exceptAsValueOf) return sweptFor_->refers;
    return SweepSource(n, exceptAsValueOf);
}

}  // namespace quillark
