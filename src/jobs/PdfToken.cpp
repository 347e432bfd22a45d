/*
 * Tests setting values against PDF token forms one byte at a time, using PDFTokenRules' character
 * classes. Numbers are scanned once for sign, digits and at most one point. Only those longer than
 * nine digits are then compared, as text, with the 32-bit or real limit through DigitsAbove, so no
 * conversion can overflow. CountNumbers splits on PDF white space and tests each token, and
 * AppendNameFromText builds a name by writing each byte a name may not hold as #xx.
 */
#include "jobs/PdfToken.h"

#include <cstdint>

#include "pdf/PDFTokenRules.h"

namespace quillark {
namespace {

bool IsDigit(char c) { return PDFTokenRules::Is(static_cast<unsigned char>(c), PDFTokenRules::kDigit); }

bool IsHexDigit(char c) { return PDFTokenRules::Is(static_cast<unsigned char>(c), PDFTokenRules::kHexDigit); }

// Whether the digits (no sign, leading zeros allowed) stand for a value above `limit`, given
// without leading zeros; compared as text, so that no length overflows a number.
bool DigitsAbove(std::string_view digits, std::string_view limit) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return false;
    digits.remove_prefix(first);
    // Once leading zeros are gone, the longer string is the larger number. At equal length,
    // comparing the digit bytes orders them as their values: "2147483648" > "2147483647".
    if (digits.size() != limit.size()) return digits.size() > limit.size();
    return digits > limit;
}

bool IsDelimiter(char c) { return PDFTokenRules::Is(static_cast<unsigned char>(c), PDFTokenRules::kDelimiter); }

}  // namespace

bool PdfToken::IsWhite(char c) {
    return PDFTokenRules::IsWhitespace(static_cast<unsigned char>(c));
}

namespace {

// IsNumber's and IsReal's rule; `asReal`: a number without "." is held to the real limit.
bool IsNumberToken(std::string_view text, bool asReal) {
    std::size_t i = 0;
    // The sign is noted before it is skipped because a negative integer may go one further than a
    // positive one: its limit is 2147483648.
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    std::size_t point = std::string_view::npos;
    bool digit = false;
    bool nonzeroFraction = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            digit = true;
            // Only digits after the point count, so "5.000" has no fraction that could pass the
            // real limit.
            if (point != std::string_view::npos && text[i] != '0') nonzeroFraction = true;
        } else if (text[i] == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    // Usual numbers are a few digits long: only longer ones are compared with the limits.
    constexpr std::size_t kAlwaysInRange = 9;
    if (point == std::string_view::npos && !asReal) {
        // With no point, this counts digits only. Nine digits are at most 999999999, which is
        // below both integer limits.
        if (text.size() - digitsStart <= kAlwaysInRange) return true;
        return !DigitsAbove(text.substr(digitsStart), negative ? "2147483648" : "2147483647");
    }
    // For a real, only the whole part is held to the limit. For example,
    // "-340300000000000000000000000000000000000.5" has a whole part equal to the limit and a
    // nonzero fraction, so it fails, while the same number ending in ".0" passes.
    const std::string_view whole =
        text.substr(digitsStart, point == std::string_view::npos ? std::string_view::npos : point - digitsStart);
    if (whole.size() <= kAlwaysInRange) return true;
    const std::string_view limit = PdfToken::kRealLimit;
    if (DigitsAbove(whole, limit)) return false;
    // At the limit itself, any fraction passes it.
    const std::size_t first = whole.find_first_not_of('0');
    return !(nonzeroFraction && first != std::string_view::npos && whole.substr(first) == limit);
}

}  // namespace

bool PdfToken::IsNumber(std::string_view text) { return IsNumberToken(text, /*asReal*/ false); }

bool PdfToken::IsReal(std::string_view text) { return IsNumberToken(text, /*asReal*/ true); }

bool PdfToken::IsUnsignedInteger(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    // The same nine-digit shortcut: "0000000005" is ten bytes long, so it is compared, and it
    // passes.
    return text.size() <= 9 || !DigitsAbove(text, "2147483647");
}

bool PdfToken::IsNumberList(std::string_view text, Null null, int minCount) {
    const int count = CountNumbers(text, null);
    // A bad token gives -1, which fails here. Empty or all-white text counts 0, so it fails unless
    // minCount is 0.
    return count >= 0 && count >= minCount;
}

int PdfToken::CountNumbers(std::string_view text, Null null) {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhite(text[i])) ++i;
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && !IsWhite(text[end])) ++end;
        const std::string_view token = text.substr(i, end - i);
        // "null" counts only as a whole token, not as a prefix of one.
        if (!IsNumber(token) && !(null == Null::Allowed && token == "null")) return -1;
        ++count;
        i = end;
    }
    return count;
}

bool PdfToken::IsName(std::string_view text) {
    if (text.empty() || text[0] != '/') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Bytes outside 33..126 (controls, space, high bytes) cannot stand in a name unless they
        // are escaped as #xx.
        if (IsWhite(c) || IsDelimiter(c) || byte < 33 || byte > 126) return false;
        if (c == '#') {
            // Two hex digits must follow the "#", so its index plus 2 must still lie within the
            // text.
            if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) return false;
            i += 2;
        }
    }
    return true;
}

bool PdfToken::IsBoolean(std::string_view text) { return text == "true" || text == "false"; }

bool PdfToken::IsRotation(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // At most nine digits keep value below 10^9, so it cannot overflow. A lone sign or empty text
    // fails. The sign does not change the test, so "-270" passes because 270 % 90 == 0.
    if (i == text.size() || text.size() - i > 9) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return value % 90 == 0;
}

fw::String PdfToken::NameFromText(std::string_view text) {
    fw::String name;
    AppendNameFromText(name, text);
    return name;
}

void PdfToken::AppendNameFromText(fw::String& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '/';
    std::size_t run = 0;  // the first byte not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Allowed bytes are left in the pending run and appended in one piece. "#" itself is
        // escaped, so "A B#" becomes "/A#20B#23".
        if (byte >= 33 && byte <= 126 && !IsDelimiter(c) && c != '#') continue;
        out.append(text, run, i - run);
        out += '#';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
        run = i + 1;
    }
    // This appends the trailing run. Empty text yields the name "/".
    out.append(text, run);
}

}  // namespace quillark
