#include "jobs/PdfToken.h"

#include <cstdint>

namespace quillark {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsDelimiter(char c) {
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool PdfToken::IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool PdfToken::IsNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) digit = true;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

bool PdfToken::IsUnsignedInteger(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

bool PdfToken::IsNumberList(std::string_view text, Null null, int minCount) {
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhite(text[i])) ++i;
        if (i == text.size()) break;
        std::size_t end = i;
        while (end < text.size() && !IsWhite(text[end])) ++end;
        const std::string_view token = text.substr(i, end - i);
        if (!IsNumber(token) && !(null == Null::Allowed && token == "null")) return false;
        ++count;
        i = end;
    }
    return count >= minCount;
}

bool PdfToken::IsName(std::string_view text) {
    if (text.empty() || text[0] != '/') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (IsWhite(c) || IsDelimiter(c) || byte < 33 || byte > 126) return false;
        if (c == '#') {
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
        if (byte >= 33 && byte <= 126 && !IsDelimiter(c) && c != '#') continue;
        out.append(text, run, i - run);
        out += '#';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
        run = i + 1;
    }
    out.append(text, run);
}

}  // namespace quillark
