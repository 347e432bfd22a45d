#include "pdf/PDFReadBack.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "pdf/PDFLexer.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An optional sign, digits with at most one ".", at least one digit.
bool IsNumber(std::string_view token) {
    std::size_t i = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < token.size(); ++i) {
        if (IsDigit(token[i])) digit = true;
        else if (token[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

bool IsUnsigned(std::string_view token) {
    if (token.empty()) return false;
    for (char c : token)
        if (!IsDigit(c)) return false;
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

// The reading of one text: a position and, once something does not read, why.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::size_t at = 0;
    fw::String problem;

    bool AtEnd() const { return at >= text_.size(); }
    bool Fail(fw::String why) {
        problem = std::move(why);
        return false;
    }

    // White space and comments, from `from`: where the next token begins.
    std::size_t SpaceEnd(std::size_t from) const {
        const std::size_t n = text_.size();
        while (from < n) {
            const char c = text_[from];
            if (PDFLexer::IsWhitespace(static_cast<unsigned char>(c))) {
                ++from;
            } else if (c == '%') {
                while (from < n && text_[from] != '\r' && text_[from] != '\n') ++from;
            } else {
                break;
            }
        }
        return from;
    }
    void SkipSpace() { at = SpaceEnd(at); }
    void SkipWhitespace() {
        while (!AtEnd() && PDFLexer::IsWhitespace(static_cast<unsigned char>(text_[at]))) ++at;
    }

    // The regular token (a word, number or name) at `from`, as the lexer reads one: its first
    // byte, then up to white space or a delimiter. Empty when another kind of token, or white
    // space, begins there. Read here, byte by byte: it is most of what is read back.
    std::string_view RegularAt(std::size_t from, std::size_t& next) const {
        const std::size_t n = text_.size();
        if (from >= n) return {};
        const auto first = static_cast<unsigned char>(text_[from]);
        if (PDFLexer::IsWhitespace(first) || (first != '/' && PDFLexer::IsDelimiter(first))) return {};
        std::size_t end = from + 1;
        while (end < n && !PDFLexer::EndsRegular(static_cast<unsigned char>(text_[end]))) ++end;
        next = end;
        return text_.substr(from, end - from);
    }
    // The regular token at the position, taken; empty (and not taken) when there is none.
    std::string_view TakeRegular() {
        std::size_t next = at;
        const std::string_view token = RegularAt(at, next);
        at = next;
        return token;
    }

    bool Value();

private:
    // After an unsigned integer that ends at `after`: whether a generation and "R" follow, which
    // are then taken with it.
    bool TakeReferenceRest(std::size_t after);
    // Whether the string opened at `open` is closed by the text's last byte.
    bool ClosesAtEnd(std::size_t open) const;
    bool TakeAtom();

    std::string_view text_;
};

bool Reader::ClosesAtEnd(std::size_t open) const {
    int depth = 0;
    for (std::size_t i = open + 1; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '\\') {
            ++i;  // an escaped byte is no parenthesis
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            return i + 1 == text_.size();
        }
    }
    return false;
}

bool Reader::TakeReferenceRest(std::size_t after) {
    std::size_t next = 0;
    const std::string_view generation = RegularAt(SpaceEnd(after), next);
    if (!IsUnsigned(generation)) return false;
    const std::string_view r = RegularAt(SpaceEnd(next), next);
    if (r != "R") return false;
    at = next;
    return true;
}

// A value that is one token: a string, a hex string, a name, a number, a keyword or a reference.
bool Reader::TakeAtom() {
    const std::size_t n = text_.size();
    const char c = text_[at];
    if (c == '(') {
        // The lexer's own reading of a string. One that does not close runs to the end of the
        // text, as does one that closes at its last byte: that one is told by its parentheses.
        const PDFLexer::Span span = PDFLexer::Scan(text_, at);
        if (span.next >= n && !ClosesAtEnd(at)) return Fail("a string does not close, at " + Quote(text_, at));
        at = span.next;
        return true;
    }
    if (c == '<') {
        const PDFLexer::Span span = PDFLexer::Scan(text_, at);
        const std::string_view raw = span.Raw(text_);
        bool hex = raw.size() >= 2 && raw.back() == '>';
        for (std::size_t i = 1; hex && i + 1 < raw.size(); ++i)
            hex = IsHexDigit(raw[i]) || PDFLexer::IsWhitespace(static_cast<unsigned char>(raw[i]));
        if (!hex) return Fail("a hex string does not close, at " + Quote(text_, at));
        at = span.next;
        return true;
    }
    if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') return Fail("a stray " + Quote(text_, at));
    const std::size_t start = at;
    const std::string_view token = TakeRegular();
    if (token.empty()) return Fail("no value at " + Quote(text_, start));
    if (token.front() == '/' || IsNumber(token) || token == "true" || token == "false" || token == "null") {
        if (IsUnsigned(token)) TakeReferenceRest(at);
        return true;
    }
    return Fail(Quote(token, 0) + " is no value");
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

bool Reader::Value() {
    using Open = OpenContainers::Kind;
    OpenContainers open;
    bool keyNext = false;  // inside a dictionary, where a key or its ">>" comes
    const std::size_t n = text_.size();
    for (unsigned items = 1;; ++items) {
        // A long value lets other threads run now and then, as the lexer does.
        if ((items & 0xFFF) == 0) PDFYield();
        SkipSpace();
        if (AtEnd()) {
            if (open.empty()) return Fail("it has no value");
            return Fail(open.back() == Open::Array ? "an array does not close" : "a dictionary does not close");
        }
        const char c = text_[at];
        const bool closesDictionary = c == '>' && at + 1 < n && text_[at + 1] == '>';
        if (keyNext) {
            if (closesDictionary) {
                at += 2;
                open.pop_back();
            } else if (c == '/') {
                TakeRegular();
                keyNext = false;
                continue;
            } else {
                return Fail("a dictionary key is not a name, at " + Quote(text_, at));
            }
        } else if (c == '<' && at + 1 < n && text_[at + 1] == '<') {
            at += 2;
            open.push_back(Open::Dictionary);
            keyNext = true;
            continue;
        } else if (c == '[') {
            ++at;
            open.push_back(Open::Array);
            continue;
        } else if (c == ']' && !open.empty() && open.back() == Open::Array) {
            ++at;
            open.pop_back();
        } else if (closesDictionary && !open.empty()) {
            return Fail("a dictionary key has no value, at " + Quote(text_, at));
        } else if (!TakeAtom()) {
            return false;
        }
        // A whole value: the last of all, or one in a container.
        if (open.empty()) return true;
        keyNext = open.back() == Open::Dictionary;
    }
}

}  // namespace

fw::String PDFReadBack::ObjectProblem(std::string_view text, int number, int generation) {
    const fw::String what = "object " + fw::Str(number) + " does not read back whole: ";
    Reader reader(text);
    reader.SkipWhitespace();
    const std::string_view numberToken = reader.TakeRegular();
    reader.SkipWhitespace();
    const std::string_view generationToken = reader.TakeRegular();
    reader.SkipWhitespace();
    const std::string_view obj = reader.TakeRegular();
    if (!IsUnsignedOf(numberToken, number) || !IsUnsignedOf(generationToken, generation) || obj != "obj")
        return what + "it does not begin \"" + fw::Str(number) + " " + fw::Str(generation) + " obj\"";
    reader.SkipSpace();
    const bool dictionary = text.substr(reader.at, 2) == "<<";
    if (!reader.Value()) return what + reader.problem;
    reader.SkipSpace();
    std::size_t after = reader.at;
    std::string_view keyword = reader.TakeRegular();
    if (keyword == "stream" && dictionary) {
        // Its data is any bytes, up to the last "endstream".
        const std::size_t end = text.rfind("endstream");
        if (end == std::string_view::npos || end < reader.at) return what + "its stream has no \"endstream\"";
        reader.at = end + 9;
        reader.SkipSpace();
        after = reader.at;
        keyword = reader.TakeRegular();
    }
    if (keyword != "endobj") return what + "after its value comes " + Quote(text, after) + ", not \"endobj\"";
    // What follows is the next object's header: it must stand apart, not run on in a word or a comment.
    if (reader.AtEnd()) return what + "nothing ends the line after \"endobj\"";
    while (!reader.AtEnd()) {
        const char c = text[reader.at];
        if (PDFLexer::IsWhitespace(static_cast<unsigned char>(c))) {
            ++reader.at;
        } else if (c == '%') {
            const std::size_t lineEnd = text.find_first_of("\r\n", reader.at);
            if (lineEnd == std::string_view::npos) return what + "a comment after \"endobj\" runs on";
            reader.at = lineEnd;
        } else {
            return what + Quote(text, reader.at) + " follows \"endobj\"";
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
    const fw::String what = "the trailer does not read back whole: ";
    Reader reader(text);
    if (reader.TakeRegular() != "trailer") return what + "it does not begin \"trailer\"";
    reader.SkipSpace();
    if (text.substr(reader.at, 2) != "<<") return what + "no dictionary follows \"trailer\"";
    if (!reader.Value()) return what + reader.problem;
    reader.SkipSpace();
    const std::size_t after = reader.at;
    if (reader.TakeRegular() != "startxref") return what + "after its dictionary comes " + Quote(text, after) + ", not \"startxref\"";
    reader.SkipWhitespace();
    if (!IsUnsignedOf(reader.TakeRegular(), tableOffset)) return what + "startxref does not name the table";
    reader.SkipWhitespace();
    if (text.substr(reader.at, 5) != "%%EOF") return what + "it does not end in \"%%EOF\"";
    reader.at += 5;
    reader.SkipWhitespace();
    if (!reader.AtEnd()) return what + Quote(text, reader.at) + " follows \"%%EOF\"";
    return {};
}

}  // namespace quillark
