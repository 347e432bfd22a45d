/*
 * Splits script source into tokens one at a time: Next skips spaces, tabs and comments, reports
 * line breaks as tokens, and picks number, name, quoted-text or operator scanning by the first
 * character. Tokens hold an offset and length into the source, plus the parsed value for numbers,
 * so the source must outlive the lexer and its tokens; Spelling and TextValue read back from it.
 * Keywords match ignoring ASCII case, and malformed input throws a Syntax ScriptError at its
 * offset.
 */
#include "framework/script/ScriptLexer.h"

#include <array>
#include <cmath>

#include "framework/text/TextUtf8.h"
#include "framework/script/ScriptError.h"

namespace fw::script {

namespace {

using Kind = ScriptTokenKind;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters and underscore only; bytes of non-ASCII characters are never name characters and
// end up in LexOperator.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }

struct Keyword {
    std::string_view spelling;  // lower case
    Kind kind;
};

// Spellings are stored in lower case because EqualsLower folds only the word being tested.
constexpr std::array<Keyword, 14> kKeywords{{
    {"dim", Kind::Dim},     {"as", Kind::As},         {"print", Kind::Print}, {"if", Kind::If},
    {"then", Kind::Then},   {"elseif", Kind::ElseIf}, {"else", Kind::Else},   {"end", Kind::EndKeyword},
    {"and", Kind::And},     {"or", Kind::Or},         {"not", Kind::Not},     {"mod", Kind::Mod},
    {"true", Kind::True},   {"false", Kind::False},
}};

bool EqualsLower(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (utf8::FoldAscii(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(lower[i])) return false;
    return true;
}

// At most this many characters of a token are quoted in a message.
constexpr int kQuotedChars = 32;

}  // namespace

// Text longer than kQuotedChars characters is cut to that many and marked with "..." so that
// messages stay short.
String ScriptLexer::Quote(std::string_view text) {
    if (Len(text) > kQuotedChars) return "'" + Left(text, kQuotedChars) + "...'";
    return "'" + String(text) + "'";
}

ScriptLexer::ScriptLexer(std::string_view source) : source_(source) {}

void ScriptLexer::FailAt(std::size_t offset, String message) const {
    throw ScriptError(ScriptErrorNumber::Syntax, static_cast<std::uint32_t>(offset), "Syntax error: " + message);
}

// The loop skips blanks and then any comment, which starts with ' or //, up to but not including
// its line break, so the break still becomes a Newline token. At the end of the source, every call
// returns an End token of length 0.
ScriptToken ScriptLexer::Next() {
    const std::size_t n = source_.size();
    for (;;) {
        while (pos_ < n && (source_[pos_] == ' ' || source_[pos_] == '\t')) ++pos_;
        if (pos_ >= n) return ScriptToken{Kind::End, static_cast<std::uint32_t>(n), 0};
        const char c = source_[pos_];
        const bool comment = c == '\'' || (c == '/' && pos_ + 1 < n && source_[pos_ + 1] == '/');
        if (!comment) break;
        while (pos_ < n && source_[pos_] != '\r' && source_[pos_] != '\n') ++pos_;
    }
    const std::size_t start = pos_;
    const char c = source_[start];
    if (c == '\r' || c == '\n') {
        // "\r\n" is one Newline token of length 2; a lone '\r' or '\n' has length 1.
        pos_ += (c == '\r' && start + 1 < n && source_[start + 1] == '\n') ? 2 : 1;
        return ScriptToken{Kind::Newline, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos_ - start)};
    }
    // ".5" starts a number, but a '.' not followed by a digit goes to LexOperator and fails there.
    if (IsDigit(c) || (c == '.' && start + 1 < n && IsDigit(source_[start + 1]))) return LexNumber(start);
    if (IsLetter(c)) return LexName(start);
    if (c == '"') return LexText(start);
    return LexOperator(start);
}

// A fraction is read only when a digit follows the dot, and an exponent only when digits follow
// 'e' and its optional sign. `whole` stays true only without either, so "1e5" is a Double token.
ScriptToken ScriptLexer::LexNumber(std::size_t start) {
    const std::size_t n = source_.size();
    std::size_t i = start;
    bool whole = true;
    while (i < n && IsDigit(source_[i])) ++i;
    if (i + 1 < n && source_[i] == '.' && IsDigit(source_[i + 1])) {
        whole = false;
        i += 1;
        while (i < n && IsDigit(source_[i])) ++i;
    }
    if (i < n && (source_[i] == 'e' || source_[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < n && (source_[k] == '+' || source_[k] == '-')) ++k;
        if (k < n && IsDigit(source_[k])) {
            whole = false;
            i = k;
            while (i < n && IsDigit(source_[i])) ++i;
        }
    }
    // "12abc", "1.5.2" and "2e" are mistakes, not a number followed by something else.
    std::size_t end = i;
    while (end < n && (IsNameChar(source_[end]) || source_[end] == '.')) ++end;
    // The spelling covers the trailing name characters and dots, so the error quotes "12abc"
    // whole.
    const std::string_view spelling = source_.substr(start, end - start);
    // For "2e", no digit follows the 'e', so i stops before it; end moves past the 'e' and the
    // token is refused.
    if (end != i) FailAt(start, Quote(spelling) + " is not a number");
    pos_ = end;

    ScriptToken token{Kind::Double, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)};
    // Whole spellings are parsed as int64, checking before each multiply; "9223372036854775808"
    // does not fit and becomes a Double through Val.
    if (whole) {
        std::int64_t value = 0;
        bool fits = true;
        for (char d : spelling) {
            const int digit = d - '0';
            if (value > (INT64_MAX - digit) / 10) {
                fits = false;
                break;
            }
            value = value * 10 + digit;
        }
        if (fits) {
            token.kind = Kind::Integer;
            token.integer = value;
            return token;
        }
    }
    token.number = Val(spelling);
    // Val reads fractions and exponents; infinity means the magnitude exceeds a double, as with
    // "1e999".
    if (std::isinf(token.number)) FailAt(start, "the number " + Quote(spelling) + " is too large");
    return token;
}

ScriptToken ScriptLexer::LexName(std::size_t start) {
    std::size_t i = start;
    while (i < source_.size() && IsNameChar(source_[i])) ++i;
    pos_ = i;
    ScriptToken token{Kind::Name, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start)};
    const std::string_view word = source_.substr(start, i - start);
    // The longest keyword, "elseif", has six letters, so longer words skip the search.
    if (word.size() <= 6) {
        for (const Keyword& keyword : kKeywords) {
            if (EqualsLower(word, keyword.spelling)) {
                token.kind = keyword.kind;
                break;
            }
        }
    }
    return token;
}

// A doubled quote "" inside the text is an escaped quote and the search goes on past it; a line
// break does not end the text, only a lone quote does. The token spans both outer quotes, and
// TextValue decodes it.
ScriptToken ScriptLexer::LexText(std::size_t start) {
    std::size_t i = start + 1;
    for (;;) {
        const std::size_t quote = source_.find('"', i);
        if (quote == std::string_view::npos) FailAt(start, "the text in quotes that starts here has no closing quote");
        if (quote + 1 < source_.size() && source_[quote + 1] == '"') {
            i = quote + 2;
            continue;
        }
        pos_ = quote + 1;
        return ScriptToken{Kind::Text, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pos_ - start)};
    }
}

ScriptToken ScriptLexer::LexOperator(std::size_t start) {
    const char c = source_[start];
    const char next = start + 1 < source_.size() ? source_[start + 1] : '\0';
    Kind kind;
    std::size_t length = 1;
    switch (c) {
    case '+': kind = Kind::Plus; break;
    case '-': kind = Kind::Minus; break;
    case '*': kind = Kind::Star; break;
    case '/': kind = Kind::Slash; break;
    case '\\': kind = Kind::Backslash; break;
    case '^': kind = Kind::Caret; break;
    case '&': kind = Kind::Ampersand; break;
    case '=': kind = Kind::Equal; break;
    case '(': kind = Kind::LeftParen; break;
    case ')': kind = Kind::RightParen; break;
    case ',': kind = Kind::Comma; break;
    case '<':
        // "<>" and "<=" take two characters; any other '<' is one.
        kind = next == '>' ? Kind::NotEqual : next == '=' ? Kind::LessEqual : Kind::Less;
        length = kind == Kind::Less ? 1 : 2;
        break;
    case '>':
        kind = next == '=' ? Kind::GreaterEqual : Kind::Greater;
        length = kind == Kind::Greater ? 1 : 2;
        break;
    default: {
        const auto byte = static_cast<unsigned char>(c);
        // A non-ASCII lead byte is quoted as its whole UTF-8 character. Control bytes, 0x7F, and
        // bytes at or above 0x80 that do not start a longer character are reported by code
        // instead.
        const std::size_t charLength = byte < 0x80 ? 1 : utf8::CharLength(source_, start);
        const bool printable = byte >= 0x20 && byte != 0x7F && (byte < 0x80 || charLength > 1);
        if (printable) FailAt(start, "unexpected character " + Quote(source_.substr(start, charLength)));
        // FailAt throws, so `kind` is never read unset after this case.
        FailAt(start, "unexpected character (code " + Str(static_cast<int>(byte)) + ")");
    }
    }
    pos_ = start + length;
    return ScriptToken{kind, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)};
}

// Drops the outer quotes and turns each "" into one quote, relying on LexText having let only
// doubled quotes inside. For "a""b" the inner text is a""b: the first quote is at 1, so `a"` is
// kept, start moves to 3, and "b" is appended, giving a"b.
String ScriptLexer::TextValue(const ScriptToken& token) const {
    const std::string_view inner = source_.substr(token.offset + 1, token.length - 2);
    String value;
    value.reserve(inner.size());
    // Every quote inside is the first of a "" pair: it is kept and its second skipped.
    std::size_t start = 0;
    for (std::size_t quote = inner.find('"'); quote != std::string_view::npos; quote = inner.find('"', start)) {
        value.append(inner, start, quote + 1 - start);
        start = quote + 2;
    }
    value.append(inner, start);
    return value;
}

// Both sides are folded, unlike EqualsLower, so any mix of ASCII case matches.
bool ScriptLexer::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (utf8::FoldAscii(static_cast<unsigned char>(a[i])) != utf8::FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view ScriptLexer::Spelling(const ScriptToken& token) const {
    return source_.substr(token.offset, token.length);
}

// Keyword kinds are taken to be the contiguous range from Dim to False in ScriptTokenKind.
bool ScriptLexer::IsKeyword(ScriptTokenKind kind) { return kind >= Kind::Dim && kind <= Kind::False; }

// Names a token in words for syntax error messages, quoting its source spelling where that helps.
String ScriptLexer::Describe(const ScriptToken& token) const {
    switch (token.kind) {
    case Kind::End: return "the end of the script";
    case Kind::Newline: return "the end of the line";
    case Kind::Text: return "a text in quotes";
    case Kind::Integer:
    case Kind::Double: return "the number " + Quote(Spelling(token));
    case Kind::Name: return "the name " + Quote(Spelling(token));
    default: break;
    }
    if (IsKeyword(token.kind)) return "the keyword " + Quote(Spelling(token));
    return Quote(Spelling(token));
}

}  // namespace fw::script
