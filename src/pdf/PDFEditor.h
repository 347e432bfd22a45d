// One open PDF document. Opening reads the classic cross-reference tables and trailers, records
// where each object's bytes begin and end, finds the catalog and lists the pages. Objects are
// never parsed into a tree: each is its raw text, read from the file on demand, read and edited by
// splicing, and written out whole into a new file with one fresh cross-reference table.
// Missing items give "", 0 or false; nothing here raises an error or shows a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/files/BinaryStream.h"
#include "framework/text/Text.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFObjectStore.h"
#include "pdf/PDFOffsetTable.h"
#include "pdf/PDFOpenFailure.h"
#include "pdf/PDFParallelMeasure.h"

namespace fw {
class BinaryStream;
class FolderItem;
}  // namespace fw

namespace quillark {

class PDFProgressSink;
class PDFResolver;
class PDFSource;

class PDFEditor {
public:
    // The sweeps of the source's bytes for references read it in pieces of this length, a buffer
    // a thread, so that memory stays small.
    static constexpr std::int64_t kReferenceSweepPiece = 256 << 10;
    // Opens `file` read-only; test fileOK afterwards.
    explicit PDFEditor(const fw::Ref<fw::FolderItem>& file);
    // A document held in memory (tests, fuzzing). It cannot be written in place.
    static std::unique_ptr<PDFEditor> FromBytes(fw::String bytes);
    ~PDFEditor();
    PDFEditor(const PDFEditor&) = delete;
    PDFEditor& operator=(const PDFEditor&) = delete;

    // Objects.
    fw::String GetObject(int n);
    // Whether object n's text is the source's, unedited: a reader may keep what it read of it
    // while this holds and SourceRevision() is the same.
    bool Unedited(int n) const {
        return fileOK && n >= 1 && n <= objectCount && !updateFlag[static_cast<std::size_t>(n)];
    }
    // Changes whenever the source's bytes are replaced (the document written in place) or let go.
    std::uint64_t SourceRevision() const { return sourceRevision_; }
    int GetObjectCount() const { return objectCount; }
    // The generation that object n's header names, as the written file keeps it: a reference to
    // the object ("n g R") must carry it. 0 for numbers that name no object.
    int GenerationOf(int n);
    // False, with the object as it was, when n is no object's number or the text could not be
    // stored (edits past a memory budget go to a temporary file, which a full disk refuses).
    bool UpdateObject(int n, std::string_view text);
    // The same with a text given to the store before (PDFObjectStore::Adopt), whole with its line
    // end: bytes [offset, offset + length) of `texts`.
    // Done: the text was read back whole where it was made (PDFReadBack), and the writer need not
    // read it again.
    enum class ReadBack { Pending, Done };
    bool UpdateObject(int n, const PDFObjectStore::Adopted& texts, std::size_t offset, std::size_t length,
                      ReadBack readBack = ReadBack::Pending);
    // The new object's number; 0 (nothing added) when the format's highest number is taken or
    // the text could not be stored. New numbers lie at or above the source's /Size and above every
    // number the source refers to, so that a reference to a number without an object stays one
    // (null) rather than naming the new object; the first call finds those numbers, measuring the
    // objects not measured yet (the writer then takes their extents as found).
    // Numbers follow one another from there.
    int AddObject(std::string_view body);
    // After AddObject gave 0: true when that was for want of a number (the source uses or refers
    // to the highest the format allows), false when the text could not be stored or the source
    // could not be read whole.
    bool noNumberFree = false;
    // After AddObject gave 0: true when the source could not be read whole, so that the numbers it
    // refers to, which new objects must not take, are not known.
    bool numbersUnknown = false;
    // Object n is left out of the written file and reads as empty from now on, as a free number
    // does; false when n is no object's number or the change could not be stored.
    bool RemoveObject(int n);

    // Whether another object of the source refers to object n ("n g R"), read by the token rules
    // (text in a string, a comment or stream data names nothing), told by the sweep that finds the
    // highest reference (one sweep a document for the information dictionary's number). The
    // trailers are no objects. A source that cannot be read whole may refer to it: true.
    bool SourceRefersTo(int n);

    // Writing. A nil destination writes in place of the source. `bar` may be null. `beforeCommit`,
    // when given, is told the new file's identity just before it is put in place.
    bool WritePDF(const fw::Ref<fw::FolderItem>& destination, PDFProgressSink* bar,
                  fw::BinaryStream::BeforeCommit beforeCommit = {});
    // After WritePDF failed: the system's error number that made it fail, 0 when it was not
    // the system (the document could not be written as it stands).
    int writeErrorCode = 0;
    // The same bytes into any stream (in-memory output for tests); the stream is not closed.
    bool WritePDFTo(fw::BinaryStream& out, PDFProgressSink* bar);
    void ClosePDF();

    // Page tree.
    bool IsPageObject(int n);
    // Object n's /Type, followed through references (PDFResolver); "" when it has none that is a name.
    fw::String GetObjectType(int n);
    void BuildPageList(int n);
    int GetPageCount() const;
    // Whether the page list's walk entered object n as a node of the tree (/Type /Pages).
    bool IsPageTreeNode(int n) const {
        return n > 0 && static_cast<std::size_t>(n) < pageTreeNodes_.size() && pageTreeNodes_[static_cast<std::size_t>(n)];
    }
    // Why the page list lacks what the tree holds, from the first thing the walk could not take
    // ("object 3, a kid of object 2, has no /Type"); "" when it took everything it met.
    fw::String pageTreeProblem;
    // Where object n's bytes end in the source at most: where the nearest object after it begins,
    // else the end of the file; 0 for numbers added since.
    std::int64_t EndOffset(int n) const {
        if (n < 0 || static_cast<std::size_t>(n) >= objectRoom_.size()) return 0;
        return EndAfter(n, xrefoffset[static_cast<std::size_t>(n)]);
    }

    // Where GetObject finds object n's text without walking it (measured before, not edited
    // since): so that a thread of the worker pool may read it with ReadSourceText meanwhile.
    struct SourceText {
        std::int64_t offset = 0;
        std::int64_t length = 0;  // 0: GetObject must read it
        bool lineEnd = false;     // GetObject adds "\r\n"
    };
    SourceText KnownSourceText(int n) const;
    // GetObject's texts of known objects, read on any thread at any time (the source is only
    // read): texts[i] of where[i], "" when where[i] is unknown or the source no longer holds it
    // (GetObject then says what it holds). Objects that lie close together are read in one go.
    void ReadSourceTexts(std::span<const SourceText> where, std::span<fw::String* const> texts) const;

    // Reading values from text.
    static fw::String GetDictValue(std::string_view text, std::string_view key);
    fw::String GetDerefDictValue(std::string_view text, std::string_view key);
    static int GetIndirectRef(int& position, std::string_view text, bool advance);
    static int GetIndirectRefFromKey(std::string_view text, std::string_view key);
    static fw::String GetArrayValue(std::string_view arrayText, int index);
    fw::String GetStream(std::string_view text, int& position, bool advance);
    void SkipStream(std::string_view text, int& position);

    // Editing dictionary text.
    static bool SetDictValue(fw::String& dict, std::string_view key, std::string_view value);
    static bool UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                   std::string_view value);
    static bool DeleteDictKey(fw::String& dict, std::string_view key);

    // The lexer and token searches.
    static fw::String NextToken(int& position, std::string_view text, bool advance) {
        return PDFLexer::NextToken(position, text, advance ? PDFLexer::Advance::Past : PDFLexer::Advance::Stay);
    }
    static int FindToken(int start, std::string_view text, std::string_view token) {
        return PDFLexer::FindToken(start, text, token);
    }
    static int FindTokenAfter(int start, std::string_view text, std::string_view token) {
        return PDFLexer::FindTokenAfter(start, text, token);
    }
    static fw::String TrimPDFWS(std::string_view text) { return PDFLexer::TrimPDFWS(text); }
    static fw::String MakePDFString(std::string_view text);
    // A string token of the document ("(...)" or "<...>") as UTF-8 text.
    static fw::String DecodePDFString(std::string_view token);

    // The document's state, under the names the rest of the program uses.
    bool fileOK = false;
    // Why opening failed (None when it did not); DescribeOpenFailure puts it in words.
    PDFOpenFailure openFailure = PDFOpenFailure::None;
    // The open failed and the file looks cut short, as one still being written does: it starts as
    // a PDF file (or with a start of "%PDF-") but its end has no end-of-file marker, or no
    // cross-reference table was found.
    bool cutShort = false;
    // After a refused write: the object whose row in the table leads to no such object (its
    // bytes are another object's, or none), so the table is damaged; 0 otherwise.
    int damagedObject = 0;
    // After a refused write: why an object written anew, or the trailer, did not read back whole
    // ("object 5 does not read back whole: ..."); "" otherwise.
    fw::String readBackProblem;
    PDFOffsetTable xrefoffset;                      // by object number; 0: free or absent
    fw::Ref<fw::FolderItem> thePDF;
    std::int64_t xrefstart = 0;
    PDFObjectStore updatedObjs;                      // replacement texts, by object number
    std::vector<bool> updateFlag;                   // by object number
    std::vector<bool> readBackDone;                 // by object number: its edited text read back
    fw::Ref<fw::BinaryStream> bstream;
    int objectCount = 0;
    int rootObjID = 0;
    int infoObjID = 0;
    // The information dictionary when the trailer holds it in place ("<< ... >>") rather than by
    // reference; "" otherwise. Written back there unless infoObjID names one by then.
    fw::String infoDict;
    int originalObjectCount = 0;
    fw::String PDFheader;
    std::int64_t lowestOffset = 0;
    fw::String encryptDict;
    int encryptObjID = 0;
    bool encrypted = false;
    fw::String fileIDArray;                         // the trailer's /ID: its array, or "n g R"
    // The trailer's entries the program has no use for, "/Key value\r" each: written back.
    fw::String trailerEntries;
    fw::String ProducerName;
    std::vector<int> pagelist{0};
    bool flag13 = false;
    bool flag14 = false;
    // The source header's version as major * 10 + minor (14 for "%PDF-1.4"); 0 when unreadable.
    // The writer never heads its file with a lower one.
    int sourceVersion = 0;

    static constexpr std::string_view kBanner = "PDFEditor Quillark Class v1.0.0";

protected:
    static constexpr std::string_view PDFws = PDFLexer::kWhitespace;
    static constexpr std::string_view PDFdelim = PDFLexer::kDelimiters;

private:
    friend class PDFWriter;

    PDFEditor();
    void Open(fw::Ref<fw::BinaryStream> stream);
    bool OpenDocument();
    bool BuildXRef(std::int64_t offset);
    void ComputeEndOffsets();
    void AdoptWrittenFile(const PDFOffsetTable& newOffsets, std::int64_t tableOffset);
    std::int64_t FindLastStartXRef();
    bool LooksCutShort();
    // "%PDF-" among the file's first 1024 bytes.
    bool HasHeader();
    void Fail();

    // Where object n's text lies in the source. `scanner` (null when the object has no text there)
    // holds its bytes when they are small. `extent.damaged` says the table points at bytes that
    // are not object n's: the table is wrong, and writing would put other bytes in its place.
    // Reads that lead back into the objects being read (a /Length given as a reference to
    // itself) find no text. Each found object is ended with EndMeasure.
    struct SourceObject {
        PDFObjectScanner* scanner = nullptr;
        std::int64_t offset = 0;
        PDFObjectScanner::Extent extent;
    };
    SourceObject MeasureSourceObject(int n);
    // The bytes a measure of object n walks: from its offset to `end`; false when there are none.
    bool SourceSpan(int n, std::int64_t& offset, std::int64_t& end) const;
    // Fills a parallel measure's item for object n; false (an item left unsettled) when its read
    // would not measure it: edited, measured before, or without bytes.
    bool ParallelMeasureItem(int n, PDFParallelMeasure::Item& item) const;
    // Whether object n may be taken as the parallel measure found it, as the read it stands for
    // would (the extent is then kept, as that read keeps it).
    bool TakeParallelMeasure(int n, const PDFParallelMeasure::Item& item);
    // What the page tree walk makes of an object's text (a NodeKind of PDFEditor.cpp); pure, so
    // that the pool's threads can tell it too. `plainHeaderEnd`: where the measure found the
    // header to end (PDFObjectScanner::Extent), or 0.
    static std::uint8_t PageTreeKind(std::string_view text, std::int64_t plainHeaderEnd = 0);
    void EndMeasure(int n);
    // Object n's extent as an earlier measure found it, when that measure read no other object
    // (a stream length given by reference may change with an edit of that object).
    std::optional<PDFObjectScanner::Extent> KnownExtent(int n) const;
    void KeepExtent(int n, const PDFObjectScanner::Extent& extent);
    // Whether object n may be read now: reads nest only so deep, and never into themselves.
    bool MayRead(int n) const;
    PDFObjectScanner& ScannerAt(std::size_t depth);
    // Object n's text as far as a stream length that refers to it needs: its header and first
    // token, read once and kept, or the whole text when that does not settle it.
    fw::String LengthObjectText(int n);
    // Object n's text without its added line end (`lineEnd` tells whether GetObject adds one);
    // the view stays valid until the next read of an object.
    std::string_view ReadObject(int n, fw::String& storage, bool& lineEnd);
    // The raw token after the key, as GetDictValue finds it (a literal string keeps its escapes).
    static std::string_view ValueSpan(std::string_view text, std::string_view key);
    // A page tree node's /Kids array, followed through references; "" when it has none that is
    // an array (`problem` then says why, when it may).
    fw::String KidsArray(std::string_view node, PDFResolver& values, fw::String& problem);

    std::unique_ptr<PDFSource> source_;
    std::vector<bool> pageTreeNodes_;  // by number: the nodes BuildPageList entered
    std::vector<std::unique_ptr<PDFObjectScanner>> scanners_;  // one per nesting depth of reads
    std::vector<int> reading_;                                 // objects being read, outermost first
    std::unordered_map<int, fw::String> lengthObjects_;        // LengthObjectText's kept beginnings
    // The extents measured, by number, so that an object is walked once however often it is
    // read: its text's length shifted left by one, its added line end in the low bit; 0 when not
    // known. Four bytes an object, sized at the first measure.
    std::vector<std::uint32_t> knownExtents_;
    // EndOffset's table: the bytes from each object's offset to its end, kFarRoom when that
    // many or more (the end is then in farEnds_, else the file's); free and absent numbers end
    // at freeEnd_. Four bytes an object rather than a second table of offsets.
    static constexpr std::uint32_t kFarRoom = 0xFFFFFFFFu;
    std::vector<std::uint32_t> objectRoom_;
    // The ends of the objects 4 GB or more before the next one, short of the file's end: only
    // files over 4 GB have any, and few.
    std::unordered_map<int, std::int64_t> farEnds_;
    // EndOffset of a number in the table whose offset the caller has read.
    std::int64_t EndAfter(int n, std::int64_t offset) const {
        if (offset <= 0) return freeEnd_;
        const std::uint32_t room = objectRoom_[static_cast<std::size_t>(n)];
        return room == kFarRoom ? FarEnd(n) : offset + room;
    }
    std::int64_t FarEnd(int n) const;
    // Fixes the number new objects begin after: past /Size and every number the source refers to.
    void ScanReferences();
    // Fixes the numbers new objects take from the highest number the source refers to, nothing
    // when it could not be read whole.
    void NoteReferencesInSource(std::optional<int> highest);
    // One sweep of the source's objects that fixes the numbers new objects take (unless that was
    // done) and tells whether another object refers to object n as SourceRefersTo says, kept for it.
    bool SweepSource(int n);
    struct SweptFor {
        int n;
        bool refers;
    };
    std::optional<SweptFor> sweptFor_;
    // One sweep of the source's bytes for what may be references (PDFReferenceScan: text in
    // strings and stream data too): visit(number, at) for each, `at` the file offset of its "R",
    // called from the worker pool's threads at once; visit returns false to end the sweep. The
    // "R"s it could not decide go to `undecided`. False when the source could not be read whole.
    // Defined where it is used, in PDFEditor_references.cpp, so that each visit is inlined into
    // the scan of a piece.
    template <typename Visit>
    bool SweepReferences(Visit&& visit, std::vector<std::int64_t>& undecided) const;
    // What `decide` (a PDFReferenceScan question: bytes, the "R"'s index in them, whether they
    // start the file) answers of the reference whose "R" is at `at` in the source, read from as
    // many bytes before it as that needs, up to a bound; nothing past it or when they cannot be read.
    template <typename Decide>
    std::optional<int> DecideBefore(std::int64_t at, Decide&& decide) const;
    // Reads the objects that hold the file offsets `at` by the token rules: visit(number, offset)
    // for each reference in them, `offset` that of its object. Offsets in no object the table
    // lists (a cross-reference table, a trailer, an older revision's object) are passed over:
    // the written file holds nothing of them. False when the source could not be read.
    template <typename Visit>
    bool ReadObjectsAt(std::vector<std::int64_t> at, Visit&& visit) const;
    // The highest number the trailer's entries that are written back refer to.
    int HighestInTrailer() const;
    // Notes whether object n's new text was read back where it was made.
    void NoteReadBack(int n, ReadBack readBack);
    int highestReference_ = 0;  // /Size - 1: the numbers the document's table may use
    bool referencesScanned_ = false;
    int newNumbersAfter_ = 0;  // fixed by ScanReferences
    bool sourceSwept_ = false;  // ScanReferences read the whole source
    std::int64_t freeEnd_ = 0;
    std::int64_t sourceLength_ = 0;
    std::uint64_t fetches_ = 0;  // reads of other objects that measures have made
    std::uint64_t sourceRevision_ = 0;
};

}  // namespace quillark
