#include "pdf/PDFLexer.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/Yield.h"

namespace quillark {

namespace {

// Long tokens give the scheduler a chance every this many bytes; short ones once per token.
constexpr std::size_t kYieldStride = 1u << 16;

inline void YieldEvery(std::size_t index) {
    if ((index & (kYieldStride - 1)) == 0) fw::Yield();
}

// Index of the first `a` or `b` in s[from, s.size()), or s.size(). Dictionaries and arrays are
// scanned for their brackets only, sixteen bytes at a time where the machine allows.
std::size_t FindEither(std::string_view s, std::size_t from, char a, char b) {
    const char* data = s.data();
    const std::size_t n = s.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    unsigned rounds = 0;
    while (i + 16 <= n) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        i += 16;
        if ((++rounds & 4095) == 0) fw::Yield();
    }
#endif
    while (i < n && data[i] != a && data[i] != b) ++i;
    return i;
}

// Decodes (or, without `out`, only measures) a literal string whose "(" is at `i`.
// Returns the index after the token. Escapes: \n \r \t \b \f \( \) \\, up to three octal digits,
// a backslash before a line end joins the lines, any other escaped byte loses its backslash.
std::size_t LexLiteral(std::string_view s, std::size_t i, fw::String* out) {
    const std::size_t n = s.size();
    std::size_t j = i + 1;
    int depth = 0;
    if (out) out->push_back('(');
    while (j < n) {
        YieldEvery(j);
        const char c = s[j];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                if (out) out->push_back(')');
                return j + 1;
            }
            --depth;
        } else if (c == '\\') {
            const std::size_t k = j + 1;
            if (k >= n) return n;  // a backslash cut off by the end of the text is dropped
            const char d = s[k];
            char mapped = 0;
            switch (d) {
                case '\n': j += 2; continue;
                case '\r': j += (k + 1 < n && s[k + 1] == '\n') ? 3 : 2; continue;
                case 'n': mapped = '\n'; break;
                case 'r': mapped = '\r'; break;
                case 't': mapped = '\t'; break;
                case 'b': mapped = '\b'; break;
                case 'f': mapped = '\f'; break;
                case '(': mapped = '('; break;
                case ')': mapped = ')'; break;
                case '\\': mapped = '\\'; break;
                default:
                    if (d >= '0' && d <= '7') {
                        int value = 0;
                        std::size_t digits = 0;
                        while (digits < 3 && k + digits < n && s[k + digits] >= '0' && s[k + digits] <= '7') {
                            value = value * 8 + (s[k + digits] - '0');
                            ++digits;
                        }
                        if (out) out->push_back(static_cast<char>(value & 255));
                        j += 1 + digits;
                    } else {
                        j += 1;  // unknown escape: drop the backslash, keep the byte
                    }
                    continue;
            }
            if (out) out->push_back(mapped);
            j += 2;
            continue;
        }
        if (out) out->push_back(c);
        ++j;
    }
    return n;
}

}  // namespace

const std::uint8_t* PDFLexer::Classes() {
    static const auto table = [] {
        std::array<std::uint8_t, 256> t{};
        for (char c : kWhitespace) t[static_cast<unsigned char>(c)] |= kWs | kEndsRegular | kEndsHex;
        for (char c : kDelimiters) t[static_cast<unsigned char>(c)] |= kDelim;
        for (char c : std::string_view("()<>[]/%")) t[static_cast<unsigned char>(c)] |= kEndsRegular;
        for (char c : std::string_view("()<[]/%")) t[static_cast<unsigned char>(c)] |= kEndsHex;
        return t;
    }();
    return table.data();
}

bool PDFLexer::KeywordEqualsSameLength(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

PDFLexer::Span PDFLexer::Scan(std::string_view s, std::size_t i) {
    fw::Yield();
    const std::size_t n = s.size();
    // White space is skipped, but never past the last byte: a text that ends in white space
    // gives that last byte as a token of its own.
    while (i + 1 < n && IsWhitespace(static_cast<unsigned char>(s[i]))) {
        ++i;
        YieldEvery(i);
    }
    if (i >= n) return {Kind::End, i, i, i};
    const std::uint8_t* cls = Classes();
    const char c = s[i];
    const bool nextIs = i + 1 < n;
    switch (c) {
        case '(': {
            const std::size_t next = LexLiteral(s, i, nullptr);
            return {Kind::Literal, i, next, next};
        }
        case '<': {
            if (nextIs && s[i + 1] == '<') {
                std::size_t j = i + 2;
                int depth = 0;
                while ((j = FindEither(s, j, '<', '>')) < n) {
                    const char d = s[j];
                    if (d == '<') {
                        if (j + 1 < n && s[j + 1] == '<') {
                            ++depth;
                            j += 2;
                        } else {
                            ++j;
                        }
                    } else if (d == '>') {
                        if (j + 1 < n && s[j + 1] == '>') {
                            j += 2;
                            if (depth == 0) break;
                            --depth;
                        } else {
                            ++j;
                        }
                    }
                }
                return {Kind::Dictionary, i, std::min(j, n), std::min(j, n)};
            }
            std::size_t j = i + 1;
            while (j < n) {
                const unsigned char d = static_cast<unsigned char>(s[j]);
                if (d == '>') {
                    ++j;
                    break;
                }
                if (cls[d] & kEndsHex) break;
                ++j;
            }
            return {Kind::Hex, i, j, j};
        }
        case '[': {
            std::size_t j = i + 1;
            int depth = 0;
            while ((j = FindEither(s, j, '[', ']')) < n) {
                const char d = s[j++];
                if (d == '[') {
                    ++depth;
                } else {
                    if (depth == 0) break;
                    --depth;
                }
            }
            j = std::min(j, n);
            return {Kind::Array, i, j, j};
        }
        case '%': {
            std::size_t j = i + 1;
            while (j < n && s[j] != '\r' && s[j] != '\n') {
                ++j;
                YieldEvery(j);
            }
            if (j + 1 < n && s[j] == '\r' && s[j + 1] == '\n') ++j;
            ++j;
            return {Kind::Comment, i, i, j};
        }
        case '>': {
            const std::size_t len = (nextIs && s[i + 1] == '>') ? 2 : 1;
            return {Kind::Closer, i, i + len, i + len};
        }
        case ']':
        case ')':
            return {Kind::Closer, i, i + 1, i + 1};
        default: {
            std::size_t j = i + 1;
            while (j < n && !(cls[static_cast<unsigned char>(s[j])] & kEndsRegular)) ++j;
            return {Kind::Regular, i, j, j};
        }
    }
}

fw::String PDFLexer::Materialize(std::string_view text, const Span& span) {
    if (span.kind == Kind::End || span.kind == Kind::Comment) return {};
    if (span.kind == Kind::Literal) {
        fw::String out;
        out.reserve(span.end - span.start);
        LexLiteral(text, span.start, &out);
        return out;
    }
    return fw::String(span.Raw(text));
}

fw::String PDFLexer::NextToken(int& position, std::string_view text, bool advance) {
    const std::size_t start = position <= 0 ? 0 : static_cast<std::size_t>(position) - 1;
    const Span span = Scan(text, start);
    if (advance) position = static_cast<int>(span.next + 1);
    return Materialize(text, span);
}

std::size_t PDFLexer::FindWholeToken(std::string_view text, std::string_view token, std::size_t from) {
    if (token.empty()) return std::string_view::npos;
    while (from < text.size()) {
        const std::size_t at = text.find(token, from);
        if (at == std::string_view::npos) return at;
        const std::size_t after = at + token.size();
        // An occurrence that ends with the text has no byte after it to test: no match.
        if (after < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[after]);
            if (Classes()[next] & (kWs | kDelim)) return at;
        }
        from = after;  // a rejected occurrence is skipped whole
        fw::Yield();
    }
    return std::string_view::npos;
}

int PDFLexer::FindToken(int start, std::string_view text, std::string_view token) {
    const std::size_t from = start <= 0 ? 0 : static_cast<std::size_t>(start) - 1;
    const std::size_t at = FindWholeToken(text, token, from);
    return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

int PDFLexer::FindTokenAfter(int start, std::string_view text, std::string_view token) {
    const std::size_t from = start <= 0 ? 0 : static_cast<std::size_t>(start) - 1;
    const std::size_t at = FindWholeToken(text, token, from);
    return at == std::string_view::npos ? 0 : static_cast<int>(at + token.size() + 1);
}

fw::String PDFLexer::TrimPDFWS(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhitespace(static_cast<unsigned char>(text[i]))) ++i;
    fw::Yield();
    return fw::String(text.substr(i));
}

}  // namespace quillark
