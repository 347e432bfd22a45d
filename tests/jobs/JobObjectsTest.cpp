// The objects a job adds and replaces, on inputs that name numbers without objects, give /Info
// to something else than an information dictionary, or link other objects into their outline:
// new objects never take a number the input already names, the information step writes only into
// an information dictionary, and a replaced outline takes only its own objects with it. Each
// output is checked with qpdf and pdfinfo.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class JobObjectsTest : public JobTest {
protected:
    static std::string Trailer(const std::string& path) {
        return RunCommand("qpdf --show-object=trailer " + Quoted(path)).out;
    }
    // The number of the object the trailer's /Info names, 0 when none.
    static int InfoNumber(const std::string& path) {
        std::smatch match;
        const std::string trailer = Trailer(path);
        if (!std::regex_search(trailer, match, std::regex("/Info ([0-9]+) 0 R"))) return 0;
        return std::stoi(match[1]);
    }
    static void ExpectNull(const std::string& path, int number) {
        EXPECT_EQ(QpdfShowObject(path, number), "null\n") << "object " << number;
    }
    // A job that adds objects (a bookmark, a title) to `input` and must end in silence with an
    // output qpdf accepts, titled "Fresh"; the output's path.
    std::string RunJobAddingObjects(const std::string& input) {
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->AddBookmark(1, true, "New", "1", "");
        window->SetInfo(0, "Fresh");
        RunJob(WriteInput("a.pdf", input));
        EXPECT_EQ(Log(), "");
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Title: +Fresh\n"))) << Pdfinfo(out);
        return out;
    }
};

// A one-page document: the catalog's and the page's entries beyond the usual ones, the objects
// from 4 on, and the trailer's entries beyond /Root.
std::string OnePage(const std::string& catalog, const std::string& page, const std::vector<std::string>& extra = {},
                    const std::string& trailer = "") {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R" + catalog + " >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + page + " >>");
    for (std::size_t i = 0; i < extra.size(); ++i) pdf.Object(static_cast<int>(i) + 4, extra[i]);
    pdf.Section("/Root 1 0 R" + trailer);
    return pdf.Bytes();
}

// A page and the catalog that name numbers the job's new objects took before, at /Size and past it.
std::string NamesNumbersWithoutObjects() { return OnePage(" /Names 6 0 R", " /Annots [4 0 R 5 0 R]"); }

// A page that names numbers without objects below a /Size larger than the table.
std::string SizePastTheTable(const std::string& size) {
    std::string bytes = OnePage("", " /Annots [4 0 R 5 0 R 6 0 R]");
    bytes.replace(bytes.find("/Size 4"), 7, "/Size " + size);
    return bytes;
}

// A dangling reference inside a long dictionary (read in windows) and inside a stream's
// dictionary, both read only when the document is written.
std::string NamesThemFarIn() {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>\r\n");
    pdf.Object(4, "<< /Length 8 /Extra 7 0 R >>\nstream\n0 0 m S\nendstream");
    pdf.Object(5, "<< /Padding (" + std::string(200'000, 'x') + ") /Font << /F1 8 0 R >> >>");
    pdf.Section("/Root 1 0 R");
    return pdf.Bytes();
}

// A trailer key the program has no use for, kept as it is, naming a number past /Size.
std::string TrailerKeyNamesANumberWithoutObject() { return OnePage("", "", {}, " /Custom [4 0 R 5 0 R]"); }

// A dangling reference whose bytes straddle the first mebibyte of the file, where the sweep of the
// file for references cuts it into pieces.
std::string NamesOneAcrossAMebibyte() {
    auto build = [](std::size_t padding) {
        return OnePage("", " /Resources 4 0 R", {"<< /Padding (" + std::string(padding, 'x') + ") /Extra 7 0 R >>"});
    };
    const std::string first = build(1 << 20);
    const std::size_t at = first.find("7 0 R");
    // The same file with the "0" of "7 0 R" at the mebibyte's first byte.
    return build((1 << 20) - (at - (1 << 20)) - 2);
}

// A dangling reference whose tokens a long run of blanks sets apart, its "R" at `rAt`: the sweep's
// pieces cut the blanks, so that no fixed overlap of the pieces holds the reference whole.
std::string NamesOneSplitByBlanks(std::size_t rAt) {
    auto build = [](std::size_t padding) {
        return OnePage("", " /Resources 4 0 R",
                       {"<< /Padding (" + std::string(padding, 'x') + ") /Dangling 6" + std::string(80, ' ') + "0 R >>"});
    };
    const auto rOf = [](const std::string& bytes) { return bytes.find("0 R >>", bytes.find("/Dangling")) + 2; };
    const std::string bytes = build(rAt - (rOf(build(rAt)) - rAt));
    EXPECT_EQ(rOf(bytes), rAt);
    return bytes;
}

TEST_F(JobObjectsTest, NewObjectsTakeNoNumberTheInputNames) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<int> dangling;  // numbers the input names without objects
    } cases[] = {
        {"numbers at and past /Size", NamesNumbersWithoutObjects(), {4, 5, 6}},
        {"numbers below a /Size larger than the table", SizePastTheTable("9"), {4, 5, 6}},
        // Damaged: it leaves no number for new objects, and is not taken at its word.
        {"a /Size past the format's limit", SizePastTheTable("99999999"), {4, 5, 6}},
        {"numbers named in a stream's and a long dictionary", NamesThemFarIn(), {7, 8}},
        {"numbers named by a trailer key kept as it is", TrailerKeyNamesANumberWithoutObject(), {4, 5}},
        {"a number named across the sweep's pieces", NamesOneAcrossAMebibyte(), {7}},
        {"a reference whose blanks the sweep's pieces cut", NamesOneSplitByBlanks(PDFEditor::kReferenceSweepPiece + 2), {6}},
        {"a reference whose tokens a comment sets apart", OnePage(" /Dangling 6 %c\n0 R", ""), {6}},
        {"a reference whose tokens comments and line ends set apart", OnePage(" /Dangling 6%a\r%b\r\n0%c\rR", ""), {6}},
        // Its users looked for, the information dictionary's sweep tells the numbers too.
        {"numbers named in a file whose information dictionary is edited",
         OnePage("", " /Dangling 6 0 R", {"<< /Producer (Old) >>"}, " /Info 4 0 R"), {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = RunJobAddingObjects(c.input);
        for (const int n : c.dangling) ExpectNull(out, n);
        const std::string outline = RunCommand("mutool show " + Quoted(out) + " outline").out;
        EXPECT_NE(outline.find("\"New\""), std::string::npos) << outline;
        EXPECT_EQ(QpdfPageCount(out), 1);
    }
}

// The format numbers objects up to 8388607: an input that names that number, or one close to it,
// leaves a job that adds objects none or too few. The job fails and says why; the input stays.
TEST_F(JobObjectsTest, NoNumberLeftForANewObjectFailsTheJobAndSaysWhy) {
    const std::string cause = " (terminal): no object number is free, as the file uses or refers to number 8388607, "
                              "the highest a PDF file may give an object.\n";
    struct Case {
        const char* name;
        std::string input;
        int bookmarks;
        std::string log;
    } cases[] = {
        {"the outline's root, a page naming the highest number", OnePage("", " /Foo 8388607 0 R"), 1,
         "a.pdf: could not update Outlines in this file" + cause},
        // The root and the first item take the last two numbers.
        {"the outline's second item", OnePage("", " /Foo 8388605 0 R"), 2,
         "a.pdf: could not update Outlines in this file" + cause},
        {"a new information dictionary, a /Size past the last number",
         [] {
             std::string bytes = OnePage("", "");
             bytes.replace(bytes.find("/Size 4"), 7, "/Size 8388608");
             return bytes;
         }(),
         0, "a.pdf: could not update the info dictionary in this file" + cause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        for (int i = 0; i < c.bookmarks; ++i) window->AddBookmark(1, true, "New", "1", "");
        window->SetInfo(0, "Fresh");
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(Listing("out"), "");
        EXPECT_EQ(Listing("in"), "a.pdf");
    }
}

// Text that merely reads like a reference, however high its number, names no object: the job's
// new objects (an outline, a new information dictionary) take the numbers just past the input's.
TEST_F(JobObjectsTest, TextThatReadsLikeAReferenceLeavesNumbersFree) {
    const std::string stream = "BT (8388607 0 R) Tj 8388607 0 R ET";
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"a producer naming the highest number", OnePage("", "", {"<< /Producer (see 8388607 0 R) >>"}, " /Info 4 0 R")},
        {"a producer naming a number near it", OnePage("", "", {"<< /Producer (see 8388000 0 R) >>"}, " /Info 4 0 R")},
        {"an annotation's text", OnePage("", " /Annots [4 0 R]", {"<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] "
                                                                  "/Contents (8388607 0 R) >>"})},
        {"a comment", OnePage("", " %8388607 0 R\n")},
        {"stream data", OnePage("", " /Contents 4 0 R",
                                {"<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = RunJobAddingObjects(c.input);
        std::smatch size;
        const std::string trailer = Trailer(out);
        ASSERT_TRUE(std::regex_search(trailer, size, std::regex("/Size ([0-9]+)"))) << trailer;
        EXPECT_LE(std::stoi(size[1]), 9) << trailer;
    }
}

// A one-page document whose trailer's /Info is `info`, with the objects `extra` from 4 on.
std::string WithInfo(const std::string& info, const std::vector<std::string>& extra = {}) {
    return OnePage("", "", extra, " /Info " + info);
}

// An information dictionary 4 that the trailer names by `info`, and that object 6 names too by
// `reference` (unless that is "null"), past the first pieces in which the file is swept; with
// `rAt`, the last "R" of `reference` lies there, where the sweep cuts the file into pieces.
std::string InfoInALongFile(const std::string& reference, std::size_t rAt = 0, const std::string& info = " /Info 4 0 R") {
    const bool named = reference != "null";
    auto build = [&](std::size_t padding) {
        return OnePage(named ? " /Names 6 0 R" : "", "",
                       {"<< /Producer (Old) >>", "<< /Padding (" + std::string(padding, 'x') + ") >>",
                        "<< /EmbeddedFiles " + reference + " >>"},
                       info);
    };
    if (rAt == 0) return build(300'000);
    const auto rOf = [&](const std::string& bytes) { return bytes.find("/EmbeddedFiles") + 15 + reference.rfind('R'); };
    const std::string bytes = build(rAt - (rOf(build(rAt)) - rAt));
    EXPECT_EQ(rOf(bytes), rAt);
    return bytes;
}

// A one-page document whose object 4, the trailer's /Info, is written as `raw` bytes (its header
// and "endobj" included), after the objects `extra` from 5 on.
std::string WithRawInfo(const std::string& raw, const std::vector<std::string>& extra = {}, const std::string& page = "") {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + page + " >>");
    for (std::size_t i = 0; i < extra.size(); ++i) pdf.Object(static_cast<int>(i) + 5, extra[i]);
    pdf.Entry(4, static_cast<std::int64_t>(pdf.Bytes().size()));
    pdf.Raw(raw);
    pdf.Section("/Root 1 0 R /Info 4 0 R");
    return pdf.Bytes();
}

// What a scanner or a small generator writes: an information dictionary that says what it is.
const std::string kTypedInfo =
    "<< /Type /Info /Producer (Old) /Creator (Gen) /CreationDate (D:20200101000000Z) /Keywords (k) >>";

TEST_F(JobObjectsTest, InfoIsWrittenOnlyIntoAnInformationDictionary) {
    const std::string line = "a.pdf: the trailer's /Info is not an information dictionary; a new one was added.\n";
    // A dictionary other objects name keeps its text; the new one carries its entries.
    const std::string shared = "a.pdf: the trailer's /Info is used by other objects too; a new one with its entries was added.\n";
    const std::string stream = "BT (see 4 0 R) Tj ET";
    struct Case {
        const char* name;
        std::string input;
        std::string log;
        std::vector<std::string> kept = {};  // entries the information dictionary holds afterwards
        bool inputWarns = false;             // qpdf finds fault with the input's own object 4
    } cases[] = {
        {"the catalog", WithInfo("1 0 R"), line},
        {"the page tree", WithInfo("2 0 R"), line},
        {"a page", WithInfo("3 0 R"), line},
        {"a number", WithInfo("4 0 R", {"12"}), line},
        {"an array", WithInfo("4 0 R", {"[(Title) (x)]"}), line},
        {"a reference to itself", WithInfo("4 0 R", {"4 0 R"}), line, {}, true},
        {"a stream", WithInfo("4 0 R", {"<< /Length 2 >>\nstream\nab\nendstream"}), line},
        {"a dictionary typed as a page tree", WithInfo("4 0 R", {"<< /Type /Pages /Kids [] /Count 0 >>"}), line},
        // Objects of another kind, or that other objects name: the trailer's /Info is not theirs.
        {"a font the page uses", OnePage("", " /Resources << /Font << /F1 4 0 R >> >>",
                                         {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}, " /Info 4 0 R"),
         line},
        {"a dictionary with a /Subtype alone", WithInfo("4 0 R", {"<< /Subtype /Link /Rect [0 0 1 1] >>"}), line},
        // The viewer step before it edits the viewer preferences' flags, and keeps their other keys.
        {"the viewer preferences",
         OnePage(" /ViewerPreferences 4 0 R", "", {"<< /HideToolbar true /Direction /R2L >>"}, " /Info 4 0 R"), shared,
         {"/Direction /R2L"}},
        {"the page-label tree", OnePage(" /PageLabels 4 0 R", "", {"<< /Nums [0 << /S /r >>] >>"}, " /Info 4 0 R"), shared},
        {"a transition the page shares", OnePage("", " /Trans 4 0 R", {"<< /S /Fade /D 1 >>"}, " /Info 4 0 R"), shared},
        {"a dictionary another object names",
         OnePage(" /Names 5 0 R", "", {"<< /Producer (Old) >>", "<< /EmbeddedFiles 4 0 R >>"}, " /Info 4 0 R"), shared,
         {"/Producer (Old)"}},
        {"a dictionary an annotation names under its own /Info key",
         OnePage("", " /Annots [5 0 R]",
                 {"<< /Producer (Old) >>", "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /Info 4 0 R >>"}, " /Info 4 0 R"),
         shared, {"/Producer (Old)"}},
        {"an information dictionary", WithInfo("4 0 R", {"<< /Producer (Old) >>"}), "", {"/Producer (Old)"}},
        {"an information dictionary that says so",  WithInfo("4 0 R", {kTypedInfo}), "",
         {"/Type /Info", "/Producer (Old)", "/Creator (Gen)", "/CreationDate (D:20200101000000Z)", "/Keywords (k)"}},
        {"an information dictionary that says so with a name code", WithInfo("4 0 R", {"<< /Type /Inf#6F /Producer (Old) >>"}),
         "", {"/Producer (Old)"}},
        // Named by the trailers alone, however many, and by nothing else, whatever its own text holds.
        {"an information dictionary every trailer of an update names",
         [] {
             TestPdf pdf;
             pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
             pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
             pdf.Object(4, "<< /Producer (Old) >>");
             pdf.Section("/Root 1 0 R /Info 4 0 R");
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>");
             pdf.Section("/Root 1 0 R /Info 4 0 R");
             return pdf.Bytes();
         }(),
         "", {"/Producer (Old)"}},
        {"an information dictionary whose text reads like a reference to itself",
         WithInfo("4 0 R", {"<< /Producer (Old) /Keywords (4 0 R) >>"}), "", {"/Producer (Old)"}},
        {"the trailer's key spelt with a name code", OnePage("", "", {kTypedInfo}, " /I#6Efo 4 0 R"), "", {"/Creator (Gen)"}},
        // Text that merely reads like a reference to it names nothing.
        {"page content whose string reads like a reference",
         OnePage("", " /Contents 5 0 R",
                 {kTypedInfo, "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"},
                 " /Info 4 0 R"),
         "", {"/Producer (Old)", "/Keywords (k)"}},
        {"an annotation's text that reads like a reference",
         OnePage("", " /Annots [5 0 R]",
                 {kTypedInfo, "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /Contents (note: 4 0 R) >>"}, " /Info 4 0 R"),
         "", {"/Producer (Old)", "/Keywords (k)"}},
        {"a comment after its header", WithRawInfo("4 0 obj %made by hand\n" + kTypedInfo + "\nendobj\n"), "",
         {"/Producer (Old)", "/Creator (Gen)"}},
        {"a comment before its dictionary", WithRawInfo("4 0 obj\n%4 0 R\n" + kTypedInfo + " %after\nendobj\n"), "",
         {"/Producer (Old)", "/Creator (Gen)"}},
        {"an information dictionary followed by other text",
         WithRawInfo("4 0 obj\n<< /Producer (Old) /Creator (Gen) >> 12\nendobj\n"),
         "a.pdf: the trailer's /Info is followed by other text in its object; a new one with its entries was added.\n",
         {"/Producer (Old)", "/Creator (Gen)"}, true},
        // Files too long to be held whole are swept in pieces.
        {"a dictionary another object names far into a long file", InfoInALongFile("4 0 R"), shared, {"/Producer (Old)"}},
        {"a dictionary named far into a long file", InfoInALongFile("4 0 R", 4 * PDFEditor::kReferenceSweepPiece + 2), shared,
         {"/Producer (Old)"}},
        {"a dictionary named by a reference whose tokens blanks set apart",
         InfoInALongFile("4" + std::string(80, ' ') + "0 R", PDFEditor::kReferenceSweepPiece + 2), shared, {"/Producer (Old)"}},
        {"a dictionary named by a reference whose tokens a comment sets apart", InfoInALongFile("4 %c\n0 R"), shared,
         {"/Producer (Old)"}},
        {"an information dictionary the trailer of a long file names", InfoInALongFile("null"), "", {"/Producer (Old)"}},
        {"an information dictionary the trailer names past a comment", InfoInALongFile("null", 0, " /Info %c\n4 0 R"), "",
         {"/Producer (Old)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->SetInfo(0, "Fresh");
        window->AddInfo("Pages", "s", "none");
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), c.log);
        const std::string out = OutPath("a.pdf");
        if (!c.inputWarns) ExpectQpdfCheckPasses(out);
        EXPECT_EQ(QpdfPageCount(out), 1);
        const std::string pdfinfo = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Title: +Fresh\n"))) << pdfinfo;
        const int info = InfoNumber(out);
        ASSERT_GT(info, 0) << Trailer(out);
        // Written in place when it is the document's own, else the first number past the input's.
        std::smatch size;
        ASSERT_TRUE(std::regex_search(c.input, size, std::regex("/Size ([0-9]+)")));
        EXPECT_EQ(info, c.log.empty() ? 4 : std::stoi(size[1]));
        const std::string dict = QpdfShowObject(out, info);
        EXPECT_NE(dict.find("/Pages (none)"), std::string::npos) << dict;
        for (const std::string& entry : c.kept) EXPECT_NE(dict.find(entry), std::string::npos) << entry << " in " << dict;
        if (c.log.empty()) {
            EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Producer: +Old\n"))) << pdfinfo;
        }
        // The objects it named are as they were: none but the information dictionary has the entries.
        EXPECT_NE(QpdfShowObject(out, 1).find("/Pages 2 0 R"), std::string::npos) << QpdfShowObject(out, 1);
        for (int n = 1; n < info; ++n) {
            const std::string object = QpdfShowObject(out, n);
            EXPECT_EQ(object.find("(Fresh)"), std::string::npos) << n << ": " << object;
            EXPECT_EQ(object.find("/Pages (none)"), std::string::npos) << n << ": " << object;
        }
    }
}

// A shared information dictionary named by a reference whose tokens tens of mebibytes of blanks
// set apart: the reference is read as the three tokens it is, the dictionary is left as it was,
// and new objects (a new dictionary, an outline) are numbered just past the input's.
TEST_F(JobObjectsTest, AReferenceSetApartByTensOfMebibytesStillNamesTheInformationDictionary) {
    const std::string input = OnePage(" /Names 5 0 R", "", {"<< /Producer (Old) >>", "<< /EmbeddedFiles [4 0" +
                                                                                          std::string(20 << 20, ' ') + "R] >>"},
                                      " /Info 4 0 R");
    for (const int bookmarks : {0, 1}) {
        SCOPED_TRACE(bookmarks);
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->SetInfo(0, "Fresh");
        for (int i = 0; i < bookmarks; ++i) window->AddBookmark(1, true, "New", "1", "");
        RunJob(WriteInput("a.pdf", input));
        EXPECT_EQ(Log(), "a.pdf: the trailer's /Info is used by other objects too; a new one with its entries was added.\n");
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        EXPECT_EQ(QpdfShowObject(out, 4), "<< /Producer (Old) >>\n");
        const int info = InfoNumber(out);
        EXPECT_GE(info, 6);
        EXPECT_LE(info, 8);
        EXPECT_NE(QpdfShowObject(out, info).find("/Producer (Old)"), std::string::npos);
        EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Producer: +Old\n"))) << Pdfinfo(out);
        EXPECT_LE(std::stoi(std::regex_replace(Trailer(out), std::regex("(.|\n)*/Size ([0-9]+)(.|\n)*"), "$2")), 9);
        if (bookmarks > 0) {
            const std::string outline = RunCommand("mutool show " + Quoted(out) + " outline").out;
            EXPECT_NE(outline.find("\"New\""), std::string::npos) << outline;
        }
    }
}

// An outline whose last item's /Next leads to the page-label tree, which carries a /Title of its
// own, and whose child's /Next leads to an object of the catalog's /Names; its root is object 4,
// or written in the catalog.
std::string OutlineLinkedToOthers(bool rootInCatalog) {
    const std::string root = "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>";
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 8 0 R /Names 9 0 R /Outlines " +
                      (rootInCatalog ? root : "4 0 R") + " >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(4, rootInCatalog ? "<< /Note (Old root) >>" : root);
    pdf.Object(5, "<< /Title (Old one) /Parent 4 0 R /Next 6 0 R /First 7 0 R /Last 7 0 R /Count 1 "
                  "/Dest [3 0 R /Fit] >>");
    pdf.Object(6, "<< /Title (Old two) /Parent 4 0 R /Prev 5 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>");
    pdf.Object(7, "<< /Title (Old child) /Parent 5 0 R /Next 9 0 R /Dest [3 0 R /Fit] >>");
    pdf.Object(8, "<< /Title (Stray) /Nums [0 << /S /r >>] >>");
    pdf.Object(9, "<< /Title (Names) /Parent 5 0 R >>");
    pdf.Section("/Root 1 0 R");
    return pdf.Bytes();
}

TEST_F(JobObjectsTest, AReplacedOutlineTakesOnlyItsOwnObjects) {
    for (const bool rootInCatalog : {false, true}) {
        SCOPED_TRACE(rootInCatalog ? "root in the catalog" : "root an object");
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->AddBookmark(1, true, "New", "1", "");
        RunJob(WriteInput("a.pdf", OutlineLinkedToOthers(rootInCatalog)));
        EXPECT_EQ(Log(), "");
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        const std::string labels = std::regex_replace(QpdfJson(out, "pagelabels"), std::regex("\\s+"), "");
        EXPECT_NE(labels.find("\"label\":{\"/S\":\"/r\""), std::string::npos) << labels;
        EXPECT_NE(QpdfShowObject(out, 9).find("(Names)"), std::string::npos) << QpdfShowObject(out, 9);
        const std::string json = RunCommand("qpdf --json " + Quoted(out)).out;
        for (const char* old : {"Old one", "Old two", "Old child"}) EXPECT_EQ(json.find(old), std::string::npos) << old;
    }
}

}  // namespace
}  // namespace quillark::test
