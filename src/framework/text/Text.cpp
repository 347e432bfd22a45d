// The character, byte, comparison and field functions of Text.h. Character positions are found
// by stepping through the UTF-8 text, eight ASCII bytes at a time where possible.
#include "framework/text/Text.h"

#include <climits>

#include "framework/text/TextUtf8.h"

namespace fw {

namespace {

using utf8::AdvanceChars;
using utf8::CharLength;
using utf8::FoldAscii;

constexpr std::size_t npos = std::string_view::npos;

int ClampToInt(std::int64_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

bool HasAsciiLetter(std::string_view s) {
    for (char c : s) {
        const unsigned char u = FoldAscii(static_cast<unsigned char>(c));
        if (u >= 'a' && u <= 'z') return true;
    }
    return false;
}

// FoldAscii on each of the eight bytes of a word: bit 5 set in the bytes 'A' to 'Z' only (the
// sums cannot carry out of a byte, and bytes from 0x80 are left out by their own top bit).
std::uint64_t FoldWord(std::uint64_t word) {
    constexpr std::uint64_t kEach = 0x0101010101010101ull;
    const std::uint64_t low7 = word & (0x7F * kEach);
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kEach;     // top bit: at least 'A'
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kEach;  // top bit: past 'Z'
    const std::uint64_t capitals = fromA & ~pastZ & ~word & (0x80 * kEach);
    return word | (capitals >> 2);
}

bool EqualFoldedAt(std::string_view s, std::size_t at, std::string_view find) {
    for (std::size_t k = 0; k < find.size(); ++k) {
        if (FoldAscii(static_cast<unsigned char>(s[at + k])) != FoldAscii(static_cast<unsigned char>(find[k])))
            return false;
    }
    return true;
}

// The byte offset of the first match of `find` at or after `from`, ignoring ASCII case.
// For a `find` that is well-formed UTF-8 every match starts on a character boundary.
std::size_t FindFolded(std::string_view s, std::string_view find, std::size_t from) {
    if (find.empty() || from > s.size() || find.size() > s.size() - from) return npos;
    if (!HasAsciiLetter(find)) return s.find(find, from);
    const unsigned char first = FoldAscii(static_cast<unsigned char>(find[0]));
    const std::size_t last = s.size() - find.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (FoldAscii(static_cast<unsigned char>(s[i])) == first && EqualFoldedAt(s, i, find)) return i;
    }
    return npos;
}

// Byte offset of the 1-based character position `start` (values below 1 count as 1), or npos
// when the text has fewer than start - 1 characters.
std::size_t OffsetOfChar(std::string_view s, int start) {
    const std::int64_t skip = start < 1 ? 0 : std::int64_t(start) - 1;
    const auto adv = AdvanceChars(s, 0, skip);
    return adv.stepped < skip ? npos : adv.offset;
}

}  // namespace

// ---- Characters -------------------------------------------------------------------------------

int Len(std::string_view s) {
    return ClampToInt(AdvanceChars(s, 0, INT64_MAX).stepped);
}

String Left(std::string_view s, int count) {
    if (count <= 0) return {};
    return String(s.substr(0, AdvanceChars(s, 0, count).offset));
}

String Right(std::string_view s, int count) {
    if (count <= 0) return {};
    const std::int64_t total = AdvanceChars(s, 0, INT64_MAX).stepped;
    if (count >= total) return String(s);
    return String(s.substr(AdvanceChars(s, 0, total - count).offset));
}

String Mid(std::string_view s, int start) {
    const std::size_t from = OffsetOfChar(s, start);
    return from == npos ? String() : String(s.substr(from));
}

String Mid(std::string_view s, int start, int count) {
    if (count <= 0) return {};
    const std::size_t from = OffsetOfChar(s, start);
    if (from == npos) return {};
    const std::size_t to = AdvanceChars(s, from, count).offset;
    return String(s.substr(from, to - from));
}

int InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

int InStr(int start, std::string_view s, std::string_view find) {
    if (find.empty()) return 0;
    std::size_t i = OffsetOfChar(s, start);
    if (i == npos) return 0;
    std::int64_t position = start < 1 ? 1 : start;
    const unsigned char first = FoldAscii(static_cast<unsigned char>(find[0]));
    // Walk character boundaries so that the answer is a character position.
    while (i < s.size() && find.size() <= s.size() - i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (FoldAscii(c) == first && EqualFoldedAt(s, i, find)) return ClampToInt(position);
        i += c < 0x80 ? 1 : CharLength(s, i);
        ++position;
    }
    return 0;
}

int Asc(std::string_view s) {
    if (s.empty()) return -1;
    return static_cast<int>(utf8::DecodeAt(s, 0, CharLength(s, 0)));
}

String Chr(int codePoint) {
    String out;
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return out;
    const auto cp = static_cast<std::uint32_t>(codePoint);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// ---- Bytes ------------------------------------------------------------------------------------

int LenB(std::string_view s) { return ClampToInt(static_cast<std::int64_t>(s.size())); }

String LeftB(std::string_view s, int count) {
    if (count <= 0) return {};
    return String(s.substr(0, static_cast<std::size_t>(count)));
}

String RightB(std::string_view s, int count) {
    if (count <= 0) return {};
    const auto n = static_cast<std::size_t>(count);
    return n >= s.size() ? String(s) : String(s.substr(s.size() - n));
}

String MidB(std::string_view s, int start) {
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    return from >= s.size() ? String() : String(s.substr(from));
}

String MidB(std::string_view s, int start, int count) {
    if (count <= 0) return {};
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    return from >= s.size() ? String() : String(s.substr(from, static_cast<std::size_t>(count)));
}

int InStrB(std::string_view s, std::string_view find) { return InStrB(1, s, find); }

int InStrB(int start, std::string_view s, std::string_view find) {
    if (find.empty()) return 0;
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (from >= s.size()) return 0;
    const std::size_t at = s.find(find, from);
    return at == npos ? 0 : ClampToInt(static_cast<std::int64_t>(at) + 1);
}

int AscB(std::string_view s) { return s.empty() ? -1 : static_cast<unsigned char>(s[0]); }

String ChrB(int byte) {
    if (byte < 0 || byte > 255) return {};
    return String(1, static_cast<char>(byte));
}

// ---- Comparison -------------------------------------------------------------------------------

bool detail::EqualFoldedBytes(const char* a, const char* b, std::size_t count) {
    // Eight bytes at a time, folded only where they differ: names compared against a list of
    // names are mostly equal, or differ only near their end.
    const auto sameFolded = [](std::uint64_t x, std::uint64_t y) { return x == y || FoldWord(x) == FoldWord(y); };
    if (count < 8) return sameFolded(detail::WordAt(a, count), detail::WordAt(b, count));
    for (std::size_t i = 0; i + 8 <= count; i += 8)
        if (!sameFolded(detail::WordAt(a + i), detail::WordAt(b + i))) return false;
    // The last eight bytes, overlapping bytes already compared.
    return count % 8 == 0 || sameFolded(detail::WordAt(a + count - 8), detail::WordAt(b + count - 8));
}

int Compare(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = FoldAscii(static_cast<unsigned char>(a[i]));
        const int cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// ---- Replacing and fields ---------------------------------------------------------------------

String Replace(std::string_view s, std::string_view find, std::string_view with) {
    const std::size_t at = FindFolded(s, find, 0);
    if (at == npos) return String(s);
    String out;
    out.reserve(s.size() - find.size() + with.size());
    out.append(s.substr(0, at)).append(with).append(s.substr(at + find.size()));
    return out;
}

String ReplaceAll(std::string_view s, std::string_view find, std::string_view with) {
    std::size_t at = FindFolded(s, find, 0);
    if (at == npos) return String(s);
    String out;
    out.reserve(s.size());
    std::size_t done = 0;
    while (at != npos) {
        out.append(s.substr(done, at - done)).append(with);
        done = at + find.size();
        at = FindFolded(s, find, done);
    }
    out.append(s.substr(done));
    return out;
}

String NthField(std::string_view s, std::string_view separator, int n) {
    if (n < 1) return {};
    if (separator.empty()) return n == 1 ? String(s) : String();
    std::size_t from = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t at = FindFolded(s, separator, from);
        if (at == npos) return {};
        from = at + separator.size();
    }
    const std::size_t end = FindFolded(s, separator, from);
    return String(s.substr(from, end == npos ? npos : end - from));
}

int CountFields(std::string_view s, std::string_view separator) {
    if (separator.empty()) return 1;
    std::int64_t count = 1;
    for (std::size_t at = FindFolded(s, separator, 0); at != npos;
         at = FindFolded(s, separator, at + separator.size()))
        ++count;
    return ClampToInt(count);
}

}  // namespace fw
