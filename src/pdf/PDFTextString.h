// PDF text strings in both directions: interface text (UTF-8) written as a PDF literal string, and
// a string token read from a document (literal or hex; PDFDocEncoding, UTF-16BE or UTF-8) turned
// back into UTF-8 for display and for the job's codes.
#pragma once

#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class PDFTextString {
public:
    // "(" + escaped bytes + ")". ASCII text is written as it stands; text with a byte of 128 or
    // more is written as UTF-16BE with its byte-order mark, the form every reader decodes.
    static fw::String MakePDFString(std::string_view text);

    // A token as the lexer returns it: "(decoded bytes)" or "<hex digits>". Other tokens come
    // back unchanged.
    static fw::String ToUTF8(std::string_view token);
    // Raw string bytes (no parentheses or hex): UTF-16BE with its mark, UTF-8 with its mark, or
    // PDFDocEncoding.
    static fw::String BytesToUTF8(std::string_view bytes);
};

}  // namespace quillark
