#include "pdf/PDFEditor.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFDictEditor.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFParallelMeasure.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFTextString.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWorkerScope.h"
#include "pdf/PDFWriter.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

namespace {

// Reads of objects nest only through stream lengths given as references; a deeper chain is no
// real document.
constexpr std::size_t kMaxReadDepth = 8;
// The bytes before the first object are kept for reference only; a file whose first object
// lies far in does not get them all held in memory.
constexpr std::int64_t kMaxHeaderBytes = 1 << 20;

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The reference "12 0 R" at 1-based `position` of a /Kids array, read as
// PDFValueReader::GetIndirectRef reads it when it has this plain shape (a number and a generation
// of digits, blanks between, "R"); `position` then moves past it. -1, with `position` as it was,
// for any other shape, which the caller leaves to GetIndirectRef.
int PlainReference(std::string_view text, int& position) {
    const std::size_t n = text.size();
    std::size_t i = position <= 0 ? 0 : static_cast<std::size_t>(position) - 1;
    auto skipWhitespace = [&] {
        while (i < n && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i]))) ++i;
    };
    auto digits = [&](int& value) {
        const std::size_t start = i;
        int v = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9' && i - start < 9) v = v * 10 + (text[i++] - '0');
        value = v;
        return i > start && i < n && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i]));
    };
    int number = 0, generation = 0;
    skipWhitespace();
    if (!digits(number) || number <= 0) return -1;
    skipWhitespace();
    if (!digits(generation)) return -1;
    skipWhitespace();
    if (i >= n || (text[i] != 'R' && text[i] != 'r')) return -1;
    if (i + 1 < n && !PDFLexer::EndsRegular(static_cast<unsigned char>(text[i + 1]))) return -1;
    position = static_cast<int>(i + 2);
    return number;
}

// What a page tree walk makes of an object's text. Indirect: its /Type is given by reference,
// which only the walk may follow (it reads another object).
enum class NodeKind : std::uint8_t { Unread, Page, Pages, Other, Indirect };

// Kids read ahead of the walk at a time, and measured together when there are enough of them.
constexpr std::size_t kKidsAhead = 16384;
// Sources from this length on are likely to have tables, page lists or objects long enough for
// the worker pool.
constexpr std::int64_t kPoolFrom = 1 << 20;

}  // namespace

PDFEditor::PDFEditor() : ProducerName(kBanner) {}

PDFEditor::PDFEditor(const fw::Ref<fw::FolderItem>& file) : PDFEditor() {
    openFailure = PDFOpenFailure::Unreadable;
    if (!file) return;
    // Opening tells a missing file too: no look at the disk before it.
    fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) return;
    openFailure = PDFOpenFailure::None;
    thePDF = file;
    Open(std::move(stream));
}

std::unique_ptr<PDFEditor> PDFEditor::FromBytes(fw::String bytes) {
    std::unique_ptr<PDFEditor> editor(new PDFEditor());
    editor->Open(fw::BinaryStream::FromBytes(std::move(bytes)));
    return editor;
}

PDFEditor::~PDFEditor() {
    if (fileOK && bstream) bstream->Close();
}

void PDFEditor::Open(fw::Ref<fw::BinaryStream> stream) {
    bstream = std::move(stream);
    source_ = std::make_unique<PDFSource>(bstream);
    fileOK = true;
    // A document this large is read on the pool's threads: they start while its end is read.
    if (source_->Length() >= kPoolFrom) fw::WorkerPool::Shared().Prepare();
    if (!OpenDocument()) {
        // Bytes that could not be read explain whatever else went wrong.
        if (source_->ReadFailed() || openFailure == PDFOpenFailure::None) openFailure = PDFOpenFailure::Unreadable;
        cutShort = openFailure != PDFOpenFailure::Unreadable && LooksCutShort();
        // Whatever its end looks like, a file without a header is no PDF: saying its table is
        // missing would send the user looking for damage.
        if (openFailure != PDFOpenFailure::Unreadable && !cutShort && !HasHeader()) openFailure = PDFOpenFailure::NotPDF;
        Fail();
    }
}

void PDFEditor::Fail() {
    ++sourceRevision_;
    if (bstream) bstream->Close();
    fileOK = false;
    // A closed document is never written: its edits, and the spill file, go now.
    updatedObjs.Clear();
    readBackDone.clear();
}

bool PDFEditor::OpenDocument() {
    const std::int64_t length = source_->Length();
    char head[1024];
    const std::int64_t headLength = source_->ReadAt(0, head, sizeof head);
    if (headLength > 7) {
        flag13 = head[7] == '3';
        flag14 = head[7] == '4';
    }
    const std::string_view headText(head, static_cast<std::size_t>(std::max<std::int64_t>(headLength, 0)));
    const std::size_t marker = headText.find("%PDF-");
    if (marker != std::string_view::npos && marker + 7 < headText.size()) {
        const char major = headText[marker + 5], dot = headText[marker + 6], minor = headText[marker + 7];
        if (major >= '1' && major <= '9' && dot == '.' && minor >= '0' && minor <= '9')
            sourceVersion = (major - '0') * 10 + (minor - '0');
    }
    lowestOffset = length;

    openFailure = PDFOpenFailure::NoCrossReference;
    const std::int64_t startxref = FindLastStartXRef();
    if (startxref < 0) return false;
    const std::int64_t offset = PDFXRefReader::StartXRefOffset(*source_, startxref);
    if (offset < 0 || offset > length) return false;
    xrefstart = offset;
    if (!BuildXRef(offset)) return false;
    ComputeEndOffsets();

    openFailure = PDFOpenFailure::NoCatalog;
    const fw::String catalog = GetObject(rootObjID);
    if (catalog.empty()) return false;
    openFailure = PDFOpenFailure::NoPageTree;
    const int pages = PDFValueReader::GetIndirectRefFromKey(catalog, "/Pages");
    if (pages <= 0) return false;
    // A number without an object (past the table, free, listed by no section) is no page tree
    // either: the document would be written without its pages.
    if (pages > objectCount || xrefoffset[static_cast<std::size_t>(pages)] <= 0) return false;
    openFailure = PDFOpenFailure::None;
    BuildPageList(pages);

    const std::int64_t headerLength = std::clamp<std::int64_t>(lowestOffset, 0, kMaxHeaderBytes);
    PDFheader.resize(static_cast<std::size_t>(headerLength));
    PDFheader.resize(static_cast<std::size_t>(source_->ReadAt(0, PDFheader.data(), headerLength)));
    return true;
}

bool PDFEditor::HasHeader() {
    // Where the version is looked for: some writers put a few bytes before the header.
    char head[1024];
    const std::int64_t headLength = source_->ReadAt(0, head, sizeof head);
    return headLength > 0 &&
           std::string_view(head, static_cast<std::size_t>(headLength)).find("%PDF-") != std::string_view::npos;
}

bool PDFEditor::LooksCutShort() {
    static constexpr std::string_view kHeader = "%PDF-";
    static constexpr std::string_view kEndMarker = "%%EOF";
    // A writer writes the header first: anything else is no PDF file on its way.
    const std::int64_t length = source_->Length();
    char head[kHeader.size()];
    const std::int64_t headLength = source_->ReadAt(0, head, std::min<std::int64_t>(length, sizeof head));
    if (headLength < 0 || std::string_view(head, static_cast<std::size_t>(headLength)) !=
                              kHeader.substr(0, static_cast<std::size_t>(headLength)))
        return false;
    if (headLength < static_cast<std::int64_t>(kHeader.size()) || openFailure == PDFOpenFailure::NoCrossReference)
        return true;
    // The marker closes the last section; writers may follow it with a line end or a few bytes.
    char tail[1024];
    const std::int64_t tailStart = std::max<std::int64_t>(0, length - static_cast<std::int64_t>(sizeof tail));
    const std::int64_t tailLength = source_->ReadAt(tailStart, tail, length - tailStart);
    if (tailLength < 0) return false;
    return std::string_view(tail, static_cast<std::size_t>(tailLength)).find(kEndMarker) == std::string_view::npos;
}

std::int64_t PDFEditor::FindLastStartXRef() {
    // Nine-byte windows from ten bytes before the end towards the start; the last match wins.
    static constexpr std::string_view kKeyword = "startxref";
    const std::int64_t length = source_->Length();
    if (length < 10) return -1;
    if (const std::string_view held = source_->Held(); !held.empty()) {
        // The last window start is ten bytes before the end, as below.
        for (std::size_t o = held.size() - 10 + 1; o-- > 0;) {
            std::size_t k = 0;
            while (k < kKeyword.size() && Lower(static_cast<unsigned char>(held[o + k])) == kKeyword[k]) ++k;
            if (k == kKeyword.size()) return static_cast<std::int64_t>(o);
        }
        return -1;
    }
    constexpr std::int64_t kChunk = 64 * 1024;
    // Sized to the file when it is small: zeroing a whole chunk dominated small documents.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(kChunk, length)) + kKeyword.size());
    std::int64_t end = length - 9;  // one past the last window start
    while (end > 0) {
        const std::int64_t start = std::max<std::int64_t>(0, end - kChunk);
        const std::int64_t got = source_->ReadAt(start, buffer.data(), end - start + 8);
        for (std::int64_t o = end - 1; o >= start; --o) {
            if (o - start + 9 > got) continue;
            const char* p = buffer.data() + (o - start);
            std::size_t k = 0;
            while (k < kKeyword.size() && Lower(static_cast<unsigned char>(p[k])) == kKeyword[k]) ++k;
            if (k == kKeyword.size()) return o;
        }
        end = start;
        PDFYield();
    }
    return -1;
}

bool PDFEditor::BuildXRef(std::int64_t offset) {
    PDFXRefReader reader(*source_);
    const bool ok = reader.Read(offset);
    objectCount = reader.ObjectCount();
    originalObjectCount = objectCount;
    lowestOffset = reader.LowestOffset();
    xrefoffset = std::move(reader.Offsets());
    xrefoffset.resize(static_cast<std::size_t>(objectCount) + 1);
    updateFlag.assign(static_cast<std::size_t>(objectCount) + 1, false);
    readBackDone.clear();
    const PDFTrailerValues& trailer = reader.Trailer();
    rootObjID = trailer.rootObjID;
    infoObjID = trailer.infoObjID;
    infoDict = trailer.infoDict;
    fileIDArray = trailer.fileIDArray;
    encryptDict = trailer.encryptDict;
    encryptObjID = trailer.encryptObjID;
    encrypted = trailer.encrypted;
    trailerEntries = trailer.otherEntries;
    // Numbers up to /Size - 1 are the document's, with an object or not; a /Size past the
    // format's limit is damaged and says nothing.
    highestReference_ = trailer.size - 1 <= PDFXRefReader::kMaxObjectNumber
                            ? static_cast<int>(std::max<std::int64_t>(trailer.size - 1, 0))
                            : 0;
    if (!ok) openFailure = reader.Failure();
    return ok;
}

void PDFEditor::ComputeEndOffsets() {
    // Each object ends where the nearest object after it begins, or at the end of the file: the
    // objects sorted by offset, each ends at the next greater offset. Objects sharing an offset
    // do not end each other; offsets past the end of the file end nothing.
    const std::int64_t length = source_->Length();
    sourceLength_ = length;
    objectRoom_.assign(xrefoffset.size(), 0);
    farEnds_.clear();
    std::int64_t end = length;
    bool pending = false;
    std::int64_t pendingOffset = 0;
    std::size_t visited = 0;
    // Called from the greatest offset down. An offset ends the objects before it once all the
    // objects at that offset have been given their end.
    auto visit = [&](std::int64_t offset, int number) {
        if (pending && pendingOffset != offset && pendingOffset < length) end = pendingOffset;
        const std::int64_t room = end - offset;
        objectRoom_[static_cast<std::size_t>(number)] =
            room <= 0 ? 0 : room >= kFarRoom ? kFarRoom : static_cast<std::uint32_t>(room);
        if (room >= kFarRoom && end != length) farEnds_[number] = end;
        pending = true;
        pendingOffset = offset;
        if ((++visited & 0xFFFF) == 0) PDFYield();
    };
    // Writers mostly number their objects in file order; then the table itself is the order, and
    // neither a sorted copy nor a sort is needed.
    bool inFileOrder = true;
    std::int64_t previous = 0;
    for (std::size_t i = 1; i < xrefoffset.size() && inFileOrder; ++i) {
        if (xrefoffset[i] <= 0) continue;
        inFileOrder = xrefoffset[i] >= previous;
        previous = xrefoffset[i];
    }
    if (inFileOrder) {
        for (std::size_t i = xrefoffset.size(); i-- > 1;)
            if (xrefoffset[i] > 0) visit(xrefoffset[i], static_cast<int>(i));
    } else {
        std::vector<std::pair<std::int64_t, int>> byOffset;
        // Free and absent numbers (offset 0) are left out: a sparse table claiming millions of
        // numbers then costs no sort of them.
        for (std::size_t i = 1; i < xrefoffset.size(); ++i)
            if (xrefoffset[i] > 0) byOffset.emplace_back(xrefoffset[i], static_cast<int>(i));
        std::sort(byOffset.begin(), byOffset.end());
        PDFYield();
        for (std::size_t k = byOffset.size(); k-- > 0;) visit(byOffset[k].first, byOffset[k].second);
    }
    if (pending && pendingOffset < length) end = pendingOffset;
    // Free and absent numbers all end at the first object.
    freeEnd_ = end;
}

std::int64_t PDFEditor::FarEnd(int n) const {
    const auto it = farEnds_.find(n);
    return it == farEnds_.end() ? sourceLength_ : it->second;
}

bool PDFEditor::MayRead(int n) const {
    return reading_.size() < kMaxReadDepth && std::find(reading_.begin(), reading_.end(), n) == reading_.end();
}

PDFObjectScanner& PDFEditor::ScannerAt(std::size_t depth) {
    while (scanners_.size() <= depth) {
        scanners_.push_back(std::make_unique<PDFObjectScanner>(*source_, [this](int m) {
            ++fetches_;
            return LengthObjectText(m);
        }));
    }
    return *scanners_[depth];
}

bool PDFEditor::SourceSpan(int n, std::int64_t& offset, std::int64_t& end) const {
    offset = xrefoffset[static_cast<std::size_t>(n)];
    if (offset <= 0 || !source_) return false;
    end = static_cast<std::size_t>(n) < objectRoom_.size() ? EndAfter(n, offset) : 0;
    if (end < offset) end = xrefstart;
    return end - offset > 0;
}

bool PDFEditor::ParallelMeasureItem(int n, PDFParallelMeasure::Item& item) const {
    item.number = n;
    item.generation = xrefoffset.Generation(static_cast<std::size_t>(n));
    std::int64_t end = 0;
    // Objects read from the edits, or read before, gain nothing from a measure.
    if (n < 1 || n > objectCount || updateFlag[static_cast<std::size_t>(n)] || KnownExtent(n) ||
        !SourceSpan(n, item.offset, end)) {
        item.span = 0;
        return false;
    }
    item.span = end - item.offset;
    return true;
}

bool PDFEditor::TakeParallelMeasure(int n, const PDFParallelMeasure::Item& item) {
    // The read it stands for would be made at the top (no other object being read), from a
    // source that has not failed since: it would find this extent and keep it.
    if (!item.settled || item.number != n || !reading_.empty() || !source_ || source_->ReadFailed() ||
        updateFlag[static_cast<std::size_t>(n)])
        return false;
    KeepExtent(n, item.extent);
    return true;
}

PDFEditor::SourceObject PDFEditor::MeasureSourceObject(int n) {
    SourceObject found;
    std::int64_t end = 0;
    if (!SourceSpan(n, found.offset, end)) return found;
    if (!MayRead(n)) return found;
    const std::size_t depth = reading_.size();
    PDFObjectScanner* scanner = &ScannerAt(depth);
    reading_.push_back(n);
    const std::uint64_t fetchesBefore = fetches_;
    found.extent = scanner->Measure(found.offset, end - found.offset, n, xrefoffset.Generation(static_cast<std::size_t>(n)));
    if (found.extent.length > 0) {
        found.scanner = scanner;
        if (fetches_ == fetchesBefore && !source_->ReadFailed()) KeepExtent(n, found.extent);
    } else {
        EndMeasure(n);
    }
    return found;
}

std::optional<PDFObjectScanner::Extent> PDFEditor::KnownExtent(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) >= knownExtents_.size()) return std::nullopt;
    const std::uint32_t known = knownExtents_[static_cast<std::size_t>(n)];
    if (known == 0) return std::nullopt;
    PDFObjectScanner::Extent extent;
    extent.length = known >> 1;
    extent.appendLineEnd = (known & 1) != 0;
    return extent;
}

void PDFEditor::KeepExtent(int n, const PDFObjectScanner::Extent& extent) {
    // Only the usual case is kept: generation 0 (the writer needs the generation) and a length
    // that fits; any other object is measured again when read again.
    if (extent.generation != 0 || extent.damaged || extent.length <= 0 || extent.length >= (std::int64_t{1} << 31)) return;
    if (knownExtents_.empty()) {
        // Every object takes more than eight bytes of the file: numbers past the file's length
        // over eight (a small file naming a huge number) are not kept rather than given a table.
        const std::int64_t plausible = source_ ? source_->Length() / 8 : 0;
        knownExtents_.assign(static_cast<std::size_t>(std::clamp<std::int64_t>(objectCount, 0, plausible)) + 1, 0);
    }
    if (static_cast<std::size_t>(n) >= knownExtents_.size()) return;
    knownExtents_[static_cast<std::size_t>(n)] =
        (static_cast<std::uint32_t>(extent.length) << 1) | (extent.appendLineEnd ? 1u : 0u);
}

fw::String PDFEditor::LengthObjectText(int n) {
    // Streams that share a length object (every stream of a file naming one large object, say)
    // would read it whole once each: its beginning is read once and kept instead, which holds
    // the value whenever it is a number written after the header, as lengths are.
    constexpr std::int64_t kPrefix = 256;
    constexpr std::size_t kLookAhead = 4;
    if (!fileOK || n < 1 || n > objectCount || updateFlag[static_cast<std::size_t>(n)]) return GetObject(n);
    if (const auto it = lengthObjects_.find(n); it != lengthObjects_.end()) return it->second;
    const std::int64_t offset = xrefoffset[static_cast<std::size_t>(n)];
    const std::int64_t end = EndOffset(n);
    if (offset <= 0 || end - offset <= 0 || !source_) return GetObject(n);
    const std::int64_t want = std::min(kPrefix, end - offset);
    fw::String prefix(static_cast<std::size_t>(want), '\0');
    prefix.resize(static_cast<std::size_t>(source_->ReadAt(offset, prefix.data(), want)));
    std::int64_t headerEnd = 0;
    if (PDFObjectScanner::HeaderGeneration(prefix, n, &headerEnd) != xrefoffset.Generation(static_cast<std::size_t>(n)))
        return GetObject(n);
    const PDFLexer::Span value = PDFLexer::ScanValue(prefix, static_cast<std::size_t>(headerEnd));
    const bool whole = want == end - offset;
    if (!whole && value.next + kLookAhead > prefix.size()) return GetObject(n);
    if (!whole) prefix.resize(value.next + kLookAhead);
    return lengthObjects_.emplace(n, std::move(prefix)).first->second;
}

void PDFEditor::EndMeasure(int n) {
    if (!reading_.empty() && reading_.back() == n) reading_.pop_back();
}

std::string_view PDFEditor::ReadObject(int n, fw::String& storage, bool& lineEnd) {
    lineEnd = false;
    if (!fileOK || n < 1 || n > objectCount) return {};
    if (updateFlag[static_cast<std::size_t>(n)]) return updatedObjs.Find(n).value_or(std::string_view());
    if (const auto known = KnownExtent(n); known && source_ && MayRead(n)) {
        // Measured before: the bytes are read without walking them again. A small object comes
        // through the scanner's buffer, which reads ahead when the reads follow the file.
        const std::int64_t offset = xrefoffset[static_cast<std::size_t>(n)];
        if (known->length <= static_cast<std::int64_t>(PDFObjectScanner::kDefaultInitialWindow)) {
            if (const auto held = ScannerAt(reading_.size()).ReadSpan(offset, known->length)) {
                lineEnd = known->appendLineEnd;
                return *held;
            }
        } else {
            storage.resize(static_cast<std::size_t>(known->length));
            const std::int64_t got = source_->ReadAt(offset, storage.data(), known->length);
            if (got == known->length) {
                lineEnd = known->appendLineEnd;
                return storage;
            }
        }
        // The source no longer holds those bytes: measured again, which tells what is left.
    }
    const SourceObject found = MeasureSourceObject(n);
    if (!found.scanner) return {};
    const std::int64_t length = found.extent.length;
    lineEnd = found.extent.appendLineEnd;
    std::string_view text;
    if (const auto held = found.scanner->Held(length)) {
        text = *held;
    } else {
        storage.resize(static_cast<std::size_t>(length));
        storage.resize(static_cast<std::size_t>(source_->ReadAt(found.offset, storage.data(), length)));
        text = storage;
    }
    EndMeasure(n);
    return text;
}

PDFEditor::SourceText PDFEditor::KnownSourceText(int n) const {
    // ReadObject's own quick path, as it would take it now.
    if (!fileOK || n < 1 || n > objectCount || updateFlag[static_cast<std::size_t>(n)] || !source_ || !MayRead(n))
        return {};
    const auto known = KnownExtent(n);
    if (!known) return {};
    return {xrefoffset[static_cast<std::size_t>(n)], known->length, known->appendLineEnd};
}

void PDFEditor::ReadSourceTexts(std::span<const SourceText> where, std::span<fw::String* const> texts) const {
    // One read for all when the objects lie close together (a page and its content stream, one
    // after the other), else one each.
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::int64_t wanted = 0;
    for (const SourceText& object : where) {
        if (object.length <= 0) continue;
        first = wanted == 0 ? object.offset : std::min(first, object.offset);
        end = std::max(end, object.offset + object.length);
        wanted += object.length;
    }
    constexpr std::int64_t kCloseEnough = 1 << 16;
    // Not zeroed, as every byte used is read first; the thread keeps a buffer of the usual size
    // from call to call (nothing here lets another fiber of the thread run), and a larger one
    // only for the call.
    constexpr std::int64_t kKept = 1 << 20;
    thread_local std::unique_ptr<char[]> kept;
    std::unique_ptr<char[]> once;
    std::string_view span;
    const bool together = source_ && wanted > 0 && end - first <= 4 * wanted + kCloseEnough;
    if (together) {
        const std::int64_t length = end - first;
        char* buffer = nullptr;
        if (length > kKept) {
            once.reset(new char[static_cast<std::size_t>(length)]);
            buffer = once.get();
        } else {
            if (!kept) kept.reset(new char[static_cast<std::size_t>(kKept)]);
            buffer = kept.get();
        }
        const std::int64_t got = source_->ReadShared(first, buffer, length);
        span = std::string_view(buffer, static_cast<std::size_t>(std::max<std::int64_t>(0, got)));
    }
    for (std::size_t i = 0; i < where.size(); ++i) {
        const SourceText& object = where[i];
        fw::String& text = *texts[i];
        text.clear();
        if (object.length <= 0 || !source_) continue;
        if (together) {
            const auto at = static_cast<std::size_t>(object.offset - first);
            if (at + static_cast<std::size_t>(object.length) > span.size()) continue;
            text.append(span.substr(at, static_cast<std::size_t>(object.length)));
        } else {
            text.resize(static_cast<std::size_t>(object.length));
            if (source_->ReadShared(object.offset, text.data(), object.length) != object.length) {
                text.clear();
                continue;
            }
        }
        if (object.lineEnd) text += "\r\n";
    }
}

fw::String PDFEditor::GetObject(int n) {
    fw::String storage;
    bool lineEnd = false;
    const std::string_view text = ReadObject(n, storage, lineEnd);
    if (text.data() == storage.data() && !storage.empty()) {
        if (lineEnd) storage += "\r\n";
        return storage;
    }
    fw::String result;
    result.reserve(text.size() + 2);
    result.assign(text);
    if (lineEnd) result += "\r\n";
    return result;
}

int PDFEditor::GenerationOf(int n) {
    if (!fileOK || n < 1 || n > objectCount) return 0;
    if (updateFlag[static_cast<std::size_t>(n)]) {
        const auto text = updatedObjs.Find(n);
        return text ? PDFWriter::HeaderGeneration(*text) : 0;
    }
    // Only extents of generation 0 are kept: an object measured before (every page, when the
    // page list was built) needs no read.
    if (KnownExtent(n)) return 0;
    const SourceObject found = MeasureSourceObject(n);
    if (!found.scanner) return 0;
    EndMeasure(n);
    return found.extent.generation;
}

bool PDFEditor::UpdateObject(int n, std::string_view text) {
    if (n < 1 || n > objectCount) return false;
    if (!lengthObjects_.empty()) lengthObjects_.erase(n);
    const bool endsInCR = !text.empty() && text.back() == '\r';
    // Not stored (the spill file could not be written): the earlier text stands.
    if (!updatedObjs.Put(n, {text, endsInCR ? std::string_view() : std::string_view("\r")})) return false;
    updateFlag[static_cast<std::size_t>(n)] = true;
    NoteReadBack(n, ReadBack::Pending);
    return true;
}

bool PDFEditor::UpdateObject(int n, const PDFObjectStore::Adopted& texts, std::size_t offset, std::size_t length,
                             ReadBack readBack) {
    if (n < 1 || n > objectCount) return false;
    if (!lengthObjects_.empty()) lengthObjects_.erase(n);
    if (!updatedObjs.PutAdopted(n, texts, offset, length)) return false;
    updateFlag[static_cast<std::size_t>(n)] = true;
    NoteReadBack(n, readBack);
    return true;
}

void PDFEditor::NoteReadBack(int n, ReadBack readBack) {
    const auto at = static_cast<std::size_t>(n);
    if (readBack == ReadBack::Pending) {
        if (at < readBackDone.size()) readBackDone[at] = false;
        return;
    }
    if (at >= readBackDone.size()) readBackDone.resize(updateFlag.size(), false);
    readBackDone[at] = true;
}

bool PDFEditor::RemoveObject(int n) {
    if (n < 1 || n > objectCount) return false;
    if (!lengthObjects_.empty()) lengthObjects_.erase(n);
    // An empty text: the writer writes no object for it, so the table lists the number as free.
    if (!updatedObjs.Put(n, {})) return false;
    updateFlag[static_cast<std::size_t>(n)] = true;
    NoteReadBack(n, ReadBack::Pending);
    return true;
}

void PDFEditor::ScanReferences() {
    // The information dictionary's users are told by the same sweep, for the step that edits it.
    SweepSource(infoObjID);
}

void PDFEditor::NoteReferencesInSource(std::optional<int> highest) {
    referencesScanned_ = true;
    // The job's own edits name only objects the source names or that the job added: the source's
    // bytes hold every number to keep clear of. A source that cannot be read whole leaves them
    // unknown, and no new object is numbered.
    newNumbersAfter_ = highest ? std::max(highestReference_, *highest) : PDFXRefReader::kMaxObjectNumber;
    sourceSwept_ = highest.has_value();
}

int PDFEditor::AddObject(std::string_view body) {
    if (!referencesScanned_) ScanReferences();
    // The file format numbers objects up to this; a higher one would make a file nobody reads.
    const int after = std::max(objectCount, newNumbersAfter_);
    noNumberFree = after >= PDFXRefReader::kMaxObjectNumber && sourceSwept_;
    numbersUnknown = !sourceSwept_;
    if (after >= PDFXRefReader::kMaxObjectNumber) return 0;
    const int n = after + 1;
    const fw::String number = fw::Str(n);
    const bool endsInCR = !body.empty() && body.back() == '\r';
    if (!updatedObjs.Put(n, {number, " 0 obj\r", body, endsInCR ? std::string_view() : std::string_view("\r"), "endobj\r"}))
        return 0;
    objectCount = n;
    // Sized by number, not appended to: a document that never opened has no tables yet.
    updateFlag.resize(static_cast<std::size_t>(n) + 1, false);
    updateFlag[static_cast<std::size_t>(n)] = true;
    xrefoffset.resize(static_cast<std::size_t>(n) + 1);
    return n;
}

bool PDFEditor::WritePDFTo(fw::BinaryStream& out, PDFProgressSink* bar) {
    damagedObject = 0;
    readBackProblem.clear();
    if (!fileOK) return false;
    PDFWriter writer(*this);
    return writer.Write(out, bar);
}

bool PDFEditor::WritePDF(const fw::Ref<fw::FolderItem>& destination, PDFProgressSink* bar,
                         fw::BinaryStream::BeforeCommit beforeCommit) {
    damagedObject = 0;
    readBackProblem.clear();
    writeErrorCode = 0;
    // A closed document reads every object as empty: writing it would give an empty shell.
    if (!fileOK) return false;
    const bool inPlace = !destination;
    const fw::Ref<fw::FolderItem> target = inPlace ? thePDF : destination;
    if (!target) return false;
    // The new file replaces the target only when it is complete (written beside it, then renamed
    // over it), so a failed write leaves the old file, and writing in place never loses the
    // source: this document goes on reading the source's bytes through its open stream.
    fw::Ref<fw::BinaryStream> out = target->CreateBinaryFile("application/pdf");
    if (!out) {
        writeErrorCode = target->LastErrorCode();
        return false;
    }
    if (beforeCommit) out->SetBeforeCommit(std::move(beforeCommit));
    PDFWriter writer(*this);
    // A refused write (the table points at other bytes than an object's, or what it wrote anew
    // does not read back) leaves the stream without error: it is discarded, so that the new file
    // replaces nothing.
    bool closed = false;
    if (writer.Write(*out, bar)) closed = out->Close();
    else out->Discard();
    // A stream that fails to close has put nothing in place; whatever stands at the target now
    // is someone else's file.
    if (!closed) {
        writeErrorCode = out->ErrorCode();
        return false;
    }
    if (inPlace) AdoptWrittenFile(writer.NewOffsets(), writer.TableOffset());
    return true;
}

void PDFEditor::AdoptWrittenFile(const PDFOffsetTable& newOffsets, std::int64_t tableOffset) {
    ++sourceRevision_;
    if (bstream) bstream->Close();
    scanners_.clear();
    knownExtents_.clear();
    fw::Ref<fw::BinaryStream> reopened = thePDF->OpenAsBinaryFile(false);
    if (!reopened) {
        bstream = nullptr;
        source_.reset();
        fileOK = false;
        return;
    }
    bstream = std::move(reopened);
    source_ = std::make_unique<PDFSource>(bstream);
    lengthObjects_.clear();
    for (int n = 1; n <= objectCount && static_cast<std::size_t>(n) < newOffsets.size(); ++n)
        xrefoffset.Set(static_cast<std::size_t>(n), newOffsets[static_cast<std::size_t>(n)]);
    xrefstart = tableOffset;
    originalObjectCount = objectCount;
    lowestOffset = static_cast<std::int64_t>(PDFheader.size());
    ComputeEndOffsets();
}

void PDFEditor::ClosePDF() {
    if (!fileOK) return;
    ++sourceRevision_;
    if (bstream) bstream->Close();
    fileOK = false;
    // A closed document is never written: its edits, and the spill file, go now.
    updatedObjs.Clear();
    readBackDone.clear();
}

fw::String PDFEditor::GetObjectType(int n) {
    if (!fileOK || n < 1 || n > objectCount) return {};
    const fw::String text = GetObject(n);
    if (text.empty()) return {};
    PDFResolver values(this);
    fw::String held;
    const PDFResolver::Value type = values.Get(text, "/Type", held);
    return values.Name(type) == PDFResolver::Status::Found ? fw::String(type.raw) : fw::String();
}

bool PDFEditor::IsPageObject(int n) {
    if (n < 1 || n > objectCount) return false;
    return PDFLexer::KeywordEquals(GetObjectType(n), "/Page");
}

std::uint8_t PDFEditor::PageTreeKind(std::string_view text, std::int64_t plainHeaderEnd) {
    // The plain reading, where it answers, finds what the dictionary walk finds: it settles the
    // usual page and node, and only the rest is read by the walk. Opening asks this of every page:
    // the quick search answers for most of them.
    std::optional<std::string_view> plainType = PDFPlainDictionary::QuickValueSpan(
        text, "/Type", PDFPlainDictionary::Machine::Widest, static_cast<std::size_t>(plainHeaderEnd));
    if (!plainType) plainType = PDFPlainDictionary::ValueSpan(text, "/Type");
    const std::string_view type = plainType ? *plainType : ValueSpan(text, "/Type");
    if (PDFLexer::KeywordEquals(type, "/Page")) return static_cast<std::uint8_t>(NodeKind::Page);
    if (PDFLexer::KeywordEquals(type, "/Pages")) return static_cast<std::uint8_t>(NodeKind::Pages);
    // Digits may begin a reference ("/Type 12 0 R"): the walk follows it.
    if (!type.empty() && type[0] >= '0' && type[0] <= '9') return static_cast<std::uint8_t>(NodeKind::Indirect);
    return static_cast<std::uint8_t>(NodeKind::Other);
}

void PDFEditor::BuildPageList(int n) {
    // Depth-first in /Kids order, one pass per page the node counts. The walk keeps its own
    // stack, so a deep tree cannot exhaust a thread's stack. A page listed several times counts
    // each time, as other readers count it; an intermediate node is entered once, so a node that
    // lists itself or an ancestor among its kids cannot make it loop, nor a shared one multiply.
    // A node's kids are read from its array a window at a time; a window of many is measured and
    // classified on the worker pool first, and the walk takes those answers instead of reading
    // the objects itself (the walk decides everything else: nodes, repeats, odd objects).
    // Values given by reference (/Type, /Count, /Kids) are followed as every reader follows them
    // (PDFResolver); the first thing the walk cannot take is told in pageTreeProblem.
    struct Node {
        fw::String kids;
        int position;
        std::int64_t passes;
        int number;                                      // the node's object
        std::vector<int> ahead;                        // the next kids, in order
        std::vector<PDFParallelMeasure::Item> readings;  // theirs when measured together
        const PDFSource* measuredIn = nullptr;           // the source they were measured in
        std::size_t next = 0;
    };
    std::vector<Node> stack;
    // By number: one bit a node, where a set of them cost an allocation for every page.
    std::vector<bool> entered(static_cast<std::size_t>(std::max(objectCount, 0)) + 1, false);
    fw::String storage;
    PDFResolver values(this);
    pageTreeProblem.clear();
    // The first thing the walk cannot take, in words; out of the walk's way, as it seldom speaks.
    // `detail`: the object's text (Other), the value shown (NotReference) or the reader's reason.
    enum class Left { NoObject, Unreadable, Loop, Twice, Other, NoKids, Count, NotReference };
    const auto leftOut = [&](Left why, int node, int parent, std::string_view detail) __attribute__((noinline, cold)) {
        if (!pageTreeProblem.empty()) return;
        // "object 3, a kid of object 2," or "the catalog's /Pages, object 2,": where the walk met it.
        const fw::String named = parent > 0 ? "object " + fw::Str(node) + ", a kid of object " + fw::Str(parent) + ","
                                            : "the catalog's /Pages, object " + fw::Str(node) + ",";
        const fw::String object = "object " + fw::Str(node);
        switch (why) {
        case Left::NoObject: pageTreeProblem = named + " does not exist"; break;
        case Left::Unreadable: pageTreeProblem = named + " is missing or cannot be read"; break;
        case Left::Loop: pageTreeProblem = named + " is that node itself or a node above it (a loop)"; break;
        case Left::Twice: pageTreeProblem = named + " is listed in the page tree a second time"; break;
        case Left::Other: {
            // Its /Type, read again for the words.
            const fw::String owned(detail);  // reading a /Type's object ends the view
            fw::String held;
            const PDFResolver::Value type = values.Get(owned, "/Type", held);
            switch (values.Name(type)) {
            case PDFResolver::Status::Found:
                pageTreeProblem = named + " has /Type " + PDFResolver::Shown(type.raw) + ", neither /Page nor /Pages";
                break;
            case PDFResolver::Status::Absent: pageTreeProblem = named + " has no /Type"; break;
            default: pageTreeProblem = named + " has a /Type that cannot be read: " + values.Problem(); break;
            }
            break;
        }
        case Left::NoKids:
            pageTreeProblem = object + (detail.empty() ? fw::String(" has no /Kids array")
                                                       : "'s /Kids cannot be read: " + fw::String(detail));
            break;
        case Left::Count: pageTreeProblem = object + "'s /Count cannot be read: " + fw::String(detail); break;
        case Left::NotReference:
            pageTreeProblem = "a kid of " + object + " is not a reference: " + PDFResolver::Shown(detail);
            break;
        }
    };
    auto visit = [&](int node, const PDFParallelMeasure::Item* reading, int parent) {
        // Numbers outside the table read as no object.
        if (node < 1 || node > objectCount) {
            leftOut(Left::NoObject, node, parent, {});
            return;
        }
        if (reading && TakeParallelMeasure(node, *reading)) {
            const auto kind = static_cast<NodeKind>(reading->mark);
            if (kind == NodeKind::Page) {
                if (pagelist[0] == 0) pagelist[0] = node;
                else pagelist.push_back(node);
                return;
            }
            if (kind == NodeKind::Other && !pageTreeProblem.empty()) return;
            // Anything else is read below, through the extent just kept: a node for its kids, the
            // rest to follow its /Type or to tell why it is left out.
        }
        bool lineEnd = false;
        // A view of the object's bytes, valid until the next read: looked at, never kept.
        std::string_view text = ReadObject(node, storage, lineEnd);
        if (text.empty()) {
            leftOut(Left::Unreadable, node, parent, {});
            return;
        }
        auto kind = static_cast<NodeKind>(PageTreeKind(text));
        fw::String owned;
        if (kind == NodeKind::Indirect) {
            owned.assign(text);  // following the /Type reads another object, which ends the view
            text = owned;
            fw::String held;
            const PDFResolver::Value type = values.Get(text, "/Type", held);
            kind = values.Name(type) != PDFResolver::Status::Found     ? NodeKind::Other
                   : PDFLexer::KeywordEquals(type.raw, "/Page")  ? NodeKind::Page
                   : PDFLexer::KeywordEquals(type.raw, "/Pages") ? NodeKind::Pages
                                                                 : NodeKind::Other;
        }
        if (kind == NodeKind::Page) {
            if (pagelist[0] == 0) pagelist[0] = node;
            else pagelist.push_back(node);
        } else if (kind == NodeKind::Pages) {
            if (entered[static_cast<std::size_t>(node)]) {
                const bool loop =
                    std::any_of(stack.begin(), stack.end(), [node](const Node& above) { return above.number == node; });
                leftOut(loop ? Left::Loop : Left::Twice, node, parent, {});
                return;
            }
            entered[static_cast<std::size_t>(node)] = true;
            // The count where it stands; one given by reference is followed once the kids are read
            // (reading another object ends the view), from its reference as written.
            const std::size_t countAt = PDFValueReader::AfterKey(text, "/Count");
            PDFResolver inPlace;
            fw::String held;
            const PDFResolver::Value count = inPlace.EntryAt(text, countAt, held);
            const bool countByReference = count.status == PDFResolver::Status::NeedsDocument;
            const fw::String countReference(countByReference ? PDFResolver::EntryText(text, countAt) : std::string_view());
            std::int64_t passes = 0;
            if (!countByReference && inPlace.Integer(count, passes) == PDFResolver::Status::Broken)
                leftOut(Left::Count, node, parent, inPlace.Problem());
            fw::String problem;
            fw::String kids = KidsArray(text, values, problem);  // reads further objects: `text` is not used after it
            if (kids.empty()) {
                leftOut(Left::NoKids, node, parent, problem);
                return;
            }
            if (countByReference &&
                values.Integer(values.ValueAt(countReference, 0, held), passes) == PDFResolver::Status::Broken)
                leftOut(Left::Count, node, parent, values.Problem());
            stack.push_back({std::move(kids), 2, passes, node, {}, {}, nullptr, 0});
        } else {
            leftOut(Left::Other, node, parent, text);
        }
    };
    // The node's next kids from its array, as many passes as it has left and kKidsAhead at most.
    auto readAhead = [&](Node& top) {
        top.ahead.clear();
        top.readings.clear();
        top.next = 0;
        while (top.passes > 0 && top.ahead.size() < kKidsAhead) {
            --top.passes;
            const int before = top.position;
            int kid = PlainReference(top.kids, top.position);
            if (kid < 0) kid = PDFValueReader::GetIndirectRef(top.position, top.kids, PDFLexer::Advance::Past);
            // A pass that finds no reference leaves the position where it was, so every later
            // pass would find none either.
            if (kid <= 0 && top.position == before) {
                top.passes = 0;
                // The array's end is no kid; anything else that stands there is one the walk cannot take.
                const std::size_t at = static_cast<std::size_t>(std::max(before, 1)) - 1;
                const PDFLexer::Span item = PDFLexer::ScanValue(top.kids, at);
                if (item.kind != PDFLexer::Kind::End && item.kind != PDFLexer::Kind::Closer)
                    leftOut(Left::NotReference, top.number, 0,
                            std::string_view(top.kids).substr(item.start, item.end - item.start));
            }
            PDFYield();
            if (kid > 0) top.ahead.push_back(kid);
        }
        if (!PDFParallelMeasure::Worthwhile(top.ahead.size()) || !fileOK || !source_ || source_->ReadFailed()) return;
        top.readings.resize(top.ahead.size());
        std::size_t worth = 0;
        for (std::size_t i = 0; i < top.ahead.size(); ++i)
            if (ParallelMeasureItem(top.ahead[i], top.readings[i])) ++worth;
        if (!PDFParallelMeasure::Worthwhile(worth)) {
            top.readings.clear();
            return;
        }
        PDFParallelMeasure::Run(*source_, top.readings, [](PDFParallelMeasure::Item& item, std::string_view text) {
            item.mark = PageTreeKind(text, item.extent.plainHeaderEnd);
        });
        top.measuredIn = source_.get();
    };
    visit(n, nullptr, 0);
    while (!stack.empty()) {
        Node& top = stack.back();
        if (top.next == top.ahead.size()) {
            readAhead(top);
            if (top.ahead.empty()) {
                stack.pop_back();
                continue;
            }
        }
        const std::size_t at = top.next++;
        const int kid = top.ahead[at];
        const int parent = top.number;
        // Answers from a source since replaced (the document written in place meanwhile) are not taken.
        const PDFParallelMeasure::Item* reading =
            top.readings.empty() || top.measuredIn != source_.get() ? nullptr : &top.readings[at];
        // May grow the stack: `top` is not used after this, and `reading` only before any push.
        visit(kid, reading, parent);
    }
    // The list lives as long as the document: the room its growth left over is given back.
    if (pagelist.capacity() - pagelist.size() > 4096) pagelist.shrink_to_fit();
    pageTreeNodes_ = std::move(entered);
}

fw::String PDFEditor::KidsArray(std::string_view node, PDFResolver& values, fw::String& problem) {
    // An array object named by reference is read through it, as other readers do.
    fw::String held;
    const PDFResolver::Value kids = values.Get(node, "/Kids", held);
    if (kids.Found() && kids.kind == PDFLexer::Kind::Array) return fw::String(kids.raw);
    // A value in place is read as the lexer gives it, whatever it is: references are read out of
    // a decoded string too.
    if (kids.Found() && kids.object == 0) return kids.Materialize();
    if (kids.status == PDFResolver::Status::Broken) problem = values.Problem();
    else if (kids.Found()) problem = (kids.object > 0 ? "object " + fw::Str(kids.object) + " holds " : fw::String()) +
                                     PDFResolver::Shown(kids.raw) + ", not an array";
    return {};
}

std::string_view PDFEditor::ValueSpan(std::string_view text, std::string_view key) {
    const std::size_t after = PDFValueReader::AfterKey(text, key);
    if (after == PDFDictEntries::npos) return {};
    return PDFLexer::ScanValue(text, after).Raw(text);
}

int PDFEditor::GetPageCount() const {
    return pagelist.empty() || pagelist[0] == 0 ? 0 : static_cast<int>(pagelist.size());
}

fw::String PDFEditor::GetDictValue(std::string_view text, std::string_view key) {
    return PDFValueReader::GetDictValue(text, key);
}

fw::String PDFEditor::GetDerefDictValue(std::string_view text, std::string_view key) {
    PDFResolver values(this);
    fw::String held;
    return values.Get(text, key, held).Materialize();
}

int PDFEditor::GetIndirectRef(int& position, std::string_view text, bool advance) {
    return PDFValueReader::GetIndirectRef(position, text, advance ? PDFLexer::Advance::Past : PDFLexer::Advance::Stay);
}

int PDFEditor::GetIndirectRefFromKey(std::string_view text, std::string_view key) {
    return PDFValueReader::GetIndirectRefFromKey(text, key);
}

fw::String PDFEditor::GetArrayValue(std::string_view arrayText, int index) {
    return PDFValueReader::GetArrayValue(arrayText, index);
}

fw::String PDFEditor::GetStream(std::string_view text, int& position, bool advance) {
    const std::int32_t length = PDFValueReader::IntValue(GetDerefDictValue(text, "/Length"));
    if (length <= 0) return {};
    const int q = PDFValueReader::StreamDataStart(text, position);
    fw::String data;
    if (q >= 1 && static_cast<std::size_t>(q) <= text.size())
        data.assign(text.substr(static_cast<std::size_t>(q) - 1, static_cast<std::size_t>(length)));
    if (advance) position = static_cast<int>(std::min<std::int64_t>(std::int64_t{q} + length, INT32_MAX));
    return data;
}

void PDFEditor::SkipStream(std::string_view text, int& position) {
    const std::int32_t length = PDFValueReader::IntValue(GetDerefDictValue(text, "/Length"));
    if (length <= 0) return;
    const int q = PDFValueReader::StreamDataStart(text, position);
    position = static_cast<int>(std::min<std::int64_t>(std::int64_t{q} + length, INT32_MAX));
}

bool PDFEditor::SetDictValue(fw::String& dict, std::string_view key, std::string_view value) {
    return PDFDictEditor::SetDictValue(dict, key, value);
}

bool PDFEditor::UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                   std::string_view value) {
    return PDFDictEditor::UpdateDictKeyValue(dict, oldKey, newKey, value);
}

bool PDFEditor::DeleteDictKey(fw::String& dict, std::string_view key) {
    return PDFDictEditor::DeleteDictKey(dict, key);
}

fw::String PDFEditor::MakePDFString(std::string_view text) { return PDFTextString::MakePDFString(text); }

fw::String PDFEditor::DecodePDFString(std::string_view token) { return PDFTextString::ToUTF8(token); }

}  // namespace quillark
