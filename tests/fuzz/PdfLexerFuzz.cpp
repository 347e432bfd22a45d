// Fuzz entry point of the PDF lexer and the text operations built on it: any bytes must lex,
// search and splice without a crash or a hang, and reading an object's end through a small window
// must agree with walking the whole text.
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFSource.h"
#include "support/FuzzRegistry.h"

namespace {

fw::String FetchNothing(int) { return "7 0 obj 3 endobj"; }

}  // namespace

QUILLARK_FUZZ_TARGET(PdfLexerFuzz) {
    using quillark::PDFEditor;
    const std::string text(reinterpret_cast<const char*>(data), size);

    int position = 0;
    for (std::size_t guard = 0; guard <= size + 1; ++guard) {
        const int before = position;
        PDFEditor::NextToken(position, text, true);
        if (position > static_cast<int>(size)) break;
        if (position <= before && before > 0) std::abort();  // the lexer must always move on
    }
    for (std::string_view key : {"/Type", "obj", "/Length", "R", "<<"}) {
        PDFEditor::FindToken(1, text, key);
        PDFEditor::GetDictValue(text, key);
        PDFEditor::GetIndirectRefFromKey(text, key);
    }
    PDFEditor::TrimPDFWS(text);
    PDFEditor::GetArrayValue(text, 3);
    std::string copy = text;
    PDFEditor::SetDictValue(copy, "/Title", "(x)");
    copy = text;
    PDFEditor::DeleteDictKey(copy, "/Type");
    copy = text;
    PDFEditor::UpdateDictKeyValue(copy, "/Type", "/Subtype", "/Form");
    PDFEditor::DecodePDFString(text);

    const std::string literal = PDFEditor::MakePDFString(text);
    int start = 0;
    const std::string back = PDFEditor::NextToken(start, literal, true);
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && back != "(" + text + ")") std::abort();  // the writer's form reads back as written

    const auto whole = quillark::PDFObjectScanner::MeasureText(text, FetchNothing);
    quillark::PDFSource source(fw::BinaryStream::FromBytes(text));
    quillark::PDFObjectScanner scanner(source, FetchNothing);
    scanner.SetInitialWindow(7);
    const auto windowed = scanner.Measure(0, static_cast<std::int64_t>(size));
    if (windowed.length != whole.length || windowed.appendLineEnd != whole.appendLineEnd) std::abort();
    return 0;
}
