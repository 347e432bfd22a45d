// The page-label number tree and the outline objects, byte for byte, with the ranges and rows
// that are refused, sorted or normalised.
#include <gtest/gtest.h>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class LabelsAndOutlinesTest : public JobTest {
protected:
    // Opens the given bytes as a job and runs only ProcessViewerSettings, the step that writes the
    // catalog. The default input has three pages. A failed step is recorded by EXPECT_TRUE rather
    // than aborting, so the caller still gets the job back and can read objects from its editor.
    fw::Ref<PDFProcessor> RunCatalogStep(const std::string& bytes = TestPdf::Simple(3)) {
        auto job = OpenedJob(bytes);
        EXPECT_TRUE(job->ProcessViewerSettings());
        return job;
    }
    // Builds a one-page document whose trailer names object 4 as its /Encrypt dictionary, with an
    // /ID beside it. The test below expects the object count to stay at 4 after the catalog step,
    // which shows that nothing was appended.
    static std::string Encrypted() {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>");
        pdf.Section("/Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<01><01>]");
        return pdf.Bytes();
    }
};

TEST_F(LabelsAndOutlinesTest, PageLabelsAreOneNumberTreeInAscendingOrder) {
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> rows;
        const char* value;  // "" when the catalog keeps its own
        const char* log;
    } cases[] = {
        {"three styles",
         {{"0", "roman (iv)", "", "1"}, {"4", "Decimal (123)", "A-", "1"}, {"10", "None", "Appendix", "1"}},
         " << /Nums [ 0 << /S /r >> \r4 << /S /D /P (A-) >> \r10 << /P (Appendix) >> \r ] >> ", ""},
        {"keys sorted, start kept as typed",
         {{"5", "LETTERS (AA)", "", "05"}, {"0", "ROMAN (III)", "", "1"}, {"2", "letters (ab)", "(x)\\", "3"}},
         " << /Nums [ 0 << /S /R >> \r2 << /S /a /P (\\(x\\)\\\\) /St 3 >> \r5 << /S /A /St 05 >> \r ] >> ", ""},
        {"placeholder index, bad start, repeated index",
         {{"???", "Decimal (123)", "", "1"}, {"0", "Decimal (123)", "", "2x"}, {"0", "None", "", "1"}},
         " << /Nums [ 0 << /S /D >> \r ] >> ",
         "a.pdf: page label index \"???\" is not a page index; that range was not written.\n"
         "a.pdf: page label start \"2x\" is not a whole number; that range starts at 1.\n"
         "a.pdf: two page label ranges start at index 0; the later one was not written.\n"},
        {"only bad rows leave the document's labels", {{"-1", "Decimal (123)", "", "1"}}, "",
         "a.pdf: page label index \"-1\" is not a page index; that range was not written.\n"},
        // Eleven pages: index 10 is the last.
        {"ranges past the last page", {{"11", "None", "X", "1"}, {"10", "Decimal (123)", "", "1"}, {"0400", "None", "", "1"}},
         " << /Nums [ 10 << /S /D >> \r ] >> ",
         "a.pdf: page label index \"11\" is past the last page; that range was not written.\n"
         "a.pdf: page label index \"0400\" is past the last page; that range was not written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that Log() holds only this case's lines.
        scratch.WriteFile("log.txt", "");
        // A fresh window per case, so that label rows from the previous case are not carried into
        // this one.
        window = fw::Window::Create<JobWindow>();
        for (const auto& row : c.rows) window->AddLabel(row[0], row[1], row[2], row[3]);
        // Eleven pages make index 10 the last valid range start and index 11 the first that is
        // refused.
        auto job = RunCatalogStep(TestPdf::Simple(11));
        const std::string catalog = job->lmfo->GetObject(1);
        // An empty expected value means the catalog must hold no /PageLabels entry at all.
        // Otherwise the written tree must follow "/PageLabels " exactly.
        if (c.value[0] == '\0') EXPECT_EQ(catalog.find("/PageLabels"), std::string::npos);
        else EXPECT_NE(catalog.find(std::string("/PageLabels ") + c.value), std::string::npos) << catalog;
        EXPECT_EQ(Log(), c.log);
    }
}

// The prefix "$f-" is evaluated per job: on a.pdf it becomes "a-". An encrypted input keeps the
// range but drops the prefix, and writes no outline. Each skipped setting gets its own log line.
TEST_F(LabelsAndOutlinesTest, PrefixesAreEvaluatedPerJobAndSkippedInEncryptedDocuments) {
    window->AddLabel("0", "Decimal (123)", "$f-", "1");
    auto job = RunCatalogStep();
    EXPECT_NE(job->lmfo->GetObject(1).find("0 << /S /D /P (a-) >> \r"), std::string::npos);

    // Clears the earlier row so the encrypted run sees only the new label.
    window->Labels().DeleteAllRows();
    window->AddLabel("0", "Decimal (123)", "Secret-", "1");
    // Added only to show that bookmarks are skipped for encrypted input too.
    window->AddBookmark(1, true, "Secret", "1", "");
    auto encrypted = RunCatalogStep(Encrypted());
    const std::string catalog = encrypted->lmfo->GetObject(1);
    EXPECT_NE(catalog.find("0 << /S /D >> \r"), std::string::npos) << catalog;
    // No outline: its items would lack their required titles. The document keeps its own.
    EXPECT_EQ(PDFEditor::GetDictValue(catalog, "/Outlines"), "");
    // Still four objects, so no outline root or items were added.
    EXPECT_EQ(encrypted->lmfo->GetObjectCount(), 4);
    EXPECT_EQ(Log(), "a.pdf: file encrypted; can't write page label prefixes\n"
                     "a.pdf: file encrypted; can't write bookmarks\n");
}

// Objects 1 to 5 are the catalog, the page tree and three pages. The root is object 6, and the
// rows become objects 7, 8 and 9 in list order. A page number maps onto the page objects: page 1
// becomes 3 0 R and page 3 becomes 5 0 R. The Y "700" is written as the top, while "null" and ""
// are both written as null. Part A is closed, so it gets /Count -1, and the root counts only its
// two visible items.
TEST_F(LabelsAndOutlinesTest, OutlineObjectsLinkParentsSiblingsAndChildren) {
    window->AddBookmark(1, true, "Intro", "1", "");
    window->AddBookmark(1, false, "Part A", "3", "700");
    window->AddBookmark(2, true, "A.1", "2", "null");
    auto job = RunCatalogStep(TestPdf::Simple(3));
    PDFEditor& doc = *job->lmfo;
    // Objects 1 to 5 are the document's; the root is the next number.
    EXPECT_EQ(PDFEditor::GetDictValue(doc.GetObject(1), "/Outlines"), "6");
    // Compared byte for byte, including the double space before /Count.
    EXPECT_EQ(doc.GetObject(6), "6 0 obj << /Type /Outlines /First 7 0 R /Last 8 0 R  /Count 2 >> endobj\r");
    EXPECT_EQ(doc.GetObject(7), "7 0 obj\r<< /Title (Intro) /Parent 6 0 R \r/Next 8 0 R \r"
                                "/Dest [3 0 R /XYZ null null null ] >>\rendobj\r");
    EXPECT_EQ(doc.GetObject(8), "8 0 obj\r<< /Title (Part A) /Parent 6 0 R \r/Prev 7 0 R \r/First 9 0 R \r"
                                "/Last 9 0 R \r/Count -1\r/Dest [5 0 R /XYZ null 700 null ] >>\rendobj\r");
    EXPECT_EQ(doc.GetObject(9), "9 0 obj\r<< /Title (A.1) /Parent 8 0 R \r/Dest [4 0 R /XYZ null null null ] >>\rendobj\r");
    // The hidden columns keep the links for the window.
    EXPECT_EQ(window->Bookmarks().Cell(1, 24), "9");
    EXPECT_EQ(window->Bookmarks().Cell(2, 27), "8");
    EXPECT_EQ(Log(), "");
}

// The one-page document puts the root at 4 and rows A to B at 5 to 11. A is open, so its count is
// A.1 plus A.2 plus A.2.a, giving 3. A.1 is closed over two children, giving -2. The root counts A
// and B plus A's 3, giving 5.
TEST_F(LabelsAndOutlinesTest, CountsFollowOpenRowsThroughSeveralLevelsAndTheLinksStayInTheList) {
    const struct {
        int level;
        bool open;
        const char* title;
        // The hidden columns 21 to 27 afterwards: unused, prev, next, first, last, count, parent.
        std::vector<const char*> links;
    } rows[] = {
        {1, true, "A", {"", "", "11", "6", "9", "3", "4"}},
        {2, false, "A.1", {"", "", "9", "7", "8", "2", "5"}},
        {3, true, "A.1.a", {"", "", "8", "", "", "", "6"}},
        {3, true, "A.1.b", {"", "7", "", "", "", "", "6"}},
        {2, true, "A.2", {"", "6", "", "10", "10", "1", "5"}},
        {3, true, "A.2.a", {"", "", "", "", "", "", "9"}},
        {1, true, "B", {"", "5", "", "", "", "", "4"}},
    };
    fw::Listbox& list = window->Bookmarks();
    for (const auto& row : rows) window->AddBookmark(row.level, row.open, row.title, "1", "");
    // Plants stale values: the unused column 21 and B's next link (B is the last row) must both
    // end up empty.
    list.SetCell(0, 21, "stale");
    list.SetCell(6, 23, "99");
    auto job = RunCatalogStep(TestPdf::Simple(1));
    PDFEditor& doc = *job->lmfo;
    // A closed row hides its children from the counts above it, not its own count.
    EXPECT_EQ(doc.GetObject(4), "4 0 obj << /Type /Outlines /First 5 0 R /Last 11 0 R  /Count 5 >> endobj\r");
    EXPECT_NE(doc.GetObject(5).find("/Next 11 0 R \r/First 6 0 R \r/Last 9 0 R \r/Count 3\r"), std::string::npos);
    EXPECT_NE(doc.GetObject(6).find("/Parent 5 0 R \r/Next 9 0 R \r/First 7 0 R \r/Last 8 0 R \r/Count -2\r"),
              std::string::npos);
    EXPECT_NE(doc.GetObject(10).find("(A.2.a) /Parent 9 0 R \r/Dest"), std::string::npos);
    // Checks all seven hidden link columns of every row against the table above.
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(rows[r].title);
        for (int c = 0; c < 7; ++c) EXPECT_EQ(list.Cell(r, 21 + c), rows[r].links[static_cast<std::size_t>(c)]) << c;
    }

    // Another file with the same numbers leaves the list as it is.
    const std::uint64_t revision = list.TextRevision();
    RunCatalogStep(TestPdf::Simple(1));
    EXPECT_EQ(list.TextRevision(), revision);
}

TEST_F(LabelsAndOutlinesTest, EveryBookmarkRowIsLinkedWhateverItsLevel) {
    // Levels a hand-edited workflow may hold: row 0 deeper than 1, a jump of three, a 0.
    window->AddBookmark(3, true, "A", "1", "");
    window->AddBookmark(1, true, "B", "1", "");
    window->AddBookmark(4, false, "B.1", "1", "");
    window->AddBookmark(0, true, "C", "1", "bad y");
    auto job = RunCatalogStep(TestPdf::Simple(1));
    PDFEditor& doc = *job->lmfo;
    EXPECT_EQ(doc.GetObject(4), "4 0 obj << /Type /Outlines /First 5 0 R /Last 8 0 R  /Count 4 >> endobj\r");
    EXPECT_NE(doc.GetObject(6).find("/First 7 0 R \r/Last 7 0 R \r/Count 1\r"), std::string::npos);
    EXPECT_NE(doc.GetObject(7).find("/Parent 6 0 R"), std::string::npos);
    EXPECT_NE(doc.GetObject(8).find("/Prev 6 0 R \r/Dest [3 0 R /XYZ null null null ] >>"), std::string::npos);
    // The list itself keeps its levels.
    EXPECT_EQ(window->Bookmarks().Cell(0, 0), "3");
    EXPECT_EQ(Log(), "a.pdf: bookmark \"C\": Y \"bad y\" is not a number; written as null.\n");
}

}  // namespace
}  // namespace quillark::test
