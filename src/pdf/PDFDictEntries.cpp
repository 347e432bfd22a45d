#include "pdf/PDFDictEntries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFByteClasses.h"
#include "pdf/PDFContainerScan.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

using Kind = PDFLexer::Kind;

bool OpensDictionary(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && text[i] == '<' && text[i + 1] == '<';
}

// The token at `i` as the lexer finds it, except that a dictionary or an array ends where its
// brackets balance with strings taken as text.
PDFLexer::Span NextItem(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
    while (i < n && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) return {Kind::End, n, n, n};
    if (OpensDictionary(text, i)) {
        const std::size_t end = PDFDictEntries::ContainerEnd(text, i);
        return {Kind::Dictionary, i, end, end};
    }
    if (text[i] == '[') {
        const std::size_t end = PDFDictEntries::ContainerEnd(text, i);
        return {Kind::Array, i, end, end};
    }
    // Names, numbers and keywords, the most of a dictionary, as the lexer reads them ("/" begins
    // one and ends the one before), without a call into it.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '/' || !PDFLexer::IsDelimiter(c)) {
        std::size_t j = i + 1;
        while (j < n && !PDFLexer::EndsRegular(static_cast<unsigned char>(text[j]))) ++j;
        return {Kind::Regular, i, j, j};
    }
    return PDFLexer::Scan(text, i);
}

bool IsName(std::string_view text, const PDFLexer::Span& span) {
    return span.kind == Kind::Regular && span.end > span.start && text[span.start] == '/';
}

bool IsKeyword(std::string_view text, const PDFLexer::Span& span, std::string_view keyword) {
    return span.kind == Kind::Regular && PDFLexer::KeywordEquals(span.Raw(text), keyword);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '#' && i + 2 < name.size() && HexDigit(name[i + 1]) >= 0 && HexDigit(name[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(name[i + 1]) * 16 + HexDigit(name[i + 2])));
            i += 2;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// Where a walk begins: the text's start, or (going on with an earlier walk) the start of one of
// its entries, or its closing ">>", with whether the walk was inside the own dictionary there.
struct WalkStart {
    std::size_t at = 0;
    bool inside = false;
};

struct WalkedEntry {
    WalkedEntry() = default;
    // A constructor, so that the walk builds each entry in place.
    WalkedEntry(const PDFDictEntries::Entry& at, bool walkInside, bool keyEscaped, bool plainValue)
        : entry(at), inside(walkInside), escaped(keyEscaped), plain(plainValue) {}

    PDFDictEntries::Entry entry;
    bool inside = false;   // the walk's state at the entry's key
    bool escaped = false;  // the key holds a "#", so it is compared decoded
    bool plain = false;    // its value is one complete value, followed by a key or the closing ">>"
};

bool HasEscape(std::string_view name) { return name.find('#') != std::string_view::npos; }

// Whether a value's first token is complete by itself: a hex string that closes (a string, a
// dictionary or an array that does not close runs to the end of the text, so nothing follows it).
bool CompleteItem(std::string_view text, const PDFLexer::Span& t) {
    switch (t.kind) {
        case Kind::Regular:
        case Kind::Literal:
        case Kind::Dictionary:
        case Kind::Array: return t.end > t.start;
        case Kind::Hex: return t.end - t.start >= 2 && text[t.end - 1] == '>';
        default: return false;
    }
}

bool IsPlainNumberOrWord(std::string_view text, const PDFLexer::Span& t) {
    return t.kind == Kind::Regular && t.end > t.start && text[t.start] != '/';
}

// ValueEndAndNext, and whether the value is plain: one complete value (or "n g R") followed by a
// key or ">>", so that what is spliced before or after it cannot change how it reads. Comments are
// white space: before the value, between its tokens (which they cannot end) and after it.
std::size_t MeasureValue(std::string_view text, std::size_t afterKey, PDFLexer::Span* following, bool* plain) {
    bool commented = false;  // a comment lies among the value's tokens or after it: not plain
    const auto item = [&](std::size_t at) {
        PDFLexer::Span t = NextItem(text, at);
        while (t.kind == Kind::Comment) {
            commented = true;
            t = NextItem(text, std::min(t.next, text.size()));
        }
        return t;
    };
    const PDFLexer::Span first = item(afterKey);
    // A key with no value before the dictionary's end: keep the ">>" rather than take it as the value.
    if (first.kind == Kind::Closer && first.Raw(text) == ">>") {
        if (following) *following = first;
        if (plain) *plain = false;
        return std::min(afterKey, text.size());
    }
    std::size_t end = first.next;
    // Tokens after the first, and whether they still read as "n g R" with it.
    std::size_t more = 0;
    bool reference = IsPlainNumberOrWord(text, first);
    for (;;) {
        const PDFLexer::Span t = item(end);
        const std::string_view raw = t.Raw(text);
        if (t.kind == Kind::End || raw.empty() || raw.front() == '/' || raw.substr(0, 2) == ">>") {
            if (following) *following = t;
            if (plain) {
                const bool followedByKeyOrClosing =
                    t.kind != Kind::End && !raw.empty() && (raw.front() == '/' || (t.kind == Kind::Closer && raw == ">>"));
                const bool oneValue = more == 0 ? CompleteItem(text, first) : more == 2 && reference;
                *plain = followedByKeyOrClosing && oneValue && !commented;
            }
            break;
        }
        ++more;
        if (more == 1) reference = reference && IsPlainNumberOrWord(text, t);
        if (more == 2) reference = reference && PDFLexer::KeywordEquals(raw, "R") && t.kind == Kind::Regular;
        end = t.next;
        PDFYield();
    }
    return std::min(end, text.size());
}

// Walks the entries of the own dictionary. `visit(keySpan)` returns true to stop there; every
// entry walked past is added to `passed` when one is given. `plainOpen`, when given, is set to
// whether the first token after the own "<<" is a key or the closing ">>" (left as it is when the
// walk does not pass the "<<").
template <typename Visit>
PDFDictEntries::Lookup Walk(std::string_view text, PDFDictEntries::Extent extent, Visit visit,
                            std::vector<WalkedEntry>* passed = nullptr, WalkStart start = {},
                            bool* plainOpen = nullptr) {
    PDFDictEntries::Lookup result;
    std::size_t i = start.at;
    bool inside = start.inside;  // within the own dictionary, rather than at the text's top level
    bool justOpened = false;     // the next token is the first after the own "<<"
    PDFLexer::Span next{Kind::End, 0, 0, 0};
    bool haveNext = false;
    for (;;) {
        if (!inside) {
            // The own dictionary is entered at its "<<", not measured whole first; the plain
            // tokens before it (an object's "n g obj") are stepped over without the lexer.
            std::size_t at = i;
            while (at < text.size() && PDFLexer::IsWhitespace(static_cast<unsigned char>(text[at]))) ++at;
            if (OpensDictionary(text, at)) {
                inside = true;
                justOpened = true;
                i = at + 2;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && !PDFLexer::EndsRegular(static_cast<unsigned char>(text[end]))) ++end;
            if (end > at && text[at] != '/' && end < text.size()) {
                const std::string_view word = text.substr(at, end - at);
                // Stream data and what follows the object are nobody's keys.
                if (PDFLexer::KeywordEquals(word, "stream") || PDFLexer::KeywordEquals(word, "endobj")) return result;
                i = end;
                continue;
            }
        }
        // The token that ended the last value is where the walk goes on: it is not scanned twice.
        const PDFLexer::Span t = haveNext ? next : NextItem(text, i);
        haveNext = false;
        if (justOpened) {
            justOpened = false;
            if (plainOpen) *plainOpen = IsName(text, t) || (t.kind == Kind::Closer && t.Raw(text) == ">>");
        }
        if (t.kind == Kind::End || t.next <= i) {
            result.ranOut = true;
            return result;
        }
        if (inside && t.kind == Kind::Closer && t.Raw(text) == ">>") {
            result.closing = t.start;
            return result;
        }
        // Stream data and what follows the object are nobody's keys.
        if (!inside && (IsKeyword(text, t, "stream") || IsKeyword(text, t, "endobj"))) return result;
        if (IsName(text, t)) {
            if (visit(t)) {
                const std::size_t valueEnd =
                    extent == PDFDictEntries::Extent::WithValue ? PDFDictEntries::ValueEnd(text, t.end) : PDFDictEntries::npos;
                result.entry = {t.start, t.end, valueEnd};
                return result;
            }
            bool plain = false;
            const std::size_t valueEnd = MeasureValue(text, t.end, &next, passed ? &plain : nullptr);
            if (passed) {
                const bool escaped = HasEscape(t.Raw(text));
                passed->push_back({{t.start, t.end, valueEnd}, inside, escaped, plain && !escaped});
            }
            i = std::max(valueEnd, t.end);
            // The token after the value (comments passed over) is where the walk goes on.
            haveNext = next.start >= i;
        } else {
            i = t.next;
        }
        PDFYield();
    }
}

// Above this a text is walked for each lookup: copying and comparing it would cost more than a
// walk that stops at its key.
constexpr std::size_t kLargestRemembered = 4096;
static_assert(kLargestRemembered <= PDFByteClasses::kLargest);

// The entries of the last small dictionary walked whole. A caller often makes several lookups and
// edits into one object's text in a row (a page's five boxes, its parent, its rotation): they
// walk it once. Texts are compared whole, so a different text is walked again; the editor's own
// edits go on with the walk from the edited entry (Edited).
struct WalkedDictionary {
    // The copy of the text, a NUL after it, with the room its classification needs. Made when
    // first needed.
    static constexpr std::size_t kBufferSize = PDFByteClasses::kCopyRoom;
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    std::vector<WalkedEntry> entries;
    PDFDictEntries::Lookup end;  // what a lookup of an absent key gives
    bool plainOpen = false;      // the first token after the own "<<" is a key or the closing ">>"
    bool valid = false;

    std::string_view Text() const { return {buffer.get(), size}; }
    char* Buffer() {
        if (!buffer) buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
        return buffer.get();
    }
};

// The last walk and the one before it, whose buffers the next walk reuses: taking turns costs a
// flip of `last`, not moves of the buffers.
struct Walks {
    WalkedDictionary slots[2];
    unsigned last = 0;
    WalkedDictionary& Last() { return slots[last]; }
    WalkedDictionary& Spare() { return slots[last ^ 1u]; }
};

thread_local Walks walks;

// The quick walk: the usual dictionary, all of whose entries are a plain key and a value that is
// one name, number, "n g R", string, array or dictionary followed by a key or the closing ">>", is
// walked in one pass that tells each entry plain as it goes, with no call per token. It stops at
// anything else and hands over to Walk at the entry it was reading, which Walk reads as it would
// have from the start (the same boundary Edited goes on from).
namespace quick {

// Byte classes, the token rules' table: the bytes that end a regular token, and the "#" of a name
// escape.
constexpr std::uint16_t kEnds = PDFTokenRules::kEndsRegular, kHash = PDFTokenRules::kHash;

inline std::uint16_t ClassOf(char c) { return PDFTokenRules::kClasses[static_cast<unsigned char>(c)]; }

// The first byte at or after `i` of one of the classes in `mask`; the text's length when none is.
// Four bytes a round: most runs (a key, a number, a container's inside) are several bytes long.
inline std::size_t FindClass(std::string_view text, std::size_t i, std::uint16_t mask) {
    const char* p = text.data();
    const std::size_t n = text.size();
    for (; i + 4 <= n; i += 4) {
        if (ClassOf(p[i]) & mask) return i;
        if (ClassOf(p[i + 1]) & mask) return i + 1;
        if (ClassOf(p[i + 2]) & mask) return i + 2;
        if (ClassOf(p[i + 3]) & mask) return i + 3;
    }
    while (i < n && !(ClassOf(p[i]) & mask)) ++i;
    return i;
}

constexpr std::size_t kFailed = PDFDictEntries::npos;

// The remembered copy with its maps. Positions passed in are at most the size; the NUL at the
// size lets a test of a byte and the next need no bound.
struct Text {
    const char* p;
    std::size_t n;
    const PDFByteClasses::Maps& maps;

    std::string_view View() const { return {p, n}; }
    std::size_t SkipBlanks(std::size_t i) const { return PDFByteClasses::Next(maps.nonBlank, i); }
    std::size_t TokenEnd(std::size_t i) const { return PDFByteClasses::Next(maps.ends, i); }
    std::size_t NextStop(std::size_t i) const { return PDFByteClasses::Next(maps.stops, i); }
    // The next delimiter: what ends a token and is no white space.
    std::size_t NextDelimiter(std::size_t i) const { return PDFByteClasses::NextInBoth(maps.ends, maps.nonBlank, i); }
    // Whether a key or the closing ">>" begins at `i`.
    bool KeyOrClosingAt(std::size_t i) const { return p[i] == '/' || (p[i] == '>' && p[i + 1] == '>'); }
};

// Where PDFDictEntries::ContainerEnd ends the container that opens at `at`, for the usual one:
// nested brackets of either kind with nothing but plain tokens between them, closed within the
// text. kFailed for anything else (a string, a comment, a hex string, a closer out of place, a
// container that does not close), which the general measure then reads.
std::size_t QuickContainerEnd(const Text& text, std::size_t at) {
    constexpr unsigned kMaxDepth = 64;
    const char* const p = text.p;
    std::uint64_t closers = 0;  // the closers expected, innermost lowest: 1 for ">>", 0 for "]"
    unsigned depth = 0;
    for (std::size_t i = at;;) {
        i = text.NextStop(i);
        const char c = p[i];
        if (c == '[' || (c == '<' && p[i + 1] == '<')) {
            if (depth == kMaxDepth) return kFailed;
            closers = (closers << 1) | (c == '<' ? 1u : 0u);
            ++depth;
            i += c == '<' ? 2 : 1;
        } else if (c == ']' || (c == '>' && p[i + 1] == '>')) {
            const bool dictionary = c == '>';
            if (depth == 0 || ((closers & 1u) != 0) != dictionary) return kFailed;
            closers >>= 1;
            i += dictionary ? 2 : 1;
            if (--depth == 0) return i;
        } else {
            return kFailed;  // the text's end (its NUL), or what opens a string or a comment
        }
    }
}

// Just past the value that begins at `at` when it is one plain value that a key or the closing
// ">>" follows (the end MeasureValue gives, with its verdict plain), with `next` set to where
// that key or ">>" begins; kFailed otherwise.
std::size_t PlainValueEnd(const Text& text, std::size_t at, std::size_t& next) {
    const char* const p = text.p;
    const std::size_t n = text.n;
    if (at >= n) return kFailed;
    const char c = p[at];
    std::size_t end;
    if (c == '/') {
        end = text.TokenEnd(at + 1);
    } else if (c == '[' || (c == '<' && p[at + 1] == '<')) {
        end = QuickContainerEnd(text, at);
        if (end == kFailed) end = PDFDictEntries::ContainerEnd(text.View(), at);
        if (end >= n) return kFailed;  // open to the text's end: nothing follows it
    } else if (c == '(' || c == '<') {
        const PDFLexer::Span s = PDFLexer::Scan(text.View(), at);
        if (s.end <= s.start || s.next >= n) return kFailed;
        if (s.kind == Kind::Hex ? (s.end - s.start < 2 || p[s.end - 1] != '>') : s.kind != Kind::Literal)
            return kFailed;
        end = s.next;
    } else if (!PDFLexer::IsDelimiter(static_cast<unsigned char>(c))) {
        end = text.TokenEnd(at + 1);
        const std::size_t second = text.SkipBlanks(end);
        if (text.KeyOrClosingAt(second)) {
            next = second;
            return end;
        }
        // "n g R": two plain words and an "R" (any case), then a key or the ">>".
        if (second >= n || PDFLexer::IsDelimiter(static_cast<unsigned char>(p[second]))) return kFailed;
        const std::size_t third = text.SkipBlanks(text.TokenEnd(second + 1));
        if (p[third] != 'R' && p[third] != 'r') return kFailed;
        end = third + 1;
        if (!(ClassOf(p[end]) & kEnds)) return kFailed;  // the NUL at the end is white space
    } else {
        return kFailed;
    }
    next = text.SkipBlanks(end);
    return text.KeyOrClosingAt(next) ? end : kFailed;
}

struct Result {
    bool complete = false;  // the walk reached its end; otherwise Walk goes on from `resume`
    WalkStart resume;
    PDFDictEntries::Lookup end;
};

// Walks from `start` (the text's start, or a key of the own dictionary), adding the entries to
// `entries` and setting `plainOpen` when it passes the own "<<".
Result Walk(const Text& text, WalkStart start, std::vector<WalkedEntry>& entries, bool& plainOpen) {
    Result result;
    const char* const p = text.p;
    const std::size_t n = text.n;
    std::size_t key;  // where the next entry's key (or the closing ">>") should begin
    if (!start.inside) {
        // The object's "n g obj" before its "<<", as Walk steps over it: at once when nothing but
        // words and blanks come before the first delimiter, a "<<", and no word can be "stream" or
        // "endobj" (no byte is an "e"); word by word otherwise.
        std::size_t i = start.at;
        const std::size_t delimiter = text.NextDelimiter(i);
        const bool usual = p[delimiter] == '<' && p[delimiter + 1] == '<' &&
                           std::none_of(p + i, p + delimiter, [](char c) { return (c | 0x20) == 'e'; });
        if (usual) {
            i = delimiter + 2;
        } else {
            for (;;) {
                const std::size_t at = text.SkipBlanks(i);
                if (p[at] == '<' && p[at + 1] == '<') {
                    i = at + 2;
                    break;
                }
                const std::size_t end = text.TokenEnd(at);
                if (end > at && p[at] != '/' && end < n) {
                    const std::string_view word(p + at, end - at);
                    if (PDFLexer::KeywordEquals(word, "stream") || PDFLexer::KeywordEquals(word, "endobj")) {
                        result.complete = true;
                        return result;
                    }
                    i = end;
                    continue;
                }
                result.resume = {i, false};
                return result;
            }
        }
        key = text.SkipBlanks(i);
        plainOpen = text.KeyOrClosingAt(key);
    } else {
        key = text.SkipBlanks(start.at);
    }
    const bool anyHash = text.maps.hash;
    while (p[key] == '/') {
        const std::size_t keyEnd = text.TokenEnd(key + 1);
        const bool escaped = anyHash && std::memchr(p + key + 1, '#', keyEnd - key - 1) != nullptr;
        std::size_t next = 0;
        const std::size_t valueEnd = PlainValueEnd(text, text.SkipBlanks(keyEnd), next);
        if (valueEnd == kFailed) break;
        entries.emplace_back(PDFDictEntries::Entry{key, keyEnd, valueEnd}, true, escaped, !escaped);
        key = next;
    }
    result.resume = {key, true};
    // At anything but a key: the closing ">>" ends the walk; anything else (the text's end
    // included) is read by Walk.
    if (p[key] != '/' && text.KeyOrClosingAt(key)) {
        result.end.closing = key;
        result.complete = true;
    }
    return result;
}

}  // namespace quick

// Walks `text` from `start`, after the first `keep` entries remembered now, into the spare slot,
// which becomes the last.
void Remember(std::string_view text, std::size_t keep, WalkStart start) {
    const WalkedDictionary& last = walks.Last();
    WalkedDictionary& walked = walks.Spare();
    walked.valid = false;
    walked.entries.assign(last.entries.begin(), last.entries.begin() + static_cast<std::ptrdiff_t>(keep));
    // A walk that goes on from an entry keeps what the text before it opened with.
    walked.plainOpen = start.at > 0 || start.inside ? last.plainOpen : false;
    PDFByteClasses::Maps maps;
    char* const copy = walked.Buffer();
    PDFByteClasses::CopyAndClassify(text, copy, maps);
    walked.size = text.size();
    const quick::Result quick = quick::Walk({copy, text.size(), maps}, start, walked.entries, walked.plainOpen);
    if (quick.complete) {
        // Nothing above yields: no walk of another fiber of this thread ran meanwhile.
        walked.end = quick.end;
        walked.valid = true;
        walks.last ^= 1u;
        return;
    }
    // The token walk may let another fiber of this thread run, which may remember a text of its
    // own in the slots: this walk goes on in buffers of its own and is stored once complete.
    WalkedDictionary own = std::move(walked);
    own.end = Walk(own.Text(), PDFDictEntries::Extent::KeyOnly, [](const PDFLexer::Span&) { return false; },
                   &own.entries, quick.resume, &own.plainOpen);
    own.valid = true;
    walks.Spare() = std::move(own);
    walks.last ^= 1u;
}

// The remembered entries of `text`, walked now when it is not the one remembered.
const WalkedDictionary& Remembered(std::string_view text) {
    const WalkedDictionary& last = walks.Last();
    if (last.valid && last.Text() == text) return last;
    Remember(text, 0, {});
    return walks.Last();
}

}  // namespace

namespace {

// The next bracket from `i` on ("<<", "[", ">>", "]"), past strings, hex strings and comments,
// as the lexer passes over them in a container; the text's size when none.
std::size_t NextContainerByte(std::string_view text, std::size_t i) { return PDFContainerScan::NextInText(text, i).at; }

// ContainerEnd with any depth: the closers expected are kept in a string.
std::size_t DeepContainerEnd(std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    std::string closers;  // the closers expected, innermost last
    std::size_t i = at;
    while (i < n) {
        i = NextContainerByte(text, i);
        if (i >= n) break;
        const char c = text[i];
        if (c == '<') {
            closers.push_back('>');
            i += 2;
        } else if (c == '[') {
            closers.push_back(']');
            ++i;
        } else if ((c == '>' && i + 1 < n && text[i + 1] == '>') || c == ']') {
            const char closer = c;
            i += closer == '>' ? 2 : 1;
            // A closer of the other kind is out of place: it is stepped over, not taken.
            if (!closers.empty() && closers.back() == closer) {
                closers.pop_back();
                if (closers.empty()) return i;
            }
        } else {
            ++i;
        }
        if ((i & 0xFFFF) == 0) PDFYield();
    }
    return n;
}

}  // namespace

std::size_t PDFDictEntries::ContainerEnd(std::string_view text, std::size_t at) {
    // The usual container nests a few levels: the closers expected are bits of a word, innermost
    // lowest (1 for ">>", 0 for "]"), and a deeper one is measured again by DeepContainerEnd.
    constexpr unsigned kMaxDepth = 64;
    const std::size_t n = text.size();
    std::uint64_t closers = 0;
    unsigned depth = 0;
    std::size_t i = at;
    while (i < n) {
        i = NextContainerByte(text, i);
        if (i >= n) break;
        const char c = text[i];
        if (c == '<' || c == '[') {
            if (depth == kMaxDepth) return DeepContainerEnd(text, at);
            closers = (closers << 1) | (c == '<' ? 1u : 0u);
            ++depth;
            i += c == '<' ? 2 : 1;
        } else if ((c == '>' && i + 1 < n && text[i + 1] == '>') || c == ']') {
            const bool dictionary = c == '>';
            i += dictionary ? 2 : 1;
            // A closer of the other kind is out of place: it is stepped over, not taken.
            if (depth > 0 && ((closers & 1u) != 0) == dictionary) {
                closers >>= 1;
                if (--depth == 0) return i;
            }
        } else {
            ++i;
        }
        if ((i & 0xFFFF) == 0) PDFYield();
    }
    return n;
}

std::size_t PDFDictEntries::ValueEnd(std::string_view text, std::size_t afterKey) {
    return ValueEndAndNext(text, afterKey, nullptr);
}

std::size_t PDFDictEntries::ValueEndAndNext(std::string_view text, std::size_t afterKey, PDFLexer::Span* following) {
    return MeasureValue(text, afterKey, following, nullptr);
}

bool PDFDictEntries::SameName(std::string_view a, std::string_view b) {
    if (a.find('#') == std::string_view::npos && b.find('#') == std::string_view::npos) return a == b;
    return DecodedName(a) == DecodedName(b);
}

std::string PDFDictEntries::NameDecoded(std::string_view name) { return DecodedName(name); }

namespace {

std::string_view KeyOf(std::string_view text, const PDFDictEntries::Entry& entry) {
    return text.substr(entry.keyStart, entry.keyEnd - entry.keyStart);
}

// Whether an entry's key `name` is `key`: decoded where either holds an escape, else byte for
// byte, the length and the letter after the "/" first, as they tell most keys apart.
bool Names(std::string_view name, bool nameEscaped, std::string_view key, bool keyEscaped) {
    if (nameEscaped || keyEscaped) return PDFDictEntries::SameName(name, key);
    return name.size() == key.size() && (name.size() <= 1 || name[1] == key[1]) &&
           std::memcmp(name.data(), key.data(), name.size()) == 0;
}

}  // namespace

PDFDictEntries::Lookup PDFDictEntries::Find(std::string_view text, std::string_view key, Extent extent) {
    // The last entry of the key is the one other readers take: the walk goes to the dictionary's
    // end, and the lookup tells how it ended whether or not the key was found.
    if (text.size() > kLargestRemembered) {
        Entry last;
        Lookup found = Walk(text, Extent::KeyOnly, [&](const PDFLexer::Span& name) {
            if (SameName(name.Raw(text), key)) last = {name.start, name.end, npos};
            return false;
        });
        if (last.Found() && extent == Extent::WithValue) last.valueEnd = ValueEnd(text, last.keyEnd);
        found.entry = last;
        return found;
    }
    const WalkedDictionary& walked = Remembered(text);
    const bool keyEscaped = HasEscape(key);
    Lookup found = walked.end;
    // From the last entry back: the first of the key met is the one.
    for (auto it = walked.entries.rbegin(); it != walked.entries.rend(); ++it) {
        if (!Names(KeyOf(text, it->entry), it->escaped, key, keyEscaped)) continue;
        found.entry = it->entry;
        if (extent == Extent::KeyOnly) found.entry.valueEnd = npos;
        break;
    }
    return found;
}

void PDFDictEntries::FindAll(std::string_view text, std::string_view key, std::vector<Entry>& found) {
    found.clear();
    const bool keyEscaped = HasEscape(key);
    auto take = [&](const std::vector<WalkedEntry>& entries) {
        for (const WalkedEntry& walkedEntry : entries)
            if (Names(KeyOf(text, walkedEntry.entry), walkedEntry.escaped, key, keyEscaped))
                found.push_back(walkedEntry.entry);
    };
    if (text.size() <= kLargestRemembered) {
        take(Remembered(text).entries);
        return;
    }
    std::vector<WalkedEntry> entries;
    Walk(text, Extent::KeyOnly, [](const PDFLexer::Span&) { return false; }, &entries);
    take(entries);
}

void PDFDictEntries::FindEach(std::string_view text, std::span<const std::string_view> keys,
                              std::span<std::size_t> keyEnds) {
    const std::size_t count = std::min(keys.size(), keyEnds.size());
    bool anyEscaped = false;
    // The lengths the keys have (63 standing for any longer one): most entries are told apart from
    // every key by their length.
    auto lengthBit = [](std::size_t length) { return std::uint64_t{1} << std::min<std::size_t>(length, 63); };
    std::uint64_t lengths = 0;
    for (std::size_t k = 0; k < count; ++k) {
        keyEnds[k] = npos;
        anyEscaped = anyEscaped || HasEscape(keys[k]);
        lengths |= lengthBit(keys[k].size());
    }
    // Each key's last entry: in a long text every entry is compared, a later one taking the place of
    // an earlier.
    if (text.size() > kLargestRemembered) {
        Walk(text, Extent::KeyOnly, [&](const PDFLexer::Span& name) {
            for (std::size_t k = 0; k < count; ++k)
                if (SameName(name.Raw(text), keys[k])) keyEnds[k] = name.end;
            return false;
        });
        return;
    }
    if (anyEscaped) {
        for (std::size_t k = 0; k < count; ++k) keyEnds[k] = Find(text, keys[k], Extent::KeyOnly).entry.keyEnd;
        return;
    }
    // Every entry is compared: a later entry of a key takes the place of an earlier.
    const std::string_view* const keyList = keys.data();
    std::size_t* const ends = keyEnds.data();
    for (const WalkedEntry& walkedEntry : Remembered(text).entries) {
        const Entry& entry = walkedEntry.entry;
        const std::string_view name = KeyOf(text, entry);
        // A key of the text with an escape compares decoded, whatever its length.
        if (!walkedEntry.escaped && !(lengths & lengthBit(name.size()))) continue;
        for (std::size_t k = 0; k < count; ++k)
            if (Names(name, walkedEntry.escaped, keyList[k], false)) ends[k] = entry.keyEnd;
    }
}

void PDFDictEntries::Edited(std::string_view before, std::string_view after, std::size_t from) {
    WalkedDictionary& last = walks.Last();
    if (!last.valid || last.Text() != before) return;
    last.valid = false;
    // The edit began at an entry's key, or at the closing ">>" where one was added; anything else
    // is walked again whole when next asked.
    const std::vector<WalkedEntry>& entries = last.entries;
    std::size_t keep = 0;
    while (keep < entries.size() && entries[keep].entry.keyStart < from) ++keep;
    const bool boundary = keep < entries.size() ? entries[keep].entry.keyStart == from : from == last.end.closing;
    if (!boundary || after.size() > kLargestRemembered || after.substr(0, from) != before.substr(0, from)) return;
    // The edit may have changed how the tokens just before it read: a key before ">>" takes
    // whatever now follows it as its value, and a "<" that ended the value before a deleted key
    // may now open "<>" or "< >". So the walk goes on from the key of the entry before the edit;
    // the entries before that one end at its key, which the edit left as it was. Without such an
    // entry the text before the edit is walked again whole.
    if (keep == 0) return;
    --keep;
    Remember(after, keep, {entries[keep].entry.keyStart, entries[keep].inside});
}

void PDFDictEntries::ForgetWalked() {
    walks.slots[0] = {};
    walks.slots[1] = {};
}

std::size_t PDFDictEntries::Closing(std::string_view text) {
    if (text.size() <= kLargestRemembered) return Remembered(text).end.closing;
    return Walk(text, Extent::KeyOnly, [](const PDFLexer::Span&) { return false; }).closing;
}

bool PDFDictEntries::PlainEntries(std::string_view text, std::vector<Entry>& entries, std::size_t& closing) {
    if (text.size() > kLargestRemembered) return false;
    const WalkedDictionary& walked = Remembered(text);
    if (!walked.plainOpen || walked.end.closing == npos) return false;
    const std::size_t count = walked.entries.size();
    entries.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const WalkedEntry& walkedEntry = walked.entries[k];
        if (!walkedEntry.inside || !walkedEntry.plain) return false;
        entries[k] = walkedEntry.entry;
    }
    closing = walked.end.closing;
    return true;
}

void PDFDictEntries::EditedPlain(std::string_view after, const std::vector<Entry>& entries, std::size_t closing) {
    if (after.size() > kLargestRemembered) return;  // lookups into it walk it each time
    // Written in place: nothing here yields, so no walk of another fiber can see it half done.
    WalkedDictionary& walked = walks.Last();
    char* const copy = walked.Buffer();
    std::memcpy(copy, after.data(), after.size());
    copy[after.size()] = '\0';
    walked.size = after.size();
    const std::size_t count = entries.size();
    walked.entries.resize(count);
    for (std::size_t k = 0; k < count; ++k) walked.entries[k] = {entries[k], true, false, true};
    walked.end = {};
    walked.end.closing = closing;
    walked.plainOpen = true;
    walked.valid = true;
}

namespace {

// Sixteen bytes a step: an array's inside, a box's four numbers, is long enough.
bool HasStructural(std::string_view text) { return PDFLexer::NextStructural(text, 0) < text.size(); }

// The values an editor writes most (a number, a name, an array or a dictionary of plain tokens),
// known to be one complete value without a walk: the same answer MeasureValue gives them.
bool IsSimpleValue(std::string_view value) {
    std::size_t from = 0, to = value.size();
    while (from < to && PDFLexer::IsWhitespace(static_cast<unsigned char>(value[from]))) ++from;
    while (to > from && PDFLexer::IsWhitespace(static_cast<unsigned char>(value[to - 1]))) --to;
    const std::string_view item = value.substr(from, to - from);
    if (item.empty()) return false;
    // One regular token: a name, a number or a keyword.
    const unsigned char first = static_cast<unsigned char>(item.front());
    if (first == '/' || !PDFLexer::IsDelimiter(first)) {
        return quick::FindClass(item, 1, quick::kEnds) == item.size();
    }
    // An array or a dictionary that holds no string, comment or container: it closes at its end.
    if (item.size() >= 2 && item.front() == '[' && item.back() == ']') return !HasStructural(item.substr(1, item.size() - 2));
    if (item.size() >= 4 && item.substr(0, 2) == "<<" && item.substr(item.size() - 2) == ">>")
        return !HasStructural(item.substr(2, item.size() - 4));
    return false;
}

}  // namespace

bool PDFDictEntries::IsPlainValue(std::string_view value) {
    if (IsSimpleValue(value)) return true;
    // The value read as the walk reads an entry's, between "/K " and " >>". The text is this call's
    // own: the walk may let another fiber of the thread run, which may ask the same.
    std::string spliced;
    spliced.reserve(value.size() + 6);
    spliced.append("/K ");
    spliced.append(value);
    spliced.append(" >>");
    PDFLexer::Span following{Kind::End, 0, 0, 0};
    bool plain = false;
    MeasureValue(spliced, 2, &following, &plain);
    return plain && following.kind == Kind::Closer && following.start == spliced.size() - 2;
}

bool PDFDictEntries::IsPlainKey(std::string_view key) {
    return !key.empty() && key.front() == '/' && quick::FindClass(key, 1, quick::kEnds | quick::kHash) == key.size();
}

}  // namespace quillark
