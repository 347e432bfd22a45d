// The PDF lexer and token searches on raw object text. Grammar, by the first byte after white space:
//   "("  literal string, to the balancing ")", escapes decoded     "<<" dictionary, raw, to its ">>"
//   "["  array, raw, to its balancing "]"                          "<"  hex string, raw, to ">",
//        white space between its digits included
// Where each kind of token ends is PDFTokenRules' to say.
//   A dictionary or array ends where it ends: strings, hex strings and comments inside it are
//   passed over (PDFContainerScan), so a bracket in "(a >> b)" closes nothing.
//   "%"  comment, to the end of its line, returned as ""           ")" "]" ">" ">>" lone closers
//   any other byte: a regular token up to white space or one of ( ) < > [ ] / %
// Positions in the public forms are 1-based bytes, 0 read as 1. The lexer never stops a token early:
// a cancel request is answered by the job between steps, not by cutting the text in hand.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/text/Text.h"
#include "pdf/PDFTokenRules.h"

namespace quillark {

class PDFLexer {
public:
    // The six PDF white-space bytes and the ten delimiters, in the order the file format lists them.
    static constexpr std::string_view kWhitespace = PDFTokenRules::kWhitespace;
    static constexpr std::string_view kDelimiters = PDFTokenRules::kDelimiters;

    // Whether a read moves the caller's position past what it read.
    enum class Advance : bool { Stay, Past };

    enum class Kind : std::uint8_t { End, Comment, Literal, Dictionary, Array, Hex, Closer, Regular };

    // Where one token lies, 0-based: raw bytes [start, end), and the index of the first byte not
    // consumed. For a literal string the raw bytes still hold their escapes.
    struct Span {
        Kind kind;
        std::size_t start;
        std::size_t end;
        std::size_t next;
        std::string_view Raw(std::string_view text) const { return text.substr(start, end - start); }
    };

    // Finds the token at 0-based `index` without building it (no allocation).
    static Span Scan(std::string_view text, std::size_t index);
    // Scan for readers of values: a comment is white space, so the token is the first after any
    // comments (End when they run to the text's end). Costs Scan's one call unless a "%" is there.
    static Span ScanValue(std::string_view text, std::size_t index) {
        Span span = Scan(text, index);
        // A comment that runs to the end leaves its position one past it: the end is the text's.
        while (span.kind == Kind::Comment) span = Scan(text, std::min(span.next, text.size()));
        return span;
    }
    // The token as NextToken returns it: a literal string decoded, in its parentheses.
    static fw::String Materialize(std::string_view text, const Span& span);

    static fw::String NextToken(int& position, std::string_view text, Advance advance);
    static int FindToken(int start, std::string_view text, std::string_view token);
    static int FindTokenAfter(int start, std::string_view text, std::string_view token);
    static fw::String TrimPDFWS(std::string_view text);

    // 0-based form of the token search: index of the first whole-token occurrence at or after
    // `from`, or npos. "Whole" means the byte after it is white space or a delimiter.
    static std::size_t FindWholeToken(std::string_view text, std::string_view token, std::size_t from);

    // Index of the first occurrence of `letters` (ASCII letters only) in the text, letter case
    // ignored, whether or not it is a token of its own; npos when there is none.
    static std::size_t FindLettersIgnoringCase(std::string_view text, std::string_view letters);
    // Whether this machine runs AVX2 code: the scanners that have a path for it choose it then.
    // False on other than x86.
    static bool MachineHasAvx2();

    static bool IsWhitespace(unsigned char c) { return PDFTokenRules::Is(c, PDFTokenRules::kSpace); }
    static bool IsDelimiter(unsigned char c) { return PDFTokenRules::Is(c, PDFTokenRules::kDelimiter); }
    static bool EndsRegular(unsigned char c) { return PDFTokenRules::Is(c, PDFTokenRules::kEndsRegular); }
    // Index of the first of "()<>[]%" (what opens or closes a string, comment or container) from
    // `i` on, or the text's size. A page tree node's /Kids array can run to megabytes without one:
    // sixteen bytes are looked at a step where the machine allows.
    static std::size_t NextStructural(std::string_view text, std::size_t i);
    // Index of the first byte from `i` on that is no ASCII digit, or the text's size. Every
    // object's header ("12 0 obj") is read: eight bytes are looked at a step where they are there.
    static std::size_t DigitsEnd(std::string_view text, std::size_t i) {
        const std::size_t n = text.size();
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= n; i += 8) {
                std::uint64_t bytes;
                std::memcpy(&bytes, text.data() + i, 8);
                // Digits become 0 to 9; the top bit of every other byte is then set, with no
                // carry from one byte into the next.
                const std::uint64_t x = bytes ^ 0x3030303030303030u;
                const std::uint64_t other = (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x) & 0x8080808080808080u;
                if (other != 0) return i + static_cast<std::size_t>(std::countr_zero(other) >> 3);
            }
        }
        while (i < n && static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0') < 10u) ++i;
        return i;
    }
    // Keyword tests of the engine ("xref", "endobj", "R", ...) ignore ASCII letter case.
    static bool KeywordEquals(std::string_view a, std::string_view b) {
        return a.size() == b.size() && KeywordEqualsSameLength(a, b);
    }

private:
    // One scanner per token kind; each starts at the token's first byte `i`.
    static Span ScanLiteral(std::string_view s, std::size_t i);
    static Span ScanDictionary(std::string_view s, std::size_t i);
    static Span ScanHex(std::string_view s, std::size_t i);
    static Span ScanArray(std::string_view s, std::size_t i);
    static Span ScanComment(std::string_view s, std::size_t i);
    static Span ScanCloser(std::string_view s, std::size_t i);
    static Span ScanRegular(std::string_view s, std::size_t i);

    // Inline: the walk over a document's objects compares every token with its keywords.
    static bool KeywordEqualsSameLength(std::string_view a, std::string_view b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x == y) continue;
            // Bytes that differ are the same letter in two cases or not the same at all.
            const unsigned char lower = static_cast<unsigned char>(x | 0x20);
            if ((x ^ y) != 0x20 || lower < 'a' || lower > 'z') return false;
        }
        return true;
    }
};

}  // namespace quillark
