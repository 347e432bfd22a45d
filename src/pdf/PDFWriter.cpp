#include "pdf/PDFWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

#include "framework/files/BinaryStream.h"
#include "framework/runtime/WorkerPool.h"
#include "framework/text/Text.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFProgressSink.h"
#include "pdf/PDFEditedRun.h"
#include "pdf/PDFReadBack.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

constexpr std::size_t kSmallWrite = 16 * 1024;
constexpr std::size_t kFlushAt = 256 * 1024;
constexpr std::int64_t kCopyChunk = 1 << 20;
// A run of source bytes this long is written without waiting for the objects after it.
constexpr std::int64_t kLongRun = 4 * kCopyChunk;
constexpr std::int64_t kMaxTableOffset = 9999999999;  // ten digits
// Outputs from this long on get their room on disk at once: a small file would pay a system call
// or two for nothing.
constexpr std::int64_t kReserveFrom = 4 << 20;
// Object numbers measured together on the worker pool, a few hundred kilobytes of results at
// most. The first window is smaller, as the copy waits for it; each later one is twice the one
// before.
constexpr int kFirstMeasureWindow = 4096;
constexpr int kMaxMeasureWindow = 16384;
// Runs up to this long are read with the bytes after them, for the runs that follow.
constexpr std::int64_t kReadAheadBlock = 1 << 20;
// A run this far past the block's end still counts as going on through the file.
constexpr std::int64_t kSkippable = 64 * 1024;

void AppendNumber(fw::String& out, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

constexpr std::size_t kEntrySize = 20;
// A block stays below kSmallWrite, so that a small table joins the other bytes in large writes.
constexpr std::size_t kEntriesPerBlock = 512;
// Free numbers in a row from which on they are left out of the table rather than listed.
constexpr int kMinFreeRun = 8;
// Subsections from this many entries on are formatted on the worker pool, a window at a time,
// while the window before is written: a large document's table is millions of digits.
constexpr std::size_t kParallelTableFrom = 8192;
constexpr std::size_t kTableWindow = 16384;  // 320 KB of entries; two are held
constexpr std::size_t kTableGrain = 2048;

// Eight decimal digits of `value` (below 100000000), with leading zeros, as the eight bytes of a
// little-endian word: the digits of all four pairs are divided out at once, lane by lane, as the
// table has an entry for every object.
std::uint64_t EightDigits(std::uint32_t value) {
    const std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;  // each half / 100
    const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;  // each pair / 10
    const std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
    return digits + 0x3030303030303030ull;
}

void PutEightDigits(char* out, std::uint32_t value) {
    const std::uint64_t word = EightDigits(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &word, 8);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(word >> (8 * i));
    }
}

void PutFreeEntry(char* entry) { std::memcpy(entry, "0000000000 65535 f \r", kEntrySize); }

// The offset has at most ten digits (kMaxTableOffset), the generation at most five.
void PutInUseEntry(char* entry, std::uint64_t offset, unsigned generation) {
    const auto high = static_cast<unsigned>(offset / 100000000);
    entry[0] = static_cast<char>('0' + high / 10);
    entry[1] = static_cast<char>('0' + high % 10);
    PutEightDigits(entry + 2, static_cast<std::uint32_t>(offset % 100000000));
    if (generation == 0) {
        std::memcpy(entry + 10, " 00000 n \r", 10);
    } else {
        // " 000" and the last eight digits' end: the generation is below 100000.
        char digits[8];
        PutEightDigits(digits, generation);
        entry[10] = ' ';
        std::memcpy(entry + 11, digits + 3, 5);
        std::memcpy(entry + 16, " n \r", 4);
    }
}

}  // namespace

PDFWriter::PDFWriter(PDFEditor& document) : doc_(document) {}

fw::String PDFWriter::VersionLine(const PDFEditor& document) {
    int version = document.flag14 ? 14 : document.flag13 ? 13 : 12;
    version = std::max(version, document.sourceVersion);
    fw::String line = "%PDF-";
    line.push_back(static_cast<char>('0' + version / 10));
    line.push_back('.');
    line.push_back(static_cast<char>('0' + version % 10));
    return line;
}

int PDFWriter::HeaderGeneration(std::string_view text) {
    // Nearly every edited text begins as the program writes them: its digits, " 0 obj" and the
    // object's first token. Those are read without more ado; any other shape is read whole.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    if (i > 0 && n - i >= 6 && text.compare(i, 6, " 0 obj") == 0 &&
        (n - i == 6 || PDFLexer::EndsRegular(static_cast<unsigned char>(text[i + 6]))))
        return 0;
    const std::optional<PDFObjectHeader> header = PDFObjectHeader::Read(text);
    return !header || header->generation > 65535 ? 0 : static_cast<int>(header->generation);
}

void PDFWriter::Flush() {
    if (pending_.empty()) return;
    out_->Write(pending_);
    pending_.clear();
}

void PDFWriter::Append(std::string_view bytes) {
    if (bytes.size() < kSmallWrite) {
        pending_.append(bytes);
        if (pending_.size() >= kFlushAt) Flush();
    } else {
        Flush();
        out_->Write(bytes);
    }
}

void PDFWriter::Emit(std::string_view bytes) {
    WriteRun();
    written_ += static_cast<std::int64_t>(bytes.size());
    Append(bytes);
}

void PDFWriter::AppendSource(std::int64_t offset, std::int64_t length) {
    if (runLength_ > 0 && runStart_ + runLength_ == offset) {
        runLength_ += length;
    } else {
        WriteRun();
        runStart_ = offset;
        runLength_ = length;
    }
    written_ += length;
    // A long run is written as it grows, while the pool measures the objects ahead, rather than
    // all at the end with the pool idle.
    if (runLength_ >= kLongRun) WriteRun();
}

void PDFWriter::WriteRun() {
    if (runLength_ <= 0) return;
    const std::int64_t start = runStart_, length = runLength_;
    runLength_ = 0;
    PDFSource& source = *doc_.source_;
    // A short run was mostly just measured: its bytes are still in a scanner's buffer. A long
    // one is read again in large blocks, each written as it is (the system's file-to-file copy,
    // tried here, was slower than this on the files measured: the measures read the bytes anyway).
    for (const auto& scanner : doc_.scanners_) {
        if (const auto bytes = scanner->Cached(start, length)) {
            Append(*bytes);
            return;
        }
    }
    // Objects the pool measured were read by its threads, not the scanners: short runs are read
    // with those after them in one block.
    if (const auto bytes = ReadAheadBlock(start, length)) {
        Append(*bytes);
        return;
    }
    for (std::int64_t done = 0; done < length;) {
        const std::int64_t chunk = std::min(kCopyChunk, length - done);
        std::int64_t got = 0;
        if (chunk < static_cast<std::int64_t>(kSmallWrite)) {
            // Read straight into the pending buffer.
            const std::size_t at = pending_.size();
            pending_.resize(at + static_cast<std::size_t>(chunk));
            got = source.ReadAt(start + done, pending_.data() + at, chunk);
            pending_.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
            if (pending_.size() >= kFlushAt) Flush();
        } else {
            if (copyCapacity_ < chunk) {
                // Not zeroed: every byte used is read into it first.
                copyBuffer_.reset(new char[static_cast<std::size_t>(chunk)]);
                copyCapacity_ = chunk;
            }
            got = source.ReadAt(start + done, copyBuffer_.get(), chunk);
            if (got > 0) Append(std::string_view(copyBuffer_.get(), static_cast<std::size_t>(got)));
        }
        if (got <= 0) {
            runFailed_ = true;
            return;
        }
        done += got;
        PDFYield();
    }
}

std::optional<std::string_view> PDFWriter::ReadAheadBlock(std::int64_t start, std::int64_t length) {
    if (length > kReadAheadBlock / 2) return std::nullopt;
    if (start < blockStart_ || start + length > blockStart_ + blockLength_) {
        // Runs that go on through the file (past edited objects left out between them) are read
        // a block at a time; a run elsewhere reads only itself, as objects out of file order
        // would otherwise cost a block each.
        const bool onward = blockLength_ > 0 && start >= blockStart_ && start <= blockStart_ + blockLength_ + kSkippable;
        if (!block_) block_.reset(new char[static_cast<std::size_t>(kReadAheadBlock)]);  // not zeroed: read into first
        // Read without the source's failure record: a block that comes up short may still hold
        // this run, and what it lacks is read by the copy below, which records a failure as before.
        blockStart_ = start;
        blockLength_ = std::max<std::int64_t>(
            0, doc_.source_->ReadShared(start, block_.get(), onward ? kReadAheadBlock : length));
        if (blockLength_ < length) {
            blockLength_ = 0;
            return std::nullopt;
        }
    }
    return std::string_view(block_.get() + (start - blockStart_), static_cast<std::size_t>(length));
}

void PDFWriter::StartMeasure(int first, int size) {
    const int count = doc_.objectCount;
    nextFrom_ = first;
    nextEnd_ = static_cast<int>(std::min<std::int64_t>(std::int64_t{count} + 1, std::int64_t{first} + size));
    if (!doc_.fileOK || !doc_.source_ || doc_.source_->ReadFailed() || first > count) {
        next_.clear();
        return;
    }
    const int last = nextEnd_ - 1;
    // The items of the window taken last are made over, not made anew: every field the measure
    // reads is set here, and it sets the rest.
    next_.resize(static_cast<std::size_t>(last - first + 1));
    std::size_t worth = 0;
    PDFParallelMeasure::Item* item = next_.data();
    for (int n = first; n <= last; ++n, ++item) {
        // Items not measured below are not taken, whatever an earlier window left in them.
        item->settled = false;
        if (doc_.updateFlag[static_cast<std::size_t>(n)]) {
            // Written from the edits: no measure, as the editor's own item would say.
            item->number = n;
            item->span = 0;
        } else if (doc_.ParallelMeasureItem(n, *item)) {
            ++worth;
        }
    }
    // Kept, not cleared, when not worth measuring (every object measured before, as when objects
    // were added): its room is made over by the next window rather than zeroed again.
    if (!PDFParallelMeasure::Worthwhile(worth)) return;
    nextMeasure_ = PDFParallelMeasure::Start(*doc_.source_, next_);
}

void PDFWriter::TakeMeasure() {
    nextMeasure_.Finish();
    measured_.swap(next_);
    measuredFrom_ = nextFrom_;
    measuredEnd_ = nextEnd_;
}

bool PDFWriter::CopySourceObject(int n) {
    std::int64_t offset = doc_.xrefoffset[static_cast<std::size_t>(n)];
    PDFObjectScanner::Extent extent;
    const std::size_t ahead = static_cast<std::size_t>(n) - static_cast<std::size_t>(measuredFrom_);
    if (ahead < measured_.size() && measured_[ahead].settled && measured_[ahead].number == n && doc_.reading_.empty()) {
        // Measured on the pool, from the bytes the measure below would walk, at the top (no other
        // object being read), as that measure would have. Its extent is not kept: the copy reads
        // each object once, and a later read (the job closes the document instead) measures again.
        extent = measured_[ahead].extent;
    } else if (const auto known = doc_.KnownExtent(n); known && doc_.MayRead(n)) {
        // Measured when it was read: its bytes are copied as they were found then.
        extent = *known;
    } else {
        const PDFEditor::SourceObject found = doc_.MeasureSourceObject(n);
        if (!found.scanner) {
            // A free number has no bytes; an object in use always has some. Without them the
            // table leads elsewhere (or the source failed): refuse rather than lose the object.
            if (offset <= 0) return true;
            if (!doc_.source_->ReadFailed()) doc_.damagedObject = n;
            return false;
        }
        offset = found.offset;
        extent = found.extent;
        doc_.EndMeasure(n);
    }
    newOffsets_.Set(static_cast<std::size_t>(n), written_);
    generations_[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(extent.generation);
    // Objects that follow one another in the source are copied together, in one write.
    AppendSource(offset, extent.length);
    // The source shrank or failed while it was read: the object is not whole, nor maybe others.
    if (runFailed_ || doc_.source_->ReadFailed()) return false;
    if (extent.appendLineEnd) Emit("\r\n");
    return true;
}

int PDFWriter::GenerationOf(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) >= generations_.size()) return 0;
    return generations_[static_cast<std::size_t>(n)];
}

bool PDFWriter::Write(fw::BinaryStream& out, PDFProgressSink* bar) {
    out_ = &out;
    written_ = 0;
    pending_.clear();
    runLength_ = 0;
    runFailed_ = false;
    const int count = doc_.objectCount;
    newOffsets_.assign(static_cast<std::size_t>(count) + 1);
    generations_.assign(static_cast<std::size_t>(count) + 1, 0);

    // At most what the source and the edits hold, and a table entry an object: what is not
    // written is given back when the file is closed.
    const std::int64_t estimate = doc_.sourceLength_ + static_cast<std::int64_t>(doc_.updatedObjs.Bytes()) +
                                  static_cast<std::int64_t>(kEntrySize) * (std::int64_t{count} + 1) + 4096;
    if (estimate >= kReserveFrom) out.Reserve(estimate);
    // The pending bytes grow to a flush at most (and one small write past it): a small document's
    // whole output is gathered in one allocation, not in a string that doubles a dozen times.
    pending_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(estimate, kFlushAt + kSmallWrite)));
    if (!ReadBackEdits()) return false;
    WriteHeader();
    const bool objectsWritten = WriteObjects(bar);
    // Nothing is measured past the objects: a window still measured when the copy stopped early
    // is done with here, before the document may close its source.
    nextMeasure_.Finish();
    if (!objectsWritten) return false;
    tableOffset_ = written_;
    if (tableOffset_ > kMaxTableOffset) return false;
    WriteTable();
    if (!WriteTrailer()) return false;
    Flush();
    return !out.Error();
}

bool PDFWriter::ReadBackEdits() {
    // Those read back where they were made (the pages edited on the worker threads) are not read
    // again.
    PDFEditedRun run;
    const int count = doc_.objectCount;
    for (int from = 1; from <= count; from = run.End()) {
        // A spilled text that cannot be read back: refuse rather than leave the object out.
        if (!run.Take(doc_.updatedObjs, doc_.updateFlag, from, count, doc_.readBackDone)) return false;
        if (const PDFEditedRun::Object* object = run.ReadBack()) {
            doc_.readBackProblem = object->problem;
            return false;
        }
        PDFYield();
    }
    return true;
}

void PDFWriter::WriteHeader() {
    // A line end inside the producer text would end the comment early and put text where the
    // format expects objects.
    static constexpr std::string_view kMarks = "\r%\x81\x82\x83\x84";
    const fw::String& producer = doc_.ProducerName;
    fw::String header = VersionLine(doc_);
    header.reserve(header.size() + kMarks.size() + producer.size() + 1);
    header += kMarks;
    const std::size_t producerAt = header.size();
    header += producer;
    std::replace(header.begin() + static_cast<std::ptrdiff_t>(producerAt), header.end(), '\r', ' ');
    std::replace(header.begin() + static_cast<std::ptrdiff_t>(producerAt), header.end(), '\n', ' ');
    header += "\r";
    Emit(header);
    doc_.PDFheader = std::move(header);
}

bool PDFWriter::WriteObjects(PDFProgressSink* bar) {
    const int count = doc_.objectCount;
    const int start = bar ? bar->Value() : 0;
    const int maximum = bar ? bar->Maximum() : 0;
    measured_.clear();
    measuredFrom_ = 1;
    measuredEnd_ = 1;
    int window = kFirstMeasureWindow;
    blockLength_ = 0;
    const bool measureAhead = PDFParallelMeasure::Worthwhile(static_cast<std::size_t>(count));
    // A bar's value is set again only where it changes, when the formula's value is the exact
    // quotient's whole part (small values, as bars have: the floating-point division then rounds
    // no fraction up to the next whole number); else at every object.
    const std::int64_t range = std::int64_t{maximum} - start;
    const bool changesOnly = start >= 0 && range >= 0 && maximum <= (1 << 20);
    std::int64_t barAt = bar ? 1 : std::int64_t{count} + 1;
    for (int n = 1; n <= count; ++n) {
        // Each answer is checked against the document when its object comes (CopySourceObject).
        if (measureAhead && n == measuredEnd_) {
            if (n == 1) StartMeasure(n, window);
            TakeMeasure();
            window = std::min(2 * window, kMaxMeasureWindow);
            StartMeasure(measuredEnd_, window);
        }
        if (doc_.updateFlag[static_cast<std::size_t>(n)]) {
            const auto text = doc_.updatedObjs.Find(n);
            // A spilled text that cannot be read back: refuse rather than leave the object out.
            if (doc_.updatedObjs.ReadFailed()) return false;
            if (text && !text->empty()) {
                newOffsets_.Set(static_cast<std::size_t>(n), written_);
                generations_[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(HeaderGeneration(*text));
                Emit(*text);
            }
        } else if (doc_.fileOK && !CopySourceObject(n)) {
            // The table points at other bytes than the object's, or the source could not be read
            // whole: refuse, not corrupt.
            return false;
        }
        if (n >= barAt) {
            // Computed in 64 bits: the 32-bit product of the old formula wraps on large documents.
            const std::int64_t product = std::int64_t{n} * range;
            bar->SetValue(fw::ToInteger(start + static_cast<double>(product) / count));
            // The next number whose value differs: there the quotient's whole part grows.
            barAt = !changesOnly ? n + 1 : range == 0 ? count + 1 : ((product / count + 1) * count + range - 1) / range;
        }
        PDFYield();
        if (out_->Error()) return false;
    }
    WriteRun();
    return !runFailed_ && !out_->Error();
}

void PDFWriter::WriteTable() {
    const int count = doc_.objectCount;
    Emit("xref\r");
    // One subsection over every number, except that a long run of free numbers is left out
    // between subsections: a small file naming a very high number would otherwise get millions
    // of free entries.
    int first = 0;
    while (first <= count) {
        int last = first;  // the subsection runs to `last`, a run of kMinFreeRun free numbers after it
        for (int n = first + 1; n <= count; ++n) {
            if (newOffsets_[static_cast<std::size_t>(n)] != 0) {
                last = n;
                continue;
            }
            int runEnd = n;
            while (runEnd <= count && newOffsets_[static_cast<std::size_t>(runEnd)] == 0) ++runEnd;
            if (runEnd - n >= kMinFreeRun) break;
            last = runEnd - 1;
            n = runEnd - 1;
        }
        WriteSubsection(first, last);
        first = last + 1;
        while (first <= count && newOffsets_[static_cast<std::size_t>(first)] == 0) ++first;
    }
}

void PDFWriter::WriteSubsection(int first, int last) {
    fw::String head;
    AppendNumber(head, first);
    head.push_back(' ');
    AppendNumber(head, std::int64_t{last} - first + 1);
    head += "\r";
    Emit(head);
    const std::size_t entries = static_cast<std::size_t>(last - first) + 1;
    fw::WorkerPool& pool = fw::WorkerPool::Shared();
    if (entries < kParallelTableFrom || pool.Helpers() == 0) {
        // The entries are put into blocks, each written with one call. The block is sized to the
        // table and not zeroed: a small document's whole edit costs less than zeroing a large one.
        const std::size_t blockEntries = std::min(kEntriesPerBlock, entries);
        // A small table's block is on the stack: no allocation for a few entries.
        constexpr std::size_t kStackEntries = 32;
        char local[kStackEntries * kEntrySize];
        std::unique_ptr<char[]> heap;
        if (blockEntries > kStackEntries) heap.reset(new char[blockEntries * kEntrySize]);
        char* const block = heap ? heap.get() : local;
        for (std::int64_t from = first; from <= last; from += static_cast<std::int64_t>(blockEntries)) {
            const int to = static_cast<int>(std::min<std::int64_t>(last, from + static_cast<std::int64_t>(blockEntries) - 1));
            PutEntries(block, static_cast<int>(from), to);
            Emit(std::string_view(block, static_cast<std::size_t>(to - from + 1) * kEntrySize));
            PDFYield();
        }
        return;
    }
    // Each window is formatted by the pool while the one before is written; its bytes go out in
    // one write. The offsets and generations are the writer's own and no longer change. A window
    // is begun once the one before is done (the helpers then take it at once, woken while that
    // one is written), not behind it.
    std::array<std::unique_ptr<char[]>, 2> windows;
    std::array<fw::WorkerPool::Pending, 2> formatting;  // after `windows`: finished before they go
    auto windowEnd = [last](std::int64_t from) {
        return static_cast<int>(std::min<std::int64_t>(last, from + static_cast<std::int64_t>(kTableWindow) - 1));
    };
    auto startWindow = [&](int from, std::size_t slot) {
        if (!windows[slot]) windows[slot].reset(new char[kTableWindow * kEntrySize]);  // not zeroed: every byte is put
        char* bytes = windows[slot].get();
        formatting[slot] = pool.Start(static_cast<std::size_t>(windowEnd(from) - from) + 1, kTableGrain,
                                      [this, bytes, from](std::size_t begin, std::size_t end) {
                                          PutEntries(bytes + begin * kEntrySize, from + static_cast<int>(begin),
                                                     from + static_cast<int>(end) - 1);
                                      });
    };
    startWindow(first, 0);
    std::size_t slot = 0;
    for (std::int64_t from = first; from <= last; from += static_cast<std::int64_t>(kTableWindow), slot ^= 1) {
        const int to = windowEnd(from);
        formatting[slot].Finish();
        if (to < last) startWindow(to + 1, slot ^ 1);
        Emit(std::string_view(windows[slot].get(), static_cast<std::size_t>(to - from + 1) * kEntrySize));
        PDFYield();
    }
}

void PDFWriter::PutEntries(char* out, int first, int last) const {
    for (int n = first; n <= last; ++n, out += kEntrySize) {
        const std::int64_t offset = n == 0 ? 0 : newOffsets_[static_cast<std::size_t>(n)];
        if (offset != 0) PutInUseEntry(out, static_cast<std::uint64_t>(offset), generations_[static_cast<std::size_t>(n)]);
        else PutFreeEntry(out);
    }
}

bool PDFWriter::WriteTrailer() {
    const int count = doc_.objectCount;
    fw::String trailer;
    // Room for the fixed text and its numbers, so that it is built in one allocation.
    trailer.reserve(160 + doc_.encryptDict.size() + doc_.infoDict.size() + doc_.fileIDArray.size() +
                    doc_.trailerEntries.size());
    trailer += "trailer\r<<\r/Size ";
    AppendNumber(trailer, std::int64_t{count} + 1);
    trailer += "\r/Root ";
    auto appendRef = [&](int number) {
        AppendNumber(trailer, number);
        trailer.push_back(' ');
        AppendNumber(trailer, GenerationOf(number));
        trailer += " R\r";
    };
    appendRef(doc_.rootObjID);
    auto isWritten = [&](int number) {
        return number > 0 && number <= count && newOffsets_[static_cast<std::size_t>(number)] != 0;
    };
    // A document without an information dictionary (or naming one it lacks) gets no entry: a
    // reference to object 0 is no reference. One written in the trailer stays there.
    const int info = doc_.infoObjID;
    if (isWritten(info)) {
        trailer += "/Info ";
        appendRef(info);
    } else if (!doc_.infoDict.empty()) {
        trailer += "/Info ";
        trailer += doc_.infoDict;
        trailer += "\r";
    }
    if (doc_.encrypted) {
        trailer += "/Encrypt ";
        if (!doc_.encryptDict.empty()) {
            trailer += doc_.encryptDict;
            trailer += "\r";
        } else {
            appendRef(doc_.encryptObjID);
        }
    }
    // An identifier given by reference stays one while its object is written.
    const fw::String& id = doc_.fileIDArray;
    int position = 1;
    const int idObject =
        id.empty() || id.front() == '[' ? 0 : PDFValueReader::GetIndirectRef(position, id, PDFLexer::Advance::Stay);
    if (idObject > 0) {
        if (isWritten(idObject)) {
            trailer += "/ID ";
            appendRef(idObject);
        }
    } else if (!id.empty()) {
        trailer += "/ID ";
        trailer += id;
        trailer += "\r";
    }
    trailer += doc_.trailerEntries;
    trailer += ">>\rstartxref\r";
    AppendNumber(trailer, tableOffset_);
    trailer += "\r%%EOF\r";
    // Its values come from the source: one that did not read whole would cut the trailer.
    if (fw::String problem = PDFReadBack::TrailerProblem(trailer, tableOffset_); !problem.empty()) {
        doc_.readBackProblem = std::move(problem);
        return false;
    }
    Emit(trailer);
    return true;
}

}  // namespace quillark
