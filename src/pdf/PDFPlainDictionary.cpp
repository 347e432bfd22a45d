#include "pdf/PDFPlainDictionary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "pdf/PDFLexer.h"

// The widest searches need AVX2, which only some x86-64 machines have: they are compiled for it
// apart and chosen when the machine has it.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUILLARK_PLAIN_DICTIONARY_AVX2 1
#endif

namespace quillark {

namespace {

inline unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

std::size_t SkipWhitespace(std::string_view text, std::size_t i) {
    while (i < text.size() && PDFLexer::IsWhitespace(Byte(text, i))) ++i;
    return i;
}

std::size_t RegularEnd(std::string_view text, std::size_t i) {
    ++i;
    while (i < text.size() && !PDFLexer::EndsRegular(Byte(text, i))) ++i;
    return i;
}

// Index after the dictionary's "<<", past at most three header words; nothing for any other shape.
std::optional<std::size_t> BodyStart(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    // The usual header, "12 0 obj" and "<<" with white space between, first: three words that
    // the loop below would take too, each ended by a byte that ends a word.
    auto digits = [&] {
        const std::size_t from = i;
        i = PDFLexer::DigitsEnd(text, i);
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

// BodyStart's answer for a text whose header ("12 0 obj", white space between) ends at
// `headerEnd`: the "<<" after white space, as the loop above finds it after those three words.
std::optional<std::size_t> BodyAfter(std::string_view text, std::size_t headerEnd) {
    if (headerEnd > text.size()) return BodyStart(text);
    const std::size_t at = SkipWhitespace(text, headerEnd);
    if (at + 1 < text.size() && text[at] == '<' && text[at + 1] == '<') return at + 2;
    return BodyStart(text);
}

// Just past the dictionary or array opening at `at`, as PDFDictEntries::ContainerEnd finds it
// when neither strings nor comments nor stray brackets are in the way; npos when they are or it
// does not close.
std::size_t ContainerEnd(std::string_view text, std::size_t at) {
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

// Whether the name at `at`, at the top level of the dictionary whose entries begin at `body`, is
// one of its keys or a value: names in a row after a value (or after "<<") are key, value, key,
// ... Unknown when what comes before them is no plain dictionary's.
enum class Role { Key, Value, Unknown };
Role RoleAt(std::string_view text, std::size_t body, std::size_t at) {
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

// The value PDFLexer::ScanValue finds at `from`.
inline std::string_view TokenAt(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i + 1 < n && PDFLexer::IsWhitespace(Byte(text, i))) ++i;
    if (i >= n) return PDFLexer::ScanValue(text, from).Raw(text);
    switch (text[i]) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '%': return PDFLexer::ScanValue(text, from).Raw(text);
        default: return text.substr(i, RegularEnd(text, i) - i);
    }
}

// The bytes the quick search stops at, 32 at a time, in each machine's way. Bit m of a mask is
// byte m of the 32 at `bytes`. Stops: what makes a dictionary not plain (strings, comments, name
// escapes, braces), the brackets, and of the slashes those whose byte k - 1 further on, at
// `lasts`, is the key's last. LastStops: the same for the text's last 32 bytes, whose bytes k - 1
// further on are not all there (a key that would run past them runs past the text: none).
// AllStops: the same with every slash, for bytes some of whose k - 1 further on are missing.
// Marks: the bytes that are a given letter or a '#'.
//
// The vector ways find groups of bytes with few operations, with bytes of no meaning here that
// the search passes over:
//   ! " # $ % & ' ( )    0x21 to 0x29: byte - 0x21 at most 8
//   < >                  0x3C 0x3E: byte & 0xFD == 0x3C
//   [ ] { }              0x5B 0x5D 0x7B 0x7D: byte & 0xDF == 0x5B or 0x5D
class PortableBlocks {
public:
    explicit PortableBlocks(char keyLast) : keyLast_(keyLast) {}
    std::uint32_t Stops(const char* bytes, const char* lasts) const {
        std::uint32_t stops = 0;
        for (unsigned m = 0; m < 32; ++m) {
            const bool key = bytes[m] == '/' && lasts[m] == keyLast_;
            if (key || kOthers[static_cast<unsigned char>(bytes[m])]) stops |= std::uint32_t{1} << m;
        }
        return stops;
    }
    std::uint32_t LastStops(const char* bytes, std::size_t k) const {
        std::uint32_t stops = 0;
        for (unsigned m = 0; m < 32; ++m) {
            const bool key = bytes[m] == '/' && m + (k - 1) < 32 && bytes[m + (k - 1)] == keyLast_;
            if (key || kOthers[static_cast<unsigned char>(bytes[m])]) stops |= std::uint32_t{1} << m;
        }
        return stops;
    }
    static std::uint32_t AllStops(const char* bytes) {
        std::uint32_t stops = 0;
        for (unsigned m = 0; m < 32; ++m)
            if (bytes[m] == '/' || kOthers[static_cast<unsigned char>(bytes[m])]) stops |= std::uint32_t{1} << m;
        return stops;
    }
    static std::uint32_t Marks(const char* bytes, char letter) {
        std::uint32_t marks = 0;
        for (unsigned m = 0; m < 32; ++m)
            if (bytes[m] == '#' || bytes[m] == letter) marks |= std::uint32_t{1} << m;
        return marks;
    }

private:
    static constexpr std::array<bool, 256> kOthers = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : std::string_view("()%{}#<>[]")) table[c] = true;
        return table;
    }();
    char keyLast_;
};

#if defined(__SSE2__)
class Sse2Blocks {
public:
    explicit Sse2Blocks(char keyLast)
        : keyLast_(_mm_set1_epi8(keyLast)),
          slash_(_mm_set1_epi8('/')),
          punctuationFirst_(_mm_set1_epi8(0x21)),
          punctuationSpan_(_mm_set1_epi8(8)),
          angleMask_(_mm_set1_epi8(static_cast<char>(0xFD))),
          angle_(_mm_set1_epi8(0x3C)),
          bracketMask_(_mm_set1_epi8(static_cast<char>(0xDF))),
          opening_(_mm_set1_epi8(0x5B)),
          closing_(_mm_set1_epi8(0x5D)) {}
    std::uint32_t Stops(const char* bytes, const char* lasts) const {
        const __m128i low = Load(bytes), high = Load(bytes + 16);
        const __m128i lowKeys = _mm_and_si128(_mm_cmpeq_epi8(low, slash_), _mm_cmpeq_epi8(Load(lasts), keyLast_));
        const __m128i highKeys = _mm_and_si128(_mm_cmpeq_epi8(high, slash_), _mm_cmpeq_epi8(Load(lasts + 16), keyLast_));
        return Mask(_mm_or_si128(Others(low), lowKeys)) | (Mask(_mm_or_si128(Others(high), highKeys)) << 16);
    }
    std::uint32_t LastStops(const char* bytes, std::size_t k) const {
        const __m128i low = Load(bytes), high = Load(bytes + 16);
        const std::uint32_t lasts = Mask(_mm_cmpeq_epi8(low, keyLast_)) | (Mask(_mm_cmpeq_epi8(high, keyLast_)) << 16);
        const std::uint32_t slashes = Mask(_mm_cmpeq_epi8(low, slash_)) | (Mask(_mm_cmpeq_epi8(high, slash_)) << 16);
        const std::uint32_t others = Mask(Others(low)) | (Mask(Others(high)) << 16);
        return others | (k - 1 < 32 ? slashes & (lasts >> (k - 1)) : 0);
    }
    std::uint32_t AllStops(const char* bytes) const {
        const __m128i low = Load(bytes), high = Load(bytes + 16);
        return Mask(_mm_or_si128(Others(low), _mm_cmpeq_epi8(low, slash_))) |
               (Mask(_mm_or_si128(Others(high), _mm_cmpeq_epi8(high, slash_))) << 16);
    }
    static std::uint32_t Marks(const char* bytes, char letter) {
        const __m128i low = Load(bytes), high = Load(bytes + 16);
        const __m128i letters = _mm_set1_epi8(letter), hashes = _mm_set1_epi8('#');
        return Mask(_mm_or_si128(_mm_cmpeq_epi8(low, letters), _mm_cmpeq_epi8(low, hashes))) |
               (Mask(_mm_or_si128(_mm_cmpeq_epi8(high, letters), _mm_cmpeq_epi8(high, hashes))) << 16);
    }

private:
    static __m128i Load(const char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
    static std::uint32_t Mask(__m128i lanes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)); }
    __m128i Others(__m128i b) const {
        const __m128i offset = _mm_sub_epi8(b, punctuationFirst_);
        const __m128i punctuation = _mm_cmpeq_epi8(_mm_min_epu8(offset, punctuationSpan_), offset);
        const __m128i angles = _mm_cmpeq_epi8(_mm_and_si128(b, angleMask_), angle_);
        const __m128i folded = _mm_and_si128(b, bracketMask_);
        const __m128i brackets = _mm_or_si128(_mm_cmpeq_epi8(folded, opening_), _mm_cmpeq_epi8(folded, closing_));
        return _mm_or_si128(_mm_or_si128(punctuation, angles), brackets);
    }
    __m128i keyLast_, slash_, punctuationFirst_, punctuationSpan_, angleMask_, angle_, bracketMask_, opening_, closing_;
};
#endif

#if defined(QUILLARK_PLAIN_DICTIONARY_AVX2)
class Avx2Blocks {
public:
    __attribute__((target("avx2"))) explicit Avx2Blocks(char keyLast)
        : keyLast_(_mm256_set1_epi8(keyLast)),
          slash_(_mm256_set1_epi8('/')),
          punctuationFirst_(_mm256_set1_epi8(0x21)),
          punctuationSpan_(_mm256_set1_epi8(8)),
          angleMask_(_mm256_set1_epi8(static_cast<char>(0xFD))),
          angle_(_mm256_set1_epi8(0x3C)),
          bracketMask_(_mm256_set1_epi8(static_cast<char>(0xDF))),
          opening_(_mm256_set1_epi8(0x5B)),
          closing_(_mm256_set1_epi8(0x5D)) {
        KeepInRegisters();
    }
    __attribute__((target("avx2"))) std::uint32_t Stops(const char* bytes, const char* lasts) const {
        const __m256i b = Load(bytes);
        const __m256i keys = _mm256_and_si256(_mm256_cmpeq_epi8(b, slash_), _mm256_cmpeq_epi8(Load(lasts), keyLast_));
        return Mask(_mm256_or_si256(Others(b), keys));
    }
    __attribute__((target("avx2"))) std::uint32_t LastStops(const char* bytes, std::size_t k) const {
        const __m256i b = Load(bytes);
        const std::uint32_t lasts = Mask(_mm256_cmpeq_epi8(b, keyLast_));
        const std::uint32_t slashes = Mask(_mm256_cmpeq_epi8(b, slash_));
        return Mask(Others(b)) | (k - 1 < 32 ? slashes & (lasts >> (k - 1)) : 0);
    }
    __attribute__((target("avx2"))) std::uint32_t AllStops(const char* bytes) const {
        const __m256i b = Load(bytes);
        return Mask(_mm256_or_si256(Others(b), _mm256_cmpeq_epi8(b, slash_)));
    }
    __attribute__((target("avx2"))) static std::uint32_t Marks(const char* bytes, char letter) {
        const __m256i b = Load(bytes);
        return Mask(_mm256_or_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8(letter)), _mm256_cmpeq_epi8(b, _mm256_set1_epi8('#'))));
    }

private:
    __attribute__((target("avx2"))) static __m256i Load(const char* bytes) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    }
    __attribute__((target("avx2"))) static std::uint32_t Mask(__m256i lanes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
    }
    __attribute__((target("avx2"))) __m256i Others(__m256i b) const {
        const __m256i offset = _mm256_sub_epi8(b, punctuationFirst_);
        const __m256i punctuation = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, punctuationSpan_), offset);
        const __m256i angles = _mm256_cmpeq_epi8(_mm256_and_si256(b, angleMask_), angle_);
        const __m256i folded = _mm256_and_si256(b, bracketMask_);
        const __m256i brackets = _mm256_or_si256(_mm256_cmpeq_epi8(folded, opening_), _mm256_cmpeq_epi8(folded, closing_));
        return _mm256_or_si256(_mm256_or_si256(punctuation, angles), brackets);
    }
    // The constants are made opaque to the compiler, which would otherwise build them again in
    // every step rather than keep them.
    __attribute__((target("avx2"))) void KeepInRegisters() {
        asm("" : "+x"(keyLast_), "+x"(slash_), "+x"(punctuationFirst_), "+x"(punctuationSpan_), "+x"(angleMask_),
            "+x"(angle_), "+x"(bracketMask_), "+x"(opening_), "+x"(closing_));
    }
    __m256i keyLast_, slash_, punctuationFirst_, punctuationSpan_, angleMask_, angle_, bracketMask_, opening_, closing_;
};

#endif

// Whether no later entry of `key` can follow `from`: the text holds neither the key's letters nor
// a name escape (which could spell them) there. Strings, comments and nested dictionaries are not
// told apart from entries: the letters anywhere leave the answer to the others. The bytes are
// looked at 32 at a time, in the blocks' way; only the marked ones one by one.
template <typename Blocks>
[[gnu::always_inline]] inline bool NoLaterEntry(std::string_view text, std::string_view key, std::size_t from) {
    const std::string_view letters = key.substr(1);
    const std::size_t n = text.size();
    // The letters compared here: most marks differ at once from them, which a call would not see.
    const auto spells = [&](std::size_t j) {
        if (j + letters.size() > n) return false;
        for (std::size_t q = 1; q < letters.size(); ++q)
            if (text[j + q] != letters[q]) return false;
        return true;
    };
    const auto clear = [&](std::uint32_t marks, std::size_t at) {
        for (; marks != 0; marks &= marks - 1) {
            const std::size_t j = at + static_cast<std::size_t>(std::countr_zero(marks));
            if (text[j] == '#' || spells(j)) return false;
        }
        return true;
    };
    std::size_t i = from;
    for (; i + 32 <= n; i += 32)
        if (!clear(Blocks::Marks(text.data() + i, letters.front()), i)) return false;
    if (i >= n) return true;
    // The text's last 32 bytes, without those looked at; a shorter text a byte at a time.
    if (n >= 32) return clear(Blocks::Marks(text.data() + n - 32, letters.front()) & (~std::uint32_t{0} << (i - (n - 32))), n - 32);
    for (; i < n; ++i)
        if ((text[i] == '#' || text[i] == letters.front()) && !clear(1, i)) return false;
    return true;
}

// Whether the own entry whose value ends at `valueEnd` is the key's last: the dictionary's ">>"
// follows the value (the usual last entry), or nothing after it could be an entry of the key.
template <typename Blocks>
[[gnu::always_inline]] inline bool LastEntryOfKey(std::string_view text, std::string_view key, std::size_t valueEnd) {
    const std::size_t n = text.size();
    std::size_t after = valueEnd;
    while (after + 1 < n && PDFLexer::IsWhitespace(Byte(text, after))) ++after;
    if (after + 1 < n && text[after] == '>' && text[after + 1] == '>') return true;
    return NoLaterEntry<Blocks>(text, key, valueEnd);
}

// The quick search from the dictionary's entries at `body` on, in the blocks' way; compiled into
// each caller, so that a machine's instructions are used throughout.
template <typename Blocks>
[[gnu::always_inline]] inline std::optional<std::string_view> QuickScan(std::string_view text, std::string_view key,
                                                                        std::size_t body) {
    const std::size_t n = text.size(), k = key.size();
    // The containers open at the byte looked at, by their closers; every byte before it is plain.
    char closers[PDFPlainDictionary::kMaxDepth];
    std::size_t depth = 0;
    // The second byte of a "<<" or ">>" that began in the step before lies before this.
    std::size_t paired = 0;
    const Blocks blocks(key.back());
    char padded[32];
    // Thirty-two bytes a step; the last step takes the text's last 32 bytes (or a copy of a
    // shorter text padded with blanks), without those already looked at.
    for (std::size_t i = body;; i += 32) {
        std::uint32_t stops = 0;
        std::size_t at = i;
        const bool last = i + 32 > n;
        if (i + (k - 1) + 32 <= n) {
            stops = blocks.Stops(text.data() + i, text.data() + i + (k - 1));
        } else if (!last) {
            // Not all the bytes k - 1 further on are there: every slash is a candidate.
            stops = blocks.AllStops(text.data() + i);
        } else {
            if (i >= n) return std::nullopt;
            const char* bytes = padded;
            if (n >= 32) {
                bytes = text.data() + (n - 32);
            } else {
                std::memset(padded, ' ', sizeof padded);
                std::memcpy(padded + (32 - n), text.data(), n);
            }
            at = n - 32;  // may wrap below zero for a short text: only the sums below count
            stops = blocks.LastStops(bytes, k) & (~std::uint32_t{0} << (i - at));
        }
        if (paired > i) stops &= ~(std::uint32_t{1} << (paired - 1 - at));
        while (stops != 0) {
            const std::size_t bit = static_cast<std::size_t>(std::countr_zero(stops));
            stops &= stops - 1;
            const std::size_t j = at + bit;
            const char c = text[j];
            switch (c) {
                case '/': {
                    // Only a key of the dictionary's own, named exactly so, is the one.
                    if (depth != 0 || j + k >= n || !PDFLexer::EndsRegular(Byte(text, j + k)) ||
                        text.compare(j + 1, k - 1, key, 1, k - 1) != 0)
                        continue;
                    const Role role = RoleAt(text, body, j);
                    if (role == Role::Value) continue;
                    if (role == Role::Unknown) return std::nullopt;
                    // The usual value, a name, read here; any other token as the lexer reads it.
                    std::size_t value = j + k;
                    while (value + 1 < n && PDFLexer::IsWhitespace(Byte(text, value))) ++value;
                    std::string_view found;
                    if (text[value] != '/') {
                        found = TokenAt(text, j + k);
                    } else {
                        std::size_t end = value + 1;
                        while (end < n && !PDFLexer::EndsRegular(Byte(text, end))) ++end;
                        found = std::string_view(text.data() + value, end - value);
                    }
                    // A later entry of the key would be the one: where one may follow, the others
                    // read on.
                    if (!LastEntryOfKey<Blocks>(text, key, static_cast<std::size_t>(found.data() - text.data()) + found.size()))
                        return std::nullopt;
                    return found;
                }
                case '[':
                    if (depth == PDFPlainDictionary::kMaxDepth) return std::nullopt;
                    closers[depth++] = ']';
                    continue;
                case '<':
                case '>':
                    // A hex string, or a lone '>': not plain. The pair's second byte is taken here.
                    if (j + 1 >= n || text[j + 1] != c) return std::nullopt;
                    if (bit < 31) stops &= ~(std::uint32_t{2} << bit);
                    else paired = j + 2;
                    if (c == '>') break;
                    if (depth == PDFPlainDictionary::kMaxDepth) return std::nullopt;
                    closers[depth++] = '>';
                    continue;
                case ']': break;
                // The other bytes of the groups the vector tests find: of no meaning here.
                case '!':
                case '"':
                case '$':
                case '&':
                case '\'': continue;
                default: return std::nullopt;  // a string, a comment, a name escape, a brace
            }
            // A closer at the top level ends the dictionary before the key; one of the wrong kind
            // makes it not plain.
            if (depth == 0 || closers[depth - 1] != c) return std::nullopt;
            --depth;
        }
        if (last) return std::nullopt;
    }
}

std::optional<std::string_view> PortableScan(std::string_view text, std::string_view key, std::size_t body) {
    return QuickScan<PortableBlocks>(text, key, body);
}

#if defined(__SSE2__)
std::optional<std::string_view> BaselineScan(std::string_view text, std::string_view key, std::size_t body) {
    return QuickScan<Sse2Blocks>(text, key, body);
}
#endif

#if defined(QUILLARK_PLAIN_DICTIONARY_AVX2)
__attribute__((target("avx2"))) std::optional<std::string_view> Avx2Scan(std::string_view text, std::string_view key,
                                                                         std::size_t body) {
    return QuickScan<Avx2Blocks>(text, key, body);
}
#endif

}  // namespace

std::optional<std::string_view> PDFPlainDictionary::ValueSpan(std::string_view text, std::string_view key) {
    const std::optional<std::size_t> body = BodyStart(text);
    if (!body) return std::nullopt;
    const std::size_t n = text.size();
    std::size_t i = *body;
    std::optional<std::string_view> found;
    for (;;) {
        // A key, or the ">>" that closes the dictionary.
        i = SkipWhitespace(text, i);
        if (i + 1 < n && text[i] == '>' && text[i + 1] == '>') return found;
        if (i >= n || text[i] != '/') return std::nullopt;  // the end, or no name
        const std::size_t nameEnd = RegularEnd(text, i);
        const std::string_view name = text.substr(i, nameEnd - i);
        if (name.find('#') != std::string_view::npos) return std::nullopt;
        if (name == key) {
            const PDFLexer::Span value = PDFLexer::ScanValue(text, nameEnd);
            found = value.Raw(text);
            // A later entry of the key would be the one: where one may follow, the reading goes
            // on to the ">>".
            if (LastEntryOfKey<PortableBlocks>(text, key, value.end)) return found;
        }
        // Its value: the first item whatever it is, then every item up to the next name or ">>".
        i = nameEnd;
        for (bool first = true;; first = false) {
            i = SkipWhitespace(text, i);
            if (i >= n) return std::nullopt;
            const char c = text[i];
            // The end, also after a key without a value.
            if (c == '>' && i + 1 < n && text[i + 1] == '>') break;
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

std::optional<std::string_view> PDFPlainDictionary::QuickValueSpan(std::string_view text, std::string_view key,
                                                                   Machine machine, std::size_t plainHeaderEnd) {
    if (key.size() < 2 || key.front() != '/') return std::nullopt;
    const std::optional<std::size_t> body = plainHeaderEnd > 0 ? BodyAfter(text, plainHeaderEnd) : BodyStart(text);
    if (!body) return std::nullopt;
    // The one-pass reading gives up on a dictionary whose first item is no name: so does this.
    if (const std::size_t first = SkipWhitespace(text, *body); first >= text.size() || text[first] != '/')
        return std::nullopt;
#if defined(QUILLARK_PLAIN_DICTIONARY_AVX2)
    if (machine == Machine::Widest && PDFLexer::MachineHasAvx2()) return Avx2Scan(text, key, *body);
#endif
#if defined(__SSE2__)
    if (machine != Machine::Portable) return BaselineScan(text, key, *body);
#else
    static_cast<void>(machine);
#endif
    return PortableScan(text, key, *body);
}

}  // namespace quillark
