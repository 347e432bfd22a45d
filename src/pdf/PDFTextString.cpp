#include "pdf/PDFTextString.h"

#include <cstdint>

#include "pdf/PDFWorkerScope.h"


namespace quillark {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// PDFDocEncoding where it differs from Latin-1; 0 marks a code the encoding leaves undefined.
constexpr char16_t kDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};  // 0x18-0x1F
constexpr char16_t kDocHigh[33] = {  // 0x80-0xA0
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

void AppendUTF8(fw::String& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Next code point of UTF-8 text at `i`; a byte that starts no valid sequence stands for itself
// (read as Latin-1), so text that is not UTF-8 still comes out readable.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return b0;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off by the end of the text
        ++i;
        return b0;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return b0;
    }
    i += 1 + extra;
    return cp;
}

// The letter after the backslash of a byte a literal string escapes; 0 for a byte written as is.
char EscapeLetter(unsigned char byte) {
    switch (byte) {
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        case '\f': return 'f';
        case '(': return '(';
        case ')': return ')';
        case '\\': return '\\';
        default: return 0;
    }
}

// Writes a byte of a literal string at `p`, escaped as needed; returns the end.
char* PutEscaped(char* p, unsigned char byte) {
    const char letter = EscapeLetter(byte);
    if (letter == 0) {
        *p++ = static_cast<char>(byte);
    } else {
        *p++ = '\\';
        *p++ = letter;
    }
    return p;
}

// A long text lets other threads run after this many bytes.
constexpr std::size_t kYieldBytes = 4096;

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

fw::String PDFTextString::MakePDFString(std::string_view text) {
    // Written into room for the longest form and cut to what was written: one allocation, no
    // check per byte. An escape takes two bytes.
    fw::String out(2 * text.size() + 2, '\0');
    char* p = out.data();
    *p++ = '(';
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) break;
        p = PutEscaped(p, byte);
        if (i % kYieldBytes == kYieldBytes - 1) PDFYield();
    }
    if (i < text.size()) {
        // A byte of 128 or more: the whole text as UTF-16BE with its mark. A code point of n
        // UTF-8 bytes (or one byte read as Latin-1) takes at most 2n bytes of UTF-16, each
        // escaped to at most two.
        out.assign(2 * (2 * text.size() + 2) + 2, '\0');
        p = out.data();
        *p++ = '(';
        p = PutEscaped(p, 0xFE);
        p = PutEscaped(p, 0xFF);
        auto unit = [&p](char16_t u) {
            p = PutEscaped(p, static_cast<unsigned char>(u >> 8));
            p = PutEscaped(p, static_cast<unsigned char>(u & 0xFF));
        };
        std::size_t yieldAt = kYieldBytes;
        for (i = 0; i < text.size();) {
            char32_t cp = NextCodePoint(text, i);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
                unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                unit(static_cast<char16_t>(cp));
            }
            if (i >= yieldAt) {
                PDFYield();
                yieldAt = i + kYieldBytes;
            }
        }
    }
    *p++ = ')';
    out.resize(static_cast<std::size_t>(p - out.data()));
    PDFYield();
    return out;
}

fw::String PDFTextString::BytesToUTF8(std::string_view b) {
    fw::String out;
    out.reserve(b.size());
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE && static_cast<unsigned char>(b[1]) == 0xFF) {
        std::size_t i = 2;
        while (i + 1 < b.size()) {
            char32_t u = (static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]);
            i += 2;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 < b.size()) {
                    const char32_t low = (static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        i += 2;
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        u = kReplacement;
                    }
                } else {
                    u = kReplacement;
                }
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                u = kReplacement;
            }
            AppendUTF8(out, u);
        }
        if (i < b.size()) AppendUTF8(out, kReplacement);  // an odd byte at the end
        return out;
    }
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
        std::size_t i = 3;
        while (i < b.size()) {
            const std::size_t before = i;
            const char32_t cp = NextCodePoint(b, i);
            // A byte that is no UTF-8 after all: show the replacement rather than guess.
            if (cp >= 0x80 && i == before + 1) AppendUTF8(out, kReplacement);
            else AppendUTF8(out, cp);
        }
        return out;
    }
    for (char ch : b) {
        const unsigned char c = static_cast<unsigned char>(ch);
        char32_t cp = c;
        if (c >= 0x18 && c <= 0x1F) cp = kDocLow[c - 0x18];
        else if (c >= 0x80 && c <= 0xA0) cp = kDocHigh[c - 0x80] ? kDocHigh[c - 0x80] : kReplacement;
        else if (c == 0x7F) cp = kReplacement;
        AppendUTF8(out, cp);
    }
    return out;
}

fw::String PDFTextString::ToUTF8(std::string_view token) {
    if (!token.empty() && token.front() == '(') {
        std::string_view body = token.substr(1);
        if (!body.empty() && body.back() == ')') body.remove_suffix(1);
        return BytesToUTF8(body);
    }
    if (token.size() >= 1 && token.front() == '<' && (token.size() < 2 || token[1] != '<')) {
        fw::String bytes;
        int high = -1;
        for (std::size_t i = 1; i < token.size() && token[i] != '>'; ++i) {
            const int v = HexValue(static_cast<unsigned char>(token[i]));
            if (v < 0) continue;  // white space between digits
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) bytes.push_back(static_cast<char>(high * 16));  // an odd last digit counts as d0
        return BytesToUTF8(bytes);
    }
    return fw::String(token);
}

}  // namespace quillark
