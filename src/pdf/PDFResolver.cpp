/*
 * Reads PDF values and follows their indirect references through the document to the value they
 * lead to. ValueAt scans one value and sorts its first token with LeadOf; a reference goes to
 * Follow, which reads each object through Read's small cache and scans the value after its header.
 * A found value's raw text views either the given text or `held`, so `held` must stay unchanged
 * while that value is used. The typed readers (Name, Integer, Rectangle) turn a value into a
 * status and pass problems to Fail as phrases built by Described and Shown.
 */
#include "pdf/PDFResolver.h"

#include <algorithm>
#include <array>

#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At most ten digits keep Int64Value in range; a ten-digit token such as 4294967296 still passes
// here and is turned down by ReferenceFrom's int check.
bool AllDigits(std::string_view token) {
    return !token.empty() && token.size() <= 10 && std::all_of(token.begin(), token.end(), IsDigit);
}

// A token that is no value: the text's end, a closer (the "]" or ">>" after the last item or
// entry), or the lone white space byte the lexer gives for a text that ends in white space.
bool NoValue(std::string_view text, const PDFLexer::Span& span) {
    return span.kind == PDFLexer::Kind::End || span.kind == PDFLexer::Kind::Closer ||
           (span.kind == PDFLexer::Kind::Regular &&
            PDFLexer::IsWhitespace(static_cast<unsigned char>(text[span.start])));
}

// The object number of the reference "n g R" whose first token is `number`, with `end` just past
// its "R"; 0 when the tokens there are no reference. Both numbers are digits alone, as the file
// format writes them.
int ReferenceFrom(std::string_view text, const PDFLexer::Span& number, std::size_t& end) {
    // `end` is written only when a reference is found, so a caller's value is untouched on
    // failure. For "12 0 R" this returns 12 with `end` just past the "R"; "0 0 R" returns 0,
    // because object 0 is never a reference, and "12 0 obj" returns 0 because its third token is
    // not "R".
    const std::string_view digits = number.Raw(text);
    if (!AllDigits(digits)) return 0;
    const PDFLexer::Span generation = PDFLexer::ScanValue(text, number.next);
    if (generation.kind != PDFLexer::Kind::Regular || !AllDigits(generation.Raw(text))) return 0;
    const PDFLexer::Span r = PDFLexer::ScanValue(text, generation.next);
    if (r.kind != PDFLexer::Kind::Regular || !PDFLexer::KeywordEquals(r.Raw(text), "R")) return 0;
    const std::int64_t n = PDFValueReader::Int64Value(digits);
    if (n <= 0 || n > 0x7FFFFFFF) return 0;
    end = r.next;
    return static_cast<int>(n);
}

// How a value's first token reads: the start of a reference "n g R" (its object number, with
// `end` just past the "R"), null, or a value of its own.
enum class Lead { Reference, Null, Plain };
// `number` and `end` are written only for a token that starts with a digit; on the Null path and
// the other Plain paths the caller's values stay as they were.
Lead LeadOf(std::string_view text, const PDFLexer::Span& span, int& number, std::size_t& end) {
    if (span.kind != PDFLexer::Kind::Regular) return Lead::Plain;
    const std::string_view token = span.Raw(text);
    // Only a token of digits may begin a reference: a name, a keyword or a real costs no look further.
    if (IsDigit(token[0])) {
        number = ReferenceFrom(text, span, end);
        return number > 0 ? Lead::Reference : Lead::Plain;
    }
    return PDFLexer::KeywordEquals(token, "null") ? Lead::Null : Lead::Plain;
}

// raw views `text`, so a value found in a followed object lives only as long as the `held` buffer
// it was read into.
PDFResolver::Value Found(PDFResolver::Value value, std::string_view text, const PDFLexer::Span& span) {
    value.status = PDFResolver::Status::Found;
    value.kind = span.kind;
    value.raw = span.Raw(text);
    return value;
}

// Always writes generation 0, whatever the text wrote; the result is only used in messages.
fw::String Reference(int n) { return fw::Str(n) + " 0 R"; }

// "object 45 holds (abc)" or "(abc)": what the value is, and where it came from.
fw::String Described(const PDFResolver::Value& value) {
    // A reference to a missing object has its object reset to 0 and so reads plain "null". An
    // object holding null reads "object 5 holds null".
    if (value.status == PDFResolver::Status::Null)
        return value.object > 0 ? "object " + fw::Str(value.object) + " holds null" : fw::String("null");
    if (value.object > 0) return "object " + fw::Str(value.object) + " holds " + PDFResolver::Shown(value.raw);
    return PDFResolver::Shown(value.raw);
}

// Indexed by k, which stays below the four sides of a rectangle.
const char* const kOrdinals[] = {"first", "second", "third", "fourth"};

}  // namespace

fw::String PDFResolver::Value::Materialize() const {
    if (status != Status::Found) return {};
    // The span covers all of raw from 0, so the lexer materializes the whole stored token; any
    // value that was not found gives an empty string.
    return PDFLexer::Materialize(raw, PDFLexer::Span{kind, 0, raw.size(), raw.size()});
}

PDFResolver::Value PDFResolver::ValueAt(std::string_view text, std::size_t at, fw::String& held) {
    Value value;
    // Clamping keeps start and next inside `text`, so callers can take substr(start, next - start)
    // even when nothing was found at or past the end.
    value.start = value.next = std::min(at, text.size());
    if (at >= text.size()) return value;
    const PDFLexer::Span span = PDFLexer::ScanValue(text, at);
    if (NoValue(text, span)) return value;
    value.start = span.start;
    value.next = span.next;
    int n = 0;
    std::size_t end = 0;
    switch (LeadOf(text, span, n, end)) {
        case Lead::Reference:
            // next skips the whole "n g R" while start stays on its number, so start and next
            // describe what was written here, not the object it names.
            value.next = end;
            return Follow(n, value, held);
        case Lead::Null:
            value.status = Status::Null;
            return value;
        case Lead::Plain:
            break;
    }
    return Found(value, text, span);
}

// passed holds every number reached so far. For 5 0 R where object 5 holds 7 0 R and object 7
// holds 5 0 R, passed is {5, 7} when 5 comes round again, and the message reads "5 0 R leads round
// a loop of references (5 0 R -> 7 0 R -> 5 0 R)". The loop test runs before the length test.
PDFResolver::Value PDFResolver::Follow(int n, Value value, fw::String& held) {
    std::array<int, kMaxReferences> passed{};
    std::size_t count = 0;
    const int first = n;
    for (;;) {
        if (std::find(passed.begin(), passed.begin() + static_cast<std::ptrdiff_t>(count), n) !=
            passed.begin() + static_cast<std::ptrdiff_t>(count)) {
            fw::String chain;
            for (std::size_t i = 0; i < count; ++i) chain += Reference(passed[i]) + " -> ";
            Fail(Reference(first) + " leads round a loop of references (" + chain + Reference(n) + ")");
            value.status = Status::Broken;
            value.object = n;
            return value;
        }
        if (count == passed.size()) {
            Fail(Reference(first) + " leads through more than " + fw::Str(kMaxReferences) + " references in a row");
            value.status = Status::Broken;
            value.object = n;
            return value;
        }
        passed[count++] = n;
        // Set at each step, so a found value names the last object of the chain.
        value.object = n;
        if (!document_) {
            // object names the number that could not be read.
            value.status = Status::NeedsDocument;
            return value;
        }
        // Read overwrites `held`, so views taken into it at an earlier step are no longer valid.
        Read(n, held);
        // No object of that number (free, absent, past the table): the reference is null.
        if (held.empty()) {
            value.status = Status::Null;
            // object 0 tells "names no object" apart from "names an object holding null", as
            // Rectangle's messages do.
            value.object = 0;
            return value;
        }
        // "n g obj", then the value; comments are white space between them.
        const std::size_t at = PDFObjectHeader::End(held);
        if (at == std::string_view::npos) {
            Fail("object " + fw::Str(n) + " cannot be read");
            value.status = Status::Broken;
            return value;
        }
        const PDFLexer::Span span = PDFLexer::ScanValue(held, at);
        if (NoValue(held, span) ||
            (span.kind == PDFLexer::Kind::Regular && PDFLexer::KeywordEquals(span.Raw(held), "endobj"))) {
            // object stays set, so this reads as "object n holds null".
            value.status = Status::Null;  // an object with nothing in it
            return value;
        }
        int next = 0;
        std::size_t end = 0;
        switch (LeadOf(held, span, next, end)) {
            case Lead::Reference:
                // Only the referenced number matters; anything the object holds after its "R" is
                // not read.
                n = next;
                continue;
            case Lead::Null:
                value.status = Status::Null;
                return value;
            case Lead::Plain:
                break;
        }
        return Found(value, held, span);
    }
}

void PDFResolver::Read(int n, fw::String& held) {
    // A kept text counts only for the number and source revision it was read at. Only objects the
    // document reports as unedited are looked up or stored.
    const std::uint64_t revision = document_->SourceRevision();
    const bool unedited = document_->Unedited(n);
    if (unedited && kept_) {
        for (const Kept& kept : *kept_) {
            if (kept.number == n && kept.revision == revision) {
                held.assign(kept.text);
                return;
            }
        }
    }
    held = document_->GetObject(n);
    if (!unedited || held.size() > kKeptLength) return;
    // Allocated on the first text that is kept. Slots are reused round-robin: nextKept_ wraps
    // modulo kKept and overwrites the oldest slot. Texts longer than kKeptLength are never stored.
    if (!kept_) kept_ = std::make_unique<std::array<Kept, kKept>>();
    Kept& slot = (*kept_)[nextKept_];
    nextKept_ = (nextKept_ + 1) % kKept;
    slot.number = n;
    slot.revision = revision;
    slot.text.assign(held);
}

PDFResolver::Value PDFResolver::Get(std::string_view dict, std::string_view key, fw::String& held) {
    // A position at or past the dictionary's end gives a value with start and next at the end and
    // nothing found.
    return EntryAt(dict, PDFValueReader::AfterKey(dict, key), held);
}

PDFResolver::Value PDFResolver::ObjectValue(int n, fw::String& held) {
    Value value;
    // A number of 0 or below names nothing and reads as null with no object.
    if (n <= 0) {
        value.status = Status::Null;
        return value;
    }
    return Follow(n, value, held);
}

PDFResolver::Status PDFResolver::Name(const Value& value) {
    // Null maps to Absent, so an entry holding null, or naming a missing object, reads as a
    // missing entry. NeedsDocument and Broken pass through unchanged.
    if (value.status != Status::Found) return value.status == Status::Null ? Status::Absent : value.status;
    if (value.kind == PDFLexer::Kind::Regular && value.raw.front() == '/') return Status::Found;
    Fail(Described(value) + ", not a name");
    return Status::Broken;
}

PDFResolver::Status PDFResolver::Integer(const Value& value, std::int64_t& number) {
    if (value.status != Status::Found) return value.status == Status::Null ? Status::Absent : value.status;
    if (value.kind == PDFLexer::Kind::Regular && IsNumber(value.raw)) {
        // number is written only when the status is Found.
        number = PDFValueReader::Int64Value(value.raw);
        return Status::Found;
    }
    Fail(Described(value) + ", not a number");
    return Status::Broken;
}

PDFResolver::Status PDFResolver::Rectangle(const Value& value, std::span<fw::String, 4> sides) {
    if (value.status != Status::Found) return value.status == Status::Null ? Status::Absent : value.status;
    if (value.kind != PDFLexer::Kind::Array) {
        Fail(Described(value) + ", not an array");
        return Status::Broken;
    }
    // Fast path: "[0 0 612 792]" gives four number spans and then "]", so Found is returned
    // without anything being followed. "[0 0 612 5 0 R]" collects 0, 0, 612, 5, meets "0" where
    // "]" should be, and falls through.
    const std::string_view items = value.raw.substr(1);  // past the "[", up to and with the "]"
    const auto missing = [&](std::size_t k) {
        Fail(Described(value) + " has " + fw::Str(static_cast<std::int64_t>(k)) + (k == 1 ? " item" : " items") +
             ", not four numbers");
        return Status::Broken;
    };
    const auto notNumber = [&](std::size_t k, const fw::String& what) {
        Fail("the " + fw::String(kOrdinals[k]) + " number of " + Described(value) + " is " + what + ", not a number");
        return Status::Broken;
    };
    // The usual box: four numbers, then the "]". A reference among them would have its "R"
    // before the "]", so these are its numbers as written, and nothing is followed.
    std::size_t count = 0;
    std::size_t at = 0;
    for (; count < sides.size(); ++count) {
        const PDFLexer::Span span = PDFLexer::ScanValue(items, at);
        if (span.kind != PDFLexer::Kind::Regular) break;
        const std::string_view token(items.data() + span.start, span.end - span.start);
        if (!IsNumber(token)) break;
        sides[count].assign(token);
        at = span.next;
    }
    // The "]" is looked for past blanks only: anything else there is read item by item below.
    if (count == sides.size()) {
        while (at < items.size() && PDFLexer::IsWhitespace(static_cast<unsigned char>(items[at]))) ++at;
        if (at < items.size() && items[at] == ']') return Status::Found;
    }
    // Any other array item by item, each followed through its references.
    at = 0;
    fw::String held;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const Value item = ValueAt(items, at, held);
        switch (item.status) {
        // The "]" is a closer, so an array that ends early gives Absent at its k-th item: "[0 0
        // 612]" reports 3 items.
        case Status::Absent: return missing(k);
        case Status::NeedsDocument: return Status::NeedsDocument;
        case Status::Broken:
            // Wraps problem_, as the item's failure left it, with the item's place in the array.
            Fail("the " + fw::String(kOrdinals[k]) + " number of " + Described(value) + ": " + problem_);
            return Status::Broken;
        case Status::Null:
        case Status::Found: break;
        }
        // The item as written, such as "5 0 R", while raw is the value it leads to.
        const std::string_view written = items.substr(item.start, item.next - item.start);
        if (item.status == Status::Null) {
            if (item.object > 0)
                return notNumber(k, Shown(written) + ", which names object " + fw::Str(item.object) + " holding null");
            return notNumber(k, PDFLexer::KeywordEquals(written, "null") ? fw::String("null")
                                                                          : Shown(written) + ", which names no object");
        }
        if (item.kind != PDFLexer::Kind::Regular || !IsNumber(item.raw)) {
            return notNumber(k, item.object > 0 ? Shown(written) + ", which names object " + fw::Str(item.object) +
                                                      " holding " + Shown(item.raw)
                                                : Shown(item.raw));
        }
        sides[k].assign(item.raw);
        // next lies past a reference's "R", so the next item starts after the whole reference.
        at = item.next;
    }
    return Status::Found;
}

// The entry as written, never followed. At "12 0 R >>" it returns "12 0 R" whole. It returns empty
// when the key position is npos or past the end, or when no value is there.
std::string_view PDFResolver::EntryText(std::string_view text, std::size_t afterKey) {
    if (afterKey == PDFDictEntries::npos || afterKey >= text.size()) return {};
    const PDFLexer::Span span = PDFLexer::ScanValue(text, afterKey);
    if (NoValue(text, span)) return {};
    if (span.kind == PDFLexer::Kind::Regular && IsDigit(text[span.start])) {
        std::size_t end = 0;
        if (ReferenceFrom(text, span, end) > 0) return text.substr(span.start, end - span.start);
    }
    return span.Raw(text);
}

fw::String PDFResolver::Shown(std::string_view raw) {
    // White-space runs become one space, and leading and trailing white space is dropped, so "[ 0
    // 0\n612 ]" shows as "[ 0 0 612 ]". Once 40 bytes are shown and any byte of raw remains, "..."
    // ends the text.
    constexpr std::size_t kShown = 40;
    fw::String shown;
    bool blank = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (shown.size() == kShown) {
            shown += "...";
            break;
        }
        if (PDFLexer::IsWhitespace(static_cast<unsigned char>(raw[i]))) {
            blank = true;
            continue;
        }
        if (blank && !shown.empty()) shown += ' ';
        blank = false;
        shown += raw[i];
    }
    return shown;
}

bool PDFResolver::IsSignedOrReal(std::string_view token) {
    // One optional sign, digits and at most one point, with at least one digit: "-.5" passes,
    // while "+", "1.2.3" and "" fail.
    std::size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < token.size(); ++i) {
        // The unsigned subtraction wraps for bytes below '0', so the one test digit < 10 rejects
        // bytes on both sides of the digit range.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(token[i])) - '0';
        if (digit < 10) {
            digits = true;
        } else if (token[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace quillark
