// Whole jobs on documents whose values are held in objects of their own: page boxes and their
// numbers, the rotation, the types of the catalog, the page-tree nodes and the pages, the kids and
// the count, each on the page and inherited from the page tree. The job reads what every reader
// reads (checked with qpdf, pdfinfo and mutool): the $ box codes give the box every reader sees,
// and a value that cannot be read as what it must be fails the job with a line that says why,
// never a value made of a reference's digits. A job on a page tree whose pages cannot be listed
// says why they cannot.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

using Objects = std::vector<std::pair<int, std::string>>;

class IndirectValuesTest : public JobTest {
protected:
    // Two pages, objects 3 and 4, under the node 2, and the objects given (5 on):
    //   1 0 obj << /Type {catalogType} /Pages 2 0 R >>
    //   2 0 obj << /Type {nodeType} /Kids {kids} /Count {count} {nodeExtra}>>
    //   3, 4    << /Type {pageType} /Parent 2 0 R {pageExtra}>>
    struct Parts {
        std::string catalogType = "/Catalog";
        std::string nodeType = "/Pages";
        std::string kids = "[3 0 R 4 0 R]";
        std::string count = "2";
        std::string nodeExtra = "/MediaBox [0 0 300 400] ";
        std::string pageType = "/Page";
        std::string pageExtra;
        Objects objects;
    };
    static std::string TwoPages(const Parts& parts) {
        return TestPdf::TwoPages("/Type " + parts.catalogType + " /Pages 2 0 R ",
                                 "/Type " + parts.nodeType + " /Kids " + parts.kids + " /Count " + parts.count + " " +
                                     parts.nodeExtra,
                                 "/Type " + parts.pageType + " /Parent 2 0 R " + parts.pageExtra, parts.objects,
                                 "/Size 20 /Root 1 0 R");
    }
    // The entry on both pages, the node keeping its media box.
    static std::function<void(Parts&)> OnThePages(const std::string& entry, const Objects& objects) {
        return [=](Parts& p) {
            p.pageExtra = entry + " ";
            p.objects = objects;
        };
    }
    // The entry on the node, which the pages inherit (with the media box, when it is not that).
    static std::function<void(Parts&)> Inherited(const std::string& entry, const Objects& objects) {
        return [=](Parts& p) {
            p.nodeExtra = entry + " " + (entry.rfind("/MediaBox", 0) == 0 ? "" : "/MediaBox [0 0 300 400] ");
            p.objects = objects;
        };
    }

    // A crop box made from each page's media box, the rotation, the open action at page 2, a
    // bookmark to it and two label ranges; the title and subject show the last page's codes.
    void ChangeEveryPage() {
        window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
        window->Set("pagerot", "90");
        window->Set("openact", "1");
        window->Set("oapage", "2");
        window->Set("oadest", "Fit");
        window->AddLabel("0", "Decimal (123)", "", "1");
        window->AddLabel("1", "roman (iv)", "", "1");
        window->AddBookmark(1, true, "Second", "2", "");
        window->SetInfo(0, "$w x $h");
        window->SetInfo(2, "$vcboxl $vcboxb $vcboxr $vcboxt");
    }

    static std::string Compact(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), ""); }

    // Both pages as every reader sees them: the media box 0 0 300 400, the crop box made of it,
    // rotated; the codes of the last page in the information; the catalog's edits. (mutool shows
    // a page's own boxes only, pdfinfo the inherited ones too.)
    static void ExpectEveryPageChanged(const std::string& out, const std::string& subject) {
        ExpectQpdfCheckPasses(out);
        const std::string info = Pdfinfo(out);
        EXPECT_NE(info.find("Title:           300 x 400\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Subject:         " + subject + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
        const std::string boxes = RunCommand("pdfinfo -box -f 1 -l 2 " + Quoted(out)).out;
        for (const char* page : {"1", "2"}) {
            for (const char* box : {"MediaBox", "CropBox"}) {
                const std::string line = "Page    " + std::string(page) + " " + box + ":" +
                                         std::string(box[0] == 'M' ? 6 : 7, ' ') + "0.00     0.00   300.00   400.00\n";
                EXPECT_NE(boxes.find(line), std::string::npos) << line << boxes;
            }
            EXPECT_NE(boxes.find("Page    " + std::string(page) + " rot:   90\n"), std::string::npos) << boxes;
        }
        const std::string pages = RunCommand("mutool pages " + Quoted(out)).out;
        const std::regex page("<page pagenum=\"[12]\">\n(<MediaBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n)?"
                              "<CropBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n<Rotate v=\"90\" />\n</page>\n");
        EXPECT_EQ(std::distance(std::sregex_iterator(pages.begin(), pages.end(), page), std::sregex_iterator()), 2) << pages;
        for (int number : {3, 4}) {
            const std::string shown = QpdfShowObject(out, number);
            EXPECT_NE(shown.find("/CropBox [ 0 0 300 400 ]"), std::string::npos) << number << ": " << shown;
            EXPECT_NE(shown.find("/Rotate 90"), std::string::npos) << number << ": " << shown;
        }
        EXPECT_NE(QpdfShowObject(out, 1).find("/OpenAction [ 4 0 R /Fit ]"), std::string::npos) << QpdfShowObject(out, 1);
        EXPECT_NE(Compact(QpdfJson(out, "pagelabels")).find("{\"index\":1,\"label\":{\"/S\":\"/r\",\"/St\":1}}"),
                  std::string::npos);
        EXPECT_NE(Compact(QpdfJson(out, "outlines")).find("\"destpageposfrom1\":2"), std::string::npos);
    }

    // The job fails with this line (after "a.pdf: "), writes nothing and leaves its input.
    void ExpectFailed(const std::string& line) {
        EXPECT_EQ(Log(), "a.pdf: " + line + "\n");
        EXPECT_EQ(Listing("out"), "");
        EXPECT_EQ(Listing("in"), "a.pdf");
    }
};

TEST_F(IndirectValuesTest, ValuesInObjectsOfTheirOwnAreReadAsEveryReaderReadsThem) {
    const auto with = [](const std::function<void(Parts&)>& change) {
        Parts parts;
        change(parts);
        return TwoPages(parts);
    };
    struct Case {
        std::string name;
        std::string input;
        std::string subject = "0 0 0 0";  // the last page's crop box codes
    };
    std::vector<Case> cases = {{"all in place", with([](Parts&) {})}};
    // Each shape on the pages and inherited from their node.
    const struct Shape {
        const char* name;
        std::string entry;
        Objects objects;
        std::string subject;
    } shapes[] = {
        {"the media box by reference", "/MediaBox 5 0 R", {{5, "[0 0 300 400]"}}, "0 0 0 0"},
        {"a number of the media box by reference", "/MediaBox [0 0 5 0 R 400]", {{5, "300"}}, "0 0 0 0"},
        {"two numbers by reference, no blanks between", "/MediaBox [0 0 5 0 R 6 0 R]", {{5, "300"}, {6, "400"}}, "0 0 0 0"},
        {"numbers by reference in a media box by reference", "/MediaBox 5 %c\n0 R",
         {{5, "[0 6 0 R 7 0 R 400]"}, {6, "0"}, {7, "300"}}, "0 0 0 0"},
        {"the crop box by reference", "/CropBox 5 0 R", {{5, "[10 20 5.5 6 0 R]"}, {6, "380"}}, "10 20 5.5 380"},
        {"the rotation by reference", "/Rotate 5 0 R", {{5, "180"}}, "0 0 0 0"},
    };
    for (const Shape& shape : shapes) {
        cases.push_back({std::string(shape.name) + ", on the pages", with(OnThePages(shape.entry, shape.objects)), shape.subject});
        cases.push_back({std::string(shape.name) + ", inherited", with(Inherited(shape.entry, shape.objects)), shape.subject});
    }
    // Null, and a reference to no object, is no box: the node's is inherited.
    cases.push_back({"a null media box on the pages", with(OnThePages("/MediaBox null", {}))});
    cases.push_back({"a media box by reference to no object on the pages", with(OnThePages("/MediaBox 9 0 R", {}))});
    cases.push_back({"a media box by reference to null on the pages", with(OnThePages("/MediaBox 5 0 R", {{5, "null"}}))});
    cases.push_back({"the types by reference", with([](Parts& p) {
                         p.catalogType = "5 0 R";
                         p.nodeType = "6 0 R";
                         p.pageType = "7 0 R";
                         p.objects = {{5, "/Catalog"}, {6, "/Pages"}, {7, "/Page"}};
                     })});
    cases.push_back({"the kids and the count by reference", with([](Parts& p) {
                         p.kids = "5 0 R";
                         p.count = "6 0 R";
                         p.objects = {{5, "[3 0 R 4 0 R]"}, {6, "2"}};
                     })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        ChangeEveryPage();
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(Listing("in"), "a.pdf.done");
        ASSERT_EQ(Listing("out"), "a.pdf");
        ExpectEveryPageChanged(OutPath("a.pdf"), c.subject);
    }
}

TEST_F(IndirectValuesTest, ABoxThatCannotBeReadFailsTheJobThatReadsItsCodes) {
    const auto with = [](const std::function<void(Parts&)>& change) {
        Parts parts;
        change(parts);
        return TwoPages(parts);
    };
    const std::string failed = ", which a setting's code reads; the job failed, nothing was written.";
    const struct Case {
        std::string name;
        std::string input;
        std::string line;
    } cases[] = {
        {"no array, on the pages", with(OnThePages("/MediaBox 5 0 R", {{5, "(0 0 300 400)"}})),
         "the MediaBox of page 1 cannot be read as four numbers (object 5 holds (0 0 300 400), not an array)" + failed},
        {"no array, inherited", with(Inherited("/MediaBox 5 0 R", {{5, "(0 0 300 400)"}})),
         "the MediaBox of page 1 cannot be read as four numbers (as inherited, object 5 holds (0 0 300 400), not an "
         "array)" + failed},
        {"a number by reference that is none", with(OnThePages("/MediaBox [0 0 5 0 R 400]", {{5, "/Wide"}})),
         "the MediaBox of page 1 cannot be read as four numbers (the third number of [0 0 5 0 R 400] is 5 0 R, which "
         "names object 5 holding /Wide, not a number)" + failed},
        {"a number by reference to no object, inherited", with(Inherited("/MediaBox [0 0 9 0 R 400]", {})),
         "the MediaBox of page 1 cannot be read as four numbers (as inherited, the third number of [0 0 9 0 R 400] is "
         "9 0 R, which names no object, not a number)" + failed},
        {"a loop of references", with(OnThePages("/MediaBox 5 0 R", {{5, "6 0 R"}, {6, "5 0 R"}})),
         "the MediaBox of page 1 cannot be read as four numbers (5 0 R leads round a loop of references (5 0 R -> 6 0 "
         "R -> 5 0 R))" + failed},
        {"three numbers", with(OnThePages("/MediaBox [0 0 300]", {})),
         "the MediaBox of page 1 cannot be read as four numbers ([0 0 300] has 3 items, not four numbers)" + failed},
        // Read by the subject's codes only, after the page pass: the last page's.
        {"a crop box read by the information", with(OnThePages("/CropBox 5 0 R", {{5, "[0 0 300 /Top]"}})),
         "the CropBox of page 2 cannot be read as four numbers (the fourth number of object 5 holds [0 0 300 /Top] is "
         "/Top, not a number)" + failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        ChangeEveryPage();
        RunJob(WriteInput("a.pdf", c.input));
        ExpectFailed(c.line);
    }

    // A box no setting reads fails nothing: the job writes its edits as every reader reads them.
    SCOPED_TRACE("a crop box nobody reads");
    NewWindowRenamingInputs();
    ChangeEveryPage();
    window->SetInfo(2, "");
    RunJob(WriteInput("a.pdf", with(OnThePages("/CropBox 5 0 R /ArtBox [1 2 3]", {{5, "[0 0 300 /Top]"}}))));
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(Listing("out"), "a.pdf");
    ExpectQpdfCheckPasses(OutPath("a.pdf"));
    for (int number : {3, 4})
        EXPECT_NE(QpdfShowObject(OutPath("a.pdf"), number).find("/CropBox [ 0 0 300 400 ]"), std::string::npos);
}

// A chain of references (an object that holds nothing but a reference) is followed as MuPDF
// follows it, through PDFResolver::kMaxReferences references at most; a longer one cannot be
// read. (qpdf reads such an object as its reference's first number, with a warning, and poppler
// as no box at all: only mutool is asked here.)
TEST_F(IndirectValuesTest, ChainsOfReferencesAreFollowedToABound) {
    const auto with = [](const std::function<void(Parts&)>& change) {
        Parts parts;
        change(parts);
        return TwoPages(parts);
    };
    Objects longChain;
    for (int n = 5; n < 5 + 40; ++n) longChain.emplace_back(n, std::to_string(n + 1) + " 0 R");
    longChain.emplace_back(45, "[0 0 300 400]");
    const struct Case {
        const char* name;
        std::string input;
        const char* mediaBox;  // mutool's line of the pages' own media box, if they have one
    } cases[] = {
        {"on the pages", with(OnThePages("/MediaBox 5 0 R", {{5, "6 0 R"}, {6, "[0 0 7 0 R 400]"}, {7, "8 0 R"}, {8, "300"}})),
         "<MediaBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n"},
        {"inherited", with(Inherited("/MediaBox 5 0 R", {{5, "6 0 R"}, {6, "[0 0 300 400]"}})), ""},
        {"the pages' type", with([](Parts& p) {
             p.pageType = "5 0 R";
             p.objects = {{5, "6 0 R"}, {6, "/Page"}};
         }),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
        window->Set("pagerot", "90");
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), "");
        ASSERT_EQ(Listing("out"), "a.pdf");
        const std::string out = OutPath("a.pdf");
        const int check = RunCommand("qpdf --check " + Quoted(out) + " >/dev/null 2>&1").status;
        EXPECT_TRUE(check == 0 || check == 3) << check;
        const std::string page = std::string(c.mediaBox) + "<CropBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n<Rotate v=\"90\" />\n";
        EXPECT_EQ(RunCommand("mutool pages " + Quoted(out)).out,
                  out + ":\n<page pagenum=\"1\">\n" + page + "</page>\n<page pagenum=\"2\">\n" + page + "</page>\n");
    }
    SCOPED_TRACE("a chain too long");
    NewWindowRenamingInputs();
    window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
    RunJob(WriteInput("a.pdf", with(OnThePages("/MediaBox 5 0 R", longChain))));
    ExpectFailed("the MediaBox of page 1 cannot be read as four numbers (5 0 R leads through more than 32 references "
                 "in a row), which a setting's code reads; the job failed, nothing was written.");
}

// Pages prepared ahead on worker threads leave what needs the document to the job's thread: the
// output and the log are those of a job that does every page itself.
TEST_F(IndirectValuesTest, PagesPreparedAheadGiveWhatTheJobGives) {
    constexpr int kPages = 600;
    const auto document = [](const std::string& brokenBox) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int p = 0; p < kPages; ++p) kids += std::to_string(10 + p) + " 0 R ";
        pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                          " /MediaBox [0 0 5 0 R 6 0 R] /CropBox 7 0 R >>");
        pdf.Object(5, "300");
        pdf.Object(6, "400");
        pdf.Object(7, "[1 2 3 4]");
        pdf.Object(9, "[0 0 9 0 R 500]");
        for (int p = 0; p < kPages; ++p) {
            std::string page = "<< /Type /Page /Parent 2 0 R ";
            if (p % 3 == 1) page += "/MediaBox 7 0 R ";
            if (p % 5 == 2) page += "/CropBox [0 0 5 0 R 600] ";
            if (p == kPages / 2) page += brokenBox;
            pdf.Object(10 + p, page + ">>");
        }
        pdf.Section("/Root 1 0 R");
        return pdf.Bytes();
    };
    const auto run = [&](const std::string& input, bool ahead) {
        NewWindowRenamingInputs();
        window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
        window->Set("tbox", "$vcboxl $vcboxb $vcboxr $vcboxt");
        window->Set("pagerot", "90");
        auto job = MakeJob(WriteInput("a.pdf", input));
        job->pagesAheadFrom = ahead ? 1 : ~std::size_t{0};
        job->DoRun();
        return std::make_pair(std::filesystem::exists(OutPath("a.pdf")) ? ReadOut("a.pdf") : std::string(), Log());
    };
    // An art box nobody reads, then a crop box the trim box's codes read.
    for (const std::string broken : {"/ArtBox 9 0 R ", "/CropBox 9 0 R "}) {
        SCOPED_TRACE(broken);
        const std::string input = document(broken);
        const auto mine = run(input, false);
        const auto ahead = run(input, true);
        EXPECT_TRUE(mine.first == ahead.first) << "the outputs differ";
        EXPECT_EQ(mine.second, ahead.second);
        if (broken.rfind("/ArtBox", 0) == 0) {
            EXPECT_EQ(mine.second, "");
            ASSERT_FALSE(mine.first.empty());
            const std::string out = OutPath("a.pdf");
            ExpectQpdfCheckPasses(out);
            const std::string shown = RunCommand("mutool pages " + Quoted(out) + " 1-3").out;
            EXPECT_NE(shown.find("<page pagenum=\"1\">\n<CropBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n"
                                 "<TrimBox l=\"1\" b=\"2\" r=\"3\" t=\"4\" />"),
                      std::string::npos)
                << shown;
            EXPECT_NE(shown.find("<page pagenum=\"2\">\n<MediaBox l=\"1\" b=\"2\" r=\"3\" t=\"4\" />\n"
                                 "<CropBox l=\"1\" b=\"2\" r=\"3\" t=\"4\" />\n"
                                 "<TrimBox l=\"1\" b=\"2\" r=\"3\" t=\"4\" />"),
                      std::string::npos)
                << shown;
            EXPECT_NE(shown.find("<page pagenum=\"3\">\n<CropBox l=\"0\" b=\"0\" r=\"300\" t=\"400\" />\n"
                                 "<TrimBox l=\"0\" b=\"0\" r=\"300\" t=\"600\" />"),
                      std::string::npos)
                << shown;
        } else {
            EXPECT_TRUE(mine.first.empty());
            EXPECT_EQ(mine.second, "a.pdf: the CropBox of page " + std::to_string(kPages / 2 + 1) +
                                       " cannot be read as four numbers (the third number of object 9 holds [0 0 9 0 "
                                       "R 500] is 9 0 R, which names object 9 holding [0 0 9 0 R 500], not a number), "
                                       "which a setting's code reads; the job failed, nothing was written.\n");
        }
    }
}

// The catalog's values that the job reads, held in objects of their own: the viewer preferences
// (merged where they are, through a chain too), the outline it replaces (whose old items go, typed
// by reference or not), and the information's title that a code shows.
TEST_F(IndirectValuesTest, CatalogValuesInObjectsOfTheirOwnAreFollowed) {
    const auto document = [](const std::string& catalogExtra, const Objects& objects) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + ">>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
        pdf.Object(4, "<< /Title 8 0 R /Producer (p) >>");
        pdf.Object(8, "(Old title)");
        for (const auto& [n, body] : objects) pdf.Object(n, body);
        pdf.Section("/Size 20 /Root 1 0 R /Info 4 0 R");
        return pdf.Bytes();
    };
    const auto run = [&](const std::string& input) {
        NewWindowRenamingInputs();
        window->Set("hidemb", "1");
        window->AddBookmark(1, true, "New", "1", "");
        window->SetInfo(2, "was $vtitle");
        RunJob(WriteInput("a.pdf", input));
    };
    const Objects outline = {{9, "<< /Type 12 0 R /First 10 0 R /Last 11 0 R /Count 2 >>"},
                             {10, "<< /Title (One) /Parent 9 0 R /Next 11 0 R >>"},
                             {11, "<< /Title 13 0 R /Parent 9 0 R /Prev 10 0 R >>"},
                             {12, "/Outlines"},
                             {13, "(Two)"}};
    const struct Case {
        const char* name;
        std::string catalogExtra;
        Objects objects;
        int preferences;  // the object the preferences are merged into
    } cases[] = {
        {"by reference", "/ViewerPreferences 5 0 R /Outlines 9 0 R ", {{5, "<< /Direction /R2L /HideToolbar true >>"}}, 5},
        {"through a chain", "/ViewerPreferences 5 0 R /Outlines 9 0 R ",
         {{5, "6 0 R"}, {6, "<< /Direction /R2L /HideToolbar true >>"}}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Objects objects = c.objects;
        objects.insert(objects.end(), outline.begin(), outline.end());
        run(document(c.catalogExtra, objects));
        EXPECT_EQ(Log(), "");
        ASSERT_EQ(Listing("out"), "a.pdf");
        const std::string out = OutPath("a.pdf");
        const int check = RunCommand("qpdf --check " + Quoted(out) + " >/dev/null 2>&1").status;
        EXPECT_TRUE(check == 0 || check == 3) << check;
        const std::string preferences = RunCommand("mutool show " + Quoted(out) + " " + std::to_string(c.preferences)).out;
        EXPECT_NE(preferences.find("/Direction /R2L"), std::string::npos) << preferences;
        EXPECT_NE(preferences.find("/HideMenubar true"), std::string::npos) << preferences;
        EXPECT_EQ(preferences.find("/HideToolbar"), std::string::npos) << preferences;
        EXPECT_NE(RunCommand("mutool show " + Quoted(out) + " trailer/Root/ViewerPreferences/HideMenubar").out.find("true"),
                  std::string::npos);
        // The old outline's objects are gone; the new one is all there is.
        for (int old : {9, 10, 11}) EXPECT_EQ(QpdfShowObject(out, old).find("/Title"), std::string::npos) << old;
        const std::string outlines = Compact(QpdfJson(out, "outlines"));
        EXPECT_NE(outlines.find("\"title\":\"New\""), std::string::npos) << outlines;
        EXPECT_EQ(outlines.find("\"title\":\"One\""), std::string::npos) << outlines;
        EXPECT_NE(Pdfinfo(out).find("Subject:         was Old title\n"), std::string::npos) << Pdfinfo(out);
    }
    SCOPED_TRACE("preferences that cannot be read");
    run(document("/ViewerPreferences 5 0 R ", {{5, "6 0 R"}, {6, "5 0 R"}}));
    ExpectFailed("the catalog's /ViewerPreferences cannot be read (5 0 R leads round a loop of references (5 0 R -> 6 0 R "
                 "-> 5 0 R)), so the viewer settings cannot be merged into it; the job failed, nothing was written.");
}

// A job that changes pages of a document whose pages cannot be listed fails, writes nothing, and
// its line says what in the tree stops the listing.
TEST_F(IndirectValuesTest, PagesThatCannotBeListedAreSaidWhy) {
    const std::string before = "the document's pages could not be found in its page tree (";
    const std::string after = "), so the page settings, open action, page labels and bookmarks could not be applied; "
                              "the job failed, nothing was written.";
    const struct Case {
        const char* name;
        Objects objects;  // 2 is the catalog's /Pages
        std::string why;
    } cases[] = {
        {"a loop", {{2, "<< /Type /Pages /Kids [5 0 R] /Count 2 >>"}, {5, "<< /Type /Pages /Kids [2 0 R] /Count 2 >>"}},
         "object 2, a kid of object 5, is that node itself or a node above it (a loop)"},
        {"a kid that is not a reference", {{2, "<< /Type /Pages /Kids [(3 0 R)] /Count 1 >>"}},
         "a kid of object 2 is not a reference: (3 0 R)"},
        {"a node without /Type", {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Parent 2 0 R >>"}},
         "object 3, a kid of object 2, has no /Type"},
        {"a root without /Type", {{2, "<< /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Type /Page >>"}},
         "the catalog's /Pages, object 2, has no /Type"},
        {"a type by reference to no name",
         {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Type 5 0 R /Parent 2 0 R >>"}, {5, "(Page)"}},
         "object 3, a kid of object 2, has a /Type that cannot be read: object 5 holds (Page), not a name"},
        {"kids by reference to no array", {{2, "<< /Type /Pages /Kids 5 0 R /Count 1 >>"}, {5, "3 0 R"}, {3, "7"}},
         "object 2's /Kids cannot be read: object 3 holds 7, not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        for (const auto& [n, body] : c.objects) pdf.Object(n, body);
        pdf.Section("/Size 10 /Root 1 0 R");
        NewWindowRenamingInputs();
        window->Set("pagerot", "90");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        ExpectFailed(before + c.why + after);
    }
}

}  // namespace
}  // namespace quillark::test
