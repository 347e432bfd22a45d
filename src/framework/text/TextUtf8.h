// UTF-8 stepping and ASCII helpers shared by the text functions. A byte that does not start a
// well-formed UTF-8 sequence (overlong forms, surrogates and code points past U+10FFFF are not
// well-formed) is a character of its own, so every byte string has a defined character count.
// Nothing here uses <cctype>: its answers depend on the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fw::utf8 {

inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length in bytes of the character that starts at s[i] (i < s.size()): 2 to 4 for a
// well-formed multi-byte sequence, else 1.
inline std::size_t CharLength(std::string_view s, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const std::size_t left = s.size() - i;
    const unsigned char c = p[0];
    if (c < 0xC2 || c > 0xF4) return 1;
    if (c < 0xE0) return (left >= 2 && IsContinuation(p[1])) ? 2 : 1;
    if (c < 0xF0) {
        if (left < 3 || !IsContinuation(p[2])) return 1;
        const unsigned char lo = (c == 0xE0) ? 0xA0 : 0x80;
        const unsigned char hi = (c == 0xED) ? 0x9F : 0xBF;
        return (p[1] >= lo && p[1] <= hi) ? 3 : 1;
    }
    if (left < 4 || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 1;
    const unsigned char lo = (c == 0xF0) ? 0x90 : 0x80;
    const unsigned char hi = (c == 0xF4) ? 0x8F : 0xBF;
    return (p[1] >= lo && p[1] <= hi) ? 4 : 1;
}

// The code point of the character at s[i]; a lone byte gives its own value.
inline std::uint32_t DecodeAt(std::string_view s, std::size_t i, std::size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    switch (length) {
    case 2: return (std::uint32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3: return (std::uint32_t(p[0] & 0x0F) << 12) | (std::uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    case 4:
        return (std::uint32_t(p[0] & 0x07) << 18) | (std::uint32_t(p[1] & 0x3F) << 12) |
               (std::uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    default: return p[0];
    }
}

// True when the eight bytes at s[i] are all ASCII (the caller checks that eight remain).
inline bool EightAscii(std::string_view s, std::size_t i) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// The byte offset reached from `from` after stepping over up to `count` characters, and how
// many were stepped over (fewer when the text ends first).
struct Advance {
    std::size_t offset;
    std::int64_t stepped;
};

inline Advance AdvanceChars(std::string_view s, std::size_t from, std::int64_t count) {
    std::size_t i = from;
    std::int64_t n = 0;
    while (n < count && i < s.size()) {
        if (count - n >= 8 && s.size() - i >= 8 && EightAscii(s, i)) {
            i += 8;
            n += 8;
            continue;
        }
        i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : CharLength(s, i);
        ++n;
    }
    return {i, n};
}

inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace fw::utf8
