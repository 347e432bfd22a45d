// The token rules of PDF text, in one place: the class of every byte, and where each kind of
// token ends. Every scanner of the engine (the lexer, the container scans, the object walk, the
// read-back, the reference sweep) asks these, whole or window by window, so that none of them
// can come to its own idea of where a string or a comment ends. Grammar of the ends:
//   literal string  "(" to the ")" that balances it; a backslash makes the byte after it text
//   hex string      "<" to the first ">"; white space between the digits is part of it; it ends
//                   early, open, before any of ( ) < [ ] / %
//   comment         "%" to its line end (CR, LF, or CR LF, which is one line end)
//   name, number, keyword: a regular token, to white space or one of ( ) < > [ ] / %; a name's
//                   "#xx" is part of it
//   dictionary, array: PDFContainerScan, which passes over the above
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillark {

class PDFTokenRules {
public:
    // The six white-space bytes and the ten delimiters, in the order the file format lists them.
    static constexpr std::string_view kWhitespace{" \r\n\t\f\0", 6};
    static constexpr std::string_view kDelimiters{"/%()<>[]{}"};

    enum Class : std::uint16_t {
        kSpace = 1,         // white space
        kDelimiter = 2,     // one of the ten delimiters
        kEndsRegular = 4,   // white space or one of ( ) < > [ ] / %
        kEndsHex = 8,       // one of ( ) < [ ] / %: a hex string ends before it, open
        kDigit = 16,        // 0-9
        kHexDigit = 32,     // 0-9 a-f A-F
        kStructural = 64,   // one of ( ) < > [ ] %: what opens or closes a string, comment or container
        kInString = 128,    // ( ) backslash: what a literal string's end is found by
        kHash = 256,        // "#", a name's escape
        kLineEnd = 512,     // CR or LF
    };

    static constexpr std::array<std::uint16_t, 256> MakeClasses() {
        std::array<std::uint16_t, 256> t{};
        for (char c : kWhitespace) t[static_cast<unsigned char>(c)] |= kSpace | kEndsRegular;
        for (char c : kDelimiters) t[static_cast<unsigned char>(c)] |= kDelimiter;
        for (char c : std::string_view("()<>[]/%")) t[static_cast<unsigned char>(c)] |= kEndsRegular;
        for (char c : std::string_view("()<[]/%")) t[static_cast<unsigned char>(c)] |= kEndsHex;
        for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kHexDigit;
        for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHexDigit;
        for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHexDigit;
        for (char c : std::string_view("()<>[]%")) t[static_cast<unsigned char>(c)] |= kStructural;
        for (char c : std::string_view("()\\")) t[static_cast<unsigned char>(c)] |= kInString;
        t['#'] |= kHash;
        t['\r'] |= kLineEnd;
        t['\n'] |= kLineEnd;
        return t;
    }
    // A constant table rather than one built on first use: the class tests run for every byte.
    static const std::array<std::uint16_t, 256> kClasses;

    static bool Is(unsigned char c, std::uint16_t classes) { return (kClasses[c] & classes) != 0; }
    static bool IsWhitespace(unsigned char c) { return Is(c, kSpace); }

    // A literal string's state between windows: its open inner parentheses, and whether the
    // last window ended on a backslash (the escaped byte begins the next).
    struct Literal {
        std::uint32_t depth = 0;
        bool escaped = false;
    };
    // From `i`, inside a literal string: the index after its closing ")", or npos when the bytes
    // end first (`state` then carries on into the next window).
    static std::size_t LiteralEnd(std::string_view bytes, std::size_t i, Literal& state);
    static std::size_t LiteralEnd(std::string_view bytes, std::size_t i) {
        Literal state;
        return LiteralEnd(bytes, i, state);
    }

    // From `i`, inside a hex string: `at` is after its ">" when closed; else the byte that ends it
    // early, or the size of the bytes when they end first (a window's next goes on from there).
    struct HexStop {
        std::size_t at;
        bool closed;
    };
    static HexStop HexEnd(std::string_view bytes, std::size_t i);

    // From `i`, inside a comment: the index of its line end (CR or LF), or the size.
    static std::size_t CommentEnd(std::string_view bytes, std::size_t i);
    // The length of the line end at `at`: 2 for CR LF, else 1.
    static std::size_t LineEndLength(std::string_view bytes, std::size_t at) {
        return bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    }

    // From `i`, inside a regular token (a name, a number, a keyword): the first byte that ends it,
    // or the size.
    static std::size_t RegularEnd(std::string_view bytes, std::size_t i) {
        const std::size_t n = bytes.size();
        while (i < n && !Is(static_cast<unsigned char>(bytes[i]), kEndsRegular)) ++i;
        return i;
    }
    // From `i`: the first byte that is no white space, or the size.
    static std::size_t WhitespaceEnd(std::string_view bytes, std::size_t i) {
        const std::size_t n = bytes.size();
        while (i < n && IsWhitespace(static_cast<unsigned char>(bytes[i]))) ++i;
        return i;
    }
};

inline constexpr std::array<std::uint16_t, 256> PDFTokenRules::kClasses = PDFTokenRules::MakeClasses();

}  // namespace quillark
