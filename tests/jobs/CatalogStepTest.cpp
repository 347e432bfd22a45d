// The catalog step: page mode, layout, viewer preferences and the open action, byte for byte,
// with the log lines of what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// Fixture for the catalog step alone: each test opens a job on bytes built with TestPdf, runs the
// viewer settings step once and reads the catalog back as text.
class CatalogStepTest : public JobTest {
protected:
    // Returns the root object's text after the step, found through rootObjID rather than a fixed
    // number. A wrong result from the step is only an EXPECT failure, so the catalog is still
    // returned and compared.
    std::string CatalogAfterStep(const std::string& bytes, bool expectOk = true) {
        auto job = OpenedJob(bytes);
        EXPECT_EQ(job->ProcessViewerSettings(), expectOk);
        return job->lmfo->GetObject(job->lmfo->rootObjID);
    }
};

// Each case sets window keys, makes its catalog object 1 of a one-page document, and compares the
// catalog after the step. As the expected strings show, an entry the step writes anew is appended
// before the closer, an existing one is replaced in its place, and a /ViewerPreferences dictionary
// gets a trailing "\r".
TEST_F(CatalogStepTest, ViewerSettingsReplaceOrInsertTheirEntries) {
    // One row per case: window settings as key and value pairs, the catalog's text, and the
    // catalog expected after Dict.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* catalog;
        const char* expected;
    } cases[] = {
        {"defaults write the mode and the layout, no empty preferences", {}, "<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Catalog /Pages 2 0 R  /PageMode /UseNone  /PageLayout /SinglePage >>"},
        {"flags in their order, old entries replaced, other preferences kept",
         {{"pagemode", "Outlines"}, {"pagelayout", "2 Column (odd pages right)"}, {"fitwin", "1"}, {"hidetb", "1"}},
         "<< /Type /Catalog /PageMode /UseThumbs /ViewerPreferences << /Direction /R2L >> /Pages 2 0 R >>",
         "<< /Type /Catalog /PageMode /UseOutlines  /ViewerPreferences << /Direction /R2L  /HideToolbar true  "
         "/FitWindow true >>\r  /Pages 2 0 R  /PageLayout /TwoColumnRight >>"},
        {"a mode outside the table leaves the entry", {{"pagemode", "Sideways"}, {"pagelayout", "1 column"}},
         "<< /Type /Catalog /PageMode /UseThumbs /Pages 2 0 R >>",
         "<< /Type /Catalog /PageMode /UseThumbs /Pages 2 0 R  /PageLayout /OneColumn >>"},
        {"full screen", {{"pagemode", "fullscreen"}, {"hidemb", "1"}, {"hidewui", "1"}, {"centwin", "1"}},
         "<</Type/Catalog/Pages 2 0 R>>",
         "<</Type/Catalog/Pages 2 0 R /PageMode /FullScreen  /PageLayout /SinglePage  /ViewerPreferences <<  "
         "/HideMenubar true /HideWindowUI true /CenterWindow true /NonFullScreenPageMode /UseNone>>\r >>"},
    };
    // The cases share one fixture, so each case's log lines add up until the single check after
    // the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per case, so one case's settings never reach the next.
        window = fw::Window::Create<JobWindow>();
        for (const auto& [key, value] : c.settings) window->Set(key, value);
        TestPdf pdf;
        pdf.Object(1, c.catalog);
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Section("/Size 4 /Root 1 0 R");
        EXPECT_EQ(Dict(CatalogAfterStep(pdf.Bytes())), c.expected);
    }
    // Checked once for all cases: a refused line from any of them fails the test.
    EXPECT_EQ(Log(), "");
}

// The five flags are the program's; every other viewer preference is the document's and stays,
// whether the catalog holds the dictionary or refers to it.
TEST_F(CatalogStepTest, ViewerPreferencesKeepTheDocumentsOtherKeys) {
    // Unlike the test above, this one runs whole jobs and reads the written file with mutool, so
    // the preferences are checked as an outside reader resolves them.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* preferences;  // the catalog's /ViewerPreferences value
        const char* object5;      // an object it may refer to
        const char* expected;     // the output's preferences as mutool shows them, one line each
    } cases[] = {
        {"direct: other keys kept, the flags replaced", {{"fitwin", "1"}},
         "<< /Direction /R2L /HideToolbar true /PrintScaling /None /FitWindow false >>", "<< /Unused true >>",
         "/Direction /R2L|/PrintScaling /None|/FitWindow true"},
        {"indirect: kept in its object", {{"hidemb", "1"}},
         "5 0 R", "<< /DisplayDocTitle true /Duplex /DuplexFlipLongEdge /HideMenubar false /CenterWindow true >>",
         "/DisplayDocTitle true|/Duplex /DuplexFlipLongEdge|/HideMenubar true"},
        {"indirect to something else than a dictionary", {{"centwin", "1"}}, "5 0 R", "[ 1 2 ]", "/CenterWindow true"},
        {"full screen names the mode outside it", {{"pagemode", "Fullscreen"}, {"nonfsmode", "Outlines"}},
         "<< /Direction /R2L /NonFullScreenPageMode /UseThumbs >>", "<< /Unused true >>",
         "/Direction /R2L|/NonFullScreenPageMode /UseOutlines"},
        {"full screen, new preferences", {{"pagemode", "Fullscreen"}, {"nonfsmode", "Thumbs"}, {"hidetb", "1"}}, "",
         "<< /Unused true >>", "/HideToolbar true|/NonFullScreenPageMode /UseThumbs"},
        {"another mode leaves the document's", {{"pagemode", "Thumbs"}, {"nonfsmode", "Outlines"}},
         "<< /NonFullScreenPageMode /UseNone >>", "<< /Unused true >>", "/NonFullScreenPageMode /UseNone"},
        // A string holding a closer ends neither the preferences nor the catalog.
        {"a note holding >>, no flag set", {}, "<< /Note (a >> b) /Direction /R2L >>", "<< /Unused true >>",
         "/Note (a >> b)|/Direction /R2L"},
        {"a note holding >>, a flag set", {{"fitwin", "1"}}, "<< /Note (a >> b) /Direction /R2L >>",
         "<< /Unused true >>", "/Note (a >> b)|/Direction /R2L|/FitWindow true"},
    };
    // Each case gets a new window and empty output, so the single output name a.pdf is read fresh
    // each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        for (const auto& [key, value] : c.settings) window->Set(key, value);
        TestPdf pdf;
        // An empty preferences value leaves the key out of the catalog. For example, "5 0 R" gives
        // " /ViewerPreferences 5 0 R".
        const std::string preferences = *c.preferences ? std::string(" /ViewerPreferences ") + c.preferences : "";
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R" + preferences + " >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        // Object 5 is written in every case. Where the catalog does not refer to it, it holds
        // /Unused true, which must then never show in the result. With no object 4, /Size is 6.
        pdf.Object(5, c.object5);
        pdf.Section("/Size 6 /Root 1 0 R");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        EXPECT_EQ(Log(), "");
        // The written file has to pass qpdf's check before its preferences are compared.
        ExpectQpdfCheckPasses(OutPath("a.pdf"));
        // mutool follows trailer/Root/ViewerPreferences through a reference, so direct and
        // indirect cases are read the same way.
        const CommandResult shown = RunCommand("mutool show " + Quoted(OutPath("a.pdf")) + " trailer/Root/ViewerPreferences");
        std::string entries;
        std::istringstream lines(shown.out);
        // Only lines that start with a name after their indent are kept, which drops the brackets
        // and blank lines. For example, "<<", "  /Direction /R2L", "  /FitWindow true", ">>" give
        // "/Direction /R2L|/FitWindow true".
        for (std::string line; std::getline(lines, line);) {
            line.erase(0, line.find_first_not_of(" \t"));
            if (line.empty() || line[0] != '/') continue;
            entries += (entries.empty() ? "" : "|") + line;
        }
        EXPECT_EQ(entries, c.expected) << shown.out;
    }
}

// Each case sets the open action's page, destination and parameters and checks the catalog's
// /OpenAction and the log line. An empty expected value means no entry was written.
TEST_F(CatalogStepTest, OpenActionNamesThePageObjectAndChecksItsValues) {
    struct Case {
        const char* name;
        const char* page;
        const char* dest;
        const char* params;
        const char* openAction;  // "" when none is written
        const char* log;
    } cases[] = {
        {"FitH with its top", "1", "FitH", "792", "[ 4 0 R /FitH 792]", ""},
        {"Fit without parameters ends in a blank", "1", "Fit", "", "[ 4 0 R /Fit ]", ""},
        {"the last page, its box codes", "$P", "XYZ", "$vmboxl $vmboxt null", "[ 5 0 R /XYZ 0 842 null]", ""},
        {"page 0", "0", "Fit", "", "", "a.pdf: page specified in OpenAction out of range; OpenAction not written to this file.\n"},
        {"past the last page", "3", "Fit", "", "", "a.pdf: page specified in OpenAction out of range; OpenAction not written to this file.\n"},
        {"not a number", "two", "Fit", "", "", "a.pdf: page specified in OpenAction out of range; OpenAction not written to this file.\n"},
        {"parameters that are not numbers", "1", "FitH", "top >> /JS (x)", "",
         "a.pdf: the OpenAction parameters \"top >> /JS (x)\" are not numbers or null; OpenAction not written to this file.\n"},
        {"a destination that is not a name", "1", "Fit H", "", "",
         "a.pdf: the OpenAction destination \"Fit H\" is not one of Fit, FitH, FitV, FitR, FitB, FitBH, FitBV and XYZ; "
         "OpenAction not written to this file.\n"},
        {"a name that is no destination", "1", "Zoom", "2", "",
         "a.pdf: the OpenAction destination \"Zoom\" is not one of Fit, FitH, FitV, FitR, FitB, FitBH, FitBV and XYZ; "
         "OpenAction not written to this file.\n"},
        {"a destination in another case, as a workflow file may hold it", "1", "fitbh", "10", "[ 4 0 R /FitBH 10]", ""},
        // Missing operands are null where the format allows it; too many are refused.
        {"FitH without its top", "1", "FitH", "", "[ 4 0 R /FitH null]", ""},
        {"XYZ without its zoom", "1", "XYZ", "10 20", "[ 4 0 R /XYZ 10 20 null]", ""},
        {"FitR with its four sides", "1", "FitR", "1 2 3 4", "[ 4 0 R /FitR 1 2 3 4]", ""},
        {"Fit with a parameter", "1", "Fit", "5", "",
         "a.pdf: the OpenAction parameters \"5\" do not fit the destination Fit, which takes none; "
         "OpenAction not written to this file.\n"},
        {"FitV with two", "1", "FitV", "1 2", "",
         "a.pdf: the OpenAction parameters \"1 2\" do not fit the destination FitV, which takes one number or null; "
         "OpenAction not written to this file.\n"},
        {"XYZ with four", "1", "XYZ", "1 2 3 4", "",
         "a.pdf: the OpenAction parameters \"1 2 3 4\" do not fit the destination XYZ, which takes three numbers or "
         "null; OpenAction not written to this file.\n"},
        {"FitR with three", "1", "FitR", "1 2 3", "",
         "a.pdf: the OpenAction parameters \"1 2 3\" do not fit the destination FitR, which takes four numbers; "
         "OpenAction not written to this file.\n"},
        {"FitR with a null", "1", "FitR", "1 2 3 null", "",
         "a.pdf: the OpenAction parameters \"1 2 3 null\" do not fit the destination FitR, which takes four numbers; "
         "OpenAction not written to this file.\n"},
    };
    // The log file is emptied per case, because each case expects its own line or none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<JobWindow>();
        window->Set("openact", "1");
        window->Set("oapage", c.page);
        window->Set("oadest", c.dest);
        window->Set("oaparam", c.params);
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        // There is no object 3, so page 1 is object 4 and the last page ($P) is object 5. The XYZ
        // case's "$vmboxl $vmboxt" becomes "0 842" from object 5's media box [0 0 595 842].
        pdf.Object(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
        pdf.Section("/Size 6 /Root 1 0 R");
        auto job = OpenedJob(pdf.Bytes());
        // A refused open action is logged, yet the step still reports success, so the job goes on.
        EXPECT_TRUE(job->ProcessViewerSettings());
        const std::string catalog = job->lmfo->GetObject(1);
        // Reads the value of /OpenAction from the catalog text. An absent key compares as "",
        // which matches the cases that write none.
        EXPECT_EQ(PDFEditor::GetDictValue(catalog, "/OpenAction"), c.openAction);
        EXPECT_EQ(Log(), c.log);
    }
}

// The open action's page is read only when a code asks for its boxes: the later steps' codes and
// the document's version come out as when it was read with the open action.
TEST_F(CatalogStepTest, TheOpenActionsPageBoxesReachTheLaterStepsAsWhenReadWithIt) {
    // The information step's title uses the media box's right edge and the trim box's right edge.
    // Page 2 (object 4) gives "595 500". Page 1 has no trim box and gives "612 0".
    const struct {
        const char* name;
        const char* oapage;
        const char* pagerot;
        const char* cbox;
        const char* title;    // from "$vmboxr $vtboxr"
        const char* version;
        const char* crops;    // pdfinfo's crop boxes of pages 1 and 2
    } cases[] = {
        {"no page pass: the information step sees the open action's page", "2", "Don't Change", "", "595 500", "1.3",
         "0.00 0.00 612.00 792.00|0.00 0.00 595.00 842.00"},
        {"no page pass, a page without the later boxes", "1", "Don't Change", "", "612 0", "1.2",
         "0.00 0.00 612.00 792.00|0.00 0.00 595.00 842.00"},
        {"a page pass: each page its own boxes, the last page's after it", "2", "90", "$vmboxl $vmboxb $vmboxr 700",
         "595 500", "1.3", "0.00 0.00 612.00 700.00|0.00 0.00 595.00 700.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        window->Set("openact", "1");
        window->Set("oapage", c.oapage);
        window->Set("oadest", "Fit");
        window->Set("pagerot", c.pagerot);
        window->Set("cbox", c.cbox);
        window->SetInfo(0, "$vmboxr $vtboxr");
        // The header says 1.2. The expected version is 1.3 in both cases that name page 2, the
        // page with a TrimBox, and stays 1.2 when page 1 is named.
        TestPdf pdf("%PDF-1.2\n");
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /TrimBox [0 0 500 800] >>");
        pdf.Section("/Size 5 /Root 1 0 R");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        // ASSERT: a log line would leave no output to inspect, so the case stops here.
        ASSERT_EQ(Log(), "");
        const std::string info = Pdfinfo(OutPath("a.pdf"));
        EXPECT_NE(info.find("Title:           " + std::string(c.title) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("PDF version:     " + std::string(c.version) + "\n"), std::string::npos) << info;
        // Crop boxes of both pages. In the page pass case, with cbox "$vmboxl $vmboxb $vmboxr
        // 700", each page takes its own left, bottom and right, giving 612 and 595 with top 700.
        const std::string boxes = RunCommand("pdfinfo -box -f 1 -l 2 " + Quoted(OutPath("a.pdf"))).out;
        std::string crops;
        for (const char* page : {"Page    1 CropBox: ", "Page    2 CropBox: "}) {
            const std::size_t at = boxes.find(page);
            ASSERT_NE(at, std::string::npos) << boxes;
            // Skips the blanks between the label and the first number.
            const std::size_t from = boxes.find_first_not_of(' ', at + std::string(page).size());
            // Joins the two pages' boxes with "|".
            if (!crops.empty()) crops += "|";
            // pdfinfo aligns the numbers in columns: one blank between them is kept.
            for (const char ch : boxes.substr(from, boxes.find('\n', from) - from))
                if (ch != ' ' || (!crops.empty() && crops.back() != ' ')) crops += ch;
        }
        // For example, "0.00 0.00 612.00 792.00|0.00 0.00 595.00 842.00" when no page pass changes
        // the boxes.
        EXPECT_EQ(crops, c.crops);
    }
}

// An empty page tree still opens, as the ASSERT on fileOK shows, so the out-of-range line comes
// from the step, which does not fail the job.
TEST_F(CatalogStepTest, ADocumentWithoutPagesHasNoPageToOpenAt) {
    window->Set("openact", "1");
    window->Set("oapage", "1");
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Section("/Size 3 /Root 1 0 R");
    auto job = OpenedJob(pdf.Bytes());
    ASSERT_TRUE(job->lmfo->fileOK);
    EXPECT_TRUE(job->ProcessViewerSettings());
    EXPECT_EQ(PDFEditor::GetDictValue(job->lmfo->GetObject(1), "/OpenAction"), "");
    EXPECT_EQ(Log(), "a.pdf: page specified in OpenAction out of range; OpenAction not written to this file.\n");
}

// A catalog that is not a dictionary is the one case here where the step returns false. It writes
// one line marked terminal and leaves object 1 without the PageMode that the default settings
// would otherwise add.
TEST_F(CatalogStepTest, ACatalogWithoutADictionaryEndsTheJobWithOneTerminalLine) {
    TestPdf pdf;
    pdf.Object(1, "[ /NotADictionary ]");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Section("/Size 4 /Root 1 0 R");
    auto job = OpenedJob(pdf.Bytes());
    EXPECT_FALSE(job->ProcessViewerSettings());
    EXPECT_EQ(Log(), "a.pdf: could not update PageMode in this file (terminal).\n");
    // The catalog keeps its text: no PageMode entry was inserted into the array.
    EXPECT_EQ(job->lmfo->GetObject(1).find("PageMode"), std::string::npos);
}

}  // namespace
}  // namespace quillark::test
