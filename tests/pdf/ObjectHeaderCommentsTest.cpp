// Documents whose objects' headers hold comments where white space may stand ("3 %c<LF>0 obj")
// open and read as without them.
#include <gtest/gtest.h>

#include <string>

#include "pdf/PDFEditor.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFOpenFailure.h"
#include "support/TestPdf.h"

namespace quillark {
namespace {

// Header shapes with comments; each reader of a header meets every comment of the token table
// in PDFTokenRulesTest.
const struct HeaderCase {
    const char* name;
    std::string (*header)(int number, int generation);
} kHeaders[] = {
    {"no comment", [](int n, int g) { return std::to_string(n) + " " + std::to_string(g) + " obj"; }},
    {"between the numbers", [](int n, int g) { return std::to_string(n) + " %c\n" + std::to_string(g) + " obj"; }},
    {"before obj", [](int n, int g) { return std::to_string(n) + " " + std::to_string(g) + " %c\robj"; }},
    {"holding a header's words", [](int n, int g) {
         return std::to_string(n) + "% 1 0 obj << /Type /XRef >>\r\n" + std::to_string(g) + "%endobj\nobj";
     }},
};

// Whole documents whose every object's header holds comments: opened, their pages listed and
// their objects read as in the same document without them; a cross-reference stream so headed is
// named for what it is.
TEST(ObjectHeaderComments, DocumentsWithCommentedHeadersOpen) {
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.name);
        test::TestPdf pdf;
        pdf.ObjectWithHeader(1, 0, c.header(1, 0), "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.ObjectWithHeader(2, 0, c.header(2, 0), "<< /Type /Pages /Kids 5 0 R /Count 2 >>");
        pdf.ObjectWithHeader(3, 0, c.header(3, 0), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.ObjectWithHeader(4, 2, c.header(4, 2), "<< /Type /Page /Parent 2 0 R /MediaBox 6 0 R >>");
        pdf.ObjectWithHeader(5, 0, c.header(5, 0), "[3 0 R 4 2 R]");
        pdf.ObjectWithHeader(6, 0, c.header(6, 0), "[0 0 10 20]");
        pdf.Section("/Root 1 0 R");
        const auto doc = PDFEditor::FromBytes(pdf.Bytes());
        ASSERT_TRUE(doc->fileOK) << DescribeOpenFailure(doc->openFailure);
        EXPECT_EQ(doc->GetPageCount(), 2);
        EXPECT_EQ(doc->GetDerefDictValue(doc->GetObject(4), "/MediaBox"), "[0 0 10 20]");
        EXPECT_EQ(PDFObjectScanner::HeaderGeneration(doc->GetObject(4), 4), 2);

        test::TestPdf stream;
        stream.ObjectWithHeader(1, 0, c.header(1, 0), "<< /Type /Catalog /Pages 2 0 R >>");
        stream.ObjectWithHeader(2, 0, c.header(2, 0), "<< /Type /Pages /Kids [] /Count 0 >>");
        const auto xs = stream.ObjectWithHeader(3, 0, c.header(3, 0),
                                                "<< /Type /XRef /Size 4 /W [1 2 1] /Root 1 0 R /Length 0 >>\nstream\n\nendstream");
        stream.Raw("startxref\n" + std::to_string(xs) + "\n%%EOF\n");
        EXPECT_EQ(PDFEditor::FromBytes(stream.Bytes())->openFailure, PDFOpenFailure::CrossReferenceStream);
    }
}

}  // namespace
}  // namespace quillark
