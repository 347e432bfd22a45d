// Whole jobs on documents whose catalog, page tree and pages hold comments where white space may
// stand: between a reference's tokens, before a value, between an array's items, with each kind of
// line end. Every page gets its edits as in the document without comments, checked with qpdf,
// pdfinfo and mutool. A job that changes pages of a document whose pages cannot be listed fails
// with a line that says why and writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class CommentReaderTest : public JobTest {
protected:
    // Two pages, objects 3 and 4. Each part is written as given, in its place:
    //   1 0 obj << /Type /Catalog /Pages {pages} /PageMode {pageMode} >>
    //   2 0 obj << /Type /Pages /Kids {kids} /Count {count} {treeExtra}>>
    //   3, 4    << /Type {pageType} /Parent {parent} {pageExtra}>>
    // and object 5 when `object5` is given.
    struct Parts {
        std::string pages = "2 0 R";
        std::string pageMode = "/UseNone";
        std::string kids = "[3 0 R 4 0 R]";
        std::string count = "2";
        std::string treeExtra;
        std::string pageType = "/Page";
        std::string parent = "2 0 R";
        std::string pageExtra = "/MediaBox [0 0 612 792] ";
        std::string object5;
    };
    static std::string TwoPages(const Parts& parts) {
        std::vector<std::pair<int, std::string>> more;
        if (!parts.object5.empty()) more.emplace_back(5, parts.object5);
        return TestPdf::TwoPages("/Type /Catalog /Pages " + parts.pages + " /PageMode " + parts.pageMode + " ",
                                 "/Type /Pages /Kids " + parts.kids + " /Count " + parts.count + " " + parts.treeExtra,
                                 "/Type " + parts.pageType + " /Parent " + parts.parent + " " + parts.pageExtra, more,
                                 "/Root 1 0 R");
    }


    // Settings that change every page, name page 2 from the open action, a label range and a
    // bookmark, and count the pages into the title.
    void ChangeEveryPage() {
        window->Set("pagerot", "90");
        window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
        window->Set("transtype", "Fade");
        window->Set("pagemode", "Outlines");
        window->Set("openact", "1");
        window->Set("oapage", "2");
        window->Set("oadest", "Fit");
        window->AddLabel("0", "Decimal (123)", "", "1");
        window->AddLabel("1", "roman (iv)", "", "1");
        window->AddBookmark(1, true, "Second", "2", "");
        window->SetInfo(0, "$P pages");
    }

    // Both pages carry every edit, as outside readers see them.
    static void ExpectEveryPageChanged(const std::string& out) {
        ExpectQpdfCheckPasses(out);
        const std::string info = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +2 pages\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
        for (int page : {3, 4}) {
            const std::string shown = QpdfShowObject(out, page);
            EXPECT_NE(shown.find("/Rotate 90"), std::string::npos) << page << ": " << shown;
            EXPECT_NE(shown.find("/CropBox [ 0 0 612 792 ]"), std::string::npos) << page << ": " << shown;
            EXPECT_NE(shown.find("/S /Fade"), std::string::npos) << page << ": " << shown;
        }
        const std::string catalog = QpdfShowObject(out, 1);
        EXPECT_NE(catalog.find("/OpenAction [ 4 0 R /Fit ]"), std::string::npos) << catalog;
        EXPECT_NE(catalog.find("/PageMode /UseOutlines"), std::string::npos) << catalog;
        EXPECT_EQ(catalog.find("/UseNone"), std::string::npos) << catalog;
        const std::string labels = std::regex_replace(QpdfJson(out, "pagelabels"), std::regex("\\s+"), "");
        EXPECT_NE(labels.find("{\"index\":1,\"label\":{\"/S\":\"/r\",\"/St\":1}}"), std::string::npos) << labels;
        const std::string outlines = std::regex_replace(QpdfJson(out, "outlines"), std::regex("\\s+"), "");
        EXPECT_NE(outlines.find("\"destpageposfrom1\":2"), std::string::npos) << outlines;
    }
};

TEST_F(CommentReaderTest, CommentsAreWhiteSpaceToEveryReaderOfTheJob) {
    const auto with = [](const std::function<void(Parts&)>& change) {
        Parts parts;
        change(parts);
        return TwoPages(parts);
    };
    const struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"no comment", with([](Parts&) {})},
        {"between the kids", with([](Parts& p) { p.kids = "[3 0 R %c\n4 0 R]"; })},
        {"before the first kid", with([](Parts& p) { p.kids = "[%c\n3 0 R 4 0 R]"; })},
        {"inside a kid's reference, CR-only", with([](Parts& p) { p.kids = "[3 0 R 4 %c\r0 %d\rR]"; })},
        {"before the array of kids", with([](Parts& p) { p.kids = "%c\r\n[3 0 R 4 0 R]"; })},
        {"before the count", with([](Parts& p) { p.count = "%c\n2"; })},
        {"inside the catalog's /Pages", with([](Parts& p) { p.pages = "2 %c\n0 R"; })},
        {"before the catalog's /Pages", with([](Parts& p) { p.pages = "%c\n2 0 R"; })},
        {"before a name the job replaces", with([](Parts& p) { p.pageMode = "%c\n/UseNone"; })},
        {"before the types", with([](Parts& p) { p.pageType = "%c\r/Page"; })},
        {"inside the media box", with([](Parts& p) { p.pageExtra = "/MediaBox [0 0 %c\n612 792] "; })},
        {"before the media box", with([](Parts& p) { p.pageExtra = "/MediaBox %c\r[0 0 612 792] "; })},
        {"an inherited media box, its parent named through comments", with([](Parts& p) {
             p.pageExtra = "";
             p.parent = "2 %c\n0 %c\rR";
             p.treeExtra = "/MediaBox %c\n[0 0 %c\r612 792] ";
         })},
        {"kids in an array object after a comment", with([](Parts& p) {
             p.kids = "5 %c\n0 R";
             p.object5 = "%c\n[3 0 R %c\r4 0 R]";
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        ChangeEveryPage();
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(Listing("in"), "a.pdf.done");
        EXPECT_EQ(Listing("out"), "a.pdf");
        if (Listing("out") == "a.pdf") ExpectEveryPageChanged(OutPath("a.pdf"));
    }
}

// A tree that counts pages none of which can be listed (a page written in place of its reference,
// which the job cannot edit): a job that changes pages fails, says why, writes nothing and leaves
// the input as it was; a job that changes no page writes its output as before.
TEST_F(CommentReaderTest, PageEditsOnPagesThatCannotBeListedFailTheJob) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 10 10] >>] /Count 1 >>");
    pdf.Section("/Root 1 0 R");
    const std::string failed =
        "a.pdf: the document's pages could not be found in its page tree (a kid of object 2 is not a reference: << "
        "/Type /Page /MediaBox [0 0 10 10] >>), so the page settings, open action, page labels and bookmarks could "
        "not be applied; the job failed, nothing was written.\n";
    const struct Case {
        const char* name;
        std::function<void(JobWindow&)> settings;
        bool fails;
    } cases[] = {
        {"a box", [](JobWindow& w) { w.Set("mbox", "0 0 612 792"); }, true},
        {"the rotation", [](JobWindow& w) { w.Set("pagerot", "90"); }, true},
        {"a transition", [](JobWindow& w) { w.Set("transtype", "Fade"); }, true},
        {"the open action",
         [](JobWindow& w) {
             w.Set("openact", "1");
             w.Set("oapage", "1");
             w.Set("oadest", "Fit");
         },
         true},
        {"a label range", [](JobWindow& w) { w.AddLabel("0", "Decimal (123)", "", "1"); }, true},
        {"a bookmark", [](JobWindow& w) { w.AddBookmark(1, true, "One", "1", ""); }, true},
        {"the title and the page mode only",
         [](JobWindow& w) {
             w.SetInfo(0, "Kept");
             w.Set("pagemode", "Outlines");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        c.settings(*window);
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        if (c.fails) {
            EXPECT_EQ(Log(), failed);
            EXPECT_EQ(Listing("out"), "");
            EXPECT_EQ(Listing("in"), "a.pdf");
        } else {
            EXPECT_EQ(Log(), "");
            EXPECT_EQ(Listing("in"), "a.pdf.done");
            ASSERT_EQ(Listing("out"), "a.pdf");
            EXPECT_EQ(RunCommand("mutool show " + Quoted(OutPath("a.pdf")) + " trailer/Info/Title").out, "(Kept)\n");
            EXPECT_EQ(QpdfPageCount(OutPath("a.pdf")), 1);
        }
    }
}

// A page whose row in the table leads to other bytes cannot be listed either: the file is refused
// as damaged, as writing it would refuse it, rather than said to have pages nobody finds.
TEST_F(CommentReaderTest, PageEditsOnAPageTheTableLeadsElsewhereRefuseTheFile) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    const std::string row = pdf.RowOf(3);
    bytes.replace(bytes.find(row), row.size(), pdf.RowOf(2));
    NewWindowRenamingInputs();
    window->Set("pagerot", "90");
    RunJob(WriteInput("a.pdf", bytes));
    EXPECT_EQ(Log(),
              "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
              "Reason: its cross-reference table is damaged (object 3 is not where the table says).\n");
    EXPECT_EQ(Listing("in"), "a.pdf.err");
    EXPECT_EQ(Listing("out"), "");
}

}  // namespace
}  // namespace quillark::test
