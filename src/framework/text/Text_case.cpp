// Letter case and blank trimming of Text.h. Case mapping covers ASCII and the Latin-1 letters
// (U+00C0 to U+00FF, and U+0178 as the capital of U+00FF); each mapping keeps the byte length,
// and bytes that are not well-formed UTF-8 pass through unchanged.
#include "framework/text/Text.h"

#include "framework/text/TextUtf8.h"

namespace fw {

namespace {

enum class Case { Upper, Lower };

// Maps the character of `length` bytes at s[i] in place.
void MapCharAt(String& s, std::size_t i, std::size_t length, Case to) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = byte(0);
    if (length == 1) {
        if (c >= 0x80) return;
        if (to == Case::Upper && c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 32);
        if (to == Case::Lower && c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c + 32);
        return;
    }
    if (length != 2) return;
    const unsigned char d = byte(1);
    if (c == 0xC3) {
        if (to == Case::Upper) {
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) s[i + 1] = static_cast<char>(d - 0x20);
            if (d == 0xBF) {  // ÿ -> Ÿ (U+0178)
                s[i] = static_cast<char>(0xC5);
                s[i + 1] = static_cast<char>(0xB8);
            }
        } else if (d >= 0x80 && d <= 0x9E && d != 0x97) {
            s[i + 1] = static_cast<char>(d + 0x20);
        }
    } else if (c == 0xC5 && d == 0xB8 && to == Case::Lower) {
        s[i] = static_cast<char>(0xC3);
        s[i + 1] = static_cast<char>(0xBF);
    }
}

String MapCase(std::string_view s, Case to) {
    String out(s);
    const unsigned char from = to == Case::Upper ? 'a' : 'A';  // the letters that change
    for (std::size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {  // ASCII, the usual case, mapped here without a call
            if (c >= from && c <= from + 25) out[i] = static_cast<char>(c ^ 0x20);
            ++i;
            continue;
        }
        const std::size_t length = utf8::CharLength(out, i);
        MapCharAt(out, i, length, to);
        i += length;
    }
    return out;
}

enum class Kind { Separator, Letter, WordPart };

// How Titlecase sees a character: letters start words, digits and other scripts continue them.
Kind KindOf(std::string_view s, std::size_t i, std::size_t length) {
    const std::uint32_t cp = utf8::DecodeAt(s, i, length);
    if (length == 1) {
        if (cp >= 0x80) return Kind::WordPart;  // a stray byte, likely a letter of an 8-bit text
        if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) return Kind::Letter;
        if (cp >= '0' && cp <= '9') return Kind::WordPart;
        return Kind::Separator;
    }
    if (cp >= 0x80 && cp <= 0xBF) return (cp == 0xAA || cp == 0xB5 || cp == 0xBA) ? Kind::Letter : Kind::Separator;
    if (cp == 0xD7 || cp == 0xF7) return Kind::Separator;
    if ((cp >= 0x2000 && cp <= 0x206F) || cp == 0x3000) return Kind::Separator;  // punctuation, spaces
    return Kind::Letter;
}

std::size_t TrimmedFront(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && utf8::IsBlankOrTab(s[i])) ++i;
    return i;
}

std::size_t TrimmedBack(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && utf8::IsBlankOrTab(s[n - 1])) --n;
    return n;
}

}  // namespace

String Uppercase(std::string_view s) { return MapCase(s, Case::Upper); }

String Lowercase(std::string_view s) { return MapCase(s, Case::Lower); }

String Titlecase(std::string_view s) {
    String out(s);
    bool inWord = false;
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t length = static_cast<unsigned char>(out[i]) < 0x80 ? 1 : utf8::CharLength(out, i);
        const Kind kind = KindOf(out, i, length);
        if (kind == Kind::Letter) {
            MapCharAt(out, i, length, inWord ? Case::Lower : Case::Upper);
            inWord = true;
        } else if (kind == Kind::WordPart) {
            inWord = true;
        } else {
            // An apostrophe inside a word ("don't") does not start a new one.
            inWord = inWord && out[i] == '\'';
        }
        i += length;
    }
    return out;
}

String Trim(std::string_view s) {
    const std::size_t front = TrimmedFront(s);
    if (front == s.size()) return {};
    return String(s.substr(front, TrimmedBack(s) - front));
}

String LTrim(std::string_view s) { return String(s.substr(TrimmedFront(s))); }

String RTrim(std::string_view s) { return String(s.substr(0, TrimmedBack(s))); }

}  // namespace fw
