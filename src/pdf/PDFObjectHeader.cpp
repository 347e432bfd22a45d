#include "pdf/PDFObjectHeader.h"

#include "pdf/PDFLexer.h"
#include "pdf/PDFValueReader.h"

namespace quillark {

std::optional<PDFObjectHeader> PDFObjectHeader::Read(std::string_view text) {
    PDFObjectHeader header;
    if (ReadPlain(text, header) || ReadLexed(text, header)) return header;
    return std::nullopt;
}

bool PDFObjectHeader::ReadPlain(std::string_view text, PDFObjectHeader& header) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // White space, then digits followed by white space; false when the text ends first (the
    // lexer then gives that white space a meaning of its own, so it decides).
    auto number18 = [&](std::int64_t& value) {
        while (i < n && PDFLexer::IsWhitespace(bytes[i])) ++i;
        const std::size_t start = i;
        std::uint64_t v = 0;  // wraps past 18 digits, which are left to the lexer
        while (i < n && static_cast<unsigned>(bytes[i] - '0') < 10u) v = v * 10 + (bytes[i++] - '0');
        value = static_cast<std::int64_t>(v);
        return i > start && i - start <= 18 && i < n && PDFLexer::IsWhitespace(bytes[i]);
    };
    if (!number18(header.number) || !number18(header.generation)) return false;
    while (i < n && PDFLexer::IsWhitespace(bytes[i])) ++i;
    if (n - i < 3 || (bytes[i] | 0x20) != 'o' || (bytes[i + 1] | 0x20) != 'b' || (bytes[i + 2] | 0x20) != 'j') return false;
    header.end = i + 3;
    header.plain = true;
    return header.end == n || PDFLexer::EndsRegular(bytes[header.end]);
}

bool PDFObjectHeader::ReadLexed(std::string_view text, PDFObjectHeader& header) {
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
    header.plain = false;
    return true;
}

}  // namespace quillark
