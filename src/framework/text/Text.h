// The framework's text functions. A String holds bytes; interface text is UTF-8, PDF text is
// bytes. Positions are 1-based. The character forms count UTF-8 characters (a byte that is not
// part of a valid UTF-8 sequence counts as one character); the B forms count bytes.
// Equality, InStr and the field functions ignore the case of ASCII letters.
// A start position below 1 counts as 1; a count of 0 or less gives ""; parts past the end are
// shorter or empty.
// Nothing here uses the C locale: numbers are read and written with "." whatever the locale.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fw {

using String = std::string;

// Characters.
int Len(std::string_view s);
String Left(std::string_view s, int count);
String Right(std::string_view s, int count);
String Mid(std::string_view s, int start);
String Mid(std::string_view s, int start, int count);
// Position of the first match at or after `start` ignoring ASCII case, or 0. An empty `find` gives 0.
int InStr(std::string_view s, std::string_view find);
int InStr(int start, std::string_view s, std::string_view find);
int Asc(std::string_view s);           // code point of the first character; -1 for ""
String Chr(int codePoint);             // that code point in UTF-8; "" for a value that is none

// Bytes.
int LenB(std::string_view s);
String LeftB(std::string_view s, int count);
String RightB(std::string_view s, int count);
String MidB(std::string_view s, int start);
String MidB(std::string_view s, int start, int count);
int InStrB(std::string_view s, std::string_view find);  // exact bytes
int InStrB(int start, std::string_view s, std::string_view find);
int AscB(std::string_view s);          // first byte 0..255; -1 for ""
String ChrB(int byte);                 // one byte (0..255); "" outside

// Case and blanks.
String Uppercase(std::string_view s);  // ASCII letters, and Latin-1 letters of UTF-8 text
String Lowercase(std::string_view s);
String Titlecase(std::string_view s);  // first letter of each word upper, the rest lower
String Trim(std::string_view s);       // blanks and tabs at both ends
String LTrim(std::string_view s);
String RTrim(std::string_view s);

// Comparison ignoring ASCII case: Compare gives <0, 0 or >0, ordering by bytes with ASCII
// letters folded to lower case (so no numeric order: "10" < "9").
namespace detail {
bool EqualFoldedBytes(const char* a, const char* b, std::size_t count);
// The `count` bytes at p (eight at most) in one word, a short run in two loads that may overlap:
// for comparing and hashing texts a word at a time. Equal runs give equal words.
inline std::uint64_t WordAt(const char* p, std::size_t count = 8) {
    std::uint64_t word = 0;
    if (count >= 8) {
        std::memcpy(&word, p, 8);
    } else if (count >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + count - 4, 4);
        word = first | (std::uint64_t{last} << 32);
    } else {
        for (std::size_t i = 0; i < count; ++i) word = (word << 8) | static_cast<unsigned char>(p[i]);
    }
    return word;
}
}  // namespace detail
// Inline because most calls (a name against a list of names) differ in length and end there.
inline bool Equals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && detail::EqualFoldedBytes(a.data(), b.data(), a.size());
}
int Compare(std::string_view a, std::string_view b);

// Replacing and fields (matches ignore ASCII case).
String Replace(std::string_view s, std::string_view find, std::string_view with);     // first match
String ReplaceAll(std::string_view s, std::string_view find, std::string_view with);
String NthField(std::string_view s, std::string_view separator, int n);  // 1-based; "" out of range
int CountFields(std::string_view s, std::string_view separator);          // "" has 1 field

// Numbers, never through the locale.
String Str(std::int64_t n);
String Str(int n);
// Whole numbers below 1e21 as integers ("592"), else the shortest form that reads back exactly
// ("0.1", "1e-07"); "INF", "-INF", "NAN".
String Str(double d);
// Optional blanks and tabs, a sign, digits with an optional fraction and exponent; else 0.
double Val(std::string_view s);
// `pattern` uses "#", "0", ",", "." and an optional ";"-separated negative section (and zero
// section); rounding is half away from zero. TextFormat.cpp has the whole grammar.
String Format(double value, std::string_view pattern);
// Double to 32-bit integer: truncates toward zero and saturates; NaN gives 0.
std::int32_t ToInteger(double d);

}  // namespace fw
