// Replacing and adding objects, and splicing dictionary text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/TestPdf.h"
#include "framework/files/BinaryStream.h"
#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

using test::TestPdf;

// Builds a small document whose object numbers run from 1 to 10: a catalog at 1, a pages node at 2
// with one kid page at 3, and objects 4 to 10 that each hold just their own number. The tests
// below rely on that range.
std::unique_ptr<PDFEditor> TenObjects() {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    for (int n = 4; n <= 10; ++n) pdf.Object(n, std::to_string(n));
    pdf.Section("/Root 1 0 R");
    return PDFEditor::FromBytes(pdf.Bytes());
}

TEST(Edit, UpdateObject) {
    auto doc = TenObjects();
    ASSERT_TRUE(doc->fileOK);
    // Numbers outside 1..10 are refused: 0 lies below it and 11 lies past the last object. Neither
    // refused call leaves an entry in updatedObjs.
    EXPECT_FALSE(doc->UpdateObject(0, "x"));
    EXPECT_FALSE(doc->UpdateObject(11, "x"));
    EXPECT_TRUE(doc->updatedObjs.empty());
    // The stored text gains a trailing CR unless it already ends in one, so an empty replacement
    // reads back as "\r".
    EXPECT_TRUE(doc->UpdateObject(4, ""));
    EXPECT_EQ(doc->GetObject(4), "\r");
    EXPECT_TRUE(doc->updateFlag[4]);
    const std::string fetched = doc->GetObject(10);  // followed by the table: ends in CR LF
    ASSERT_EQ(fetched.substr(fetched.size() - 2), "\r\n");
    // Storing a fetched object as its own replacement still adds a CR, because the fetched text
    // ends in LF. So the text read back is the original followed by "\r\n\r".
    EXPECT_TRUE(doc->UpdateObject(10, fetched));
    EXPECT_EQ(doc->GetObject(10), fetched + "\r");
    // This text already ends in CR, so it is kept byte for byte and replaces the earlier edit of
    // 3.
    EXPECT_TRUE(doc->UpdateObject(3, "3 0 obj 1 endobj\r"));
    EXPECT_EQ(doc->GetObject(3), "3 0 obj 1 endobj\r");  // a later call replaces the earlier text
}

// A stream whose length is given by reference is read as that length object now stands: an
// edit of it after a read counts for the next read and for the writer.
TEST(Edit, EditedLengthObjectCountsForTheStreamReadBefore) {
    // The stream's data holds the word "endobj", and its /Length comes from object 4, which first
    // says 2. A read that trusts that length stops at the data's "endobj", as the check below
    // shows.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(3, "<< /Length 4 0 R >>\nstream\nab endobj cd\nendstream");
    pdf.Object(4, "2");
    pdf.Object(5, "<< /Producer (x) >>");
    pdf.Section("/Root 1 0 R");
    // 12 is exactly the length of "ab endobj cd", so after this edit the stream is read through
    // its real "endstream".
    const std::string edit = "4 0 obj 12 endobj";
    // This document takes the length edit before any read of object 3. Its read and its written
    // bytes are the reference for the second document below.
    auto fresh = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(fresh->UpdateObject(4, edit));
    const std::string whole = fresh->GetObject(3);
    EXPECT_EQ(whole, "3 0 obj\n<< /Length 4 0 R >>\nstream\nab endobj cd\nendstream\nendobj\n");

    // This document reads object 3 first, then changes object 4. Its later read and its output
    // must not keep the short read.
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    EXPECT_EQ(doc->GetObject(3), "3 0 obj\n<< /Length 4 0 R >>\nstream\nab endobj\r\n");  // the data's "endobj" ends it
    EXPECT_EQ(doc->GetObject(5), "5 0 obj\n<< /Producer (x) >>\nendobj\r\n");
    ASSERT_TRUE(doc->UpdateObject(4, edit));
    EXPECT_EQ(doc->GetObject(3), whole);
    // Both documents are written to memory and compared byte for byte. Any stale stream extent in
    // the second one would show up as a difference.
    auto out = fw::BinaryStream::InMemory();
    ASSERT_TRUE(doc->WritePDFTo(*out, nullptr));
    auto expected = fw::BinaryStream::InMemory();
    ASSERT_TRUE(fresh->WritePDFTo(*expected, nullptr));
    EXPECT_EQ(out->Bytes(), expected->Bytes());
}

// Added objects take the next numbers after objectCount, here 11 and 12. Each is wrapped as "N 0
// obj\r" + body + "endobj\r", where the body gets the same trailing-CR rule as UpdateObject.
// xrefoffset grows to 13 slots (0..12), and new objects hold offset 0 since they are not in the
// file.
TEST(Edit, AddObject) {
    auto doc = TenObjects();
    EXPECT_EQ(doc->AddObject("<< /A 1 >>"), 11);
    EXPECT_EQ(doc->AddObject(""), 12);
    EXPECT_EQ(doc->objectCount, 12);
    EXPECT_EQ(doc->GetObject(11), "11 0 obj\r<< /A 1 >>\rendobj\r");
    EXPECT_EQ(doc->GetObject(12), "12 0 obj\r\rendobj\r");
    EXPECT_EQ(doc->xrefoffset.size(), 13u);
    EXPECT_EQ(doc->xrefoffset[12], 0);
    EXPECT_TRUE(doc->updateFlag[11] && doc->updateFlag[12]);
    EXPECT_EQ(doc->AddObject("x\r"), 13);
    EXPECT_EQ(doc->GetObject(13), "13 0 obj\rx\rendobj\r");
    // An added object can be replaced like a read one, and the replacement takes the whole object
    // text.
    EXPECT_TRUE(doc->UpdateObject(12, "12 0 obj [11 0 R] endobj"));
    EXPECT_EQ(doc->GetObject(12), "12 0 obj [11 0 R] endobj\r");
}

// One row of the SetDictValue table: the input text, the key, the value and the expected text.
struct SpliceCase {
    const char* name;
    // Names the case in test output instead of dumping its bytes.
    friend void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    std::string key;
    std::string value;
    std::string result;  // "" when the edit returns false and leaves the text
};

class SetDictValueTable : public testing::TestWithParam<SpliceCase> {};

// The return value must be true exactly when a result is expected. On false the text must be left
// untouched.
TEST_P(SetDictValueTable, Splices) {
    const SpliceCase& c = GetParam();
    std::string text = c.text;
    const bool changed = PDFEditor::SetDictValue(text, c.key, c.value);
    EXPECT_EQ(changed, !c.result.empty());
    EXPECT_EQ(text, c.result.empty() ? c.text : c.result);
}

// In these cases a replaced value's old bytes give way to blanks, so about two spaces remain after
// it. When a key appears several times, only the last occurrence survives, and the earlier ones
// are blanked. An escaped spelling such as /Ti#74le counts as the key but keeps its own spelling.
// A missing key is inserted before the dictionary's own closing ">>", with a blank on each side.
INSTANTIATE_TEST_SUITE_P(
    Edit, SetDictValueTable,
    testing::Values(
        SpliceCase{"ReplaceLeavesTwoBlanks", "<< /Type /Catalog /PageMode /UseNone /Pages 2 0 R >>", "/PageMode",
                   "/UseOutlines", "<< /Type /Catalog /PageMode /UseOutlines  /Pages 2 0 R >>"},
        SpliceCase{"ReplaceBeforeDelimiter", "<< /PageMode/UseNone/Pages 2 0 R >>", "/PageMode", "/UseOutlines",
                   "<< /PageMode /UseOutlines /Pages 2 0 R >>"},
        SpliceCase{"KeyHeldTwiceIsHeldOnce", "<< /A 1 /A 2 >>", "/A", "9", "<<  /A 9  >>"},
        SpliceCase{"KeyHeldThriceAmongOthers", "<< /A 1 /B 2 /A [3] /C 4 /A (x) >>", "/A", "9",
                   "<<  /B 2  /C 4 /A 9  >>"},
        SpliceCase{"KeyHeldTwiceOnceEscaped", "<< /Ti#74le (a) /Title (b) >>", "/Title", "(N)", "<<  /Title (N)  >>"},
        SpliceCase{"NestedAndStringOccurrencesStay", "<< /A 1 /D << /A 2 >> /S (/A 3) /A 4 >>", "/A", "9",
                   "<<  /D << /A 2 >> /S (/A 3) /A 9  >>"},
        SpliceCase{"OwnKeyNotTheNestedOne", "<< /D << /S 1 >> /S 2 >>", "/S", "/X", "<< /D << /S 1 >> /S /X  >>"},
        SpliceCase{"OwnKeyNotInAString", "<< /Subject (how to set /Title here) /Title (Real) /Author (A) >>", "/Title",
                   "(New)", "<< /Subject (how to set /Title here) /Title (New)  /Author (A) >>"},
        SpliceCase{"OnlyNestedIsAbsent", "<< /Meta << /Title (inner) >> >>", "/Title", "(New)",
                   "<< /Meta << /Title (inner) >>  /Title (New) >>"},
        SpliceCase{"EscapedNameIsTheKey", "<< /Ti#74le (Old) /A 1 >>", "/Title", "(New)", "<< /Ti#74le (New)  /A 1 >>"},
        SpliceCase{"NestedValueWithClosersInStrings", "<< /M << /T (a >> b) >> /A 1 >>", "/M", "2", "<< /M 2  /A 1 >>"},
        SpliceCase{"ReferenceWhole", "<< /Info 5 0 R /Root 1 0 R >>", "/Info", "7 0 R", "<< /Info 7 0 R  /Root 1 0 R >>"},
        SpliceCase{"DictionaryWhole", "<< /AA << /O 1 >> /B 2 >>", "/AA", "<< >>", "<< /AA << >>  /B 2 >>"},
        SpliceCase{"ArrayWhole", "<< /Box [0 0 1 1] /B 2 >>", "/Box", "[1 2 3 4]", "<< /Box [1 2 3 4]  /B 2 >>"},
        SpliceCase{"KeyWithoutValueKeepsCloser", "<< /A >>", "/A", "1", "<< /A 1  >>"},
        SpliceCase{"InsertBeforeClose", "<< /Type /Page >>", "/Rotate", "90", "<< /Type /Page  /Rotate 90 >>"},
        SpliceCase{"InsertPastNested",
                   "1 0 obj << /R << /Font << /F1 << /T /Font >> >> >> /X << /A 1 >> >> endobj",
                   "/Rotate", "90",
                   "1 0 obj << /R << /Font << /F1 << /T /Font >> >> >> /X << /A 1 >>  /Rotate 90 >> endobj"},
        SpliceCase{"InsertSkipsBracketsInStrings", "<< /T (a >> b) /H <41>>>", "/K", "1",
                   "<< /T (a >> b) /H <41> /K 1 >>"},
        SpliceCase{"CommentRunningToTheEnd", "<< /A %c", "/A", "1", "<< /A 1 "},
        SpliceCase{"NoDictionary", "[1 2 3]", "/K", "1", ""},
        SpliceCase{"UnclosedDictionary", "<< /A << /B 1 >>", "/K", "1", ""}),
    [](const testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// squeeze drops leading spaces and folds each run of spaces into one. Setting a value twice
// therefore differs from setting it once only in the blanks each replacement leaves.
TEST(Edit, SettingTwiceEqualsSettingOnceApartFromBlanks) {
    auto squeeze = [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
        return out;
    };
    for (const char* start : {"<< /A 1 /B 2 >>", "<< /B 2 >>"}) {
        std::string twice = start, once = start;
        PDFEditor::SetDictValue(twice, "/A", "[1 2]");
        PDFEditor::SetDictValue(twice, "/A", "(x)");
        PDFEditor::SetDictValue(once, "/A", "(x)");
        EXPECT_EQ(squeeze(twice), squeeze(once)) << start;
    }
}

// A key held a hundred thousand times in a dictionary far larger than the lookups remember: set
// and deleted in one walk each, not one walk per entry.
TEST(Edit, KeyHeldManyTimesInALargeDictionary) {
    // Each entry pair is "/A k /Bk 1". The /B keys never start with "/A", so find equal to rfind
    // below means exactly one "/A" is left.
    std::string entries;
    for (int k = 0; k < 100000; ++k) entries += "/A " + std::to_string(k) + " /B" + std::to_string(k) + " 1 ";
    std::string set = "<< " + entries + ">>";
    ASSERT_TRUE(PDFEditor::SetDictValue(set, "/A", "(new)"));
    EXPECT_EQ(set.find("/A"), set.rfind("/A"));
    // The first "/A 0" gives way to blanks, which is why the text now begins "<<  /B0 ".
    EXPECT_EQ(set.substr(0, 8), "<<  /B0 ");
    EXPECT_NE(set.find("/A (new)  /B99999 1 >>"), std::string::npos);
    EXPECT_NE(set.find("/B99999 1"), std::string::npos);
    std::string deleted = "<< " + entries + ">>";
    ASSERT_TRUE(PDFEditor::DeleteDictKey(deleted, "/A"));
    EXPECT_EQ(deleted.find("/A"), std::string::npos);
    EXPECT_NE(deleted.find("/B99999 1"), std::string::npos);
}

// A deleted entry's key and value are removed, and the blanks around them stay. For example, "/Dur
// 5 " out of "/Page /Dur 5 /Trans" leaves two spaces between /Page and /Trans.
TEST(Edit, DeleteAndUpdateKey) {
    std::string trans = "<< /Type /Page /Dur 5 /Trans 7 0 R /Rotate 0 >>";
    EXPECT_TRUE(PDFEditor::DeleteDictKey(trans, "/Dur"));
    EXPECT_EQ(trans, "<< /Type /Page  /Trans 7 0 R /Rotate 0 >>");
    EXPECT_TRUE(PDFEditor::DeleteDictKey(trans, "/Trans"));
    EXPECT_EQ(trans, "<< /Type /Page   /Rotate 0 >>");
    std::string nested = "<< /Trans << /S /Wipe /D 1 >> /X 1 >>";
    // A dictionary value is removed whole, including its nested ">>".
    EXPECT_TRUE(PDFEditor::DeleteDictKey(nested, "/Trans"));
    EXPECT_EQ(nested, "<<  /X 1 >>");
    EXPECT_FALSE(PDFEditor::DeleteDictKey(nested, "/Dur"));
    EXPECT_EQ(nested, "<<  /X 1 >>");

    std::string box = "<< /ArtBox [0 0 1 1] /Rotate 0 >>";
    // UpdateDictKeyValue replaces both the key and its value in place. When the old key is absent
    // it returns false and changes nothing.
    EXPECT_TRUE(PDFEditor::UpdateDictKeyValue(box, "/ArtBox", "/TrimBox", "[0 0 2 2]"));
    EXPECT_EQ(box, "<<  /TrimBox [0 0 2 2]  /Rotate 0 >>");
    EXPECT_FALSE(PDFEditor::UpdateDictKeyValue(box, "/BleedBox", "/CropBox", "[1]"));
    EXPECT_EQ(box, "<<  /TrimBox [0 0 2 2]  /Rotate 0 >>");

    // A key held more than once is held by none after it is deleted.
    std::string twice = "<< /A 1 /B 2 /A#20 3 /#41 4 >>";
    EXPECT_TRUE(PDFEditor::DeleteDictKey(twice, "/A"));
    // /#41 is /A escaped and is removed. /A#20 names "A " with a space, which is a different key,
    // so it stays.
    EXPECT_EQ(twice, "<<  /B 2 /A#20 3  >>");

    // Only the dictionary's own keys are deleted or replaced.
    std::string info = "<< /Subject (a /Dur b) /M << /Dur 1 >> /Dur 5 >>";
    EXPECT_TRUE(PDFEditor::DeleteDictKey(info, "/Dur"));
    EXPECT_EQ(info, "<< /Subject (a /Dur b) /M << /Dur 1 >>  >>");
    EXPECT_FALSE(PDFEditor::DeleteDictKey(info, "/Dur"));
    std::string page = "<< /Group << /ArtBox 1 >> /Ar#74Box [0 0 1 1] >>";
    // /Ar#74Box matches /ArtBox and is renamed. The /ArtBox inside the nested /Group dictionary
    // stays.
    EXPECT_TRUE(PDFEditor::UpdateDictKeyValue(page, "/ArtBox", "/TrimBox", "[0 0 2 2]"));
    EXPECT_EQ(page, "<< /Group << /ArtBox 1 >>  /TrimBox [0 0 2 2]  >>");
}

}  // namespace
}  // namespace quillark

namespace quillark {
namespace {

// A document that failed to open still numbers added objects from 1 and accepts updates. It
// returns no text for any object and refuses to write.
TEST(Edit, DocumentThatDidNotOpenStillTakesEdits) {
    auto doc = PDFEditor::FromBytes("not a PDF");
    ASSERT_FALSE(doc->fileOK);
    EXPECT_EQ(doc->AddObject("1"), 1);
    EXPECT_TRUE(doc->UpdateObject(1, "1 0 obj 2 endobj"));
    EXPECT_EQ(doc->GetObject(1), "");  // not open: nothing is read
    EXPECT_FALSE(doc->WritePDF(nullptr, nullptr));
}

}  // namespace
}  // namespace quillark
