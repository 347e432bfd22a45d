// Reads the header that begins an object's text, as every reader of the file does:
//   header  number generation "obj"    two unsigned integers and the keyword (any letter case),
//                                       white space or comments between them and before the first
// A comment is white space here as anywhere else: "3 %c<LF>0 obj" is object 3's header. The usual
// shape ("12 0 obj", white space between) is read in one pass of plain loops, since every
// object's header is read; any other goes to the lexer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pdf/PDFTokenRules.h"

namespace quillark {

class PDFObjectHeader {
public:
    std::int64_t number = 0;
    std::int64_t generation = 0;
    std::size_t end = 0;  // the index after "obj"
    bool plain = false;   // of the usual shape, read without the lexer

    // The header at the text's start; nothing when it does not begin with one. Inline: every
    // object's header passes here, nearly all of them of the usual shape.
    static std::optional<PDFObjectHeader> Read(std::string_view text) {
        PDFObjectHeader header;
        if (ReadPlain(text, header) || ReadLexed(text, header)) return header;
        return std::nullopt;
    }
    // The index after the header's "obj", or npos: where the object's value is read from.
    static std::size_t End(std::string_view text) {
        const std::optional<PDFObjectHeader> header = Read(text);
        return header ? header->end : std::string_view::npos;
    }

private:
    static bool ReadPlain(std::string_view text, PDFObjectHeader& header) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t n = text.size();
        std::size_t i = 0;
        // White space, then digits followed by white space; false when the text ends first (the
        // lexer then gives that white space a meaning of its own, so it decides).
        auto number18 = [&](std::int64_t& value) {
            while (i < n && PDFTokenRules::IsWhitespace(bytes[i])) ++i;
            const std::size_t start = i;
            std::uint64_t v = 0;  // wraps past 18 digits, which are left to the lexer
            while (i < n && static_cast<unsigned>(bytes[i] - '0') < 10u) v = v * 10 + (bytes[i++] - '0');
            value = static_cast<std::int64_t>(v);
            return i > start && i - start <= 18 && i < n && PDFTokenRules::IsWhitespace(bytes[i]);
        };
        if (!number18(header.number) || !number18(header.generation)) return false;
        while (i < n && PDFTokenRules::IsWhitespace(bytes[i])) ++i;
        if (n - i < 3 || (bytes[i] | 0x20) != 'o' || (bytes[i + 1] | 0x20) != 'b' || (bytes[i + 2] | 0x20) != 'j')
            return false;
        header.end = i + 3;
        header.plain = true;
        return header.end == n || PDFTokenRules::Is(bytes[header.end], PDFTokenRules::kEndsRegular);
    }
    // Any other shape, comments between the words among them: through the lexer.
    static bool ReadLexed(std::string_view text, PDFObjectHeader& header);
};

}  // namespace quillark
