#include "pdf/PDFLexer.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pdf/PDFContainerScan.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// Long tokens give the scheduler a chance every this many bytes; short ones once per token.
constexpr std::size_t kYieldStride = 1u << 16;

inline void YieldEvery(std::size_t index) {
    if ((index & (kYieldStride - 1)) == 0) PDFYield();
}

// text.find(token, from) for a token of two bytes or more. Keys begin with "/", which recurs all
// over a dictionary, so candidates are sixteen positions at a time whose first and last bytes
// both match, and only those are compared whole.
std::size_t FindBytes(std::string_view text, std::string_view token, std::size_t from) {
#if defined(__SSE2__)
    const std::size_t n = text.size(), k = token.size();
    if (k >= 2 && from < n && n - from >= k) {
        const char* data = text.data();
        const __m128i first = _mm_set1_epi8(token.front()), last = _mm_set1_epi8(token.back());
        std::size_t i = from;
        for (; i + k - 1 + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask != 0) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
                if (std::memcmp(data + at + 1, token.data() + 1, k - 2) == 0) return at;
                mask &= mask - 1;
            }
        }
        return i >= n ? std::string_view::npos : text.find(token, i);
    }
#endif
    return text.find(token, from);
}

// Decodes a literal string whose "(" is at `i` (its end found by PDFTokenRules::LiteralEnd).
// Returns the index after the token. Escapes: \n \r \t \b \f \( \) \\, up to three octal digits,
// a backslash before a line end joins the lines, any other escaped byte loses its backslash.
std::size_t LexLiteral(std::string_view s, std::size_t i, fw::String& out) {
    const std::size_t n = s.size();
    std::size_t j = i + 1;
    int depth = 0;
    out.push_back('(');
    while (j < n) {
        YieldEvery(j);
        const char c = s[j];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                out.push_back(')');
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
                        out.push_back(static_cast<char>(value & 255));
                        j += 1 + digits;
                    } else {
                        j += 1;  // unknown escape: drop the backslash, keep the byte
                    }
                    continue;
            }
            out.push_back(mapped);
            j += 2;
            continue;
        }
        out.push_back(c);
        ++j;
    }
    return n;
}

}  // namespace

PDFLexer::Span PDFLexer::Scan(std::string_view s, std::size_t i) {
    PDFYield();
    const std::size_t n = s.size();
    // White space is skipped, but never past the last byte: a text that ends in white space
    // gives that last byte as a token of its own.
    while (i + 1 < n && IsWhitespace(static_cast<unsigned char>(s[i]))) {
        ++i;
        YieldEvery(i);
    }
    if (i >= n) return {Kind::End, i, i, i};
    switch (s[i]) {
        case '(': return ScanLiteral(s, i);
        case '<': return (i + 1 < n && s[i + 1] == '<') ? ScanDictionary(s, i) : ScanHex(s, i);
        case '[': return ScanArray(s, i);
        case '%': return ScanComment(s, i);
        case '>':
        case ']':
        case ')': return ScanCloser(s, i);
        default: return ScanRegular(s, i);
    }
}

PDFLexer::Span PDFLexer::ScanLiteral(std::string_view s, std::size_t i) {
    const std::size_t end = PDFTokenRules::LiteralEnd(s, i + 1);
    const std::size_t next = end == std::string_view::npos ? s.size() : end;
    return {Kind::Literal, i, next, next};
}

PDFLexer::Span PDFLexer::ScanDictionary(std::string_view s, std::size_t i) {
    const std::size_t end = PDFContainerScan::EndInText(s, i);
    return {Kind::Dictionary, i, end, end};
}

PDFLexer::Span PDFLexer::ScanHex(std::string_view s, std::size_t i) {
    const std::size_t end = PDFTokenRules::HexEnd(s, i + 1).at;
    return {Kind::Hex, i, end, end};
}

PDFLexer::Span PDFLexer::ScanArray(std::string_view s, std::size_t i) {
    const std::size_t end = PDFContainerScan::EndInText(s, i);
    return {Kind::Array, i, end, end};
}

PDFLexer::Span PDFLexer::ScanComment(std::string_view s, std::size_t i) {
    const std::size_t lineEnd = PDFTokenRules::CommentEnd(s, i + 1);
    // A comment that runs to the end of the text leaves the position one past the text's end.
    const std::size_t next = lineEnd < s.size() ? lineEnd + PDFTokenRules::LineEndLength(s, lineEnd) : s.size() + 1;
    return {Kind::Comment, i, i, next};
}

PDFLexer::Span PDFLexer::ScanCloser(std::string_view s, std::size_t i) {
    const std::size_t len = (s[i] == '>' && i + 1 < s.size() && s[i + 1] == '>') ? 2 : 1;
    return {Kind::Closer, i, i + len, i + len};
}

PDFLexer::Span PDFLexer::ScanRegular(std::string_view s, std::size_t i) {
    const std::size_t end = PDFTokenRules::RegularEnd(s, i + 1);
    return {Kind::Regular, i, end, end};
}

fw::String PDFLexer::Materialize(std::string_view text, const Span& span) {
    if (span.kind == Kind::End || span.kind == Kind::Comment) return {};
    if (span.kind == Kind::Literal) {
        fw::String out;
        out.reserve(span.end - span.start);
        LexLiteral(text.substr(0, span.end), span.start, out);  // its end is the token rules'
        return out;
    }
    return fw::String(span.Raw(text));
}

fw::String PDFLexer::NextToken(int& position, std::string_view text, Advance advance) {
    const std::size_t start = position <= 0 ? 0 : static_cast<std::size_t>(position) - 1;
    const Span span = Scan(text, start);
    if (advance == Advance::Past) position = static_cast<int>(span.next + 1);
    return Materialize(text, span);
}

std::size_t PDFLexer::FindWholeToken(std::string_view text, std::string_view token, std::size_t from) {
    if (token.empty()) return std::string_view::npos;
    while (from < text.size()) {
        const std::size_t at = FindBytes(text, token, from);
        if (at == std::string_view::npos) return at;
        const std::size_t after = at + token.size();
        // An occurrence that ends with the text has no byte after it to test: no match.
        if (after < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[after]);
            if (PDFTokenRules::Is(next, PDFTokenRules::kSpace | PDFTokenRules::kDelimiter)) return at;
        }
        from = after;  // a rejected occurrence is skipped whole
        PDFYield();
    }
    return std::string_view::npos;
}

std::size_t PDFLexer::FindLettersIgnoringCase(std::string_view text, std::string_view letters) {
    const std::size_t n = text.size(), k = letters.size();
    if (k == 0 || n < k) return k == 0 ? 0 : std::string_view::npos;
    // With 0x20 set, a letter's two cases are one byte, and no other byte becomes that byte.
    auto same = [](char a, char letter) {
        return (static_cast<unsigned char>(a) | 0x20) == (static_cast<unsigned char>(letter) | 0x20);
    };
    auto endsAt = [&](std::size_t last) {  // an occurrence whose last letter is at `last`
        for (std::size_t m = 0; m + 1 < k; ++m)
            if (!same(text[last - (k - 1) + m], letters[m])) return false;
        return true;
    };
    // Candidates are the places of the last letter, found 32 bytes at a time: this runs over
    // every byte of an object that is copied whole.
    std::size_t i = k - 1;
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i last = _mm_set1_epi8(static_cast<char>(letters.back() | 0x20));
    // The 32 candidates from `block`, those before `from` left out.
    auto search = [&](std::size_t block, std::size_t from) -> std::size_t {
        const char* p = text.data() + block;
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), caseBit);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), caseBit);
        std::uint32_t mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, last))) |
                             (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, last))) << 16);
        mask &= ~std::uint32_t{0} << (from - block);
        while (mask != 0) {
            const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(mask));
            if (endsAt(at)) return at - (k - 1);
            mask &= mask - 1;
        }
        return std::string_view::npos;
    };
    unsigned rounds = 0;
    for (; i + 32 <= n; i += 32) {
        const std::size_t found = search(i, i);
        if (found != std::string_view::npos) return found;
        if ((++rounds & 2047) == 0) PDFYield();
    }
    // The last few candidates in one block that ends with the text and overlaps the ones done.
    if (i < n && n >= 32) return search(n - 32, i);
#endif
    for (; i < n; ++i)
        if (same(text[i], letters.back()) && endsAt(i)) return i - (k - 1);
    return std::string_view::npos;
}

std::size_t PDFLexer::NextStructural(std::string_view text, std::size_t i) {
    const std::size_t n = text.size();
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('('), close = _mm_set1_epi8(')'), less = _mm_set1_epi8('<'),
                  greater = _mm_set1_epi8('>'), left = _mm_set1_epi8('['), right = _mm_set1_epi8(']'),
                  percent = _mm_set1_epi8('%');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, greater))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, left), _mm_cmpeq_epi8(bytes, right)),
                         _mm_cmpeq_epi8(bytes, percent)));
        if (const int mask = _mm_movemask_epi8(any); mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < n && !PDFTokenRules::Is(static_cast<unsigned char>(text[i]), PDFTokenRules::kStructural)) ++i;
    return i;
}

bool PDFLexer::MachineHasAvx2() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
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
    PDFYield();
    return fw::String(text.substr(i));
}

}  // namespace quillark
