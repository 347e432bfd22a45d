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

namespace quillark {

class PDFObjectHeader {
public:
    std::int64_t number = 0;
    std::int64_t generation = 0;
    std::size_t end = 0;  // the index after "obj"
    bool plain = false;   // of the usual shape, read without the lexer

    // The header at the text's start; nothing when it does not begin with one.
    static std::optional<PDFObjectHeader> Read(std::string_view text);
    // The index after the header's "obj", or npos: where the object's value is read from.
    static std::size_t End(std::string_view text) {
        const std::optional<PDFObjectHeader> header = Read(text);
        return header ? header->end : std::string_view::npos;
    }

private:
    static bool ReadPlain(std::string_view text, PDFObjectHeader& header);
    static bool ReadLexed(std::string_view text, PDFObjectHeader& header);
};

}  // namespace quillark
