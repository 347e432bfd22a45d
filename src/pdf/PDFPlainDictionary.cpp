#include "pdf/PDFPlainDictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pdf/PDFLexer.h"

namespace quillark {

namespace {

inline unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

#if !defined(__SSE2__)
// The bytes QuickValueSpan stops at: those that make a dictionary not plain (strings, comments,
// name escapes, what is neither a token nor a container), the brackets, and the slash of a name.
constexpr std::array<bool, 256> kQuickStops = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view("()%{}#<>[]/")) table[c] = true;
    return table;
}();
#endif

#if defined(__SSE2__)
inline __m128i Load16(const char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// Bit m set: byte m of the sixteen at `bytes` is one QuickValueSpan stops at other than a slash.
// Each group of bytes is told by masking the bits that tell its bytes apart:
//   ( )  0x28 0x29                         byte & 0xFE == 0x28
//   < >  0x3C 0x3E                         byte & 0xFD == 0x3C
//   [ ] { }  0x5B 0x5D 0x7B 0x7D           byte & 0xDF == 0x5B or 0x5D
//   # %  0x23 0x25, with ! ' 0x21 0x27     byte & 0xF9 == 0x21
inline std::uint32_t OtherStops16(const char* bytes) {
    const __m128i b = Load16(bytes);
    auto group = [&](int mask, int value) {
        return _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(static_cast<char>(mask))), _mm_set1_epi8(static_cast<char>(value)));
    };
    const __m128i brackets = _mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xDF)));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(group(0xFE, 0x28), group(0xFD, 0x3C)), group(0xF9, 0x21)),
        _mm_or_si128(_mm_cmpeq_epi8(brackets, _mm_set1_epi8(0x5B)), _mm_cmpeq_epi8(brackets, _mm_set1_epi8(0x5D))));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(stops));
}

inline std::uint32_t OtherStops32(const char* bytes) { return OtherStops16(bytes) | (OtherStops16(bytes + 16) << 16); }

// Bit m set: byte m of the 32 at `bytes` is `value` (in all lanes).
inline std::uint32_t Equals32(const char* bytes, __m128i value) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(bytes), value))) |
           (static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(bytes + 16), value))) << 16);
}
#endif

}  // namespace

std::size_t PDFPlainDictionary::SkipWhitespace(std::string_view text, std::size_t i) {
    while (i < text.size() && PDFLexer::IsWhitespace(Byte(text, i))) ++i;
    return i;
}

std::size_t PDFPlainDictionary::RegularEnd(std::string_view text, std::size_t i) {
    ++i;
    while (i < text.size() && !PDFLexer::EndsRegular(Byte(text, i))) ++i;
    return i;
}

std::optional<std::size_t> PDFPlainDictionary::BodyStart(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    // The usual header, "12 0 obj" and "<<" with white space between, first: three words that
    // the loop below would take too, each ended by a byte that ends a word.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < n && static_cast<unsigned>(Byte(text, i) - '0') < 10u) ++i;
        return i > from && i < n && PDFLexer::IsWhitespace(Byte(text, i));
    };
    auto blanks = [&] {
        while (i < n && PDFLexer::IsWhitespace(Byte(text, i))) ++i;
    };
    if (digits() && (blanks(), digits())) {
        blanks();
        if (i + 5 <= n && text[i] == 'o' && text[i + 1] == 'b' && text[i + 2] == 'j' && PDFLexer::EndsRegular(Byte(text, i + 3))) {
            i += 3;
            blanks();
            if (i + 1 < n && text[i] == '<' && text[i + 1] == '<') return i + 2;
        }
    }
    i = 0;
    for (int words = 0;; ++words) {
        i = SkipWhitespace(text, i);
        if (i + 1 < n && text[i] == '<' && text[i + 1] == '<') return i + 2;
        if (words == 3 || i >= n || text[i] == '/' || PDFLexer::EndsRegular(Byte(text, i))) return std::nullopt;
        const std::size_t end = RegularEnd(text, i);
        const std::string_view word = text.substr(i, end - i);
        if (end >= n || PDFLexer::KeywordEquals(word, "stream") || PDFLexer::KeywordEquals(word, "endobj"))
            return std::nullopt;
        i = end;
    }
}

std::optional<std::string_view> PDFPlainDictionary::ValueSpan(std::string_view text, std::string_view key) {
    const std::optional<std::size_t> body = BodyStart(text);
    if (!body) return std::nullopt;
    const std::size_t n = text.size();
    std::size_t i = *body;
    for (;;) {
        // A key.
        i = SkipWhitespace(text, i);
        if (i >= n || text[i] != '/') return std::nullopt;  // the end, ">>", or no name
        const std::size_t nameEnd = RegularEnd(text, i);
        const std::string_view name = text.substr(i, nameEnd - i);
        if (name.find('#') != std::string_view::npos) return std::nullopt;
        if (name == key) return PDFLexer::Scan(text, nameEnd).Raw(text);
        // Its value: the first item whatever it is, then every item up to the next name or ">>".
        i = nameEnd;
        for (bool first = true;; first = false) {
            i = SkipWhitespace(text, i);
            if (i >= n) return std::nullopt;
            const char c = text[i];
            if (c == '>' && i + 1 < n && text[i + 1] == '>') {
                if (first) return std::nullopt;  // a key without a value before the end
                break;
            }
            if (c == '/') {
                if (!first) break;
                i = RegularEnd(text, i);
            } else if ((c == '<' && i + 1 < n && text[i + 1] == '<') || c == '[') {
                i = ContainerEnd(text, i);
                if (i == std::string_view::npos) return std::nullopt;
            } else if (!PDFLexer::IsDelimiter(static_cast<unsigned char>(c))) {
                i = RegularEnd(text, i);
            } else {
                return std::nullopt;
            }
        }
    }
}

std::size_t PDFPlainDictionary::ContainerEnd(std::string_view text, std::size_t at) {
    // Just past the dictionary or array opening at `at`, as PDFDictEntries::ContainerEnd finds it
    // when neither strings nor comments nor stray brackets are in the way; npos when they are or
    // it does not close.
    char closers[64];
    std::size_t depth = 0;
    const std::size_t n = text.size();
    std::size_t i = at;
    for (;;) {
        i = PDFLexer::NextStructural(text, i);
        if (i >= n) return std::string_view::npos;
        const char c = text[i];
        const bool doubled = i + 1 < n && text[i + 1] == c;
        if (c == '<' || c == '[') {
            if ((c == '<' && !doubled) || depth == sizeof closers) return std::string_view::npos;
            closers[depth++] = c == '<' ? '>' : ']';
            i += c == '<' ? 2 : 1;
        } else if ((c == '>' && doubled) || c == ']') {
            if (depth == 0 || closers[depth - 1] != c) return std::string_view::npos;
            i += c == '>' ? 2 : 1;
            if (--depth == 0) return i;
        } else {
            return std::string_view::npos;  // a string, a comment, a lone '>'
        }
    }
}

std::optional<std::string_view> PDFPlainDictionary::QuickValueSpan(std::string_view text, std::string_view key) {
    const std::optional<std::size_t> start = BodyStart(text);
    if (!start) return std::nullopt;
    const std::size_t body = *start, n = text.size(), k = key.size();
    if (k < 2 || key.front() != '/') return std::nullopt;
    // The walk above gives up on a dictionary whose first item is no name: so does this one.
    if (const std::size_t first = SkipWhitespace(text, body); first >= n || text[first] != '/') return std::nullopt;

    // The containers open at the byte looked at, by their closers; every byte before it is
    // plain. The second byte of a "<<" or ">>" lies before `paired`.
    char closers[kMaxDepth];
    std::size_t depth = 0;
    std::size_t paired = 0;
    std::size_t found = 0;  // where the key's name ends
    enum class Step { Next, Unsure, Found };
    // One call site below, so that it is compiled into the loop.
    auto step = [&](std::size_t j) {
        const char c = text[j];
        if (c == '/') {
            // Only a key of the dictionary's own, named exactly so, is the one.
            if (depth != 0 || j + k >= n || !PDFLexer::EndsRegular(Byte(text, j + k))) return Step::Next;
            for (std::size_t m = 1; m < k; ++m)
                if (text[j + m] != key[m]) return Step::Next;
            const Role role = RoleAt(text, body, j);
            if (role == Role::Value) return Step::Next;
            if (role == Role::Unknown) return Step::Unsure;
            found = j + k;
            return Step::Found;
        }
        if (c == '[') {
            if (depth == kMaxDepth) return Step::Unsure;
            closers[depth++] = ']';
            return Step::Next;
        }
        if (c == '<' || c == '>') {
            // A hex string, or a lone '>': not plain.
            if (j + 1 >= n || text[j + 1] != c) return Step::Unsure;
            paired = j + 2;
            if (c == '<') {
                if (depth == kMaxDepth) return Step::Unsure;
                closers[depth++] = '>';
                return Step::Next;
            }
        } else if (c != ']') {
            // A string, a comment, a name escape or a brace; '!' and '\'' only come with the
            // bytes the block test finds in their group.
            return c == '!' || c == '\'' ? Step::Next : Step::Unsure;
        }
        // A closer at the top level ends the dictionary before the key; one of the wrong kind
        // makes it not plain.
        if (depth == 0 || closers[depth - 1] != c) return Step::Unsure;
        --depth;
        return Step::Next;
    };

#if defined(__SSE2__)
    // Thirty-two bytes a step; the last step takes the text's last 32 bytes (or a copy of a
    // shorter text padded with blanks), without those already looked at. Of the slashes, only
    // those with the key's last byte where the key's would be are candidates (few of a
    // dictionary's names).
    const __m128i slash = _mm_set1_epi8('/'), keyLast = _mm_set1_epi8(key.back());
    char padded[32];
    for (std::size_t i = body; i < n;) {
        std::uint32_t stops = 0;
        std::size_t at = i;
        if (i + (k - 1) + 32 <= n) {
            const char* bytes = text.data() + i;
            stops = OtherStops32(bytes) | (Equals32(bytes, slash) & Equals32(bytes + (k - 1), keyLast));
        } else {
            const char* bytes = padded;
            if (n >= 32) {
                bytes = text.data() + (n - 32);
            } else {
                std::memset(padded, ' ', sizeof padded);
                std::memcpy(padded + (32 - n), text.data(), n);
            }
            at = n - 32;  // may wrap below zero for a short text: only the sums below count
            // A key that would run past these bytes runs past the text: it is none.
            const std::uint32_t lasts = k - 1 < 32 ? Equals32(bytes, keyLast) >> (k - 1) : 0;
            stops = OtherStops32(bytes) | (Equals32(bytes, slash) & lasts);
        }
        // Without the bytes looked at before, and the second of a pair that began there.
        const std::size_t from = std::max(i, paired) - at;
        stops = from < 32 ? stops & (~std::uint32_t{0} << from) : 0;
        while (stops != 0) {
            const std::size_t bit = static_cast<std::size_t>(__builtin_ctz(stops));
            stops &= stops - 1;
            const Step result = step(at + bit);
            if (result == Step::Unsure) return std::nullopt;
            if (result == Step::Found) return TokenAt(text, found);
            if (paired == at + bit + 2) stops &= ~(std::uint32_t{1} << bit << 1);  // its second byte
        }
        if (at != i) break;
        i += 32;
    }
#else
    for (std::size_t i = body; i < n; ++i) {
        if (i < paired || !kQuickStops[Byte(text, i)]) continue;
        const Step result = step(i);
        if (result == Step::Unsure) return std::nullopt;
        if (result == Step::Found) return TokenAt(text, found);
    }
#endif
    return std::nullopt;
}

PDFPlainDictionary::Role PDFPlainDictionary::RoleAt(std::string_view text, std::size_t body, std::size_t at) {
    // Back over the names just before it, to the value or the "<<" they follow.
    bool key = true;
    std::size_t end = at;
    for (;;) {
        while (end > body && PDFLexer::IsWhitespace(Byte(text, end - 1))) --end;
        if (end == body) return key ? Role::Key : Role::Value;
        const char last = text[end - 1];
        if (last == ']' || last == '>') return key ? Role::Key : Role::Value;  // after a container
        std::size_t start = end;
        while (start > body && !PDFLexer::EndsRegular(Byte(text, start - 1))) --start;
        if (start > body && text[start - 1] == '/') {
            key = !key;
            end = start - 1;
            continue;
        }
        // Anything but a token that is no name (a number, "R") is no plain dictionary's.
        if (start == end) return Role::Unknown;
        return key ? Role::Key : Role::Value;
    }
}

std::string_view PDFPlainDictionary::TokenAt(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i + 1 < n && PDFLexer::IsWhitespace(Byte(text, i))) ++i;
    if (i >= n) return PDFLexer::Scan(text, from).Raw(text);
    switch (text[i]) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '%': return PDFLexer::Scan(text, from).Raw(text);
        default: return text.substr(i, RegularEnd(text, i) - i);
    }
}

}  // namespace quillark
