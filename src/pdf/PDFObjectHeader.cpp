/*
 * Reads a header that the plain loops refuse, token by token through the lexer, so comments before
 * or between the three words count as white space.
 */
#include "pdf/PDFObjectHeader.h"

#include "pdf/PDFLexer.h"
#include "pdf/PDFValueReader.h"

namespace quillark {

bool PDFObjectHeader::ReadLexed(std::string_view text, PDFObjectHeader& header) {
    // Each scan starts where the previous token ended. A missing token comes back as End and fails
    // the Regular test below.
    const PDFLexer::Span number = PDFLexer::ScanValue(text, 0);
    const PDFLexer::Span generation = PDFLexer::ScanValue(text, number.next);
    const PDFLexer::Span obj = PDFLexer::ScanValue(text, generation.next);
    auto digits = [&](const PDFLexer::Span& span) {
        const std::string_view raw = span.Raw(text);
        return span.kind == PDFLexer::Kind::Regular && !raw.empty() &&
               raw.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(number) || !digits(generation) || obj.kind != PDFLexer::Kind::Regular ||
        !PDFLexer::KeywordEquals(obj.Raw(text), "obj"))
        return false;
    header.number = PDFValueReader::Int64Value(number.Raw(text));
    header.generation = PDFValueReader::Int64Value(generation.Raw(text));
    header.end = obj.end;
    // False marks a header that the lexer read, not the one-pass loops.
    header.plain = false;
    return true;
}

}  // namespace quillark
