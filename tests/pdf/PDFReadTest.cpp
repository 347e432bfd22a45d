// Reading values out of object text, the page tree walk, and stream data.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>

#include "support/TestPdf.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

using test::TestPdf;

// One row of the GetDictValue table: the text searched, the key asked for with its leading slash,
// and the value expected, where an empty value means the key was not found. The friend PrintTo is
// no data member, so brace initialisation still fills name, text, key and value in that order.
struct ValueCase {
    const char* name;
    // Names the case in test output instead of dumping its bytes.
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::string key;
    std::string value;
};

// An empty fixture; each value instantiated below runs the one test as its own case.
class DictValueTable : public testing::TestWithParam<ValueCase> {};

// The value comes back as the raw text of the token after the key at the dictionary's top level. A
// reference gives only its object number ("3 0 R" yields "3"). Arrays, hex strings and nested
// dictionaries keep their brackets, and a literal string keeps its parentheses with its escapes
// decoded.
TEST_P(DictValueTable, GivesTheTokenAfterTheKey) {
    EXPECT_EQ(PDFEditor::GetDictValue(GetParam().text, GetParam().key), GetParam().value);
}

// Keys that only appear inside strings, arrays, nested dictionaries, values or stream data must
// not be taken for the dictionary's own key. A name escape in either the text or the key still
// matches the plain spelling. Each case's name becomes its test name, so names must be unique and
// made of letters and digits for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(
    Read, DictValueTable,
    testing::Values(
        ValueCase{"ReferenceGivesNumber", "<< /Type /Page /Parent 3 0 R >>", "/Parent", "3"},
        ValueCase{"Name", "<< /Type /Page /Parent 3 0 R >>", "/Type", "/Page"},
        ValueCase{"Absent", "<< /Type /Page /Parent 3 0 R >>", "/Rotate", ""},
        ValueCase{"ArrayWithoutBlanks", "/Type/Pages/Kids[4 0 R 5 0 R]/Count 2", "/Kids", "[4 0 R 5 0 R]"},
        ValueCase{"StringEscapeDecoded", R"(<< /Title (a\)b) >>)", "/Title", "(a)b)"},
        ValueCase{"HexRaw", "<< /ID <AB12> >>", "/ID", "<AB12>"},
        ValueCase{"NestedDictionary", "<< /D << /S /GoTo >> >>", "/D", "<< /S /GoTo >>"},
        ValueCase{"Number", "<< /Rotate -90 /W 0.5 >>", "/W", "0.5"},
        ValueCase{"Keyword", "<< /Open true >>", "/Open", "true"},
        ValueCase{"CommentAfterKeyIsWhiteSpace", "<< /A %note\n 1 >>", "/A", "1"},
        // Only the text's own dictionary holds its keys.
        ValueCase{"NestedTypeIsNotTheObjects", "<< /Resources << /Font << /F1 << /Type /Font >> >> >> /Type /Page >>",
                  "/Type", "/Page"},
        ValueCase{"KeyInsideAString", "<< /Subject (how to set /Title here) /Title (Real) >>", "/Title", "(Real)"},
        ValueCase{"KeyInsideAnArray", "<< /A [/Title (x)] /Title (Real) >>", "/Title", "(Real)"},
        ValueCase{"KeyAsAValue", "<< /Type /Title /Title (Real) >>", "/Title", "(Real)"},
        ValueCase{"KeyOnlyNested", "<< /Meta << /Title (inner) >> >>", "/Title", ""},
        ValueCase{"StringWithClosersInNested", "<< /M << /T (a >> ]) >> /Title (Real) >>", "/Title", "(Real)"},
        ValueCase{"EscapedName", "<< /Ti#74le (Real) >>", "/Title", "(Real)"},
        ValueCase{"EscapedKeyAsked", "<< /Title (Real) >>", "/Ti#74le", "(Real)"},
        ValueCase{"ObjectText", "7 0 obj\r<< /Sub (/Type) /Type /Page >>\rendobj\r", "/Type", "/Page"},
        ValueCase{"NotInStreamData", "7 0 obj << /Length 9 >> stream\r/Type /X\rendstream endobj", "/Type", ""},
        ValueCase{"TrailerText", " \r<< /Size 4 /Root 1 0 R >>\rstartxref", "/Root", "1"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Positions count from 1. With position 1, "12 0 R /Next" gives 12 and, with advancing asked,
// moves to 7, just past the reference's six bytes. An object header "12 0 obj" is no reference, so
// the result is 0 and the position stays put.
TEST(Read, GetIndirectRef) {
    const std::string ref = "12 0 R /Next";
    int position = 1;
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, ref, true), 12);
    EXPECT_EQ(position, 7);
    const std::string header = "12 0 obj";
    position = 1;
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, header, true), 0);
    EXPECT_EQ(position, 1);
    // With position 0 the number is still read, here a negative one, yet the position is not
    // moved.
    position = 0;
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, "-4 0 R", true), -4);
    EXPECT_EQ(position, 0);
    // Without advancing, a name or an empty text gives 0.
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, "/Name", false), 0);
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, "", false), 0);
    EXPECT_EQ(PDFEditor::GetIndirectRef(position, "5 0 r", false), 5);  // "R" in any case
    // GetIndirectRefFromKey returns the object number only when the key's value is a whole
    // reference; a bare number or an absent key gives 0.
    EXPECT_EQ(PDFEditor::GetIndirectRefFromKey("<< /Info 9 0 R >>", "/Info"), 9);
    EXPECT_EQ(PDFEditor::GetIndirectRefFromKey("<< /Info 9 >>", "/Info"), 0);
    EXPECT_EQ(PDFEditor::GetIndirectRefFromKey("<< /Info 9 0 R >>", "/Root"), 0);
}

// Indexes count from 1 over the array's tokens, and the closing "]" is a token too: in "[0 0 612
// 792]" index 3 is "612", index 5 is "]", and index 6 or higher gives "". Index 0 and text that is
// no array give "". Each part of a reference is its own token, so index 4 of "[3 0 R 7 0 R]" is
// "7". A string or a nested array counts as one token.
TEST(Read, GetArrayValueCountsTokens) {
    EXPECT_EQ(PDFEditor::GetArrayValue("  [  0 0 612 792 ]", 1), "0");
    EXPECT_EQ(PDFEditor::GetArrayValue("[0 0 612 792]", 3), "612");
    EXPECT_EQ(PDFEditor::GetArrayValue("[0 0 612 792]", 5), "]");
    EXPECT_EQ(PDFEditor::GetArrayValue("[0 0 612 792]", 6), "");
    EXPECT_EQ(PDFEditor::GetArrayValue("[0 0 612 792]", 1000), "");
    EXPECT_EQ(PDFEditor::GetArrayValue("/Name", 1), "");
    EXPECT_EQ(PDFEditor::GetArrayValue("[1 2]", 0), "");
    EXPECT_EQ(PDFEditor::GetArrayValue("[3 0 R 7 0 R]", 4), "7");
    EXPECT_EQ(PDFEditor::GetArrayValue("[(a b) [1 2] /X]", 2), "[1 2]");
}

// GetArrayValues fills a fixed run of slots in one pass. Comparing all six slots with
// GetArrayValue(k + 1) checks that the two readers agree slot by slot, including the "]" slot and
// the empty ones past it, across comments, escapes and nesting.
TEST(Read, GetArrayValuesGivesWhatGetArrayValueGivesForEachIndex) {
    for (const char* array : {"[0 0 612 792]", "  [  0.5 -1 (a b) 792 ]", "[1 2]", "[]", "/Name", "", "[3 0 R 7 0 R]",
                              "[(a\\)b) <41> [1 2] << /A 1 >> /X]", "[1 %c\r 2 3 4 5]"}) {
        SCOPED_TRACE(array);
        std::array<fw::String, 6> values;
        // Every slot starts as "stale", so a slot the bulk reader leaves untouched instead of
        // setting shows up as a mismatch.
        values.fill("stale");
        PDFValueReader::GetArrayValues(array, values);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(values[static_cast<std::size_t>(k)], PDFEditor::GetArrayValue(array, k + 1));
    }
}

// Object 12 holds the bare number 5 and object 13 is free, so a dictionary value can be followed
// through a reference to each.
TEST(Read, DerefLengthAndTypes) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(12, "5");
    pdf.Free(13);
    pdf.Section("/Root 1 0 R");
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(doc->fileOK);
    // GetDerefDictValue follows a reference to the object's text ("12 0 R" gives "5") and gives ""
    // for a reference to a free object or for an absent key. A direct value comes back as it
    // stands.
    EXPECT_EQ(doc->GetDerefDictValue("<< /Length 12 0 R >>", "/Length"), "5");
    EXPECT_EQ(doc->GetDerefDictValue("<< /Length 13 0 R >>", "/Length"), "");
    EXPECT_EQ(doc->GetDerefDictValue("<< /Length 7 >>", "/Length"), "7");
    EXPECT_EQ(doc->GetDerefDictValue("<< /Filter /X >>", "/Length"), "");
    // GetObjectType reads the object's /Type; object 12 is no dictionary, so it has none.
    EXPECT_EQ(doc->GetObjectType(2), "/Pages");
    EXPECT_EQ(doc->GetObjectType(12), "");
    // IsPageObject is false for a /Pages node, for 0, and for the number just past objectCount.
    EXPECT_FALSE(doc->IsPageObject(2));
    EXPECT_FALSE(doc->IsPageObject(0));
    EXPECT_FALSE(doc->IsPageObject(doc->objectCount + 1));
}

// A page tree of its own nodes under catalog 1 and root node 2.
std::unique_ptr<PDFEditor> Tree(const std::vector<std::string>& nodes) {
    // Nodes are numbered from 2 in order, so nodes[0] becomes the root that the catalog's /Pages
    // names, and nodes[i] becomes object i + 2. A three-node list yields objects 2, 3 and 4.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    for (std::size_t i = 0; i < nodes.size(); ++i) pdf.Object(static_cast<int>(i) + 2, nodes[i]);
    pdf.Section("/Root 1 0 R");
    return PDFEditor::FromBytes(pdf.Bytes());
}

// The page's entries `page` after a padding string that puts their last "R" at `rAt` of the file
// (where the sweep's pieces meet), or alone without `rAt`.
std::string PageWithEntries(const std::string& page, const std::string& object, const std::string& info,
                            std::size_t rAt) {
    // build writes the one-page file with a /Padding string of the given length ahead of the
    // page's entries, so the padding length alone shifts where those entries land.
    auto build = [&](std::size_t padding) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        // Before the page: the last object's bytes reach to the trailer.
        pdf.Object(4, object);
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R" +
                          (padding > 0 ? " /Padding (" + std::string(padding, 'x') + ")" : std::string()) + page + " >>");
        pdf.Section("/Root 1 0 R" + info);
        return pdf.Bytes();
    };
    // Without rAt the file is built once, with no /Padding entry at all.
    if (rAt == 0) return build(0);
    // rOf is the file offset of the last "R" in the page entries: where the entries start in the
    // file plus where their last "R" sits within them.
    const auto rOf = [&](const std::string& bytes) { return bytes.find(page) + page.rfind('R'); };
    // The R moves one for one with the padding, so one trial build fixes it. Padding rAt puts the
    // R at base + rAt, and the difference gives base; padding rAt - base then lands it at rAt.
    // With base 300 and rAt 5000 the padding is 4700. rAt must exceed base.
    const std::string bytes = build(rAt - (rOf(build(rAt)) - rAt));
    // Confirms the single correction put the R exactly at rAt.
    EXPECT_EQ(rOf(bytes), rAt);
    return bytes;
}

// Whether another object names object 4: a page's entries and object 4 as given. References are
// read by the token rules; the trailer is no object.
TEST(Read, SourceRefersToAnObjectFromAnotherObject) {
    // The far cases put the R two or four bytes past this edge, so "0 R" or "4 0 R" begins at the
    // edge itself. The number or the key, with its 80 blanks, then lies before the edge, splitting
    // the reference where the sweep's pieces meet.
    constexpr std::size_t kPieceEdge = PDFEditor::kReferenceSweepPiece;
    const std::string blanks(80, ' ');
    // By default every case's trailer names object 4 through /Info. That must not count, since the
    // trailer is no object; only the page's entries and object 4's own text vary.
    const struct {
        const char* name;
        std::string page;
        std::string object;
        bool refers;
        std::size_t rAt = 0;  // the page entries' last "R" there, far into the file
        std::string info = " /Info 4 0 R";
    } cases[] = {
        {"the trailer's /Info alone", "", "<< >>", false},
        {"a page's entry", " /Trans 4 0 R", "<< >>", true},
        {"another generation", " /X 4 1 R", "<< >>", true},
        {"line ends between the tokens", " /X 4\n0\r\nR", "<< >>", true},
        {"a comment between the tokens", " /X 4 %c\n0 R", "<< >>", true},
        {"comments and line ends between the tokens", " /X 4%a\r%b\r\n0%c\rR", "<< >>", true},
        {"an R that a delimiter ends", " /X [4 0 R]", "<< >>", true},
        {"after a string", " /X (a\\) b) 4 0 R", "<< >>", true},
        {"after a hex string", " /X <61 62> 4 0 R", "<< >>", true},
        {"a longer number ending in its digits", " /X 14 0 R", "<< >>", false},
        {"an R that runs into a word", " /X 4 0 RG", "<< >>", false},
        {"a key that ends like the trailer's", " /XInfo 4 0 R", "<< >>", true},
        // Another object's /Info key names it as any key does.
        {"the key /Info in another dictionary", " /Info 4 0 R", "<< >>", true},
        {"the key /Info, a comment before its value", " /Info %c\n4 0 R", "<< >>", true},
        {"the trailer's key, a comment before its value", "", "<< >>", false, 0, " /Info %c\n4 0 R"},
        {"the trailer's key, comments and line ends before its value", "", "<< >>", false, 0, " /Info%a\r\n%b\r4 0 R"},
        {"the trailer's key spelt with an escape", "", "<< >>", false, 0, " /I#6Efo 4 0 R"},
        {"its own text", "", "<< /Keywords (4 0 R) /Self 4 0 R >>", false},
        // Text that merely reads like a reference names nothing.
        {"a string", " /Contents (see 4 0 R)", "<< >>", false},
        {"a string with parentheses and escapes", " /Contents (a (4 0 R) \\) 4 0 R)", "<< >>", false},
        {"a hex string", " /Contents <34 30 R>", "<< >>", false},
        {"a comment", " %see 4 0 R\n", "<< >>", false},
        {"a number split by a comment's words", " /X 4 %0 R\n", "<< >>", false},
        {"a name", " /X /4 0 R", "<< >>", false},
        {"a reference set apart by blanks far into the file", " /X 4" + blanks + "0 R", "<< >>", true, kPieceEdge + 2},
        {"the key /Info far into the file", " /Info" + blanks + "4 0 R", "<< >>", true, kPieceEdge + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = PDFEditor::FromBytes(PageWithEntries(c.page, c.object, c.info, c.rAt));
        ASSERT_TRUE(doc->fileOK);
        EXPECT_EQ(doc->SourceRefersTo(4), c.refers);
    }
}

// Stream data names nothing: the sweep reads an object's text to its "stream".
TEST(Read, SourceRefersToNothingInStreamData) {
    // Both runs keep the trailer's /Info 4 0 R and the reference inside the content stream. Only
    // the second adds /X 4 0 R to the stream's dictionary, and that alone counts.
    for (const bool inData : {true, false}) {
        SCOPED_TRACE(inData ? "in the data" : "in the stream's dictionary");
        const std::string data = "BT (x) Tj 4 0 R ET";
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
        pdf.Object(4, "<< /Producer (Old) >>");
        // /Length is the data's exact byte count, so the stream's data ends just before
        // "\nendstream".
        pdf.Object(5, "<< /Length " + std::to_string(data.size()) + (inData ? "" : " /X 4 0 R") + " >>\nstream\n" + data +
                          "\nendstream");
        pdf.Section("/Root 1 0 R /Info 4 0 R");
        auto doc = PDFEditor::FromBytes(pdf.Bytes());
        ASSERT_TRUE(doc->fileOK);
        EXPECT_EQ(doc->SourceRefersTo(4), !inData);
    }
}

// A result of {0} stands for a tree with no page. The cases show the walk stopping after /Count
// pages when /Kids lists more, and stopping at a null kid. They also show it following /Kids given
// by reference, listing a page as often as it is listed, and comparing /Type without regard to
// case.
TEST(PageTree, WalkFollowsKidsAndCount) {
    struct Case {
        const char* name;
        std::vector<std::string> nodes;
        std::vector<int> pages;
    };
    // In SharedNodeEnteredOnce the root 2 lists node 3 twice, and node 3 lists 4, the root and
    // itself. The walk gives {4}, so neither the second listing of 3, nor 2, nor 3 inside itself
    // is entered again.
    const Case cases[] = {
        {"TwoPages", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page >>", "<< /Type /Page >>"}, {3, 4}},
        {"TwoLevels",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>", "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>",
          "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>", "<< /Type /Page >>", "<< /Type /Page >>",
          "<< /Type /Page >>", "<< /Type /Page >>"},
         {5, 6, 7, 8}},
        {"CountSmallerThanKids", {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>", "<< /Type /Page >>", "<< /Type /Page >>"}, {3}},
        {"NoPage", {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, {0}},
        {"NestedFontTypeDoesNotHidePage",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
          "<< /Resources << /Font << /F1 << /Type /Font >> >> >> /Type /Page >>", "<< /Type /Page >>"},
         {3, 4}},
        // As qpdf writes pages: keys sorted, so a nested /Type comes before the page's own.
        {"SortedKeys",
         {"<< /Count 1 /Kids [3 0 R] /Type /Pages >>",
          "<< /Group << /S /Transparency /Type /Group >> /Parent 2 0 R /Type /Page >>"},
         {3}},
        {"NullKidStopsTheWalk", {"<< /Type /Pages /Kids [3 0 R null 4 0 R] /Count 3 >>", "<< /Type /Page >>", "<< /Type /Page >>"}, {3}},
        {"KidsByReferenceAreFollowed", {"<< /Type /Pages /Kids 3 0 R /Count 1 >>", "[4 0 R]", "<< /Type /Page >>"}, {4}},
        {"KidsByReferenceToNoArray", {"<< /Type /Pages /Kids 3 0 R /Count 1 >>", "4", "<< /Type /Page >>"}, {0}},
        {"PageListedThriceCountsThrice", {"<< /Type /Pages /Kids [3 0 R 3 0 R 3 0 R] /Count 3 >>", "<< /Type /Page >>"}, {3, 3, 3}},
        // A shared intermediate node is entered once; a node listing itself does not loop.
        {"SharedNodeEnteredOnce",
         {"<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 4 >>", "<< /Type /Pages /Kids [4 0 R 2 0 R 3 0 R] /Count 2 >>",
          "<< /Type /Page >>"},
         {4}},
        // The walk reads references out of the value as the lexer gives it, a decoded string too.
        {"KidsAsAString", {"<< /Type /Pages /Kids (3 0 R \\064 0 R) /Count 2 >>", "<< /Type /Page >>", "<< /Type /Page >>"},
         {3, 4}},
        {"TypeInAnyCase", {"<< /Type /pages /Kids [3 0 R] /Count 1 >>", "<< /Type /PAGE >>"}, {3}},
    };
    for (const Case& c : cases) {
        auto doc = Tree(c.nodes);
        ASSERT_TRUE(doc->fileOK) << c.name;
        EXPECT_EQ(doc->pagelist, c.pages) << c.name;
        // GetPageCount is 0 for the {0} result and the number of listed pages otherwise.
        EXPECT_EQ(doc->GetPageCount(), c.pages[0] == 0 ? 0 : static_cast<int>(c.pages.size())) << c.name;
    }
}

// Opening reads a plain page dictionary in a pass of its own: on any text it must list the same
// pages as the dictionary walk, which is asked here directly.
TEST(PageTree, PlainPagesAsTheDictionaryWalkFindsThem) {
    // Dictionaries of entries, mostly plain so that the plain reading has work, now and then with
    // a piece it must leave to the walk.
    const std::vector<std::string> keys = {"/Type", "/Type", "/TYPE", "/Typ", "/Kids", "/Parent", "/", "/T#79pe", "1"};
    // Keys and values are drawn independently. /Type and /Page are repeated so page dictionaries
    // come up often; the rest are near misses in case or spelling, escapes, and stray pieces of
    // brackets, strings and comments.
    const std::vector<std::string> values = {
        "/Page", "/Page", "/Pages", "/page", "/Font", "2 0 R", "1", "", "[/Type /Page]", "<< /Type /Page >>",
        "[1 [2] 3]", "<</Type/Page>>", "/Page /Page", "[", "]", "<< /A [1 >> ]", ">>>", "<<<", "/Page#73",
        // Long stretches without a bracket, with one now and then at every place of a 16-byte block.
        "[" + std::string(17, '1') + " " + std::string(33, '2') + "]",
        "[" + std::string(40, ' ') + "<< /A [" + std::string(20, '3') + "] >>]",
        "<< /X [" + std::string(31, '4') + "(s] /Type /Page)" + std::string(15, '5') + "] >>",
        "[" + std::string(29, '6') + "% ] /Type /Page\n" + std::string(18, '7') + "]",
        "[" + std::string(23, '8') + "<41>" + std::string(9, '9') + ">]"};
    const std::vector<std::string> tricky = {"(x)", "(a>>b /Type)", "%c\n", "<41>", "{", "}", "<", ">", ")", "(",
                                             "endobj", "\\", "\0", "obj"};
    // The blanks include NUL and form feed alongside spaces, tabs and line ends.
    const std::vector<std::string> blanks = {" ", "", "\n", "\r\n", "  ", "\t", "\f", std::string(1, '\0'), "    "};
    // A fixed seed makes every run draw the same texts, so a failing round can be repeated.
    std::mt19937 random(20260613);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::size_t pages = 0;
    for (int round = 0; round < 100; ++round) {
        // nodes[0] is held for the root, which is only written once the kid list is known.
        std::vector<std::string> nodes(1);
        std::string kids;
        for (int k = 0; k < 60; ++k) {
            // About one body in eight lacks the opening "<<", about one in eight lacks the closing
            // ">>", and each body has 0 to 11 entries.
            std::string body = random() % 8 != 0 ? "<<" : "";
            const int entries = static_cast<int>(random() % 12);
            for (int e = 0; e < entries; ++e) {
                body += pick(blanks) + pick(keys) + pick(blanks) + pick(values);
                // Roughly one entry in twelve is followed by a token that can open or end a
                // string, comment, dictionary or object.
                if (random() % 12 == 0) body += pick(blanks) + pick(tricky);
            }
            if (random() % 8 != 0) body += pick(blanks) + ">>";
            nodes.push_back(body);
            // Kid k is object k + 3, because Tree numbers nodes from 2 and the root takes 2.
            kids += std::to_string(k + 3) + " 0 R ";
        }
        nodes[0] = "<< /Type /Pages /Kids [" + kids + "] /Count 60 >>";
        auto doc = Tree(nodes);
        ASSERT_TRUE(doc->fileOK);
        std::vector<int> expected;
        // The expected list asks the dictionary reader directly: an object is a page when it has a
        // top-level /Type whose raw value equals /Page by keyword comparison.
        for (int n = 3; n < 63; ++n) {
            const std::string text = doc->GetObject(n);
            const std::size_t after = PDFValueReader::AfterKey(text, "/Type");
            if (after == PDFDictEntries::npos) continue;
            if (PDFLexer::KeywordEquals(PDFLexer::ScanValue(text, after).Raw(text), "/Page")) expected.push_back(n);
        }
        pages += expected.size();
        // The walk reports no page as {0}, so an empty list becomes that.
        if (expected.empty()) expected.push_back(0);
        EXPECT_EQ(doc->pagelist, expected) << "round " << round;
    }
    EXPECT_GT(pages, 300u);  // the texts are pages often enough to tell
}

// Opening reads plain references of a /Kids array in a pass of its own: on any array it must
// find the same kids as PDFValueReader::GetIndirectRef, which is asked here directly.
TEST(PageTree, PlainKidsAsTheReferenceReaderFindsThem) {
    // Each N becomes a number from 3 to 16, while pages exist only as objects 3 to 14, so some
    // references name missing objects. The other entries are near misses: a signed number, a
    // decimal, "obj" in place of "R", a reference inside a string.
    const std::vector<std::string> references = {"N 0 R", "N 0 R", "N 0 r", "N 00 R", "N 0 R]", "0 0 R", "-1 0 R",
                                                  "N 0 obj", "N x R", "% c\n", "(N 0 R)", "N", "R", "/N", "N 0 RR",
                                                  "N 0 R/", "+N 0 R", "N.0 0 R", "N 0\nR", "0N 0 R", "12345678901 0 R"};
    const std::vector<std::string> blanks = {" ", "", "\n", "\r\n", "  ", "\t"};
    std::mt19937 random(4);
    for (int round = 0; round < 200; ++round) {
        std::string kids = "[";
        for (int k = 0; k < 12; ++k) {
            std::string reference = references[random() % references.size()];
            const std::size_t at = reference.find('N');
            // Only the first N is replaced, so "/N" becomes a name with digits rather than a
            // reference.
            if (at != std::string::npos) reference.replace(at, 1, std::to_string(3 + random() % 14));
            kids += blanks[random() % blanks.size()] + reference;
        }
        kids += "]";
        std::vector<std::string> nodes = {"<< /Type /Pages /Kids " + kids + " /Count 12 >>"};
        for (int n = 3; n < 15; ++n) nodes.push_back("<< /Type /Page >>");
        auto doc = Tree(nodes);
        ASSERT_TRUE(doc->fileOK);
        // The array is read back from object 2, so the expected kids come from the same bytes the
        // walk saw.
        const std::string array = PDFEditor::GetDictValue(doc->GetObject(2), "/Kids");
        std::vector<int> expected;
        // Position 2 is the byte just after "[", since positions count from 1.
        int position = 2;
        // At most twelve reads, one for each entry drawn.
        for (int pass = 0; pass < 12; ++pass) {
            const int before = position;
            const int kid = PDFValueReader::GetIndirectRef(position, array, PDFLexer::Advance::Past);
            // A read that found no reference but still moved on has skipped another token, and the
            // scan goes on. One that neither found nor moved has reached the end.
            if (kid <= 0 && position == before) break;
            // Only numbers naming a page object, 3 to 14, belong in the list.
            if (kid >= 3 && kid < 15) expected.push_back(kid);
        }
        if (expected.empty()) expected.push_back(0);
        EXPECT_EQ(doc->pagelist, expected) << kids;
    }
}

// Opening has already walked the tree from node 2. Walking it again adds the pages after the old
// ones rather than replacing them.
TEST(PageTree, SecondWalkAppends) {
    auto doc = Tree({"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page >>"});
    doc->BuildPageList(2);
    EXPECT_EQ(doc->pagelist, (std::vector<int>{3, 3}));
}

// Five tokens from position 1 read the header, the dictionary as one token, and "stream". They end
// at 31, the byte after "stream" and before its CR LF.
TEST(Stream, WalkSkipAndGet) {
    const std::string object = "4 0 obj\r<< /Length 5 >>\rstream\r\nHELLO\rendstream\rendobj\r\n";
    // The offsets below hold only for this exact text, so its length is pinned first.
    ASSERT_EQ(object.size(), 56u);
    // The object text is passed in directly; the document only serves as the object the stream
    // methods are called on.
    auto doc = PDFEditor::FromBytes(TestPdf::Simple());
    int position = 1;
    std::vector<std::string> tokens;
    for (int i = 0; i < 5; ++i) tokens.push_back(PDFEditor::NextToken(position, object, true));
    EXPECT_EQ(tokens, (std::vector<std::string>{"4", "0", "obj", "<< /Length 5 >>", "stream"}));
    EXPECT_EQ(position, 31);
    int skip = position;
    // SkipStream steps over the line end after "stream" and then /Length bytes: 31 + 2 + 5 = 38,
    // just past "HELLO".
    doc->SkipStream(object, skip);
    EXPECT_EQ(skip, 38);
    EXPECT_EQ(PDFEditor::NextToken(skip, object, true), "endstream");
    EXPECT_EQ(PDFEditor::NextToken(skip, object, true), "endobj");
    int get = position;
    // GetStream returns the same /Length bytes, and moves the position to 38 only when its last
    // argument is true.
    EXPECT_EQ(doc->GetStream(object, get, false), "HELLO");
    EXPECT_EQ(get, 31);
    EXPECT_EQ(doc->GetStream(object, get, true), "HELLO");
    EXPECT_EQ(get, 38);

    // With /Length 0 both methods leave the position at 31, before the line end, so the next token
    // read is the data "HELLO" itself.
    std::string zero = object;
    // "/Length 5" is nine bytes and is replaced in place, so every offset stays the same.
    zero.replace(zero.find("/Length 5"), 9, "/Length 0");
    int same = 31;
    doc->SkipStream(zero, same);
    EXPECT_EQ(same, 31);
    EXPECT_EQ(doc->GetStream(zero, same, true), "");
    EXPECT_EQ(same, 31);
    EXPECT_EQ(PDFEditor::NextToken(same, zero, true), "HELLO");
}

}  // namespace
}  // namespace quillark
