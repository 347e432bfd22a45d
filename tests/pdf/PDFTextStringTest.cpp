// PDF text strings: the literal-string writer, and the decoding of string tokens to UTF-8.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

using namespace std::string_literals;

TEST(MakePDFString, EscapesAsTheTableSays) {
    EXPECT_EQ(PDFEditor::MakePDFString("Q3 (draft) \\ x\ny\rz\tw\fv"), R"((Q3 \(draft\) \\ x\ny\rz\tw\fv))");
    EXPECT_EQ(PDFEditor::MakePDFString(""), "()");
    // Unbalanced parentheses are escaped too, and other control bytes stay as they are.
    EXPECT_EQ(PDFEditor::MakePDFString(")(\x07"), "(\\)\\(\x07)");
    // A long text is written in blocks: escapes on either side of a block's end and plain runs
    // that cross it come out as in a short one.
    for (const std::size_t before : {4094u, 4095u, 4096u, 8191u}) {
        const std::string text = std::string(before, 'a') + "()" + std::string(5000, 'b') + "\\";
        EXPECT_EQ(PDFEditor::MakePDFString(text),
                  "(" + std::string(before, 'a') + "\\(\\)" + std::string(5000, 'b') + "\\\\)")
            << before;
    }
}

TEST(MakePDFString, ReadsBackThroughTheLexer) {
    for (const std::string& text : {"plain"s, "a(b)c"s, "back\\slash\\"s, "\r\n\t\f"s, "((("s, "\x01\x1f"s}) {
        int position = 0;
        EXPECT_EQ(PDFEditor::NextToken(position, PDFEditor::MakePDFString(text), true), "(" + text + ")") << text;
    }
}

TEST(MakePDFString, NonAsciiBecomesUtf16WithMark) {
    // "é" is U+00E9; "€" U+20AC; the musical G clef U+1D11E needs a surrogate pair.
    EXPECT_EQ(PDFEditor::MakePDFString("\xC3\xA9"), "(\xFE\xFF\x00\xE9)"s);
    EXPECT_EQ(PDFEditor::MakePDFString("a\xE2\x82\xAC"), "(\xFE\xFF\x00" "a\x20\xAC)"s);
    EXPECT_EQ(PDFEditor::MakePDFString("\xF0\x9D\x84\x9E"), "(\xFE\xFF\xD8\x34\xDD\x1E)"s);
    // Code units whose bytes are a parenthesis, backslash or line end are escaped like text.
    EXPECT_EQ(PDFEditor::MakePDFString("\xC3\xA9(\n"), "(\xFE\xFF\x00\xE9\x00\\(\x00\\n)"s);
    EXPECT_EQ(PDFEditor::MakePDFString("\xC4\xA8"), "(\xFE\xFF\x01\\()"s);  // U+0128: bytes 01 28
    // The text that grows most: every code unit escaped, long enough to pass the points where
    // the writer lets other threads run; a non-ASCII byte last, after the ASCII start was written.
    const std::string parens(10000, '(');
    std::string expected = "(\xFE\xFF"s;
    for (std::size_t i = 0; i < parens.size(); ++i) expected += "\x00\\("s;
    EXPECT_EQ(PDFEditor::MakePDFString(parens + "\xC3\xA9"), expected + "\x00\xE9)"s);
    std::string clefs, clefsExpected = "(\xFE\xFF"s;
    for (int i = 0; i < 3000; ++i) {
        clefs += "\xF0\x9D\x84\x9E";
        clefsExpected += "\xD8\x34\xDD\x1E"s;
    }
    EXPECT_EQ(PDFEditor::MakePDFString(clefs), clefsExpected + ")");
}

TEST(MakePDFString, Utf16RoundTripsThroughDecoder) {
    for (const std::string& text : {"Gr\xC3\xBC\xC3\x9F" "e (x)"s, "\xE6\x97\xA5\xE6\x9C\xAC"s, "\xF0\x9D\x84\x9E\\"s,
                                   "\xC4\x8D\r\n"s}) {
        int position = 0;
        const std::string token = PDFEditor::NextToken(position, PDFEditor::MakePDFString(text), true);
        EXPECT_EQ(PDFEditor::DecodePDFString(token), text);
    }
}

TEST(MakePDFString, InvalidUtf8BytesAreTakenAsLatin1) {
    EXPECT_EQ(PDFEditor::MakePDFString("\xE9t\xE9"), "(\xFE\xFF\x00\xE9\x00t\x00\xE9)"s);
}

struct DecodeCase {
    const char* name;
    // Names the case in test output instead of dumping its bytes.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
    std::string token;
    std::string utf8;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesUtf8) { EXPECT_EQ(PDFEditor::DecodePDFString(GetParam().token), GetParam().utf8); }

INSTANTIATE_TEST_SUITE_P(
    TextString, DecodeTable,
    testing::Values(DecodeCase{"AsciiLiteral", "(Title)", "Title"},
                    DecodeCase{"EmptyLiteral", "()", ""},
                    DecodeCase{"LiteralKeepsInnerParenthesis", "(a)b)", "a)b"},
                    DecodeCase{"DocEncodingLatin1Range", "(caf\xE9)", "caf\xC3\xA9"},
                    DecodeCase{"DocEncodingSpecials", "(\x80\x84\x92\xA0)", "\xE2\x80\xA2\xE2\x80\x94\xE2\x84\xA2\xE2\x82\xAC"},
                    DecodeCase{"DocEncodingUndefined", "(\x9F)", "\xEF\xBF\xBD"},
                    DecodeCase{"Utf16Literal", "(\xFE\xFF\x00H\x00\xE9)"s, "H\xC3\xA9"},
                    DecodeCase{"Utf16SurrogatePair", "(\xFE\xFF\xD8\x34\xDD\x1E)", "\xF0\x9D\x84\x9E"},
                    DecodeCase{"Utf16LoneSurrogate", "(\xFE\xFF\xD8\x34)", "\xEF\xBF\xBD"},
                    DecodeCase{"Utf16OddByte", "(\xFE\xFF\x00" "A\x00)"s, "A\xEF\xBF\xBD"},
                    DecodeCase{"Utf8WithMark", "(\xEF\xBB\xBFZ\xC3\xBC)", "Z\xC3\xBC"},
                    DecodeCase{"Hex", "<48656C6C6F>", "Hello"},
                    DecodeCase{"HexWithBlanksAndOddDigit", "<48 65 6>", "He`"},
                    DecodeCase{"HexUtf16", "<FEFF00E9>", "\xC3\xA9"},
                    DecodeCase{"NameUnchanged", "/Name", "/Name"},
                    DecodeCase{"NumberUnchanged", "12", "12"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillark
