// Reads a value of a document as every reader reads it: a value given as a reference ("12 0 R")
// is the value that object 12 holds, followed again when that is a reference too (a chain), and
// so are the items of an array read as numbers. A reference to no object, or to an object that
// holds null, reads as null, and a dictionary entry that is null as one that is absent. A chain
// that comes back to an object it has passed, or that is longer than kMaxReferences, cannot be
// read: the value is Broken, and Problem() says why in words for a log line.
// Keys are found by PDFValueReader::AfterKey, so a key given twice reads as that reader reads it.
// A value written in place (no reference) costs what reading its token costs: the document is
// read only where a reference is met.
// Without a document (a worker thread of the page pass, which must not read objects), a value
// that needs another object reads as NeedsDocument, so that the caller leaves it to the job.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "framework/text/Text.h"
#include "pdf/PDFLexer.h"

namespace quillark {

class PDFEditor;

class PDFResolver {
public:
    // References followed one after another for one value at most: a longer chain is no document's.
    static constexpr int kMaxReferences = 32;

    explicit PDFResolver(PDFEditor* document = nullptr) : document_(document) {}
    // A reader keeps objects it read (Read): a copy would share them unknowingly.
    PDFResolver(const PDFResolver&) = delete;
    PDFResolver& operator=(const PDFResolver&) = delete;
    PDFEditor* Document() const { return document_; }

    enum class Status : std::uint8_t {
        Absent,         // no such entry, an entry that is null, or no value where one was looked for
        Null,           // null, or a reference to no object (only ValueAt, ObjectValue tell it apart)
        Found,          // the value, written in place at the end of its references
        NeedsDocument,  // a reference, and no document to follow it in
        Broken,         // a chain that loops or is too long, or a value that is not what it must be
    };

    struct Value {
        Status status = Status::Absent;
        PDFLexer::Kind kind = PDFLexer::Kind::End;
        // The value's raw token (a literal string keeps its escapes): in the text read, or, when
        // it was reached through references, in the `held` text of the call.
        std::string_view raw;
        // The object that holds it, at the end of its references; 0 when it is written in place.
        int object = 0;
        // Where the value as written lies in the text read, 0-based: [start, next), a reference's
        // three tokens included; both are where the look began when there is none.
        std::size_t start = 0;
        std::size_t next = 0;
        bool Found() const { return status == Status::Found; }
        // The token as PDFLexer::NextToken gives it (a literal string decoded, in its parentheses).
        fw::String Materialize() const;
    };

    // The value that begins at 0-based `at` in `text` (white space and comments before it skipped),
    // followed through its references. `held` receives the text of the object it was found in
    // when that is another; `raw` then views it.
    Value ValueAt(std::string_view text, std::size_t at, fw::String& held);
    // The value of the dictionary entry whose key ends at `afterKey` (PDFValueReader::AfterKey;
    // npos: none). A null entry is Absent.
    Value EntryAt(std::string_view text, std::size_t afterKey, fw::String& held) {
        if (afterKey == std::string_view::npos) return {};
        Value value = ValueAt(text, afterKey, held);
        if (value.status == Status::Null) value.status = Status::Absent;
        return value;
    }
    // The value of `key` among the text's own dictionary's entries. A null entry is Absent.
    Value Get(std::string_view dict, std::string_view key, fw::String& held);
    // The value of a text that EntryText gave: the same as ValueAt(written, 0, held), but an
    // array is taken as the token it is, without being walked again to its end.
    Value WrittenValue(std::string_view written, fw::String& held) {
        if (written.empty() || written.front() != '[') return ValueAt(written, 0, held);
        Value value;
        value.status = Status::Found;
        value.kind = PDFLexer::Kind::Array;
        value.raw = written;
        value.next = written.size();
        return value;
    }
    // The value object n holds (the first token after "n g obj"), followed further when it is a
    // reference; Null when there is no object n.
    Value ObjectValue(int n, fw::String& held);

    // Typed reads of a value found above. Each gives Found when the value is what it must be,
    // Absent as given, NeedsDocument as given, and Broken (Problem() says why) otherwise.
    // A name ("/Page"): `raw` is it.
    Status Name(const Value& value);
    // A whole number, into `number` (truncated toward zero as PDFValueReader::IntValue reads it).
    Status Integer(const Value& value, std::int64_t& number);
    // A rectangle (a page box): an array of four numbers or more, each followed when it is a
    // reference; `sides` receives the first four as written ("595.276").
    Status Rectangle(const Value& value, std::span<fw::String, 4> sides);

    // Why the last read that gave Broken could not read its value ("object 45 holds (abc), not
    // an array"); what it says after another outcome is not defined.
    const fw::String& Problem() const { return problem_; }

    // The entry's value as written (a reference's "n g R" whole, nothing followed); "" when the
    // key is absent.
    static std::string_view EntryText(std::string_view text, std::size_t afterKey);
    // A value as a log line shows it: its first bytes, on one line, each run of white space one blank.
    static fw::String Shown(std::string_view raw);
    // Whether the token is a number as the file format writes one: a sign, digits and one point.
    static bool IsNumber(std::string_view token) {
        // Most numbers of a document are digits alone.
        std::size_t i = 0;
        while (i < token.size() && static_cast<unsigned>(static_cast<unsigned char>(token[i])) - '0' < 10u) ++i;
        return (i == token.size() && i > 0) || IsSignedOrReal(token);
    }

private:
    // IsNumber for a token that is not digits alone.
    static bool IsSignedOrReal(std::string_view token);
    Value Follow(int n, Value value, fw::String& held);
    void Fail(fw::String problem) { problem_ = std::move(problem); }

    // Object n's text into `held`, from what this reader kept of it when it may (an object that
    // every page's box names is read once, not once a page).
    void Read(int n, fw::String& held);

    PDFEditor* document_;
    fw::String problem_;
    // The last objects read, short ones, unedited when read: kept while they stay so.
    struct Kept {
        int number = 0;
        std::uint64_t revision = 0;
        fw::String text;
    };
    static constexpr std::size_t kKept = 4;
    static constexpr std::size_t kKeptLength = 1024;
    std::unique_ptr<std::array<Kept, kKept>> kept_;  // made at the first object read: most readers read none
    std::size_t nextKept_ = 0;
};

}  // namespace quillark
