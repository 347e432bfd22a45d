#include "pdf/PDFReadBack.h"

// Every object a job changes passes through here before its output counts, so a value is read in
// one pass, token by token, with nothing built unless it fails:
//   space:   white space bytes, and "%" to the line's end
//   token:   "<<" | ">>" | "[" | "]" | "(" string ")" | "<" hex digits and white space ">" | regular
//   regular: its first byte, then up to white space or one of ( ) < > [ ] / %; a value when it is
//            a name ("/" first), a number ([+-] digits with at most one ".", one digit at least),
//            true, false or null; digits only, space, digits only, space and "R" make a reference
//   string:  "(" ... ")" balanced, a "\" making the byte after it no parenthesis
// The walk goes from one token's first byte to the next's: a name is passed over rather than read,
// and a number's form is checked while its end is found. In a dictionary an integer looks ahead
// for the rest of a reference; in an array, where runs of numbers are common, the integers read
// are counted instead and an "R" after two joins them. A text of up to PDFByteClasses::kLargest
// bytes (an object, as a rule) is classified first, so that those first bytes are found by
// counting zero bits; a longer one is looked at byte by byte.

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "pdf/PDFByteClasses.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {
namespace {

// The one table of byte classes, under the names this reader uses.
using Rules = PDFTokenRules;
constexpr std::uint16_t kSpace = Rules::kSpace, kEnds = Rules::kEndsRegular, kDigit = Rules::kDigit,
                        kHex = Rules::kHexDigit, kStop = Rules::kStructural;

bool Is(unsigned char c, std::uint16_t classes) { return Rules::Is(c, classes); }

// What a token is by its first byte. A NUL is no token's first byte (it is white space): it
// stands for the end of the text.
enum class Lead : std::uint8_t { Regular, End, Comment, Name, Less, Greater, OpenArray, CloseArray, String, Stray };

constexpr std::array<Lead, 256> MakeLeads() {
    std::array<Lead, 256> t{};
    t['\0'] = Lead::End;
    t['%'] = Lead::Comment;
    t['/'] = Lead::Name;
    t['<'] = Lead::Less;
    t['>'] = Lead::Greater;
    t['['] = Lead::OpenArray;
    t[']'] = Lead::CloseArray;
    t['('] = Lead::String;
    t[')'] = t['{'] = t['}'] = Lead::Stray;
    return t;
}
constexpr std::array<Lead, 256> kLeads = MakeLeads();

constexpr std::size_t kFailed = std::string_view::npos;

// Whether `token` is digits only and reads as `expected`.
bool IsUnsignedOf(std::string_view token, std::int64_t expected) {
    if (token.empty() || expected < 0) return false;
    const auto wanted = static_cast<std::uint64_t>(expected);
    std::uint64_t value = 0;
    for (char c : token) {
        if (!Is(static_cast<unsigned char>(c), kDigit)) return false;
        // Past `wanted` it stays past, whatever digits follow; held below it, nothing overflows.
        if (value > wanted / 10) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value == wanted;
}

// A few bytes from `at`, printable, for the log.
fw::String Quote(std::string_view text, std::size_t at) {
    constexpr std::size_t kShown = 16;
    at = std::min(at, text.size());
    const std::string_view shown = text.substr(at, kShown);
    fw::String out = "\"";
    for (char c : shown) out += c >= 32 && c <= 126 ? c : ' ';
    if (text.size() - at > kShown) out += "...";
    return out + "\"";
}

// The containers open at a point, innermost last: a value nests a few levels, so they are bits
// of a word, and only a deeper nesting takes memory.
class OpenContainers {
public:
    enum class Kind : std::uint8_t { Array, Dictionary };
    bool Empty() const { return depth_ == 0; }
    // Whether the innermost is a dictionary: asked after every value.
    bool InDictionary() const { return innermostDictionary_; }
    void Open(Kind kind) {
        if (depth_ >= kInWord) deeper_.push_back(kind);
        else word_ = (word_ & ~(std::uint64_t{1} << depth_)) | (std::uint64_t{kind == Kind::Dictionary} << depth_);
        ++depth_;
        innermostDictionary_ = kind == Kind::Dictionary;
    }
    void Close() {
        --depth_;
        if (depth_ >= kInWord) deeper_.pop_back();
        innermostDictionary_ = depth_ != 0 && KindAt(depth_ - 1) == Kind::Dictionary;
    }

private:
    Kind KindAt(std::size_t level) const {
        if (level >= kInWord) return deeper_[level - kInWord];
        return (word_ >> level) & 1 ? Kind::Dictionary : Kind::Array;
    }

    static constexpr std::size_t kInWord = 64;
    std::uint64_t word_ = 0;
    std::size_t depth_ = 0;
    bool innermostDictionary_ = false;
    std::vector<Kind> deeper_;
};

// The classes of a short text's bytes, as bitmaps, and the copy they were made from. `starts`
// holds where a token may begin: a byte that is no white space and either a delimiter or one
// after white space or one of ()<>[]% (not after "/", whose name goes on).
struct Classified {
    PDFByteClasses::Maps maps;
    std::uint64_t starts[PDFByteClasses::Maps::kWords];
    char copy[PDFByteClasses::kCopyRoom];

    void MakeStarts(std::size_t size) {
        std::uint64_t carry = 1;  // the first byte begins a token unless it is white space
        for (std::size_t w = 0; w <= size / 64; ++w) {
            const std::uint64_t nonBlank = maps.nonBlank[w];
            const std::uint64_t delimiters = maps.ends[w] & nonBlank;
            const std::uint64_t tokenMayFollow = ~nonBlank | maps.stops[w];
            starts[w] = nonBlank & (delimiters | (tokenMayFollow << 1) | carry);
            carry = tokenMayFollow >> 63;
        }
    }
};
struct Unclassified {};

// The reading of one text: a position and, once something does not read, why. The steps take
// the position a token begins at and give the one after it, or kFailed with the problem set.
template <bool kClassified>
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text), size_(text.size()) {
        if constexpr (kClassified) {
            PDFByteClasses::CopyAndClassify(text, classes_.copy, classes_.maps);
            classes_.MakeStarts(size_);
            // The copy has a NUL after its last byte, so a look one byte ahead needs no bound.
            bytes_ = reinterpret_cast<const unsigned char*>(classes_.copy);
        } else {
            bytes_ = reinterpret_cast<const unsigned char*>(text.data());
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::size_t at = 0;
    fw::String problem;

    bool AtEnd() const { return at >= size_; }

    // White space and comments, from `i` (at most the size): where the next token begins.
    std::size_t SpaceEnd(std::size_t i) const {
        for (;;) {
            i = WhitespaceEnd(i);
            if (ByteAt(i) != '%') return i;
            i = CommentEnd(i);
        }
    }
    void SkipSpace() { at = SpaceEnd(at); }
    void SkipWhitespace() { at = WhitespaceEnd(at); }

    // The regular token at the position, taken: its first byte, then up to white space or a
    // delimiter. Empty (and not taken) when another kind of token, or white space, begins there.
    std::string_view TakeRegular() {
        if (at >= size_) return {};
        const unsigned char first = bytes_[at];
        if ((Is(first, kEnds) && first != '/') || first == '{' || first == '}') return {};
        const std::size_t start = at;
        at = RegularEnd(at + 1);
        return text_.substr(start, at - start);
    }

    // One whole value from the position; the position then follows it.
    bool Value();

private:
    bool Refuse(fw::String why) {
        problem = std::move(why);
        return false;
    }
    std::size_t Fail(fw::String why) {
        Refuse(std::move(why));
        return kFailed;
    }
    // The first byte from `i` (at most the size) on that is no white space, or the size.
    std::size_t WhitespaceEnd(std::size_t i) const {
        if constexpr (kClassified) {
            return PDFByteClasses::Next(classes_.maps.nonBlank, i);
        } else {
            return Rules::WhitespaceEnd(text_, i);
        }
    }
    // The first byte from `i` (at most the size) on that ends a regular token, or the size.
    std::size_t RegularEnd(std::size_t i) const {
        if constexpr (kClassified) {
            return PDFByteClasses::Next(classes_.maps.ends, i);
        } else {
            return Rules::RegularEnd(text_, i);
        }
    }
    // The byte at `i` (at most the size), NUL at the end: a NUL in the text is white space, so
    // never where a token begins.
    unsigned char ByteAt(std::size_t i) const {
        if constexpr (kClassified) return bytes_[i];
        else return i < size_ ? bytes_[i] : 0;
    }
    bool EndsAt(std::size_t i) const { return Is(ByteAt(i), kEnds); }
    std::size_t DigitsEnd(std::size_t i) const {
        while (Is(ByteAt(i), kDigit)) ++i;
        return i;
    }
    std::size_t CommentEnd(std::size_t i) const { return Rules::CommentEnd(text_, i); }
    // The first token's beginning from `i` on, or the size; `i` follows a token (or a part of
    // one that the rest of can be passed over, a name's "/"), or white space.
    std::size_t NextStart(std::size_t i) const {
        if constexpr (kClassified) {
            return PDFByteClasses::Next(classes_.starts, i);
        } else {
            for (; i < size_; ++i) {
                const unsigned char c = bytes_[i];
                if (!Is(c, kSpace) && (Is(c, kEnds) || i == 0 || Is(bytes_[i - 1], kSpace | kStop))) return i;
            }
            return i;
        }
    }

    // The end of the number that begins at `start` (a regular token's first byte), and whether
    // it is digits only; kFailed when the token there is no number. Its form is checked while
    // its end is found.
    std::size_t NumberEnd(std::size_t start, bool& digitsOnly) const {
        const bool sign = bytes_[start] == '+' || bytes_[start] == '-';
        std::size_t i = DigitsEnd(start + sign);
        bool digit = i > start + sign;
        digitsOnly = digit && !sign;
        if (ByteAt(i) == '.') {
            digitsOnly = false;
            const std::size_t fraction = i + 1;
            i = DigitsEnd(fraction);
            digit = digit || i > fraction;
        }
        return digit && EndsAt(i) ? i : kFailed;
    }

    std::size_t String(std::size_t open);
    std::size_t HexString(std::size_t open);
    std::size_t KeywordEnd(std::size_t start);
    // After an unsigned integer that ends at `end`: after "R" when a generation and "R" follow,
    // else `end`.
    std::size_t ReferenceRest(std::size_t end) const;

    std::string_view text_;
    std::size_t size_;
    const unsigned char* bytes_;
    [[no_unique_address]] std::conditional_t<kClassified, Classified, Unclassified> classes_;
};

// A literal string: where the token rules close it.
template <bool kClassified>
std::size_t Reader<kClassified>::String(std::size_t open) {
    const std::size_t end = Rules::LiteralEnd(text_, open + 1);
    if (end == std::string_view::npos) return Fail("a string does not close, at " + Quote(text_, open));
    return end;
}

// A hex string: where the token rules close it, holding only hex digits and white space.
template <bool kClassified>
std::size_t Reader<kClassified>::HexString(std::size_t open) {
    // One pass: the digits and blanks, then what stops them must be the ">" the token rules end it at.
    std::size_t i = open + 1;
    while (i < size_ && Is(bytes_[i], kHex | kSpace)) ++i;
    if (i < size_ && bytes_[i] == '>') return i + 1;
    if (!Rules::HexEnd(text_, i).closed) return Fail("a hex string does not close, at " + Quote(text_, open));
    return Fail("a hex string holds " + Quote(text_, i) + ", at " + Quote(text_, open));
}

template <bool kClassified>
std::size_t Reader<kClassified>::ReferenceRest(std::size_t end) const {
    const std::size_t generation = SpaceEnd(end);
    if (!Is(ByteAt(generation), kDigit)) return end;
    bool digitsOnly = false;
    const std::size_t generationEnd = NumberEnd(generation, digitsOnly);
    if (generationEnd == kFailed || !digitsOnly) return end;
    const std::size_t r = SpaceEnd(generationEnd);
    if (ByteAt(r) != 'R' || !EndsAt(r + 1)) return end;
    return r + 1;
}

// A regular token that is no number: true, false or null.
template <bool kClassified>
std::size_t Reader<kClassified>::KeywordEnd(std::size_t start) {
    const std::size_t end = RegularEnd(start + 1);
    const std::string_view token = text_.substr(start, end - start);
    // By its length first: each is a few bytes' compare then.
    if (token.size() == 4 ? token == "true" || token == "null" : token.size() == 5 && token == "false") return end;
    return Fail(Quote(token, 0) + " is no value");
}

template <bool kClassified>
bool Reader<kClassified>::Value() {
    using Open = OpenContainers::Kind;
    OpenContainers open;
    bool keyNext = false;  // inside a dictionary, where a key or its ">>" comes
    // The unsigned integers just read in an array, at most the last two: an "R" after two makes
    // them one value, a reference. (Arrays of numbers are common; elsewhere an integer looks
    // ahead for the rest of a reference at once.)
    int integers = 0;
    std::size_t i = SpaceEnd(at);
    for (unsigned items = 1;; ++items) {
        // A long value lets other threads run now and then, as the lexer does; a classified
        // text is short.
        if constexpr (!kClassified) {
            if ((items & 0xFFF) == 0) PDFYield();
        }
        i = NextStart(i);
        const unsigned char c = ByteAt(i);
        const Lead lead = kLeads[c];
        if (lead == Lead::Comment) {
            i = CommentEnd(i);
            continue;
        }
        if (keyNext) {
            if (lead == Lead::Name) {
                ++i;  // the rest of the key is no token's beginning
                keyNext = false;
                continue;
            }
            if (c != '>' || ByteAt(i + 1) != '>') {
                if (lead == Lead::End) return Refuse("a dictionary does not close");
                return Refuse("a dictionary key is not a name, at " + Quote(text_, i));
            }
            i += 2;
            open.Close();
        } else {
            if (lead != Lead::Regular) integers = 0;
            switch (lead) {
                case Lead::Regular: {
                    if (integers == 2 && c == 'R' && EndsAt(i + 1)) {
                        ++i;
                        integers = 0;
                        continue;
                    }
                    bool digitsOnly = false;
                    const std::size_t start = i;
                    i = NumberEnd(start, digitsOnly);
                    if (i == kFailed) {
                        i = KeywordEnd(start);
                        integers = 0;
                    } else if (!digitsOnly) {
                        integers = 0;
                    } else if (open.Empty() || open.InDictionary()) {
                        i = ReferenceRest(i);
                    } else if (integers < 2) {
                        ++integers;  // two stay two: the last two are what an "R" would join
                    }
                    break;
                }
                case Lead::Name:
                    // Within a container the rest of the name is passed over by the next
                    // token's search; a name that is the whole value ends here.
                    i = open.Empty() ? RegularEnd(i + 1) : i + 1;
                    break;
                case Lead::Less:
                    if (ByteAt(i + 1) == '<') {
                        i += 2;
                        open.Open(Open::Dictionary);
                        keyNext = true;
                        continue;
                    }
                    i = HexString(i);
                    break;
                case Lead::OpenArray:
                    ++i;
                    open.Open(Open::Array);
                    continue;
                case Lead::CloseArray:
                    if (open.Empty() || open.InDictionary()) return Refuse("a stray " + Quote(text_, i));
                    ++i;
                    open.Close();
                    break;
                case Lead::String: i = String(i); break;
                case Lead::Greater:
                    if (ByteAt(i + 1) == '>' && !open.Empty())
                        return Refuse("a dictionary key has no value, at " + Quote(text_, i));
                    return Refuse("a stray " + Quote(text_, i));
                case Lead::Stray: return Refuse("a stray " + Quote(text_, i));
                case Lead::End:
                    if (open.Empty()) return Refuse("it has no value");
                    return Refuse(open.InDictionary() ? "a dictionary does not close" : "an array does not close");
                case Lead::Comment: break;  // passed over above
            }
            if (i == kFailed) return false;
        }
        // A whole value: the last of all, or one in a container.
        if (open.Empty()) {
            at = i;
            return true;
        }
        keyNext = open.InDictionary();
    }
}

template <bool kClassified>
fw::String ObjectProblemOf(std::string_view text, int number, int generation) {
    // The log's phrase, made only for an object that fails.
    const auto what = [number] { return "object " + fw::Str(number) + " does not read back whole: "; };
    Reader<kClassified> reader(text);
    // Comments are white space in the header too ("3 %c<LF>0 obj"), as every reader takes them.
    reader.SkipSpace();
    const std::string_view numberToken = reader.TakeRegular();
    reader.SkipSpace();
    const std::string_view generationToken = reader.TakeRegular();
    reader.SkipSpace();
    const std::string_view obj = reader.TakeRegular();
    if (!IsUnsignedOf(numberToken, number) || !IsUnsignedOf(generationToken, generation) || obj != "obj")
        return what() + "it does not begin \"" + fw::Str(number) + " " + fw::Str(generation) + " obj\"";
    reader.SkipSpace();
    const bool dictionary = text.substr(reader.at, 2) == "<<";
    if (!reader.Value()) return what() + reader.problem;
    reader.SkipSpace();
    std::size_t after = reader.at;
    std::string_view keyword = reader.TakeRegular();
    if (keyword == "stream" && dictionary) {
        // Its data begins on the next line: the keyword's own line ends at once.
        if (reader.AtEnd() || (text[reader.at] != '\r' && text[reader.at] != '\n'))
            return what() + "its stream's data begins on the line of \"stream\", at " + Quote(text, reader.at);
        // Its data is any bytes, up to the last "endstream", which is a word of its own.
        const std::size_t end = text.rfind("endstream");
        if (end == std::string_view::npos || end < reader.at) return what() + "its stream has no \"endstream\"";
        if (end + 9 < text.size() && !Is(static_cast<unsigned char>(text[end + 9]), kEnds))
            return what() + "\"endstream\" runs on into " + Quote(text, end + 9);
        reader.at = end + 9;
        reader.SkipSpace();
        after = reader.at;
        keyword = reader.TakeRegular();
    }
    if (keyword != "endobj") return what() + "after its value comes " + Quote(text, after) + ", not \"endobj\"";
    // What follows is the next object's header: it must stand apart, not run on in a word or a comment.
    if (reader.AtEnd()) return what() + "nothing ends the line after \"endobj\"";
    while (!reader.AtEnd()) {
        const char c = text[reader.at];
        if (Is(static_cast<unsigned char>(c), kSpace)) {
            ++reader.at;
        } else if (c == '%') {
            const std::size_t lineEnd = Rules::CommentEnd(text, reader.at);
            if (lineEnd == text.size()) return what() + "a comment after \"endobj\" runs on";
            reader.at = lineEnd;
        } else {
            return what() + Quote(text, reader.at) + " follows \"endobj\"";
        }
    }
    return {};
}

template <bool kClassified>
bool IsWholeValueOf(std::string_view text) {
    Reader<kClassified> reader(text);
    if (!reader.Value()) return false;
    // A comment must end in its line: what is written after the value would be part of it.
    const std::size_t end = reader.SpaceEnd(reader.at);
    return end == text.size() && (text.find('%', reader.at) == std::string_view::npos ||
                                  text.back() == '\r' || text.back() == '\n');
}

template <bool kClassified>
fw::String TrailerProblemOf(std::string_view text, std::int64_t tableOffset) {
    const auto what = [] { return fw::String("the trailer does not read back whole: "); };
    Reader<kClassified> reader(text);
    if (reader.TakeRegular() != "trailer") return what() + "it does not begin \"trailer\"";
    reader.SkipSpace();
    if (text.substr(reader.at, 2) != "<<") return what() + "no dictionary follows \"trailer\"";
    if (!reader.Value()) return what() + reader.problem;
    reader.SkipSpace();
    const std::size_t after = reader.at;
    if (reader.TakeRegular() != "startxref") return what() + "after its dictionary comes " + Quote(text, after) + ", not \"startxref\"";
    reader.SkipWhitespace();
    if (!IsUnsignedOf(reader.TakeRegular(), tableOffset)) return what() + "startxref does not name the table";
    reader.SkipWhitespace();
    if (text.substr(reader.at, 5) != "%%EOF") return what() + "it does not end in \"%%EOF\"";
    reader.at += 5;
    reader.SkipWhitespace();
    if (!reader.AtEnd()) return what() + Quote(text, reader.at) + " follows \"%%EOF\"";
    return {};
}

bool Classifiable(std::string_view text) { return text.size() <= PDFByteClasses::kLargest; }

}  // namespace

fw::String PDFReadBack::ObjectProblem(std::string_view text, int number, int generation) {
    return Classifiable(text) ? ObjectProblemOf<true>(text, number, generation)
                              : ObjectProblemOf<false>(text, number, generation);
}

bool PDFReadBack::IsWholeValue(std::string_view text) {
    return Classifiable(text) ? IsWholeValueOf<true>(text) : IsWholeValueOf<false>(text);
}

fw::String PDFReadBack::TrailerProblem(std::string_view text, std::int64_t tableOffset) {
    return Classifiable(text) ? TrailerProblemOf<true>(text, tableOffset) : TrailerProblemOf<false>(text, tableOffset);
}

}  // namespace quillark
