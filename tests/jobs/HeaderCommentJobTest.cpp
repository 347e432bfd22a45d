// Whole jobs on documents whose objects' headers hold comments ("3 %c<LF>0 obj"), as qpdf,
// pdfinfo and mutool read them: every page gets its edits, objects of other generations keep
// theirs in the table, and the output passes qpdf's check.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class HeaderCommentJobTest : public JobTest {};

TEST_F(HeaderCommentJobTest, EveryPageOfADocumentWithCommentedHeadersIsEdited) {
    const struct Case {
        const char* name;
        const char* first;   // between the number and the generation
        const char* second;  // between the generation and "obj"
    } cases[] = {
        {"between the numbers", " %c\n", " "},
        {"before obj", " ", " %c\n"},
        {"in both gaps, CR and CR LF", " %c\r", " %d\r\n"},
        {"holding a key and the keywords", " % << /Type /Catalog >> obj stream\n", "\n% endobj 9 0 R\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = [&c](int n, int g) {
            return std::to_string(n) + c.first + std::to_string(g) + c.second + "obj";
        };
        TestPdf pdf;
        pdf.ObjectWithHeader(1, 0, header(1, 0), "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.ObjectWithHeader(2, 0, header(2, 0), "<< /Type /Pages /Kids [3 0 R 4 2 R] /Count 2 >>");
        pdf.ObjectWithHeader(3, 0, header(3, 0), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.ObjectWithHeader(4, 2, header(4, 2), "<< /Type /Page /Parent 2 0 R /MediaBox 5 1 R >>");
        pdf.ObjectWithHeader(5, 1, header(5, 1), "[0 0 300 400]");
        pdf.ObjectWithHeader(6, 0, header(6, 0), "<< /Length 7 >> %c\nstream\nendobj\n\nendstream");
        pdf.ObjectWithHeader(7, 0, header(7, 0), "<< /Title (Before) /Keywords (kept) >>");
        pdf.Section("/Root 1 0 R /Info 7 0 R");
        NewWindowIntoEmptyOutput();
        window->Set("pagerot", "90");
        window->Set("cbox", "0 0 100 100");
        window->SetInfo(0, "$P pages");
        window->AddBookmark(1, true, "Second", "2", "");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        EXPECT_EQ(Log(), "");
        ASSERT_EQ(Listing("out"), "a.pdf");
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        const std::string info = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +2 pages\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Keywords: +kept\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
        for (const char* page : {"3", "4,2"}) {
            const std::string shown = RunCommand("qpdf --show-object=" + std::string(page) + " " + Quoted(out)).out;
            EXPECT_NE(shown.find("/Rotate 90"), std::string::npos) << page << ": " << shown;
            EXPECT_NE(shown.find("/CropBox [ 0 0 100 100 ]"), std::string::npos) << page << ": " << shown;
        }
        // The edited page of generation 2 and the copied box of generation 1 keep theirs in the
        // table, as their headers and the references say.
        const std::string table = RunCommand("qpdf --show-xref " + Quoted(out)).out;
        EXPECT_NE(table.find("4/2: uncompressed"), std::string::npos) << table;
        EXPECT_NE(table.find("5/1: uncompressed"), std::string::npos) << table;
        EXPECT_EQ(RunCommand("mutool show " + Quoted(out) + " 6").status, 0);
        const std::string outlines = std::regex_replace(QpdfJson(out, "outlines"), std::regex("\\s+"), "");
        EXPECT_NE(outlines.find("\"destpageposfrom1\":2"), std::string::npos) << outlines;
    }
}

}  // namespace
}  // namespace quillark::test
