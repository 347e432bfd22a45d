/*
 * Reads values out of a dictionary's or an array's text. Keys are located by PDFDictEntries, and
 * each value is scanned by PDFLexer::ScanValue, then given as its raw bytes or decoded by
 * PDFLexer::Materialize. Numbers take a plain-integer path first and fall back to fw::Val.
 * Positions come in two forms: the 0-based index just after a key, where PDFDictEntries::npos
 * means none, and the int positions of GetIndirectRef and StreamDataStart, which are 1-based, so 0
 * or less means the start of the text.
 */
#include "pdf/PDFValueReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// What follows an array's "[" and the white space after it; none when the text is no array. Its
// items are read by PDFLexer::ScanValue, which steps over comments too.
std::optional<std::string_view> ArrayItems(std::string_view arrayText) {
    // White space before the "[" is skipped; the view returned begins at the first item, or at the
    // closing bracket.
    const std::size_t i = PDFTokenRules::WhitespaceEnd(arrayText, 0);
    if (i >= arrayText.size() || arrayText[i] != '[') return std::nullopt;
    return arrayText.substr(PDFTokenRules::WhitespaceEnd(arrayText, i + 1));
}

// The common case of a plain integer, without going through a double; anything else (a fraction,
// an exponent, no digits) is left to the framework's Val so that both agree.
bool PlainInteger(std::string_view s, std::int64_t& value) {
    // Only spaces and tabs are skipped before the sign. " -42" gives -42, "3.5" and "1e3" return
    // false at the point or the exponent, and "12abc" gives 12, since other trailing bytes are not
    // looked at.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t digitsStart = i;
    std::int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Eighteen digits always fit in int64 (whose limit is about 9.22e18), so a 19th digit
        // sends the text to Val instead.
        if (i - digitsStart >= 18) return false;
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    // A text with no digits, such as "" or "-", is left to Val.
    if (i == digitsStart) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E')) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

std::int64_t PDFValueReader::Int64Value(std::string_view text) {
    std::int64_t v = 0;
    if (PlainInteger(text, v)) return v;
    const double d = fw::Val(text);
    // NaN reads as 0. A double at or past ±9.2e18 is clamped to the int64 limits, because
    // converting a double outside the range of the target type is undefined.
    if (std::isnan(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    // The cast truncates toward zero, so "-2.7" gives -2.
    return static_cast<std::int64_t>(d);
}

std::int32_t PDFValueReader::IntValue(std::string_view text) {
    std::int64_t v = 0;
    if (PlainInteger(text, v)) {
        // An integer outside int32 is clamped, so "3000000000" gives the int32 maximum.
        if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
        if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(v);
    }
    return fw::ToInteger(fw::Val(text));
}

std::size_t PDFValueReader::AfterKey(std::string_view text, std::string_view key) {
    return PDFDictEntries::Find(text, key, PDFDictEntries::Extent::KeyOnly).entry.keyEnd;
}

void PDFValueReader::AfterKeys(std::string_view text, std::span<const std::string_view> keys,
                               std::span<std::size_t> after) {
    PDFDictEntries::FindEach(text, keys, after);
}

std::string_view PDFValueReader::DictValueAt(std::string_view text, std::size_t after, fw::String& decoded) {
    if (after == PDFDictEntries::npos) return {};
    const PDFLexer::Span span = PDFLexer::ScanValue(text, after);
    // A literal string is decoded into `decoded`, and the view returned points into it, so it
    // stays valid only while that string is unchanged. Every other kind views `text` directly.
    if (span.kind == PDFLexer::Kind::End) return {};
    if (span.kind != PDFLexer::Kind::Literal) return span.Raw(text);
    decoded = PDFLexer::Materialize(text, span);
    return decoded;
}

fw::String PDFValueReader::GetDictValue(std::string_view text, std::string_view key) {
    return GetDictValueAt(text, AfterKey(text, key));
}

fw::String PDFValueReader::GetDictValueAt(std::string_view text, std::size_t after) {
    if (after == PDFDictEntries::npos) return {};
    return PDFLexer::Materialize(text, PDFLexer::ScanValue(text, after));
}

int PDFValueReader::GetIndirectRef(int& position, std::string_view text, PDFLexer::Advance advance) {
    // The position is 1-based: 1, 0 or less all start the scan at index 0.
    std::size_t p = position <= 0 ? 0 : static_cast<std::size_t>(position) - 1;
    const PDFLexer::Span number = PDFLexer::ScanValue(text, p);
    if (number.kind == PDFLexer::Kind::End) return 0;
    // Only the number's characters matter here, so a literal string (never a number) needs no decoding.
    const int n = number.kind == PDFLexer::Kind::Literal ? 0 : IntValue(number.Raw(text));
    // A number of 0 or less is returned as is, with no look for "g R". For "12 0 R", 12 is read,
    // then "0" and "R" are scanned and 12 is returned; for "12 0 obj" the third token is no R, so
    // 0 is returned. The generation's value is not read.
    if (n <= 0) return n;
    const PDFLexer::Span generation = PDFLexer::ScanValue(text, number.next);
    const PDFLexer::Span r = PDFLexer::ScanValue(text, generation.next);
    if (r.kind != PDFLexer::Kind::Regular || !PDFLexer::KeywordEquals(r.Raw(text), "R")) return 0;
    // Past sets position to r.next + 1, the 1-based form of the index after the R, so a next call
    // goes on from there; Stay leaves position as it was.
    if (advance == PDFLexer::Advance::Past) position = static_cast<int>(r.next + 1);
    return n;
}

int PDFValueReader::GetIndirectRefFromKey(std::string_view text, std::string_view key) {
    return IndirectRefAt(text, AfterKey(text, key));
}

int PDFValueReader::IndirectRefAt(std::string_view text, std::size_t after) {
    if (after == PDFDictEntries::npos) return 0;
    // Adding 1 turns the 0-based index into GetIndirectRef's 1-based position.
    int q = static_cast<int>(after) + 1;
    return GetIndirectRef(q, text, PDFLexer::Advance::Stay);
}

fw::String PDFValueReader::GetArrayValue(std::string_view arrayText, int index) {
    const std::optional<std::string_view> items = ArrayItems(arrayText);
    if (!items) return {};
    const std::string_view inner = *items;
    std::size_t p = 0;
    PDFLexer::Span span{PDFLexer::Kind::End, 0, 0, 0};
    // The index is 1-based: for index 2 the loop scans two items and the second is returned; an
    // index of 0 or less scans none and gives an empty string.
    for (int k = 0; k < index; ++k) {
        span = PDFLexer::ScanValue(inner, p);
        p = span.next;
        PDFYield();
        if (span.kind == PDFLexer::Kind::End && k + 1 < index) break;  // every later read is "" too
    }
    if (index < 1) return {};
    return PDFLexer::Materialize(inner, span);
}

void PDFValueReader::GetArrayValues(std::string_view arrayText, std::span<fw::String> out) {
    // Everything is cleared first, so each entry past the array's last item stays empty.
    for (fw::String& value : out) value.clear();
    const std::optional<std::string_view> items = ArrayItems(arrayText);
    if (!items) return;
    const std::string_view inner = *items;
    std::size_t p = 0;
    for (fw::String& value : out) {
        const PDFLexer::Span span = PDFLexer::ScanValue(inner, p);
        if (span.kind == PDFLexer::Kind::End) return;  // every later value is "" too
        p = span.next;
        // A number, the most of any box, is its raw bytes: written in place, no string between.
        if (span.kind == PDFLexer::Kind::Regular) value.assign(span.Raw(inner));
        else value = PDFLexer::Materialize(inner, span);
        PDFYield();
    }
}

int PDFValueReader::StreamDataStart(std::string_view text, int position) {
    // From the 1-based position just after "stream", a lone CR, a lone LF or CR LF is stepped
    // over. In "stream\r\ndata", position 7 gives q = 6, then q goes to 7 at the CR and to 8 at
    // the LF, and 9 is returned, the 1-based position of the "d".
    std::size_t q = position <= 0 ? 0 : static_cast<std::size_t>(position) - 1;
    if (q < text.size() && text[q] == '\r') ++q;
    if (q < text.size() && text[q] == '\n') ++q;
    return static_cast<int>(q + 1);
}

}  // namespace quillark
