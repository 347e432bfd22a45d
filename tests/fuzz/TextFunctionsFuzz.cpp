// Fuzz entry point of the text functions that scripts and document text reach: Format patterns,
// Val, and the character functions on arbitrary bytes. Besides not crashing, it checks the
// relations between the functions and aborts when one breaks.
//
// Input: 8 bytes of a double, 2 bytes of a count, then text; the text is split at its first
// 0x01 byte into a subject and a second string (pattern, find text and separator).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/text/Text.h"
#include "support/FuzzRegistry.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Whether every character of `s` is a whole UTF-8 sequence (no stray bytes).
bool IsWellFormed(const std::string& s) {
    for (int i = 1; i <= fw::Len(s); ++i) {
        const std::string c = fw::Mid(s, i, 1);
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80) return false;
    }
    return true;
}

}  // namespace

QUILLARK_FUZZ_TARGET(TextFunctionsFuzz) {
    using namespace fw;
    double value = 0;
    int count = 0;
    if (size >= 8) {
        std::memcpy(&value, data, 8);
        data += 8;
        size -= 8;
    }
    if (size >= 2) {
        count = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find('\x01');
    const std::string subject = text.substr(0, cut);
    const std::string other = cut == std::string::npos ? std::string() : text.substr(cut + 1);

    // Numbers.
    if (std::isfinite(value)) Require(Val(Str(value)) == (value == 0 ? 0 : value));
    const std::string formatted = Format(value, other);
    Require(formatted.size() <= 4 * other.size() + 1000);
    (void)Val(subject);
    (void)ToInteger(Val(subject));

    // Characters: the pieces of a split put together give the text back.
    const int length = Len(subject);
    const int n = count < 0 ? -count % (length + 2) : count % (length + 2);
    Require(Left(subject, n) + Mid(subject, n + 1) == subject);
    Require(Len(Left(subject, n)) == std::min(n, length));
    Require(Mid(subject, n + 1, length) == Right(subject, length - n < 0 ? 0 : length - n));
    const int at = InStr(count, subject, other);
    if (at > 0 && IsWellFormed(other)) Require(Equals(Mid(subject, at, Len(other)), other));
    Require(Uppercase(subject).size() == subject.size());
    Require(Lowercase(Uppercase(subject)).size() == subject.size());
    Require(Titlecase(subject).size() == subject.size());
    Require(Len(Trim(subject)) <= length);

    // Replacing and fields agree on what a match is.
    if (!other.empty()) {
        const int fields = CountFields(subject, other);
        Require(ReplaceAll(subject, other, "").size() + std::size_t(fields - 1) * other.size() == subject.size());
        Require(NthField(subject, other, fields + 1).empty());
        (void)NthField(subject, other, n);
        (void)Replace(subject, other, subject);
    }
    return 0;
}
