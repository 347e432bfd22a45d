// The classes of a short text's bytes as bitmaps, made while the text is copied: white space, the
// bytes that end a regular token, and those a container's measure stops at, bit i % 64 of word
// i / 64 telling byte i. A walk over the copy then finds the next byte of a class by counting
// trailing zeros instead of looking at the bytes one by one. The bytes are classified 32 at a
// step where the machine has AVX2, 16 with SSE2, and one by one elsewhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillark {

class PDFByteClasses {
public:
    // The longest text classified, and the room its copy needs: whole blocks of 64 are stored.
    static constexpr std::size_t kLargest = 4096;
    static constexpr std::size_t kCopyRoom = kLargest + 64;

    // Every position from the text's size on is set in each map, so that a search from any
    // position up to the size stops by there. Only the words up to the one holding the size are
    // written.
    struct Maps {
        static constexpr std::size_t kWords = kLargest / 64 + 1;
        std::uint64_t nonBlank[kWords];  // not white space (a NUL within the text is white space)
        std::uint64_t ends[kWords];      // ends a regular token: white space or one of ()<>[]/%
        std::uint64_t stops[kWords];     // one of ()<>[]%: what a container's measure stops at
        bool hash;                       // the text holds a "#"
    };

    // Which way the maps are made: the fastest the machine has, or (to compare them) one named.
    enum class Classifier { Fastest, Bytes, Sse2, Avx2 };

    // Copies `text` (at most kLargest bytes) to `to` (kCopyRoom bytes), a NUL after it, and makes
    // its maps.
    static void CopyAndClassify(std::string_view text, char* to, Maps& maps, Classifier classifier = Classifier::Fastest);

    // The first position from `i` on set in `map`; `i` is at most the classified text's size.
    static std::size_t Next(const std::uint64_t* map, std::size_t i) {
        std::size_t w = i / 64;
        std::uint64_t bits = map[w] >> (i % 64);
        if (bits != 0) return i + static_cast<unsigned>(std::countr_zero(bits));
        do bits = map[++w];
        while (bits == 0);
        return w * 64 + static_cast<unsigned>(std::countr_zero(bits));
    }

    // The first position from `i` on set in both maps.
    static std::size_t NextInBoth(const std::uint64_t* a, const std::uint64_t* b, std::size_t i) {
        std::size_t w = i / 64;
        std::uint64_t bits = (a[w] & b[w]) >> (i % 64);
        if (bits != 0) return i + static_cast<unsigned>(std::countr_zero(bits));
        do ++w, bits = a[w] & b[w];
        while (bits == 0);
        return w * 64 + static_cast<unsigned>(std::countr_zero(bits));
    }

    // Whether every classifier this machine has gives `text` the copy and the maps the byte-by-byte
    // one gives; false for a text too long to classify.
    static bool ClassifiersAgree(std::string_view text);
};

}  // namespace quillark
