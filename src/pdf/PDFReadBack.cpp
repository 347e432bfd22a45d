#include "pdf/PDFReadBack.h"

// Every object a job changes passes through here before its output counts, so the reading is one
// pass over the bytes: a value is a loop over its tokens, each token a tight loop on one byte-class
// table, numbers told from words while their end is found, and nothing built unless it fails.
//   space:   white space bytes, and "%" to the line's end
//   token:   "<<" | ">>" | "[" | "]" | "(" string ")" | "<" hex digits ">" | regular
//   regular: its first byte, then up to white space or one of ( ) < > [ ] / %; a value when it is
//            a name ("/" first), a number ([+-] digits with at most one ".", one digit at least),
//            true, false or null; digits only, then space, digits only, space and "R", a reference
//   string:  "(" ... ")" balanced, a "\" making the byte after it no parenthesis

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "pdf/PDFLexer.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {
namespace {

enum : std::uint8_t {
    kSpace = 1,     // PDF white space
    kEnds = 2,      // ends a regular token: white space or one of ()<>[]/%
    kDigit = 4,     // 0-9
    kHex = 8,       // 0-9 a-f A-F
    kInString = 16  // what a literal string's end is found by: ( ) backslash
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (char c : PDFLexer::kWhitespace) t[static_cast<unsigned char>(c)] |= kSpace | kEnds;
    for (char c : std::string_view("()<>[]/%")) t[static_cast<unsigned char>(c)] |= kEnds;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHex;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
    for (char c : std::string_view("()\\")) t[static_cast<unsigned char>(c)] |= kInString;
    return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// A long string or hex string lets other threads run after this many bytes, as the lexer's do.
constexpr std::size_t kYieldStride = std::size_t{1} << 16;

bool IsUnsigned(std::string_view token) {
    if (token.empty()) return false;
    for (char c : token)
        if ((kClasses[static_cast<unsigned char>(c)] & kDigit) == 0) return false;
    return true;
}

bool IsUnsignedOf(std::string_view token, std::int64_t expected) {
    std::int64_t value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return IsUnsigned(token) && result.ec == std::errc() && value == expected;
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
    bool empty() const { return depth_ == 0; }
    void push_back(Kind kind) {
        if (depth_ >= kInWord) deeper_.push_back(kind);
        else word_ = (word_ & ~(std::uint64_t{1} << depth_)) | (std::uint64_t{kind == Kind::Dictionary} << depth_);
        ++depth_;
    }
    void pop_back() {
        --depth_;
        if (depth_ >= kInWord) deeper_.pop_back();
    }
    Kind back() const {
        if (depth_ > kInWord) return deeper_.back();
        return (word_ >> (depth_ - 1)) & 1 ? Kind::Dictionary : Kind::Array;
    }

private:
    static constexpr std::size_t kInWord = 64;
    std::uint64_t word_ = 0;
    std::size_t depth_ = 0;
    std::vector<Kind> deeper_;
};

// The reading of one text: a position and, once something does not read, why.
class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text), bytes_(reinterpret_cast<const unsigned char*>(text.data())), size_(text.size()) {}

    std::size_t at = 0;
    fw::String problem;

    bool AtEnd() const { return at >= size_; }

    // White space and comments, from `from`: where the next token begins.
    std::size_t SpaceEnd(std::size_t from) const {
        while (from < size_) {
            const unsigned char c = bytes_[from];
            if (kClasses[c] & kSpace) {
                ++from;
            } else if (c == '%') {
                while (from < size_ && bytes_[from] != '\r' && bytes_[from] != '\n') ++from;
            } else {
                break;
            }
        }
        return from;
    }
    void SkipSpace() { at = SpaceEnd(at); }
    void SkipWhitespace() {
        while (at < size_ && (kClasses[bytes_[at]] & kSpace)) ++at;
    }

    // The regular token at the position, taken: its first byte, then up to white space or a
    // delimiter. Empty (and not taken) when another kind of token, or white space, begins there.
    std::string_view TakeRegular() {
        if (at >= size_) return {};
        const unsigned char first = bytes_[at];
        if ((kClasses[first] & kEnds) && first != '/') return {};
        if (first == '{' || first == '}') return {};
        const std::size_t start = at;
        at = RegularEnd(at + 1);
        return text_.substr(start, at - start);
    }

    bool Value();

private:
    bool Fail(fw::String why) {
        problem = std::move(why);
        return false;
    }
    bool Ends(std::size_t i) const { return i >= size_ || (kClasses[bytes_[i]] & kEnds); }
    std::size_t RegularEnd(std::size_t i) const {
        while (i < size_ && !(kClasses[bytes_[i]] & kEnds)) ++i;
        return i;
    }
    std::size_t DigitsEnd(std::size_t i) const {
        while (i < size_ && (kClasses[bytes_[i]] & kDigit)) ++i;
        return i;
    }
    bool TakeString();
    bool TakeHexString();
    bool TakeRegularValue();
    // After an unsigned integer that ends at the position: a generation and "R", taken when
    // they follow.
    void TakeReferenceRest();

    std::string_view text_;
    const unsigned char* bytes_;
    std::size_t size_;
};

// A literal string: to the ")" that balances its "(", a backslash hiding the byte after it.
bool Reader::TakeString() {
    const std::size_t open = at;
    int depth = 0;
    std::size_t i = open + 1;
    while (i < size_) {
        const std::size_t stop = std::min(size_, i + kYieldStride);
        for (; i < stop; ++i) {
            const unsigned char c = bytes_[i];
            if (!(kClasses[c] & kInString)) continue;
            if (c == '\\') {
                ++i;
            } else if (c == '(') {
                ++depth;
            } else if (depth-- == 0) {
                at = i + 1;
                return true;
            }
        }
        if (i < size_) PDFYield();
    }
    return Fail("a string does not close, at " + Quote(text_, open));
}

// A hex string: hex digits and its ">", nothing else between (white space ends it, as in the
// lexer, and so leaves it open).
bool Reader::TakeHexString() {
    std::size_t i = at + 1;
    while (i < size_) {
        const std::size_t stop = std::min(size_, i + kYieldStride);
        while (i < stop && (kClasses[bytes_[i]] & kHex)) ++i;
        if (i < stop) break;
        if (i < size_) PDFYield();
    }
    if (i >= size_ || bytes_[i] != '>') return Fail("a hex string does not close, at " + Quote(text_, at));
    at = i + 1;
    return true;
}

void Reader::TakeReferenceRest() {
    const std::size_t generation = SpaceEnd(at);
    const std::size_t generationEnd = DigitsEnd(generation);
    if (generationEnd == generation || !Ends(generationEnd)) return;
    const std::size_t r = SpaceEnd(generationEnd);
    if (r >= size_ || bytes_[r] != 'R' || !Ends(r + 1)) return;
    at = r + 1;
}

// A name, a number, true, false, null or a reference. A number's form is checked while its end
// is found; anything else runs to its end and is then told by its bytes.
bool Reader::TakeRegularValue() {
    const std::size_t start = at;
    if (bytes_[start] == '/') {
        at = RegularEnd(start + 1);
        return true;
    }
    const bool sign = bytes_[start] == '+' || bytes_[start] == '-';
    std::size_t i = DigitsEnd(start + sign);
    const bool integerDigits = i > start + sign;
    if (!sign && integerDigits && Ends(i)) {
        at = i;
        TakeReferenceRest();
        return true;
    }
    if (i < size_ && bytes_[i] == '.') {
        const std::size_t fraction = i + 1;
        i = DigitsEnd(fraction);
        if ((integerDigits || i > fraction) && Ends(i)) {
            at = i;
            return true;
        }
    } else if (integerDigits && Ends(i)) {
        at = i;
        return true;
    }
    at = RegularEnd(i);
    const std::string_view token = text_.substr(start, at - start);
    if (token == "true" || token == "false" || token == "null") return true;
    return Fail(Quote(token, 0) + " is no value");
}

bool Reader::Value() {
    using Open = OpenContainers::Kind;
    OpenContainers open;
    bool keyNext = false;  // inside a dictionary, where a key or its ">>" comes
    for (unsigned items = 1;; ++items) {
        // A long value lets other threads run now and then, as the lexer does.
        if ((items & 0xFFF) == 0) PDFYield();
        SkipSpace();
        if (AtEnd()) {
            if (open.empty()) return Fail("it has no value");
            return Fail(open.back() == Open::Array ? "an array does not close" : "a dictionary does not close");
        }
        const unsigned char c = bytes_[at];
        const bool closesDictionary = c == '>' && at + 1 < size_ && bytes_[at + 1] == '>';
        if (keyNext) {
            if (closesDictionary) {
                at += 2;
                open.pop_back();
            } else if (c == '/') {
                at = RegularEnd(at + 1);
                keyNext = false;
                continue;
            } else {
                return Fail("a dictionary key is not a name, at " + Quote(text_, at));
            }
        } else {
            switch (c) {
                case '<':
                    if (at + 1 < size_ && bytes_[at + 1] == '<') {
                        at += 2;
                        open.push_back(Open::Dictionary);
                        keyNext = true;
                        continue;
                    }
                    if (!TakeHexString()) return false;
                    break;
                case '[':
                    ++at;
                    open.push_back(Open::Array);
                    continue;
                case ']':
                    if (open.empty() || open.back() != Open::Array) return Fail("a stray " + Quote(text_, at));
                    ++at;
                    open.pop_back();
                    break;
                case '>':
                    if (closesDictionary && !open.empty()) return Fail("a dictionary key has no value, at " + Quote(text_, at));
                    return Fail("a stray " + Quote(text_, at));
                case ')':
                case '{':
                case '}': return Fail("a stray " + Quote(text_, at));
                case '(':
                    if (!TakeString()) return false;
                    break;
                default:
                    if (!TakeRegularValue()) return false;
                    break;
            }
        }
        // A whole value: the last of all, or one in a container.
        if (open.empty()) return true;
        keyNext = open.back() == Open::Dictionary;
    }
}

}  // namespace

fw::String PDFReadBack::ObjectProblem(std::string_view text, int number, int generation) {
    // The log's phrase, made only for an object that fails.
    const auto what = [number] { return "object " + fw::Str(number) + " does not read back whole: "; };
    Reader reader(text);
    reader.SkipWhitespace();
    const std::string_view numberToken = reader.TakeRegular();
    reader.SkipWhitespace();
    const std::string_view generationToken = reader.TakeRegular();
    reader.SkipWhitespace();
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
        // Its data is any bytes, up to the last "endstream".
        const std::size_t end = text.rfind("endstream");
        if (end == std::string_view::npos || end < reader.at) return what() + "its stream has no \"endstream\"";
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
        if (PDFLexer::IsWhitespace(static_cast<unsigned char>(c))) {
            ++reader.at;
        } else if (c == '%') {
            const std::size_t lineEnd = text.find_first_of("\r\n", reader.at);
            if (lineEnd == std::string_view::npos) return what() + "a comment after \"endobj\" runs on";
            reader.at = lineEnd;
        } else {
            return what() + Quote(text, reader.at) + " follows \"endobj\"";
        }
    }
    return {};
}

bool PDFReadBack::IsWholeValue(std::string_view text) {
    Reader reader(text);
    if (!reader.Value()) return false;
    // A comment must end in its line: what is written after the value would be part of it.
    const std::size_t end = reader.SpaceEnd(reader.at);
    return end == text.size() && (text.find('%', reader.at) == std::string_view::npos ||
                                  text.back() == '\r' || text.back() == '\n');
}

fw::String PDFReadBack::TrailerProblem(std::string_view text, std::int64_t tableOffset) {
    const auto what = [] { return fw::String("the trailer does not read back whole: "); };
    Reader reader(text);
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

}  // namespace quillark
