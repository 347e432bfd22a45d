// The lexer and token searches, byte for byte, on the worked examples of their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"

namespace quillark {
namespace {

using namespace std::string_literals;

// One row of the NextToken table: the text, the position handed in, the token expected and the
// position expected back.
struct TokenCase {
    const char* name;
    // Names the case in test output instead of dumping its bytes.
    friend void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    // 0 and 1 both start reading at the text's first byte, as the test with position 1 below
    // shows.
    int position;
    std::string token;
    // One more than the index where reading resumes: "12 0 R" from 0 stops at the blank at index 2
    // and gives 3, and 3 then yields "0". At the end of the text it is the size plus one, as "12 0
    // R" from 5 gives 7.
    int after;
};

class NextTokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTable, GivesTokenAndPosition) {
    const TokenCase& c = GetParam();
    int position = c.position;
    // Passing true moves position past the token; the test below shows false leaves it where it
    // was.
    const std::string token = PDFEditor::NextToken(position, c.text, true);
    EXPECT_EQ(token, c.token);
    EXPECT_EQ(position, c.after);
}

// Strings read as plain tokens come back decoded, with escapes resolved, octal turned into bytes
// and backslash line ends dropped. Dictionaries, arrays and hex strings come back byte for byte,
// escapes and blanks included. Octal takes at most three digits and wraps past 255: \400 is 256
// and gives a NUL.
INSTANTIATE_TEST_SUITE_P(
    Lexer, NextTokenTable,
    testing::Values(
        TokenCase{"NameEndsAtSlash", "/Type/Page", 0, "/Type", 6},
        TokenCase{"SecondName", "/Type/Page", 6, "/Page", 11},
        TokenCase{"Number", "12 0 R", 0, "12", 3},
        TokenCase{"Generation", "12 0 R", 3, "0", 5},
        TokenCase{"R", "12 0 R", 5, "R", 7},
        TokenCase{"PastTheEnd", "12 0 R", 7, "", 7},
        TokenCase{"DictionaryWhole", "<< /Type /Page /MediaBox [0 0 612 792] >>", 0,
                  "<< /Type /Page /MediaBox [0 0 612 792] >>", 42},
        TokenCase{"NestedDictionaryWhole",
                  "<< /OpenAction << /S /GoTo /D [3 0 R /Fit] >> /Title (A [draft]) >>", 0,
                  "<< /OpenAction << /S /GoTo /D [3 0 R /Fit] >> /Title (A [draft]) >>", 68},
        TokenCase{"NestedArrayWhole", "[ (x) [1 2] << /A 1 >> ]", 0, "[ (x) [1 2] << /A 1 >> ]", 25},
        TokenCase{"BalancedParentheses", "(a (b) c) rest", 0, "(a (b) c)", 10},
        TokenCase{"EscapedParenthesis", R"((a\)b))", 0, "(a)b)", 7},
        TokenCase{"BackslashJoinsLines", "(one\\\r\ntwo)", 0, "(onetwo)", 12},
        TokenCase{"OctalEscapesGreedyToThree", R"((\101\60\7\0616))", 0, "(A0\x07" "16)", 17},
        TokenCase{"OctalWrapsAt256", R"((\400))", 0, "(\0)"s, 7},
        TokenCase{"UnknownEscapeDropsBackslash", R"((\q))", 0, "(q)", 5},
        TokenCase{"LetterEscapes", R"((tab\tnl\n))", 0, "(tab\tnl\n)", 12},
        TokenCase{"HexWithBlankIsOneToken", "<4E 6F> 1", 0, "<4E 6F>", 8},
        TokenCase{"HexWithLineEndsIsOneToken", "<4E\r\n6F\r> 1", 0, "<4E\r\n6F\r>", 10},
        TokenCase{"HexCutAtParenthesis", "<4E(6F>", 0, "<4E", 4},
        TokenCase{"CommentIsEmptyToken", "% a comment\r\n/Next", 0, "", 14},
        TokenCase{"AfterComment", "% a comment\r\n/Next", 14, "/Next", 19},
        TokenCase{"CommentToEnd", "%only", 0, "", 7},
        TokenCase{"LoneDoubleCloser", ">> endobj", 0, ">>", 3},
        TokenCase{"LoneParenthesis", ") x", 0, ")", 2},
        TokenCase{"BracesAreOrdinary", "abc{def} x", 0, "abc{def}", 9},
        TokenCase{"TrailingWhitespaceGivesLastByte", "  /Key  \r\n", 7, "\n", 11},
        TokenCase{"EmptyText", "", 0, "", 1},
        // A container ends where it ends: brackets inside its strings and comments close nothing.
        TokenCase{"HexStringClosesBeforeDictionaryCloser", "<< /V <41>>> x", 0, "<< /V <41>>>", 13},
        TokenCase{"HexStringWithBlanksInDictionary", "<< /V <41 42>>> x", 0, "<< /V <41 42>>>", 16},
        TokenCase{"CloserInStringInDictionary", "<< /T (a >> b) /A (x) >> x", 0, "<< /T (a >> b) /A (x) >>", 25},
        TokenCase{"OpenerInStringInDictionary", "<< /T (a << b) /A 1 >> x", 0, "<< /T (a << b) /A 1 >>", 23},
        TokenCase{"NestedParenthesesInDictionary", "<< /T (a (>>) b) >> x", 0, "<< /T (a (>>) b) >>", 20},
        TokenCase{"EscapedParenthesisInDictionary", R"(<< /T (a\) >>) >> x)", 0, R"(<< /T (a\) >>) >>)", 18},
        TokenCase{"EscapedBackslashEndsString", R"(<< /T (a\\) >> x)", 0, R"(<< /T (a\\) >>)", 15},
        TokenCase{"CommentInDictionary", "<< /A 1 % >> here\n>> x", 0, "<< /A 1 % >> here\n>>", 21},
        TokenCase{"BracketInStringInArray", "[(a]b)(c)] x", 0, "[(a]b)(c)]", 11},
        TokenCase{"BinaryIdentifierInArray", "[(\x01]\xff\\\\)(x)] x", 0, "[(\x01]\xff\\\\)(x)]", 13},
        TokenCase{"CommentInArray", "[1 % ]\r2] x", 0, "[1 % ]\r2]", 10},
        TokenCase{"StringOpenToEndInDictionary", "<< /T (a >> x", 0, "<< /T (a >> x", 14},
        TokenCase{"UnterminatedStringRunsToEnd", "(abc", 0, "(abc", 5},
        TokenCase{"UnterminatedArrayRunsToEnd", "[1 [2]", 0, "[1 [2]", 7},
        TokenCase{"BackslashCutByEnd", "(a\\", 0, "(a", 4},
        TokenCase{"OctalCutByEnd", "(a\\10", 0, "(a\x08", 6},
        TokenCase{"CrLfAfterBackslashInBinary", "(x\\\ry)", 0, "(xy)", 7}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(Lexer, AdvanceFalseLeavesPositionAlone) {
    int position = 0;
    EXPECT_EQ(PDFEditor::NextToken(position, "1 0 obj", false), "1");
    EXPECT_EQ(position, 0);
}

TEST(Lexer, HexWithBlanksComesBackWhole) {
    const std::string text = "<4E 6F> 1";
    int position = 0;
    std::vector<std::string> tokens;
    // The third call, at the end of the text, gives an empty token.
    for (int i = 0; i < 3; ++i) tokens.push_back(PDFEditor::NextToken(position, text, true));
    EXPECT_EQ(tokens, (std::vector<std::string>{"<4E 6F>", "1", ""}));
}

TEST(Lexer, LiteralWithHighBytesAndNulKept) {
    const std::string text = "(\x80\xff\0z)"s;
    // Position 1 reads from index 0, just as position 6 reads the '/' at index 5 of "/Type/Page"
    // in the table. The NUL and the high bytes stay in the token.
    int position = 1;
    EXPECT_EQ(PDFEditor::NextToken(position, text, true), text);
}

// One row for both searches from the same start: find is FindToken's answer and findAfter is
// FindTokenAfter's.
struct FindCase {
    const char* name;
    // Names the case in test output instead of dumping its bytes.
    friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    // Counted like NextToken's positions, so in "/A 1 /A 2" start 2 begins at index 1 and skips
    // the "/A" at index 0.
    int start;
    std::string token;
    // The index of the match plus one, or 0 when there is none: "/Page" at index 16 of the first
    // row gives 17.
    int find;
    // find plus the token's length, which is 22 for the first row, or 0 when there is no match.
    int findAfter;
};

class FindTokenTable : public testing::TestWithParam<FindCase> {};

// A match needs a following byte that is whitespace or a delimiter, and its case must be exact.
// The byte before it is not looked at, and matches inside strings count. An empty token never
// matches.
TEST_P(FindTokenTable, FindsWholeTokens) {
    const FindCase& c = GetParam();
    EXPECT_EQ(PDFEditor::FindToken(c.start, c.text, c.token), c.find);
    EXPECT_EQ(PDFEditor::FindTokenAfter(c.start, c.text, c.token), c.findAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Lexer, FindTokenTable,
    testing::Values(
        FindCase{"PageNotInPages", "<< /Pages 2 0 R /Page 3 >>", 1, "/Page", 17, 22},
        FindCase{"LengthNotInLength1", "<< /Length1 120 /Length 5 >>", 0, "/Length", 17, 24},
        FindCase{"InsideStringCounts", "<< /T (a /Type b) /Type /Page >>", 1, "/Type", 10, 15},
        FindCase{"ByteBeforeNotLooked", "endobj 5 0 obj", 1, "obj", 4, 7},
        FindCase{"DelimiterFollows", "<< /Type/Page >>", 1, "/Type", 4, 9},
        FindCase{"LongerTokenRejected", "/Pages", 1, "/Page", 0, 0},
        FindCase{"Absent", "<< /A 1 >>", 1, "/B", 0, 0},
        FindCase{"MatchAtEndOfTextIsNone", "<< /A", 1, "/A", 0, 0},
        FindCase{"StartSkipsEarlier", "/A 1 /A 2", 2, "/A", 6, 8},
        FindCase{"CaseCounts", "/type /Type ", 1, "/Type", 7, 12},
        FindCase{"EmptyTokenNeverFound", "abc", 1, "", 0, 0}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(Lexer, TrimPDFWSRemovesLeadingOnly) {
    EXPECT_EQ(PDFEditor::TrimPDFWS(" \r\n\t12 0 R "), "12 0 R ");
    // Leading whitespace here includes NUL and form feed; trailing whitespace is kept, as the
    // first line shows.
    EXPECT_EQ(PDFEditor::TrimPDFWS(std::string("\0\f x", 4)), "x");
    EXPECT_EQ(PDFEditor::TrimPDFWS(""), "");
}

// The block-wise searches against a byte-by-byte one, with the needle planted at every place of
// texts long and short, so that every block edge and the overlapping last block are crossed.
TEST(Lexer, BlockSearchesAgreeWithPlainSearch) {
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // These bytes make near misses: pieces of "endobj", a capital J, and "/Type" followed by a
    // letter.
    const std::string filler = "endoendobJ/Typ/Typeobj e j /TypeX";
    for (std::size_t size = 0; size <= 100; ++size) {
        for (int round = 0; round < 30; ++round) {
            std::string text(size, ' ');
            for (char& c : text) c = filler[random() % filler.size()];
            // A size of 0 would make the modulo divide by zero, so the planted place falls back to
            // 0.
            const std::size_t plant = size == 0 ? 0 : random() % size;
            // On even rounds the mixed-case "EnDoBj" is planted. Near the end only a cut prefix
            // fits, and that prefix must not match.
            if (round % 2 == 0) text.replace(plant, std::min<std::size_t>(6, size - plant), std::string("EnDoBj").substr(0, std::min<std::size_t>(6, size - plant)));
            std::size_t expected = std::string::npos;
            // The reference checks every 6-byte window in order and keeps the first one that
            // KeywordEquals accepts.
            for (std::size_t i = 0; i + 6 <= text.size() && expected == std::string::npos; ++i)
                if (PDFLexer::KeywordEquals(std::string_view(text).substr(i, 6), "endobj")) expected = i;
            // This search answers with a 0-based index and npos for none, unlike FindToken's index
            // plus one and 0.
            ASSERT_EQ(PDFLexer::FindLettersIgnoringCase(text, "endobj"), expected) << testing::PrintToString(text);
            // A random 0-based start: hits before it do not count, and size 0 again falls back to
            // 0.
            const std::size_t from = size == 0 ? 0 : random() % size;
            std::size_t whole = std::string::npos;
            // Stepping five bytes past each hit misses nothing, since "/Type" cannot overlap
            // itself.
            for (std::size_t at = text.find("/Type", from); at != std::string::npos; at = text.find("/Type", at + 5)) {
                // The reference counts a hit as whole only when a byte follows it and that byte is
                // whitespace or a delimiter. So "/TypeX" and a "/Type" at the very end are passed
                // over.
                if (at + 5 < text.size() && (PDFLexer::IsWhitespace(static_cast<unsigned char>(text[at + 5])) ||
                                             PDFLexer::IsDelimiter(static_cast<unsigned char>(text[at + 5])))) {
                    whole = at;
                    break;
                }
            }
            ASSERT_EQ(PDFLexer::FindWholeToken(text, "/Type", from), whole) << testing::PrintToString(text) << " from " << from;
        }
    }
}

}  // namespace
}  // namespace quillark
