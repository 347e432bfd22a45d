// Reads the classic cross-reference sections of a PDF file, newest first and then each older one
// through /Prev, into a table of object offsets, together with the newest trailer's entries.
// The newest entry of a number decides: one that a later update freed has no object.
// Hostile input is bounded: a /Prev chain that comes back to a section fails the reading, section
// and object counts are capped, and a section that runs into the end of the file, or whose lines
// are not entries, fails it too; so does an in-use entry that stands and leads outside the file,
// and a /Prev that names no section (0, below 0): the chain is read whole or not at all.
// Comment and empty lines may stand between subsections and before "trailer", as every reader
// takes them.
// Each in-use row's generation is kept with its offset, for the object's header to match.
// A trailer is its dictionary, whose end the token rules find (what its strings and comments
// hold counts for nothing): read whole, or refused when it is larger than the cap, never cut.
// Each entry read from it is one value by those rules (a comment is white space; "12x" is no
// number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/text/Text.h"
#include "pdf/PDFOffsetTable.h"
#include "pdf/PDFOpenFailure.h"

namespace quillark {

class PDFLineReader;
class PDFSource;

struct PDFTrailerValues {
    int rootObjID = 0;
    int infoObjID = 0;
    fw::String infoDict;     // /Info written in place
    fw::String fileIDArray;  // the array, or the reference "n g R" to it
    fw::String encryptDict;
    int encryptObjID = 0;
    bool encrypted = false;
    // Every other entry, "/Key value\r" each, written back as it stands.
    fw::String otherEntries;
    std::int64_t size = 0;  // /Size: one past the highest number the document may use
};

class PDFXRefReader {
public:
    // The highest object number the format allows; a table that claims more is refused.
    static constexpr int kMaxObjectNumber = 8388607;
    static constexpr int kMaxSections = 65536;
    // One trailer, from the end of its keyword to its dictionary's ">>".
    static constexpr std::int64_t kMaxTrailerBytes = std::int64_t{1} << 20;
    // Every section's trailer together: sections nested in one another's strings would have a
    // trailer each that runs over the same bytes again.
    static constexpr std::int64_t kMaxTrailerBytesInAll = std::int64_t{64} << 20;
    static constexpr int kMaxGeneration = 65535;

    explicit PDFXRefReader(PDFSource& source);

    // The offset that the "startxref" at `keyword` names: its number after any white space and
    // comments, which may run on to "%%EOF" on the same line; -1 when no number follows it within
    // kStartXRefWindow bytes.
    static std::int64_t StartXRefOffset(PDFSource& source, std::int64_t keyword);
    static constexpr std::int64_t kStartXRefWindow = 1024;

    // Reads the section at `offset` and every older one. False when any of them is not a classic
    // section ("xref" line), is malformed beyond reading, or the file mixes in a cross-reference stream.
    bool Read(std::int64_t offset);
    // After a failed Read: why (a cross-reference stream, a hybrid file, else a damaged table).
    PDFOpenFailure Failure() const { return failure_; }

    // Offsets by object number, element 0 unused; 0 means free or absent.
    PDFOffsetTable& Offsets() { return offsets_; }
    int ObjectCount() const { return objectCount_; }
    std::int64_t LowestOffset() const { return lowestOffset_; }
    const PDFTrailerValues& Trailer() const { return trailer_; }

private:
    // The trailer entries are taken from the newest section only.
    enum class Section { Newest, Older };

    bool ReadSections(std::int64_t offset);
    bool ReadSection(std::int64_t offset, Section section, std::int64_t& prev);
    // Whether the bytes at `offset` are a cross-reference stream: an object of type /XRef.
    bool StreamAt(std::int64_t offset);
    // The subsections up to the "trailer" line, which is left in `line`.
    bool ReadEntries(PDFLineReader& reader, fw::String& line);
    // Up to `count` entries of a long subsection from entry `first` on, read on the worker pool
    // when every one of them has the standard form of exactly twenty bytes (their places are then
    // known without reading them in turn); the number read, 0 when they are left to the reading
    // line by line, -1 when one of them may not be taken (Take).
    std::int64_t ReadStandardEntries(PDFLineReader& reader, std::int64_t first, std::int64_t count);
    bool ReadTrailer(PDFLineReader& reader, Section section, std::int64_t& prev);
    // The trailer dictionary that begins after white space and comments from `from` (the end of
    // the keyword): a view of the source's bytes when it holds them whole, else of `copy`. False
    // (with the failure) when there is none, it does not close, or it is past a cap.
    bool FindTrailer(std::int64_t from, fw::String& copy, std::string_view& trailer);
    // The trailer's /Prev, whose value begins at `afterKey` (npos when it has none), as the older
    // section's offset; 0 when the chain ends there; false when it names no section.
    bool TakePrev(std::string_view trailer, std::size_t afterKey, std::int64_t& prev);
    // Takes the entry of number n (an offset and the row's generation, or kFree) unless a newer
    // section decided n. False
    // when it stands, in use, with an offset that cannot lead to an object: 0 (the file's own
    // header) or at or past the end of the file. Writing such a document would lose the object
    // without a word.
    static constexpr std::int64_t kFree = -1;
    bool Take(std::size_t n, std::int64_t offset, int generation = 0);

    PDFSource& source_;
    PDFOffsetTable offsets_;
    // By number: a newer section's entry is free, so older ones of that number do not count.
    std::vector<bool> freed_;
    int objectCount_ = 0;
    std::int64_t lowestOffset_ = 0;
    std::int64_t trailerBytes_ = 0;  // read by FindTrailer so far
    PDFTrailerValues trailer_;
    PDFOpenFailure failure_ = PDFOpenFailure::None;
};

}  // namespace quillark
