// The page pass's steps: reading a page's boxes through the page tree, writing boxes and the
// rotation, and the transition dictionaries, byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// Helpers for the page steps. Tree builds catalog 1, a page-tree node 2, pages 3 and 4, and any
// extra objects; the trailer is fixed at /Size 10. Boxes prints the twenty box values a job holds
// after ReadPageBoxVals. PageAfterSteps runs the page and transition steps on one page and returns
// its dictionary text.
class PageStepTest : public JobTest {
protected:
    // Pages 3 and 4 under the node 2; more objects as given.
    static std::string Tree(const std::string& node, const std::string& page3, const std::string& page4,
                            const std::vector<std::pair<int, std::string>>& more = {}) {
        // The fixed /Size 10 means extra objects passed in `more` must be numbered below 10.
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, node);
        pdf.Object(3, page3);
        pdf.Object(4, page4);
        for (const auto& [n, body] : more) pdf.Object(n, body);
        pdf.Section("/Size 10 /Root 1 0 R");
        return pdf.Bytes();
    }
    static std::string Boxes(const PDFProcessor& job) {
        std::string all;
        // Four values per box, in the order media, crop, bleed, trim, art. The first value gets no
        // separator, and every fourth index (4, 8, 12, 16) opens a new group with " | ". Empty
        // values still get their separators, so a box that could not be read prints as blanks
        // between two bars.
        for (int i = 0; i < 20; ++i) all += (i == 0 ? "" : (i % 4 == 0 ? " | " : " ")) + job.varboxes[i];
        return all;
    }
    // Runs the page steps on page `page` and returns the page's dictionary.
    std::string PageAfterSteps(PDFProcessor& job, int page, bool expectOk = true) {
        // Box values are read first, because settings such as $vmboxr are evaluated from them.
        job.ReadPageBoxVals(page);
        // Reset so that updatedPage reflects only what this call's steps changed.
        job.updatedPage = false;
        bool ok = job.ProcessPageSettings();
        // Transitions run only when the page settings step succeeded, so a failed expression
        // leaves the transition untouched.
        if (ok) ok = job.ProcessTransitions();
        EXPECT_EQ(ok, expectOk);
        return Dict(job.pageObj);
    }
};

// Each case reads page 0 of one tree. A box is read from the page or from the nearest ancestor
// node that has it. A reference is followed to its array, while a short array or a string reads as
// blanks and stops inheritance. A 5000-character node is still searched on both sides of its long
// entry. A parent chain that loops back ends with zeros rather than hanging.
TEST_F(PageStepTest, BoxesAreReadFromThePageOrTheNearestAncestor) {
    const struct {
        const char* name;
        std::string pdf;
        const char* boxes;
        bool version13;
    } cases[] = {
        {"own media box only",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
              "<< /Type /Page /Parent 2 0 R >>"),
         "0 0 612 792 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0", false},
        {"crop box and trim box inherited, numbers as written",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /CropBox [10 10 602 782] /Parent 5 0 R >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [ 0.0 -0.5 595.276 841.89 ] >>", "<< /Type /Page >>",
              {{5, "<< /Type /Pages /Kids [2 0 R] /Count 2 /TrimBox [1 2 3 4] >>"}}),
         "0.0 -0.5 595.276 841.89 | 10 10 602 782 | 0 0 0 0 | 1 2 3 4 | 0 0 0 0", true},
        // A box given by reference is the box it names; one of three numbers cannot be read.
        {"indirect and short boxes",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox 6 0 R /CropBox [0 0 612] /ArtBox 6 0 R >>", "<< >>",
              {{6, "[0 0 612 792]"}}),
         "0 0 612 792 |     | 0 0 0 0 | 0 0 0 0 | 0 0 612 792", true},
        {"boxes written as strings, even empty ones, are no arrays and are not inherited",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /CropBox [1 1 2 2] >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox ([0 0 5 5]) /CropBox () /BleedBox (x) >>", "<< >>"),
         "    |     |     | 0 0 0 0 | 0 0 0 0", true},
        {"boxes inherited from a node too long to be held, before and after its long entry",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /CropBox [10 10 602 782] /Pad (" + std::string(5000, 'x') +
                  ") /TrimBox [1 2 3 4] >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>", "<< >>"),
         "0 0 612 792 | 10 10 602 782 | 0 0 0 0 | 1 2 3 4 | 0 0 0 0", true},
        {"a parent chain that leads back into itself",
         Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Parent 5 0 R >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>", "<< >>",
              {{5, "<< /Type /Pages /Parent 2 0 R >>"}}),
         "0 0 1 1 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = OpenedJob(c.pdf);
        ASSERT_TRUE(job->lmfo->fileOK);
        // Page index 0 is object 3, the first kid of node 2.
        job->ReadPageBoxVals(0);
        EXPECT_EQ(Boxes(*job), c.boxes);
        // Compares the editor's flag13 with each case's expected value.
        EXPECT_EQ(job->lmfo->flag13, c.version13);
        // Index 7 is past both pages, and every value comes back as zeros, so nothing from the
        // previous read remains.
        job->ReadPageBoxVals(7);
        EXPECT_EQ(Boxes(*job), "0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0 | 0 0 0 0");
    }
}

// Each box setting is tried in turn. The media box is literal. The crop box copies the media box
// as read before this page's edits. The bleed box has three numbers and is refused. The trim box
// is an expression giving a single number: 595 − 36 = 559 on page 0 and 612 − 36 = 576 on page 1,
// both refused. The art box expands to a title of four words and is refused. Rotation 90 replaces
// the inherited 180 in each page's own dictionary.
TEST_F(PageStepTest, BoxesAndRotationAreWrittenIntoThePagesOwnDictionary) {
    window->Set("mbox", "0 0 500 700");
    window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
    window->Set("bbox", "10 10 500");
    window->Set("tbox", "=$vmboxr - 36");
    window->Set("abox", "$vtitle");
    window->Set("pagerot", "90");
    auto job = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] /Rotate 180 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>", "<< /Type /Page /Parent 2 0 R >>"));
    // Set directly, because $vtitle in the art box setting reads this field.
    job->vartitle = "four words of title";
    EXPECT_TRUE(job->ThereArePageEdits());
    EXPECT_EQ(PageAfterSteps(*job, 0),
              "<< /Type /Page /Parent 2 0 R /MediaBox  [ 0 0 500 700 ]    /CropBox  [ 0 0 595 842 ]   /Rotate 90 >>");
    EXPECT_TRUE(job->updatedPage);
    // The second page's crop box comes from the box it inherits, as read before this page's edits.
    EXPECT_EQ(PageAfterSteps(*job, 1),
              "<< /Type /Page /Parent 2 0 R  /MediaBox  [ 0 0 500 700 ]   /CropBox  [ 0 0 612 792 ]   /Rotate 90 >>");
    // A box is four numbers: readers take fewer or more each in their own way.
    EXPECT_FALSE(job->lmfo->flag13);
    EXPECT_EQ(Log(),
              "a.pdf: BleedBox \"10 10 500\" is not four numbers; not written.\n"
              "a.pdf: TrimBox \"559\" is not four numbers; not written.\n"
              "a.pdf: ArtBox \"four words of title\" is not four numbers; not written.\n"
              "a.pdf: TrimBox \"576\" is not four numbers; not written.\n");
}

// Rotation 45 is refused and leaves the page and updatedPage untouched. Next, an expression that
// cannot be evaluated makes the step return false and sets expressionFailed, still without
// changing the page.
TEST_F(PageStepTest, RotationsThatAreNoMultipleOf90AndFailedExpressionsAreRefused) {
    window->Set("pagerot", "45");
    auto job = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R >>", "<< >>"));
    EXPECT_TRUE(job->ThereArePageEdits());
    EXPECT_EQ(PageAfterSteps(*job, 0), "<< /Type /Page /Parent 2 0 R >>");
    EXPECT_FALSE(job->updatedPage);
    EXPECT_EQ(Log(), "a.pdf: rotation \"45\" is not a multiple of 90; not written.\n");

    // "don't change" turns off the rotation, so the failure that follows comes from the media box
    // expression alone.
    window->Set("pagerot", "don't change");
    window->Set("mbox", "=Len(");
    EXPECT_EQ(PageAfterSteps(*job, 0, /*expectOk*/ false), "<< /Type /Page /Parent 2 0 R >>");
    EXPECT_TRUE(job->expressionFailed);
}

// "Don't Change" in any letter case starts no page pass. Any other rotation, even 17 (which is
// refused later), does start one. So does "None (Remove)", and so does a box setting that uses a
// variable.
TEST_F(PageStepTest, OnlyRealPageSettingsStartThePagePass) {
    const struct {
        const char* key;
        const char* value;
        bool pass;
    } cases[] = {
        {"pagerot", "Don't Change", false}, {"pagerot", "DON'T CHANGE", false}, {"pagerot", "0", true},
        {"pagerot", "17", true},            {"transtype", "None (Remove)", true}, {"transtype", "Fade", true},
        {"tbox", "$vtitle", true},
    };
    for (const auto& c : cases) {
        // A fresh window per case, so that only the one setting under test is set.
        window = fw::Window::Create<JobWindow>();
        window->Set(c.key, c.value);
        EXPECT_EQ(MakeJob(WriteInput("a.pdf", TestPdf::Simple()))->ThereArePageEdits(), c.pass) << c.key << c.value;
    }
    window = fw::Window::Create<JobWindow>();
    // A window with no settings at all starts no pass. It reuses a.pdf as written by the loop.
    EXPECT_FALSE(MakeJob(InPath("a.pdf"))->ThereArePageEdits());
}

// The page starts with /Dur 5 and /Trans 7 0 R. Each case shows how its settings rewrite both
// entries. Durations are kept to two decimals, so 1.333 becomes 1.33. A duration of 1.0 writes no
// /D. Glitter keeps 270 but not 90. Replace writes /S /R and ignores the motion setting. "None
// (Remove)" drops /Trans but still writes /Dur.
TEST_F(PageStepTest, TransitionsAndDurations) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* page;
    } cases[] = {
        {"wipe; an empty display time removes /Dur", {{"transtype", "Wipe"}, {"transdur", "2"}, {"dir", "90"}},
         "<< /Type /Page /Parent 2 0 R  /Trans << /Type /Trans\r/D 2.0\r/S /Wipe\r/Di 90\r>>\r  >>"},
        {"split with its options, durations rounded",
         {{"transtype", "Split"}, {"transdur", "1.333"}, {"dim", "Vertical"}, {"mot", "Outward"}, {"dur", " 0.25 "}},
         "<< /Type /Page /Parent 2 0 R /Dur 0.25  /Trans << /Type /Trans\r/D 1.33\r/S /Split\r/Dm /V\r/M /O\r>>\r  >>"},
        {"glitter keeps 270, default duration writes no /D",
         {{"transtype", "Glitter"}, {"transdur", "1.0"}, {"dir", "270"}, {"dur", "12"}},
         "<< /Type /Page /Parent 2 0 R /Dur 12.0  /Trans << /Type /Trans\r/S /Glitter\r/Di 270\r>>\r  >>"},
        {"glitter drops 90; a display time of 0 removes /Dur", {{"transtype", "Glitter"}, {"dir", "90"}, {"dur", "0"}},
         "<< /Type /Page /Parent 2 0 R  /Trans << /Type /Trans\r/S /Glitter\r>>\r  >>"},
        {"replace", {{"transtype", "Replace"}, {"transdur", "0"}, {"mot", "Outward"}},
         "<< /Type /Page /Parent 2 0 R  /Trans << /Type /Trans\r/D 0.0\r/S /R\r>>\r  >>"},
        {"random draws from the menu", {{"transtype", "Random"}, {"dir", "315"}},
         "<< /Type /Page /Parent 2 0 R  /Trans << /Type /Trans\r/S /Wipe\r>>\r  >>"},
        {"a style from a workflow file", {{"transtype", "Fade"}, {"dur", "2.5"}},
         "<< /Type /Page /Parent 2 0 R /Dur 2.5  /Trans << /Type /Trans\r/S /Fade\r>>\r  >>"},
        {"none removes the transition", {{"transtype", "None (Remove)"}, {"dur", "3"}},
         "<< /Type /Page /Parent 2 0 R /Dur 3.0   >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = fw::Window::Create<JobWindow>();
        for (const auto& [key, value] : c.settings) window->Set(key, value);
        auto job = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /Dur 5 /Trans 7 0 R >>", "<< >>"));
        // Fixing the clock makes Random choose the same menu entry on every run, so its output can
        // be compared byte for byte.
        job->microseconds = [] { return std::int64_t{1'000'005}; };  // item 4 of the menu
        EXPECT_EQ(PageAfterSteps(*job, 0), c.page);
        EXPECT_TRUE(job->updatedPage);
    }
    // A display time alone, with no transition type set, leaves even a page that has /Dur 5
    // unchanged and unmarked.
    window = fw::Window::Create<JobWindow>();
    window->Set("dur", "3");
    auto unchanged = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Dur 5 >>", "<< >>"));
    EXPECT_EQ(PageAfterSteps(*unchanged, 0), "<< /Type /Page /Dur 5 >>");
    EXPECT_FALSE(unchanged->updatedPage);
}

// A document without pages (which readers accept) has nothing for the page settings to change:
// the rest of the job goes on.
TEST_F(PageStepTest, ADocumentWithoutPagesSkipsThePageSettingsOnly) {
    const struct {
        const char* name;
        const char* tree;
        int pages;  // as qpdf counts them
        int check;  // qpdf --check's status
        const char* log;
    } cases[] = {
        {"an empty tree", "<< /Type /Pages /Kids [] /Count 0 >>", 0, 0,
         "a.pdf: the document has no pages; the page and presentation settings were not applied.\n"},
        // (A tree that counts pages the job cannot list fails the job: CommentReaderTest.)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.WriteFile("log.txt", "");
        // Each case runs a whole job into an empty output folder, so the output's page count,
        // check status and title belong to this job alone.
        NewWindowIntoEmptyOutput();
        // A page box, a transition and a document title are all set. Only the first two need
        // pages, so the log holds the one skipped-settings line while the title still reaches the
        // output.
        window->Set("mbox", "0 0 612 792");
        window->Set("transtype", "Fade");
        window->SetInfo(0, "Empty");
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, c.tree);
        pdf.Section("/Size 3 /Root 1 0 R");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(RunCommand("qpdf --check " + Quoted(OutPath("a.pdf"))).status, c.check);
        EXPECT_EQ(QpdfPageCount(OutPath("a.pdf")), c.pages);
        // (pdfinfo refuses a document without pages.)
        EXPECT_EQ(RunCommand("mutool show " + Quoted(OutPath("a.pdf")) + " trailer/Info/Title").out, "(Empty)\n");
    }
}

// Durations are one number of seconds from 0 to the largest real readers hold; anything else
// leaves the page's own, with a line.
TEST_F(PageStepTest, DurationsThatAreNotOneNumberInRangeAreNotWritten) {
    // Ten to the 39th, above the limit of about 3.403 × 10^38.
    const std::string huge = "1" + std::string(39, '0');
    // The limit as the message writes it: a plain number, as the setting must be (no exponent).
    const std::string limit = "340300000000000000000000000000000000000";
    const struct {
        const char* name;
        std::string dur;
        std::string transdur;
        const char* durEntry;
        const char* transition;
        std::string log;
    } cases[] = {
        {"in range", "0.5", "0", "0.5", "<< /Type /Trans\r/D 0.0\r/S /Fade\r>>", ""},
        {"a display time below 0", "-1", "2", "5", "<< /Type /Trans\r/D 2.0\r/S /Fade\r>>",
         "a.pdf: Time between slides \"-1\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a display time past the largest real", huge, "", "5", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Time between slides \"" + huge + "\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a transition duration below 0", "", "=-2", "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"-2\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a transition duration past the largest real", "", "-" + huge, "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"-" + huge + "\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"blanks only are no duration", "  ", " ", "", "<< /Type /Trans\r/S /Fade\r>>", ""},
        {"a display time that is a word", "abc", "", "5", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Time between slides \"abc\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a display time with words after it", "0.25 s", "", "5", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Time between slides \"0.25 s\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a display time that is not a number", "nan", "", "5", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Time between slides \"nan\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a transition duration that is a word", "", "abc", "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"abc\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"an infinite transition duration", "", "inf", "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"inf\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a transition duration that is not a number", "", "nan", "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"nan\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"two numbers for one transition duration", "", "2 3", "", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Duration \"2 3\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
        {"a number of seconds with a sign", "+2", "-0", "2.0", "<< /Type /Trans\r/D 0.0\r/S /Fade\r>>", ""},
        // Written as a real: a whole number past 32 bits is one, up to the limit.
        {"a whole number past 32 bits", "5000000000", "", "5000000000.0", "<< /Type /Trans\r/S /Fade\r>>", ""},
        {"the largest real itself", limit, "", "340300000000000000000000000000000000000.0",
         "<< /Type /Trans\r/S /Fade\r>>", ""},
        {"a fraction past the largest real", limit + ".5", "", "5", "<< /Type /Trans\r/S /Fade\r>>",
         "a.pdf: Time between slides \"" + limit + ".5\" is not a number of seconds from 0 to " + limit + "; not written.\n"},
    };
    // Each case sets the display time (/Dur) and the transition duration (/D) and compares both
    // entries with the log. A refused display time leaves the page's own 5, while a refused
    // transition duration writes no /D. Expressions are evaluated first, so "=-2" is logged as
    // "-2". Signs are accepted, with "-0" written as 0.0, and whole numbers gain ".0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.WriteFile("log.txt", "");
        window = fw::Window::Create<JobWindow>();
        window->Set("transtype", "Fade");
        window->Set("dur", c.dur);
        window->Set("transdur", c.transdur);
        // The page's own /Dur 5 is what remains whenever the display time is refused.
        auto job = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /Dur 5 >>", "<< >>"));
        const std::string page = PageAfterSteps(*job, 0);
        // GetDictValue gives "" when the page has no /Dur, as in the cases with an empty display
        // time.
        EXPECT_EQ(PDFEditor::GetDictValue(page, "/Dur"), c.durEntry) << page;
        EXPECT_EQ(PDFEditor::GetDictValue(page, "/Trans"), c.transition) << page;
        EXPECT_EQ(Log(), c.log);
    }
}

// A code that reads the open action's page for the first time loads that page's text: the steps
// still edit, and leave in pageObj, the page they were given.
TEST_F(PageStepTest, AStepEditsItsOwnPageWhenACodeLoadsTheOpenActionsPage) {
    // The open action names page 2, whose media box is 0 0 5 8. The expected output shows $vmboxr
    // giving 5.0 and the crop box becoming 0 0 5 8, which are that page's values. Even so, the
    // steps edit page 0's dictionary, and pageObj still holds page 0 afterwards.
    window->Set("openact", "1");
    window->Set("oapage", "2");
    window->Set("oadest", "Fit");
    window->Set("transtype", "Fade");
    window->Set("dur", "$vmboxr");
    window->Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
    auto job = OpenedJob(Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5 8] >>"));
    // Runs the page step and the transition step in turn, each against a freshly loaded open
    // action.
    for (const bool transitionsFirst : {false, true}) {
        SCOPED_TRACE(transitionsFirst ? "transitions step" : "page step");
        // Running the catalog step again leaves the open action's page unread, so the first code
        // that needs it loads it during the step under test.
        ASSERT_TRUE(job->ProcessViewerSettings());  // the open action's page waits to be read
        job->ReadPageBoxVals(0);
        job->updatedPage = false;
        if (transitionsFirst) {
            ASSERT_TRUE(job->ProcessTransitions());
            EXPECT_EQ(Dict(job->pageObj),
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]  /Dur 5.0  /Trans << /Type /Trans\r/S /Fade\r>>\r >>");
        } else {
            ASSERT_TRUE(job->ProcessPageSettings());
            EXPECT_EQ(Dict(job->pageObj),
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]  /CropBox  [ 0 0 5 8 ]  >>");
        }
    }
}

// The window keeps the page settings from one job to the next: a change to any of the lists in
// between, a value or a menu, reaches the next job, and so does a log line of a setting.
TEST_F(PageStepTest, TheNextJobOfAWindowSeesEverySettingChangedSinceTheLast) {
    // One window runs five jobs, each after one change to its settings, and every output page must
    // show that change. The direction "abc" is logged by the first two jobs, while Random still
    // lands on Wipe. The menu change in job three makes the same fixed pick land on Box.
    UseOutputFolder();
    const std::string input = Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R >>", "<< >>");
    const struct {
        const char* name;
        std::function<void(JobWindow&)> change;
        std::vector<const char*> pageHas;
    } jobs[] = {
        {"first job",
         [](JobWindow& w) {
             w.Set("pagerot", "90");
             w.Set("transtype", "Random");
             w.Set("dir", "abc");
         },
         {"/Rotate 90", "/S /Wipe"}},
        {"a value of the page list", [](JobWindow& w) { w.Set("pagerot", "180"); }, {"/Rotate 180", "/S /Wipe"}},
        {"a menu of the presentation list",
         [](JobWindow& w) {
             // Replacing the transition menu moves what the fixed clock's pick for Random lands
             // on, with no change to the value of the transtype setting itself.
             w.Panel(5).SetMenuList("transtype",
                                    "Box;Box;Box;Box;Box;Box;Random;Replace;None (Remove);Don't Change");
         },
         {"/Rotate 180", "/S /Box"}},
        {"a value of the presentation list", [](JobWindow& w) { w.Set("transtype", "Blinds"); }, {"/S /Blinds"}},
        {"a box of the page list", [](JobWindow& w) { w.Set("mbox", "0 0 10 20"); }, {"/MediaBox [ 0 0 10 20 ]"}},
    };
    std::string expectedLog;
    int n = 0;
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.name);
        j.change(*window);
        // A distinct input name per job keeps each output apart.
        const std::string name = "f" + std::to_string(++n) + ".pdf";
        auto job = MakeJob(WriteInput(name, input));
        job->microseconds = [] { return std::int64_t{1'000'005}; };  // item 4 of the menu
        job->DoRun();
        // Object 3 is the only page of the input tree.
        const std::string page = QpdfShowObject(OutPath(name), 3);
        for (const char* part : j.pageHas) EXPECT_NE(page.find(part), std::string::npos) << page;
        // Only the first two jobs log a direction line; after the menu change they no longer do.
        if (n <= 2) expectedLog += name + ": transition direction \"abc\" is not a number; not written.\n";
    }
    EXPECT_EQ(Log(), expectedLog);
}

}  // namespace
}  // namespace quillark::test
