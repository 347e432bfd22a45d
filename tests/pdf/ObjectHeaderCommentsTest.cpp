// One table of object headers with comments where white space may stand ("3 %c<LF>0 obj"), run
// through every reader of the engine that reads an object's header or the "stream" keyword after
// its dictionary: each must read the header's number and generation and find the value after it
// as in the header without comments, and take nothing inside a comment for a token.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFOpenFailure.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFReadBack.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWriter.h"
#include "support/TestPdf.h"

namespace quillark {
namespace {

using namespace std::string_literals;

// A comment that holds what readers look for: the header's keyword, a dictionary and its key, a
// reference, the keywords that end a dictionary's object.
const std::string kTricky = "% obj << /K 2 >> 8 0 R stream endobj";

struct HeaderCase {
    const char* name;
    std::string (*header)(int number, int generation);
};

std::string Words(int number, int generation, const std::string& first, const std::string& second) {
    return std::to_string(number) + first + std::to_string(generation) + second + "obj";
}

const HeaderCase kHeaders[] = {
    {"no comment", [](int n, int g) { return Words(n, g, " ", " "); }},
    {"between the numbers, LF", [](int n, int g) { return Words(n, g, " %c\n", " "); }},
    {"before obj, CR", [](int n, int g) { return Words(n, g, " ", " %c\r"); }},
    {"in both gaps, CR LF and LF", [](int n, int g) { return Words(n, g, " %c\r\n", " %d\n"); }},
    {"straight after the digits", [](int n, int g) { return Words(n, g, "%c\n", "%d\r"); }},
    {"holding keywords, a key and a reference", [](int n, int g) { return Words(n, g, " " + kTricky + "\n", "\n" + kTricky + "\r"); }},
    {"longer than a few words", [](int n, int g) { return Words(n, g, " %" + std::string(300, 'x') + "\n", " "); }},
    {"after obj", [](int n, int g) { return Words(n, g, " ", " ") + "%c\n"; }},
};

// Object `n` of generation `g` with the header of `c`, a dictionary holding /K and a reference to
// 9, and a line end after "endobj".
std::string DictionaryObject(const HeaderCase& c, int n, int g) {
    return c.header(n, g) + "\n<< /K 1 /R 9 0 R >>\nendobj\n";
}

TEST(ObjectHeaderComments, EveryReaderOfAHeaderStepsOverItsComments) {
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.name);
        const std::string header = c.header(7, 3);
        const std::string text = DictionaryObject(c, 7, 3);
        const std::size_t end = header.rfind("obj") + 3;

        const std::optional<PDFObjectHeader> read = PDFObjectHeader::Read(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->number, 7);
        EXPECT_EQ(read->generation, 3);
        EXPECT_EQ(read->end, end);

        std::int64_t headerEnd = 0;
        EXPECT_EQ(PDFObjectScanner::HeaderGeneration(text, 7, &headerEnd), 3) << "object walk";
        EXPECT_EQ(headerEnd, static_cast<std::int64_t>(end)) << "object walk";
        EXPECT_EQ(PDFObjectScanner::HeaderGeneration(text, 8, &headerEnd), -1) << "object walk, another number";
        EXPECT_EQ(PDFWriter::HeaderGeneration(text), 3) << "writer's table";
        EXPECT_EQ(PDFReadBack::ObjectProblem(text, 7, 3), "") << "read-back";
        EXPECT_NE(PDFReadBack::ObjectProblem(text, 7, 4), "") << "read-back, another generation";

        // The object's bytes measured against its row, whole and through windows of a few bytes.
        PDFSource source(fw::BinaryStream::FromBytes(text));
        PDFObjectScanner scanner(source, [](int) { return fw::String(); });
        for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{64}, PDFObjectScanner::kDefaultInitialWindow}) {
            scanner.SetInitialWindow(window);
            const PDFObjectScanner::Extent extent = scanner.Measure(0, static_cast<std::int64_t>(text.size()), 7, 3);
            EXPECT_FALSE(extent.damaged) << "object walk, window " << window;
            EXPECT_EQ(extent.generation, 3) << "object walk, window " << window;
            EXPECT_EQ(extent.length, static_cast<std::int64_t>(text.size())) << "object walk, window " << window;
            EXPECT_TRUE(scanner.Measure(0, static_cast<std::int64_t>(text.size()), 7, 2).damaged)
                << "object walk, a row of another generation, window " << window;
        }

        // The value after the header: the dictionary's own key, not the comment's.
        EXPECT_EQ(PDFValueReader::GetDictValue(text, "/K"), "1") << "value reader";
        const PDFDictEntries::Lookup found = PDFDictEntries::Find(text, "/K");
        ASSERT_TRUE(found.entry.Found()) << "dictionary entries";
        EXPECT_EQ(found.entry.keyStart, text.find("/K 1")) << "dictionary entries";
        for (const std::optional<std::string_view> quick : {PDFPlainDictionary::ValueSpan(text, "/K"),
                                                            PDFPlainDictionary::QuickValueSpan(text, "/K")}) {
            if (quick) {
                EXPECT_EQ(*quick, "1") << "quick reading";
            }
        }
        EXPECT_EQ(PDFReferenceScan::Highest(text), 9) << "reference sweep";

        // A stream length held in an object of this header's shape.
        const auto fetch = [&](int n) { return n == 8 ? c.header(8, 0) + " 6\nendobj\n" : ""s; };
        EXPECT_EQ(PDFObjectScanner::StreamLength("<< /Length 8 0 R >>", fetch), 6) << "stream length by reference";
    }
}

// A stream object whose header, and the gap between its dictionary and "stream", hold comments:
// the walk steps over its data (which holds "endobj") by the length, and the read-back takes it.
TEST(ObjectHeaderComments, TheStreamKeywordAfterACommentIsTheStreams) {
    for (const HeaderCase& c : kHeaders) {
        for (const std::string gap : {" "s, " %c\n"s, "\r" + kTricky + "\r\n"}) {
            const std::string object = c.header(4, 0) + "\n<< /Length 7 >>" + gap + "stream\nendobj\n\nendstream\nendobj\n";
            SCOPED_TRACE(object);
            const std::string text = object + "\n\n";
            const auto afterEndobj = static_cast<std::int64_t>(object.size() - 1);  // the walk ends there
            const auto noFetch = [](int) { return fw::String(); };
            EXPECT_EQ(PDFObjectScanner::MeasureText(text, noFetch).length, afterEndobj)
                << "object walk, whole";
            PDFSource source(fw::BinaryStream::FromBytes(text));
            PDFObjectScanner scanner(source, noFetch);
            for (std::size_t window : {std::size_t{1}, std::size_t{5}, std::size_t{31}, PDFObjectScanner::kDefaultInitialWindow}) {
                scanner.SetInitialWindow(window);
                const PDFObjectScanner::Extent extent = scanner.Measure(0, static_cast<std::int64_t>(text.size()), 4, 0);
                EXPECT_FALSE(extent.damaged);
                EXPECT_EQ(extent.length, afterEndobj) << "object walk, window " << window;
            }
            EXPECT_EQ(PDFReadBack::ObjectProblem(object, 4, 0), "") << "read-back";
        }
    }
}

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
