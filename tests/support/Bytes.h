// Bytes written as hexadecimal pairs, the way the file tests spell their fixtures.
#pragma once

#include <string>
#include <string_view>

namespace quillark::test {

// "00 00 00 01 | 02 | 01 61": blanks and "|" between the pairs are only for the reader.
inline std::string Hex(std::string_view text) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return c - 'a' + 10;
    };
    std::string bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '|') continue;
        if (high < 0) {
            high = nibble(c);
        } else {
            bytes.push_back(static_cast<char>(high * 16 + nibble(c)));
            high = -1;
        }
    }
    return bytes;
}

// The bytes as hexadecimal pairs, for failure messages.
inline std::string ToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

}  // namespace quillark::test
