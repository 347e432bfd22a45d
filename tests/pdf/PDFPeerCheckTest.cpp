// Files the engine edits and writes, judged by tools nobody here wrote: `qpdf --check` on the
// output, `qpdf --json` for the edited value and its untouched neighbours, and page counts against
// qpdf's and mutool's. Each row is a small file that once was corrupted or misread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/files/FolderItem.h"
#include "pdf/PDFEditor.h"
#include "support/CorpusRunner.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"

namespace quillark {
namespace {

using test::CorpusRunner;
using test::TestPdf;
namespace fs = std::filesystem;

// Both tools must be found by the shell's command -v. Every test here calls this first and skips
// when it fails, since its checks run qpdf and mutool as outside judges.
bool HaveTools() {
    return CorpusRunner::Shell("command -v qpdf >/dev/null && command -v mutool >/dev/null") == 0;
}

// Binary mode writes the bytes exactly as built, so no line-end translation moves objects away
// from the offsets the file records for them.
void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A non-zero exit from qpdf gives -1, which no expected count matches, so a file qpdf cannot open
// fails the comparison. Otherwise std::stoi takes the leading number: "3" and a line end gives 3.
int QpdfPages(const fs::path& file) {
    std::string out;
    if (CorpusRunner::Shell("qpdf --show-npages " + CorpusRunner::Quote(file.string()) + " 2>/dev/null", &out) != 0)
        return -1;
    return std::stoi(out);
}

// The shell status is not looked at here, and -1 comes only from empty output. grep -c prints how
// many lines of mutool's page listing begin with "page", so three pages give 3.
int MutoolPages(const fs::path& file) {
    std::string out;
    CorpusRunner::Shell("mutool show " + CorpusRunner::Quote(file.string()) + " pages 2>/dev/null | grep -c '^page'",
                        &out);
    return out.empty() ? -1 : std::stoi(out);
}

// The block of `qpdf --json` that describes object n: its dictionary's entries, one a line.
std::string JsonObject(const fs::path& file, int n) {
    std::string json;
    CorpusRunner::Shell("qpdf --json " + CorpusRunner::Quote(file.string()) + " 2>/dev/null", &json);
    // The key is matched with its " 0 R" and closing quote, so object 4 does not also match object
    // 40 or 41. Only generation 0 objects are found.
    const std::string head = "\"obj:" + std::to_string(n) + " 0 R\"";
    const std::size_t at = json.find(head);
    // An object qpdf does not list gives an empty block. Every expected line then fails and every
    // absent line passes.
    if (at == std::string::npos) return {};
    // The search starts past the key, so it cannot find the block's own start. The last object's
    // block runs to the end of the JSON and takes in whatever qpdf prints after it.
    const std::size_t end = json.find("\"obj:", at + head.size());
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// A catalog 1, pages 2, one page 3 and an information dictionary 4 with the given entries.
std::string WithInfo(const std::string& entries) {
    // The numbering is fixed because the tests read, edit and judge the information dictionary as
    // object 4. The entries go between << and >> exactly as given, so a malformed row makes a
    // malformed input.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(4, "<< " + entries + " >>");
    pdf.Section("/Root 1 0 R /Info 4 0 R");
    return pdf.Bytes();
}

// The name prints the case in failure messages and, through the instantiation's name lambda,
// becomes the test's name. Each name must therefore be a distinct identifier that gtest accepts.
struct InfoCase {
    const char* name;
    friend void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }
    std::string entries;
    std::vector<std::string> expected;  // lines qpdf --json must show in the information dictionary
    std::vector<std::string> absent;    // and lines it must not
};

class InfoEdits : public testing::TestWithParam<InfoCase> {};

// Each row hides a decoy /Title where a plain text search would meet it. The edit must change only
// the information dictionary's own entry: the old value gone, the decoy and the other entries
// intact, and the file still clean for qpdf.
TEST_P(InfoEdits, SetTitleKeepsTheDictionaryReadable) {
    if (!HaveTools()) GTEST_SKIP() << "qpdf and mutool are needed";
    const InfoCase& c = GetParam();
    test::ScratchFolder scratch;
    const fs::path in = scratch.PathOf("in.pdf"), out = scratch.PathOf("out.pdf");
    Put(in, WithInfo(c.entries));
    PDFEditor doc(fw::FolderItem::FromPosixPath(in.string()));
    ASSERT_TRUE(doc.fileOK);
    std::string info = doc.GetObject(4);
    // SetDictValue edits the local copy of the text in place. The document changes only when
    // UpdateObject takes that text, and the file only when WritePDF writes it.
    ASSERT_TRUE(PDFEditor::SetDictValue(info, "/Title", PDFEditor::MakePDFString("New")));
    ASSERT_TRUE(doc.UpdateObject(4, info));
    ASSERT_TRUE(doc.WritePDF(fw::FolderItem::FromPosixPath(out.string()), nullptr));
    // qpdf --check exits 0 only when it finds neither errors nor warnings, so damage the write
    // does anywhere else in the file fails here.
    EXPECT_EQ(CorpusRunner::Shell("qpdf --check " + CorpusRunner::Quote(out.string()) + " >/dev/null 2>&1"), 0);
    const std::string json = JsonObject(out, 4);
    // qpdf --json shows text strings with a u: prefix. The slice covers all of object 4, nested
    // dictionaries included, which is how the /Meta rows can expect the inner title to still be
    // there.
    for (const std::string& line : c.expected) EXPECT_NE(json.find(line), std::string::npos) << line << "\n" << json;
    for (const std::string& line : c.absent) EXPECT_EQ(json.find(line), std::string::npos) << line << "\n" << json;
    // One page shows that the catalog and page tree were carried through the write.
    EXPECT_EQ(QpdfPages(out), 1);
}

// The rows, in order: the key's name inside an earlier string value; a nested dictionary's own
// /Title before the real one; only a nested one, so the top-level entry must be added beside it;
// the key spelled with an escape that qpdf reads as /Title; and /Title as an array item and as
// another key's value.
INSTANTIATE_TEST_SUITE_P(
    Peer, InfoEdits,
    testing::Values(
        InfoCase{"KeyNamedInAnEarlierString",
                 "/Subject (how to set /Title here) /Title (Real) /Author (A)",
                 {"\"/Title\": \"u:New\"", "\"/Subject\": \"u:how to set /Title here\"", "\"/Author\": \"u:A\""},
                 {"u:Real"}},
        InfoCase{"KeyInANestedDictionary",
                 "/Meta << /Title (inner) >> /Title (Real)",
                 {"\"/Title\": \"u:New\"", "\"/Title\": \"u:inner\""},
                 {"u:Real"}},
        InfoCase{"KeyOnlyInANestedDictionary",
                 "/Meta << /Title (inner) >> /Author (A)",
                 {"\"/Title\": \"u:New\"", "\"/Title\": \"u:inner\"", "\"/Author\": \"u:A\""},
                 {}},
        InfoCase{"KeyWrittenWithEscapes",
                 "/Ti#74le (Real) /Author (A)",
                 {"\"/Title\": \"u:New\"", "\"/Author\": \"u:A\""},
                 {"u:Real"}},
        InfoCase{"KeyInAnArrayAndAsAValue",
                 "/Keys [/Title (x)] /Kind /Title /Title (Real)",
                 {"\"/Title\": \"u:New\"", "\"/Kind\": \"/Title\"", "\"u:x\""},
                 {"u:Real"}}),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// make builds the input inside the scratch folder and returns its path. pages is the count that
// qpdf, mutool and the editor must each report for the input and, after every page is rotated, for
// the output.
struct TreeCase {
    const char* name;
    friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
    std::function<std::string(const fs::path& folder)> make;  // writes the input, returns its path
    int pages;
};

std::string ThreePagesWithGroups(const fs::path& folder) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    for (int n = 3; n <= 5; ++n)
        pdf.Object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Group << /S /Transparency /Type /Group >> >>");
    pdf.Section("/Root 1 0 R");
    // The bytes TestPdf builds go to plain.pdf, but the test opens in.pdf, qpdf's rewrite with
    // object streams off, so each page stays an ordinary object the editor reads and edits
    // directly. If the rewrite fails, in.pdf is missing and the count check on it stops the case.
    const fs::path plain = folder / "plain.pdf", sorted = folder / "in.pdf";
    Put(plain, pdf.Bytes());
    // qpdf sorts each dictionary's keys, so the group's /Type comes before the page's own.
    CorpusRunner::Shell("qpdf --object-streams=disable " + CorpusRunner::Quote(plain.string()) + " " +
                        CorpusRunner::Quote(sorted.string()));
    return sorted.string();
}

std::string KidsByReference(const fs::path& folder) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The page list is the indirect array object 6, not an inline array, so a reader must follow
    // the reference to find pages 3 to 5.
    pdf.Object(2, "<< /Type /Pages /Kids 6 0 R /Count 3 >>");
    for (int n = 3; n <= 5; ++n) pdf.Object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(6, "[3 0 R 4 0 R 5 0 R]");
    pdf.Section("/Root 1 0 R");
    Put(folder / "in.pdf", pdf.Bytes());
    return (folder / "in.pdf").string();
}

std::string OnePageListedThrice(const fs::path& folder) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The same page object stands three times in /Kids with /Count 3. qpdf and mutool are expected
    // to count three pages, and the editor must agree.
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 3 0 R 3 0 R] /Count 3 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Root 1 0 R");
    Put(folder / "in.pdf", pdf.Bytes());
    return (folder / "in.pdf").string();
}

class PageTrees : public testing::TestWithParam<TreeCase> {};

// The input's counts are asserted first, so a later mismatch comes from the editor's write rather
// than from a peer reading the input differently.
TEST_P(PageTrees, CountAsPeersCountAndSurviveAnEdit) {
    if (!HaveTools()) GTEST_SKIP() << "qpdf and mutool are needed";
    const TreeCase& c = GetParam();
    test::ScratchFolder scratch;
    const fs::path in = c.make(scratch.Path()), out = scratch.PathOf("out.pdf");
    ASSERT_EQ(QpdfPages(in), c.pages);
    ASSERT_EQ(MutoolPages(in), c.pages);
    PDFEditor doc(fw::FolderItem::FromPosixPath(in.string()));
    ASSERT_TRUE(doc.fileOK);
    EXPECT_EQ(doc.GetPageCount(), c.pages);
    // Every entry of pagelist gets /Rotate 90. If pagelist repeats an object, its text is edited
    // again, so SetDictValue must also succeed on text that already holds /Rotate.
    for (int page : doc.pagelist) {
        std::string text = doc.GetObject(page);
        ASSERT_TRUE(PDFEditor::SetDictValue(text, "/Rotate", "90"));
        doc.UpdateObject(page, text);
    }
    ASSERT_TRUE(doc.WritePDF(fw::FolderItem::FromPosixPath(out.string()), nullptr));
    // qpdf warns about a page listed more than once, in the input as in the output.
    const std::string inQ = CorpusRunner::Quote(in.string()), outQ = CorpusRunner::Quote(out.string());
    // The output's --check status may not exceed the input's. A clean input (status 0) must give a
    // clean output, while the input with a repeated page may keep the status qpdf gave it.
    EXPECT_LE(CorpusRunner::Shell("qpdf --check " + outQ + " >/dev/null 2>&1"),
              CorpusRunner::Shell("qpdf --check " + inQ + " >/dev/null 2>&1"));
    EXPECT_EQ(QpdfPages(out), c.pages);
    EXPECT_EQ(MutoolPages(out), c.pages);
    // Only the first listed page is checked. The rotation shows as the bare number 90, with no u:
    // prefix, since it is not a string.
    EXPECT_NE(JsonObject(out, doc.pagelist[0]).find("\"/Rotate\": 90"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Peer, PageTrees,
                         testing::Values(TreeCase{"KeysSortedByQpdf", ThreePagesWithGroups, 3},
                                         TreeCase{"KidsByReference", KidsByReference, 3},
                                         TreeCase{"OnePageListedThrice", OnePageListedThrice, 3}),
                         [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST(Peer, UpdatesAndTheTrailerAsPeersReadThem) {
    if (!HaveTools()) GTEST_SKIP() << "qpdf and mutool are needed";
    // An update takes page 4 out of the tree and deletes it with the title text 6 it refers
    // to; the trailer names its identifier by reference, at generation 1.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(5, "<< /Title 6 0 R /Author (Ann) >>");
    pdf.Object(6, "(Withdrawn title)");
    // Object 7 alone has generation 1, matching the trailer's "7 1 R". The output must keep both
    // the number and the generation for the /ID reference to resolve.
    pdf.Object(7, "[<0A0B> <0C0D>]", 1);
    pdf.Section("/Root 1 0 R /Info 5 0 R /ID 7 1 R");
    // Redefining object 2, the two frees and this second section together form the update; its
    // trailer repeats the first one's entries.
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Free(4);
    pdf.Free(6);
    pdf.Section("/Root 1 0 R /Info 5 0 R /ID 7 1 R");
    test::ScratchFolder scratch;
    const fs::path in = scratch.PathOf("in.pdf"), out = scratch.PathOf("out.pdf");
    Put(in, pdf.Bytes());
    PDFEditor doc(fw::FolderItem::FromPosixPath(in.string()));
    ASSERT_TRUE(doc.fileOK);
    // No edit is made, so anything the output drops or keeps comes from how the editor read the
    // update and the trailer.
    ASSERT_TRUE(doc.WritePDF(fw::FolderItem::FromPosixPath(out.string()), nullptr));
    const std::string outQ = CorpusRunner::Quote(out.string());
    std::string check;
    EXPECT_EQ(CorpusRunner::Shell("qpdf --check " + outQ, &check), 0) << check;
    EXPECT_EQ(QpdfPages(out), 1);
    EXPECT_EQ(MutoolPages(out), 1);
    std::string json;
    CorpusRunner::Shell("qpdf --json " + outQ + " 2>&1", &json);
    // The whole JSON is searched. Neither the freed page nor the freed string may be carried into
    // the output, though their bytes are still in the input.
    EXPECT_EQ(json.find("\"obj:4 0 R\""), std::string::npos);
    EXPECT_EQ(json.find("Withdrawn"), std::string::npos);
    std::string info;
    // A third reader checks the same file. The author in information dictionary 5 must still show,
    // and its /Title, which refers to the freed object 6, must not bring back the withdrawn text.
    CorpusRunner::Shell("pdfinfo " + outQ, &info);
    EXPECT_EQ(info.find("Withdrawn"), std::string::npos) << info;
    EXPECT_NE(info.find("Ann"), std::string::npos) << info;
    std::string trailer;
    CorpusRunner::Shell("mutool show " + outQ + " trailer", &trailer);
    // The /ID must stay a reference rather than being replaced by the array it points to.
    EXPECT_NE(trailer.find("/ID 7 1 R"), std::string::npos) << trailer;
    std::string id;
    CorpusRunner::Shell("qpdf --show-object=7,1 " + outQ, &id);
    // qpdf prints hex strings in lower case, so the bytes written as <0A0B> are looked for as
    // <0a0b>.
    EXPECT_NE(id.find("<0a0b>"), std::string::npos) << id;
}

TEST(Peer, AVeryHighObjectNumberMakesASmallFileAndNoHigherOne) {
    if (!HaveTools()) GTEST_SKIP() << "qpdf and mutool are needed";
    constexpr int kHigh = 8388606;
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    // Only four objects exist, but the highest number is kHigh, so anything sized by the highest
    // number rather than by the objects present would grow large.
    pdf.Object(kHigh, "<< /Producer (far away) >>");
    pdf.Section("/Root 1 0 R /Info " + std::to_string(kHigh) + " 0 R");
    test::ScratchFolder scratch;
    const fs::path in = scratch.PathOf("in.pdf"), out = scratch.PathOf("out.pdf");
    Put(in, pdf.Bytes());
    PDFEditor doc(fw::FolderItem::FromPosixPath(in.string()));
    ASSERT_TRUE(doc.fileOK);
    // A new object takes the number after the highest one present. The next add is expected to be
    // refused with 0 and to leave objectCount at kHigh + 1.
    EXPECT_EQ(doc.AddObject("<< /Title (last) >>"), kHigh + 1);
    EXPECT_EQ(doc.AddObject("<< /Title (beyond) >>"), 0);
    EXPECT_EQ(doc.objectCount, kHigh + 1);
    ASSERT_TRUE(doc.WritePDF(fw::FolderItem::FromPosixPath(out.string()), nullptr));
    // Staying under 4096 bytes while numbers run up to kHigh + 1 shows the write spends no bytes
    // on each of the millions of unused numbers in between.
    EXPECT_LT(fs::file_size(out), 4096u);
    EXPECT_EQ(CorpusRunner::Shell("qpdf --check " + CorpusRunner::Quote(out.string()) + " >/dev/null 2>&1"), 0);
    // Both the far object and the one added after it must read back with their values at their own
    // numbers.
    EXPECT_NE(JsonObject(out, kHigh).find("\"/Producer\": \"u:far away\""), std::string::npos);
    EXPECT_NE(JsonObject(out, kHigh + 1).find("\"/Title\": \"u:last\""), std::string::npos);
    EXPECT_EQ(QpdfPages(out), 1);
}

}  // namespace
}  // namespace quillark
