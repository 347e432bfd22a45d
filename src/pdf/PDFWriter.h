// Writes a document as a complete new PDF file: two header lines, every object in number order,
// one cross-reference table over all numbers, the trailer and the end marker. Lines it writes end
// in CR. Objects not replaced are copied from the source as they stand, in large blocks, so the
// document is never held in memory; each object's offset is taken from the bytes actually written.
// Where each untouched object ends is found on the worker pool for a window of numbers at a time
// (PDFParallelMeasure) when the document is large, else as each comes; a large table's entries are
// formatted there too, a window at a time, while the window before is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/text/Text.h"
#include "pdf/PDFOffsetTable.h"
#include "pdf/PDFParallelMeasure.h"

namespace fw {
class BinaryStream;
}

namespace quillark {

class PDFEditor;
class PDFProgressSink;

class PDFWriter {
public:
    explicit PDFWriter(PDFEditor& document);

    // False when a write fails (the stream's error), the source cannot be read whole, an offset
    // does not fit the table, or an object written anew or the trailer does not read back whole
    // (the document's readBackProblem says why).
    bool Write(fw::BinaryStream& out, PDFProgressSink* bar);

    // After Write: where each object begins in the new file (0: not written), and the table.
    const PDFOffsetTable& NewOffsets() const { return newOffsets_; }
    std::int64_t TableOffset() const { return tableOffset_; }

    // The header's first line: "%PDF-1.4" with flag14, else "%PDF-1.3" with flag13, else
    // "%PDF-1.2", raised to the source's own version when that is higher.
    static fw::String VersionLine(const PDFEditor& document);
    // The generation an object's header names ("12 3 obj" gives 3); 0 when it names none.
    static int HeaderGeneration(std::string_view objectText);

private:
    // Before the file's first byte: every edited or added object must read back whole, else the
    // reason is the document's readBackProblem and nothing is written (PDFReadBack).
    bool ReadBackEdits();
    // The parts of the file, in the order they are written.
    void WriteHeader();
    bool WriteObjects(PDFProgressSink* bar);
    void WriteTable();
    void WriteSubsection(int first, int last);
    // The table's entries of the numbers [first, last] into `out`, 20 bytes each; on any thread.
    void PutEntries(char* out, int first, int last) const;
    // False when it does not read back whole (PDFReadBack).
    bool WriteTrailer();

    // Bytes at the end of the output, counted in its length.
    void Emit(std::string_view bytes);
    // Bytes after those written, through the pending buffer; not counted (they were).
    void Append(std::string_view bytes);
    void Flush();
    // False when the object's bytes are not where the table says, or cannot be read whole.
    bool CopySourceObject(int n);
    // Source bytes to be copied: added to the run of source bytes that ends where they begin, or
    // a new run after the last one is written.
    void AppendSource(std::int64_t offset, std::int64_t length);
    // Writes the pending run of source bytes: from the bytes the measures just read when they
    // are still held, else read again in large blocks.
    void WriteRun();
    int GenerationOf(int n) const;
    // Begins measuring, on the worker pool, the objects of the window of `size` numbers from
    // `first` that the copy would measure one by one, while the window before is written; only
    // for many of them at a time, so that memory stays bounded and small documents never wait on
    // threads.
    void StartMeasure(int first, int size);
    // Makes the window begun last the one the copy takes its measures from, once it is done.
    void TakeMeasure();
    // Source bytes [start, start + length) from the block read ahead for short runs, reading a
    // new block when it does not hold them; nothing when the source has fewer.
    std::optional<std::string_view> ReadAheadBlock(std::int64_t start, std::int64_t length);

    PDFEditor& doc_;
    fw::BinaryStream* out_ = nullptr;
    std::int64_t written_ = 0;
    fw::String pending_;
    // Source bytes [runStart_, runStart_ + runLength_) not yet written; they follow pending_.
    std::int64_t runStart_ = 0;
    std::int64_t runLength_ = 0;
    bool runFailed_ = false;  // a run could not be read whole
    std::unique_ptr<char[]> copyBuffer_;
    std::int64_t copyCapacity_ = 0;
    // Source bytes [blockStart_, blockStart_ + blockLength_) read in one go for the short runs
    // that follow one another (those the scanners did not read because the pool measured them).
    std::unique_ptr<char[]> block_;
    std::int64_t blockStart_ = 0;
    std::int64_t blockLength_ = 0;
    // The parallel measures of the numbers [measuredFrom_, measuredFrom_ + measured_.size()), of
    // the window [measuredFrom_, measuredEnd_) (none when it was not worth measuring).
    std::vector<PDFParallelMeasure::Item> measured_;
    int measuredFrom_ = 0;
    int measuredEnd_ = 0;
    PDFOffsetTable newOffsets_;
    std::vector<std::uint16_t> generations_;
    std::int64_t tableOffset_ = 0;
    // The window being measured meanwhile, [nextFrom_, nextEnd_). Last: finished before the rest goes.
    std::vector<PDFParallelMeasure::Item> next_;
    int nextFrom_ = 0;
    int nextEnd_ = 0;
    fw::WorkerPool::Pending nextMeasure_;
};

}  // namespace quillark
