#include "pdf/PDFByteClasses.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PDFLexer.h"
#include "pdf/PDFTokenRules.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace quillark {

namespace {

// The classes byte by byte: the token rules' one table.
constexpr std::uint16_t kBlank = PDFTokenRules::kSpace, kEnds = PDFTokenRules::kEndsRegular,
                        kStop = PDFTokenRules::kStructural, kHash = PDFTokenRules::kHash;
constexpr const auto& kClasses = PDFTokenRules::kClasses;

// The classes of 64 bytes, one bit a byte.
struct BlockClasses {
    std::uint64_t blank = 0, ends = 0, stops = 0;
    bool hash = false;
};

// Classifies 64 bytes a byte at a time, through the table: for targets without the vector
// classifiers below, and as the measure they must agree with.
inline BlockClasses ClassifyBytes64(const char* from, char* to) {
    BlockClasses block;
    for (unsigned k = 0; k < 64; ++k) {
        const char c = from[k];
        to[k] = c;
        const std::uint16_t classes = kClasses[static_cast<unsigned char>(c)];
        block.blank |= static_cast<std::uint64_t>((classes & kBlank) != 0) << k;
        block.ends |= static_cast<std::uint64_t>((classes & kEnds) != 0) << k;
        block.stops |= static_cast<std::uint64_t>((classes & kStop) != 0) << k;
        block.hash = block.hash || (classes & kHash) != 0;
    }
    return block;
}

#if defined(__SSE2__)
// Sixteen bytes a compare. Pairs of bytes one bit apart are told by one compare after masking
// that bit: "\f\r" and "()" by & 0xFE, "<>" by & 0xFD.
inline BlockClasses ClassifySse2x64(const char* from, char* to) {
    auto eq = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    auto bits = [](__m128i v, int k) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * k);
    };
    BlockClasses block;
    __m128i hash = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k), b);
        const __m128i pairs = _mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xFE)));
        const __m128i angles = _mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xFD)));
        const __m128i white = _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(b, ' '), eq(b, '\n')), eq(pairs, '\f')),
                                           _mm_or_si128(eq(b, '\t'), eq(b, '\0')));
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(pairs, '('), eq(angles, '<')), _mm_or_si128(eq(b, '['), eq(b, ']'))),
                         eq(b, '%'));
        hash = _mm_or_si128(hash, eq(b, '#'));
        block.blank |= bits(white, k);
        block.ends |= bits(_mm_or_si128(_mm_or_si128(white, stops), eq(b, '/')), k);
        block.stops |= bits(stops, k);
    }
    block.hash = _mm_movemask_epi8(hash) != 0;
    return block;
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLARK_BYTE_CLASSES_AVX2 1
// Thirty-two bytes a step, each byte's classes looked up by its two halves (vpshufb): a class
// bit is set when both the low half's entry and the high half's have it. The bits name groups
// of bytes sharing a high half: 1 "\0\t\n\f\r", 2 " ", 4 "%()", 8 "/", 16 "<>", 32 "[]", 64 "#".
// Thirty-two bytes a step, each byte's classes looked up by its two halves (vpshufb): a class
// bit is set when both the low half's entry and the high half's have it. The bits name groups
// of bytes sharing a high half: 1 "\0\t\n\f\r", 2 " ", 4 "%()", 8 "/", 16 "<>", 32 "[]", 64 "#".
alignas(32) constexpr std::int8_t kAvx2Tables[3][32] = {
    {3, 0, 0, 64, 0, 4, 0, 0, 4, 5, 1, 32, 17, 33, 16, 8, 3, 0, 0, 64, 0, 4, 0, 0, 4, 5, 1, 32, 17, 33, 16, 8},
    {1, 0, 2 | 4 | 8 | 64, 16, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     1, 0, 2 | 4 | 8 | 64, 16, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
     15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15},
};

__attribute__((target("avx2"))) inline __m256i Avx2Table(int k) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kAvx2Tables[k]));
}

// Bit m set: byte m of the 32 has one of the class bits in `mask`.
__attribute__((target("avx2"))) inline std::uint32_t AnyOfAvx2(__m256i classes, char mask) {
    const __m256i any = _mm256_cmpgt_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(mask)), _mm256_setzero_si256());
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(any));
}

// Copies 32 bytes and gives their classes.
__attribute__((target("avx2"))) inline __m256i ClassesAvx2x32(const char* from, char* to) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), b);
    const __m256i low = _mm256_and_si256(b, Avx2Table(2));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(b, 4), Avx2Table(2));
    return _mm256_and_si256(_mm256_shuffle_epi8(Avx2Table(0), low), _mm256_shuffle_epi8(Avx2Table(1), high));
}

inline std::uint64_t Join(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << 32);
}

// Copies and classifies 64 bytes; `all` gathers their classes.
__attribute__((target("avx2"))) inline BlockClasses ClassifyAvx2x64(const char* from, char* to, __m256i& all) {
    const __m256i first = ClassesAvx2x32(from, to), second = ClassesAvx2x32(from + 32, to + 32);
    all = _mm256_or_si256(all, _mm256_or_si256(first, second));
    constexpr char kBlankBits = 1 | 2, kEndsBits = 1 | 2 | 4 | 8 | 16 | 32, kStopsBits = 4 | 16 | 32;
    BlockClasses block;
    block.blank = Join(AnyOfAvx2(first, kBlankBits), AnyOfAvx2(second, kBlankBits));
    block.ends = Join(AnyOfAvx2(first, kEndsBits), AnyOfAvx2(second, kEndsBits));
    block.stops = Join(AnyOfAvx2(first, kStopsBits), AnyOfAvx2(second, kStopsBits));
    return block;
}

#endif

// The last word of the maps, of the bytes after the whole blocks (in the low bits of `last`), and
// the NUL after the copy.
inline void FinishMaps(PDFByteClasses::Maps& maps, std::size_t n, const BlockClasses& last, bool hash, char* to) {
    const std::size_t word = n / 64;
    const std::uint64_t past = ~std::uint64_t{0} << (n % 64);  // the positions from the text's end on
    maps.nonBlank[word] = ~last.blank | past;
    maps.ends[word] = last.ends | past;
    maps.stops[word] = last.stops | past;
    maps.hash = hash;
    to[n] = '\0';
}

inline void StoreWord(PDFByteClasses::Maps& maps, std::size_t w, const BlockClasses& block) {
    maps.nonBlank[w] = ~block.blank;
    maps.ends[w] = block.ends;
    maps.stops[w] = block.stops;
}

// The bits of the last `rest` of 64 classified bytes, moved to the low end.
inline BlockClasses LastBytes(BlockClasses block, std::size_t rest) {
    block.blank >>= 64 - rest;
    block.ends >>= 64 - rest;
    block.stops >>= 64 - rest;
    return block;
}

// Copies `text` to `to`, a NUL after it, and makes its maps, 64 bytes at a time by `classify`. The bytes after the whole blocks are classified as the last
// 64 of the text, or, in a text shorter than that, from a padded copy.
template <typename Classify>
inline void CopyAndClassifyBy(Classify classify, std::string_view text, char* to, PDFByteClasses::Maps& maps) {
    const char* const from = text.data();
    const std::size_t n = text.size(), whole = n / 64, rest = n % 64;
    bool hash = false;
    for (std::size_t w = 0; w < whole; ++w) {
        const BlockClasses block = classify(from + 64 * w, to + 64 * w);
        StoreWord(maps, w, block);
        hash = hash || block.hash;
    }
    BlockClasses last;
    if (rest != 0 && n >= 64) {
        last = LastBytes(classify(from + n - 64, to + n - 64), rest);
    } else if (rest != 0) {
        char padded[64] = {};
        std::memcpy(padded, from, n);
        last = classify(padded, to);
    }
    FinishMaps(maps, n, last, hash || last.hash, to);
}

#if defined(QUILLARK_BYTE_CLASSES_AVX2)
// The same with the vector classifier, whose "#" are gathered once for the text.
__attribute__((target("avx2"))) void CopyAndClassifyAvx2(std::string_view text, char* to, PDFByteClasses::Maps& maps) {
    const char* const from = text.data();
    const std::size_t n = text.size(), whole = n / 64, rest = n % 64;
    __m256i all = _mm256_setzero_si256();
    for (std::size_t w = 0; w < whole; ++w) StoreWord(maps, w, ClassifyAvx2x64(from + 64 * w, to + 64 * w, all));
    BlockClasses last;
    if (rest != 0 && n >= 64) {
        last = LastBytes(ClassifyAvx2x64(from + n - 64, to + n - 64, all), rest);
    } else if (rest != 0) {
        alignas(32) char padded[64] = {};
        std::memcpy(padded, from, n);
        last = ClassifyAvx2x64(padded, to, all);
    }
    FinishMaps(maps, n, last, AnyOfAvx2(all, 64) != 0, to);
}
#endif

}  // namespace

void PDFByteClasses::CopyAndClassify(std::string_view text, char* to, Maps& maps, Classifier classifier) {
#if defined(QUILLARK_BYTE_CLASSES_AVX2)
    if ((classifier == Classifier::Fastest || classifier == Classifier::Avx2) && PDFLexer::MachineHasAvx2())
        return CopyAndClassifyAvx2(text, to, maps);
#endif
#if defined(__SSE2__)
    if (classifier != Classifier::Bytes) return CopyAndClassifyBy(ClassifySse2x64, text, to, maps);
#endif
    CopyAndClassifyBy(ClassifyBytes64, text, to, maps);
}

bool PDFByteClasses::ClassifiersAgree(std::string_view text) {
    if (text.size() > kLargest) return false;
    std::vector<char> copy, otherCopy;
    auto maps = std::make_unique<Maps>(), other = std::make_unique<Maps>();
    auto classify = [text](Classifier classifier, std::vector<char>& to, Maps& into) {
        to.assign(kCopyRoom, '\x55');
        CopyAndClassify(text, to.data(), into, classifier);
    };
    classify(Classifier::Bytes, copy, *maps);
    const std::size_t words = text.size() / 64 + 1;
    const std::string_view copied(copy.data(), text.size() + 1);
    if (copied != std::string(text) + '\0') return false;
    for (const Classifier classifier : {Classifier::Sse2, Classifier::Avx2, Classifier::Fastest}) {
        classify(classifier, otherCopy, *other);
        if (std::string_view(otherCopy.data(), text.size() + 1) != copied || other->hash != maps->hash ||
            !std::equal(maps->nonBlank, maps->nonBlank + words, other->nonBlank) ||
            !std::equal(maps->ends, maps->ends + words, other->ends) ||
            !std::equal(maps->stops, maps->stops + words, other->stops))
            return false;
    }
    return true;
}

}  // namespace quillark
