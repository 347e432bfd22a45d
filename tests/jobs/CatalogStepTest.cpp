// The catalog step: page mode, layout, viewer preferences and the open action, byte for byte,
// with the log lines of what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class CatalogStepTest : public JobTest {
protected:
    std::string CatalogAfterStep(const std::string& bytes, bool expectOk = true) {
        auto job = OpenedJob(bytes);
        EXPECT_EQ(job->ProcessViewerSettings(), expectOk);
        return job->lmfo->GetObject(job->lmfo->rootObjID);
    }
};

TEST_F(CatalogStepTest, ViewerSettingsReplaceOrInsertTheirEntries) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* catalog;
        const char* expected;
    } cases[] = {
        {"defaults still write all three", {}, "<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Catalog /Pages 2 0 R  /PageMode /UseNone  /PageLayout /SinglePage  /ViewerPreferences << >>\r >>"},
        {"flags in their order, old entries replaced whole",
         {{"pagemode", "Outlines"}, {"pagelayout", "2 Column (odd pages right)"}, {"fitwin", "1"}, {"hidetb", "1"}},
         "<< /Type /Catalog /PageMode /UseThumbs /ViewerPreferences << /Direction /R2L >> /Pages 2 0 R >>",
         "<< /Type /Catalog /PageMode /UseOutlines  /ViewerPreferences <<  /HideToolbar true /FitWindow true>>\r  "
         "/Pages 2 0 R  /PageLayout /TwoColumnRight >>"},
        {"a mode outside the table leaves the entry", {{"pagemode", "Sideways"}, {"pagelayout", "1 column"}},
         "<< /Type /Catalog /PageMode /UseThumbs /Pages 2 0 R >>",
         "<< /Type /Catalog /PageMode /UseThumbs /Pages 2 0 R  /PageLayout /OneColumn  /ViewerPreferences << >>\r >>"},
        {"full screen", {{"pagemode", "fullscreen"}, {"hidemb", "1"}, {"hidewui", "1"}, {"centwin", "1"}},
         "<</Type/Catalog/Pages 2 0 R>>",
         "<</Type/Catalog/Pages 2 0 R /PageMode /FullScreen  /PageLayout /SinglePage  /ViewerPreferences <<  "
         "/HideMenubar true /HideWindowUI true /CenterWindow true>>\r >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = fw::Window::Create<JobWindow>();
        for (const auto& [key, value] : c.settings) window->Set(key, value);
        TestPdf pdf;
        pdf.Object(1, c.catalog);
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Section("/Size 4 /Root 1 0 R");
        EXPECT_EQ(Dict(CatalogAfterStep(pdf.Bytes())), c.expected);
    }
    EXPECT_EQ(Log(), "");
}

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
         "a.pdf: the OpenAction destination \"Fit H\" is not a name; OpenAction not written to this file.\n"},
    };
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
        pdf.Object(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
        pdf.Section("/Size 6 /Root 1 0 R");
        auto job = OpenedJob(pdf.Bytes());
        EXPECT_TRUE(job->ProcessViewerSettings());
        const std::string catalog = job->lmfo->GetObject(1);
        EXPECT_EQ(PDFEditor::GetDictValue(catalog, "/OpenAction"), c.openAction);
        EXPECT_EQ(Log(), c.log);
    }
}

// The open action's page is read only when a code asks for its boxes: the later steps' codes and
// the document's version come out as when it was read with the open action.
TEST_F(CatalogStepTest, TheOpenActionsPageBoxesReachTheLaterStepsAsWhenReadWithIt) {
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
        TestPdf pdf("%PDF-1.2\n");
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /TrimBox [0 0 500 800] >>");
        pdf.Section("/Size 5 /Root 1 0 R");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        ASSERT_EQ(Log(), "");
        const std::string info = Pdfinfo(OutPath("a.pdf"));
        EXPECT_NE(info.find("Title:           " + std::string(c.title) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("PDF version:     " + std::string(c.version) + "\n"), std::string::npos) << info;
        const std::string boxes = RunCommand("pdfinfo -box -f 1 -l 2 " + Quoted(OutPath("a.pdf"))).out;
        std::string crops;
        for (const char* page : {"Page    1 CropBox: ", "Page    2 CropBox: "}) {
            const std::size_t at = boxes.find(page);
            ASSERT_NE(at, std::string::npos) << boxes;
            const std::size_t from = boxes.find_first_not_of(' ', at + std::string(page).size());
            if (!crops.empty()) crops += "|";
            // pdfinfo aligns the numbers in columns: one blank between them is kept.
            for (const char ch : boxes.substr(from, boxes.find('\n', from) - from))
                if (ch != ' ' || (!crops.empty() && crops.back() != ' ')) crops += ch;
        }
        EXPECT_EQ(crops, c.crops);
    }
}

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

TEST_F(CatalogStepTest, ACatalogWithoutADictionaryEndsTheJobWithOneTerminalLine) {
    TestPdf pdf;
    pdf.Object(1, "[ /NotADictionary ]");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Section("/Size 4 /Root 1 0 R");
    auto job = OpenedJob(pdf.Bytes());
    EXPECT_FALSE(job->ProcessViewerSettings());
    EXPECT_EQ(Log(), "a.pdf: could not update PageMode in this file (terminal).\n");
    EXPECT_EQ(job->lmfo->GetObject(1).find("PageMode"), std::string::npos);
}

}  // namespace
}  // namespace quillark::test
