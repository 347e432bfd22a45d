// PDFEditor: the references in the source's objects: the highest number they name (which new
// objects stay above), and whether another object refers to one object (for a step that must not
// edit an object the trailer names when other objects use it too). One fast sweep of the file's
// bytes finds every text that may be a reference; the few that matter (a number past the table's,
// the object asked about, or one the sweep left undecided) are then decided by reading their
// objects by the token rules, so that text in a string, a comment or stream data names nothing.
#include "pdf/PDFEditor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFReferenceTokens.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// The source's bytes as the objects are read: from memory when the source is held whole, else
// through one buffer, read again only when the bytes asked for lie outside it.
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

// One object's references by the token rules, read window by window until its text ends.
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
bool PDFEditor::SweepReferences(Visit&& visit, std::vector<std::int64_t>& undecidedLeft) const {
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
        if (!number) {
            undecidedLeft.push_back(at);
            continue;
        }
        if (*number > 0 && !visit(*number, at)) return true;
    }
    return true;
}

template <typename Decide>
std::optional<int> PDFEditor::DecideBefore(std::int64_t at, Decide&& decide) const {
    // The bytes before it, a few at first, four times as many while they do not settle it, up to
    // a bound: a hostile file's blanks or comments must not make this read it whole into memory.
    // Past the bound it stays undecided, as bytes that cannot be read do: the caller reads its
    // object from the start instead.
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

template <typename Visit>
bool PDFEditor::ReadObjectsAt(std::vector<std::int64_t> at, Visit&& visit) const {
    // The objects the table lists, by offset: each "at" lies in the one that begins last before it.
    const std::int64_t length = source_->Length();
    std::vector<ObjectBytes> objects;
    for (std::size_t n = 1; n < xrefoffset.size(); ++n) {
        const std::int64_t offset = xrefoffset[n];
        if (offset <= 0 || offset >= length) continue;
        std::int64_t end = n < objectRoom_.size() ? EndAfter(static_cast<int>(n), offset) : length;
        if (end <= offset) end = length;
        objects.push_back({offset, end});
    }
    const auto byOffset = [](const ObjectBytes& a, const ObjectBytes& b) { return a.offset < b.offset; };
    std::sort(objects.begin(), objects.end(), byOffset);
    std::sort(at.begin(), at.end());
    SweepWindow window(*source_);
    std::int64_t lastRead = -1;
    for (const std::int64_t r : at) {
        auto it = std::upper_bound(objects.begin(), objects.end(), ObjectBytes{r, 0}, byOffset);
        // Bytes before the first object, or past an object's end (a table, a trailer, an older
        // revision's object): nothing the written file holds.
        if (it == objects.begin()) continue;
        const ObjectBytes& object = *--it;
        if (r >= object.end || object.offset == lastRead) continue;
        lastRead = object.offset;
        const auto visitHere = [&](int number) { visit(number, object.offset); };
        PDFReferenceTokens tokens;
        ObjectRead read = ReadObjectReferences(window, object, tokens, visitHere);
        if (read == ObjectRead::RanOut) {
            // A string left open to the object's end: what readers make of the rest is
            // undecided, so every reference its bytes may hold counts.
            PDFReferenceTokens loose(PDFReferenceTokens::Strings::Read);
            read = ReadObjectReferences(window, object, loose, visitHere);
        }
        if (read == ObjectRead::Failed) return false;
    }
    return true;
}

int PDFEditor::HighestInTrailer() const {
    int highest = std::max({rootObjID, infoObjID, encryptObjID});
    const auto raise = [&](int number) { highest = std::max(highest, number); };
    for (const fw::String* text : {&infoDict, &fileIDArray, &encryptDict, &trailerEntries})
        PDFReferenceTokens::ForEach(*text, raise);
    return highest;
}

bool PDFEditor::SweepSource(int n) {
    const bool asked = n >= 1 && n <= objectCount;
    // Numbers up to these change nothing: new objects are numbered past them anyway.
    const int numbered = std::max(objectCount, highestReference_);
    const bool nothingToRead = !fileOK || !source_;
    // The sweep's finds that matter, as the offsets of their "R"s.
    std::mutex mutex;
    std::vector<std::int64_t> toDecide;
    const auto matters = [&](int number, std::int64_t at) {
        if (number > numbered || (asked && number == n)) {
            const std::lock_guard lock(mutex);
            toDecide.push_back(at);
        }
        return true;
    };
    // What it left undecided may name any number: decided the same way.
    bool whole = !nothingToRead && SweepReferences(matters, toDecide);
    // Each decided by the token rules in its object; object n's own bytes say nothing of who uses it.
    const std::int64_t own = asked && static_cast<std::size_t>(n) < xrefoffset.size() ? xrefoffset[static_cast<std::size_t>(n)] : -1;
    int highest = 0;
    bool found = false;
    if (whole && !toDecide.empty()) {
        whole = ReadObjectsAt(std::move(toDecide), [&](int number, std::int64_t objectOffset) {
            highest = std::max(highest, number);
            found = found || (asked && number == n && objectOffset != own);
        });
    }
    if (!referencesScanned_) {
        NoteReferencesInSource(whole || nothingToRead ? std::optional<int>(std::max({highest, numbered, HighestInTrailer()}))
                                                      : std::nullopt);
    }
    // A source not read whole may name it in the bytes that could not be read.
    const bool refers = found || (asked && !whole && !nothingToRead);
    sweptFor_ = SweptFor{n, refers};
    return refers;
}

bool PDFEditor::SourceRefersTo(int n) {
    if (!fileOK || !source_ || n < 1 || n > objectCount) return false;
    if (sweptFor_ && sweptFor_->n == n) return sweptFor_->refers;
    return SweepSource(n);
}

}  // namespace quillark
