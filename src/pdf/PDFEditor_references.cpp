// PDFEditor: the references in the source's objects, found by one sweep of the file by the token
// rules: the highest number they name (which new objects stay above), and whether any object
// refers to one object (for a step that must not edit an object the trailer names when other
// objects use it too).
#include "pdf/PDFEditor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFReferenceTokens.h"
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

// The source's bytes as one thread of the sweep reads them: from memory when the source is held
// whole, else through one buffer, read again only when the bytes asked for lie outside it.
class SweepWindow {
public:
    explicit SweepWindow(const PDFSource& source) : source_(source), held_(source.Held()) {
        if (held_.empty()) buffer_.reset(new char[static_cast<std::size_t>(PDFEditor::kReferenceSweepPiece)]);
    }
    // The bytes from `at` towards `end` that the buffer holds, read first (`want` bytes, at most
    // the buffer's length) when it holds none; empty when they cannot be read.
    std::string_view From(std::int64_t at, std::int64_t end, std::int64_t want) {
        if (!held_.empty()) return held_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at));
        if (at < start_ || at >= start_ + size_) {
            const std::int64_t count = std::min({want, PDFEditor::kReferenceSweepPiece, source_.Length() - at});
            size_ = 0;
            if (count <= 0 || source_.ReadShared(at, buffer_.get(), count) != count) return {};
            start_ = at;
            size_ = count;
        }
        return {buffer_.get() + (at - start_), static_cast<std::size_t>(std::min(end, start_ + size_) - at)};
    }

private:
    const PDFSource& source_;
    std::string_view held_;
    std::unique_ptr<char[]> buffer_;
    std::int64_t start_ = 0;
    std::int64_t size_ = 0;
};

// Where one object's bytes lie in the source: from its offset to where the next object begins.
struct ObjectBytes {
    std::int64_t offset;
    std::int64_t end;
};

enum class ObjectRead { Ended, RanOut, Failed };

// One object's references, read window by window until its text ends.
template <typename Visit>
ObjectRead ReadObjectReferences(SweepWindow& window, const ObjectBytes& object, PDFReferenceTokens& tokens, Visit&& visit) {
    // Most objects end within a few hundred bytes (a stream's data is never read): a long one is
    // looked into a little first, so that its data is not read for nothing.
    constexpr std::int64_t kFirstLook = 16 << 10;
    for (std::int64_t at = object.offset; at < object.end;) {
        const bool longObject = at == object.offset && object.end - at > PDFEditor::kReferenceSweepPiece;
        const std::string_view bytes = window.From(at, object.end, longObject ? kFirstLook : PDFEditor::kReferenceSweepPiece);
        if (bytes.empty()) return ObjectRead::Failed;
        if (tokens.Feed(bytes, visit)) return ObjectRead::Ended;
        at += static_cast<std::int64_t>(bytes.size());
    }
    return tokens.Finish(visit) ? ObjectRead::Ended : ObjectRead::RanOut;
}

}  // namespace

template <typename Visit>
bool PDFEditor::SweepReferences(Visit&& visit) const {
    // The objects the table lists, in file order; objects sharing an offset are read once.
    const std::int64_t length = source_->Length();
    std::vector<ObjectBytes> objects;
    bool inFileOrder = true;
    for (std::size_t n = 1; n < xrefoffset.size(); ++n) {
        const std::int64_t offset = xrefoffset[n];
        if (offset <= 0 || offset >= length) continue;
        std::int64_t end = n < objectRoom_.size() ? EndAfter(static_cast<int>(n), offset) : length;
        if (end <= offset) end = length;
        inFileOrder = inFileOrder && (objects.empty() || offset >= objects.back().offset);
        objects.push_back({offset, end});
    }
    if (!inFileOrder) std::sort(objects.begin(), objects.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    objects.erase(std::unique(objects.begin(), objects.end(), [](auto& a, auto& b) { return a.offset == b.offset; }),
                  objects.end());
    // On the pool, in runs of objects side by side, about a piece of the file or a few thousand
    // objects each.
    constexpr std::size_t kMostInRun = 4096;
    std::vector<std::size_t> runs;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        if (runs.empty() || k - runs.back() >= kMostInRun || objects[k].end - objects[runs.back()].offset > kReferenceSweepPiece)
            runs.push_back(k);
    }
    runs.push_back(objects.size());
    std::atomic<bool> failed{false};
    fw::WorkerPool::Shared().ForRanges(runs.size() - 1, 1, [&](std::size_t begin, std::size_t end) {
        PDFWorkerScope scope;
        SweepWindow window(*source_);
        for (std::size_t k = runs[begin]; k < runs[end] && !failed.load(std::memory_order_relaxed); ++k) {
            const ObjectBytes& object = objects[k];
            const auto visitHere = [&](int number) { visit(number, object.offset); };
            PDFReferenceTokens tokens;
            ObjectRead read = ReadObjectReferences(window, object, tokens, visitHere);
            if (read == ObjectRead::RanOut) {
                // A string left open to the object's end: what readers make of the rest is
                // undecided, so every reference its bytes may hold counts.
                PDFReferenceTokens loose(PDFReferenceTokens::Strings::Read);
                read = ReadObjectReferences(window, object, loose, visitHere);
            }
            if (read == ObjectRead::Failed) failed = true;
        }
    });
    return !failed;
}

int PDFEditor::HighestInTrailer() const {
    int highest = std::max({rootObjID, infoObjID, encryptObjID});
    const auto raise = [&](int number) { highest = std::max(highest, number); };
    for (const fw::String* text : {&infoDict, &fileIDArray, &encryptDict, &trailerEntries})
        PDFReferenceTokens::ForEach(*text, raise);
    return highest;
}

bool PDFEditor::SweepSource(int n) {
    // Object n's own bytes say nothing of who uses it.
    const bool asked = n >= 1 && n <= objectCount;
    const std::int64_t own = asked && static_cast<std::size_t>(n) < xrefoffset.size() ? xrefoffset[static_cast<std::size_t>(n)] : -1;
    std::atomic<int> highest{0};
    std::atomic<bool> found{false};
    const bool nothingToRead = !fileOK || !source_;
    const bool whole = !nothingToRead && SweepReferences([&](int number, std::int64_t objectOffset) {
        RaiseTo(highest, number);
        if (asked && number == n && objectOffset != own) found.store(true, std::memory_order_relaxed);
    });
    if (!referencesScanned_) {
        NoteReferencesInSource(whole || nothingToRead ? std::optional<int>(std::max(highest.load(), HighestInTrailer()))
                                                      : std::nullopt);
    }
    // A source not read whole may name it in the bytes that could not be read.
    const bool refers = found.load() || (asked && !whole && !nothingToRead);
    sweptFor_ = SweptFor{n, refers};
    return refers;
}

bool PDFEditor::SourceRefersTo(int n) {
    if (!fileOK || !source_ || n < 1 || n > objectCount) return false;
    if (sweptFor_ && sweptFor_->n == n) return sweptFor_->refers;
    return SweepSource(n);
}

}  // namespace quillark
