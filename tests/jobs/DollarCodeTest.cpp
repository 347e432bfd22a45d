// The $ codes of setting texts under a fixed clock and locale, and expressions with their errors
// routed by "scripterrors": the job fails with a log line, or the "Error in Expression" question.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// Fixture that sets LC_ALL to "C" for the life of each test and puts the earlier value back, or
// unsets it, afterwards, so the date and number codes do not depend on the machine's locale.
class DollarCodeTest : public JobTest {
protected:
    DollarCodeTest() {
        // Whether the variable was set must be kept apart from its text, because an empty value
        // and an unset variable are not the same thing to restore.
        const char* old = std::getenv("LC_ALL");
        oldLocale_ = old != nullptr ? old : "";
        hadLocale_ = old != nullptr;
        ::setenv("LC_ALL", "C", 1);
    }
    ~DollarCodeTest() override {
        if (hadLocale_) ::setenv("LC_ALL", oldLocale_.c_str(), 1);
        else ::unsetenv("LC_ALL");
    }
    // Opens a three-page "Report.PDF" job and fills the fields that the $ codes read, so each case
    // below can be checked against a known value.
    fw::Ref<PDFProcessor> Job() {
        auto job = OpenedJob(TestPdf::Simple(3), "Report.PDF");
        job->vartitle = "Annual (2024)";
        job->varauthor = "Ann";
        job->varsubject = "Money";
        job->varsavename = "Out.pdf";
        // From the cases below: index 2 is read by "$w" and "$vmboxr", index 3 by "$h" and
        // "$vmboxt", and index 7 by "$vcboxt".
        job->varboxes[2] = "612";
        job->varboxes[3] = "792";
        job->varboxes[7] = "782.5";
        // With these counts "$i of $n" becomes "2 of 7".
        window->curDocCount = 2;
        window->overallDocCount = 7;
        return job;
    }

private:
    std::string oldLocale_;
    bool hadLocale_ = false;
};

TEST_F(DollarCodeTest, CodesAreReplacedByTheirValues) {
    auto job = Job();
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"", ""},
        {"$F", "Report.PDF"},
        {"$f", "Report"},
        {"$f.done", "Report.done"},
        {"$$F", "$F"},
        {"ends in $", "ends in "},
        {"$ b", " b"},
        {"$x$", "x"},
        {"$V", "V"},
        {"$vTitle|$vTITLE", "Annual (2024)|Annual (2024)"},
        {"$vauthor $vsubject $vopenname $vsavename", "Ann Money Report.PDF Out.pdf"},
        {"$vpage2", "12"},
        {"$vfoo", "foo"},
        {"x$v", "x"},
        {"$v$F", "Report.PDF"},
        {"$P|$PP", "3|3P"},
        {"$i of $n", "2 of 7"},
        {"$w x $h", "612 x 792"},
        {"$vmboxr $vMBOXT $vcboxt $vaboxl", "612 792 782.5 "},
        {"$vmbox|$vmboxq|$vxboxl|$vmBoxR", "mbox|mboxq|xboxl|612"},
        {"$Y-$M-$D $H:$m:$S", "2024-01-01 14:07:09"},
        {"$d", "D:20240101140709"},
        {"$a|$A|$t|$T", "01/01/24|Monday, January 1, 2024|14:07|14:07:09"},
    };
    // Trace "$vpage2": "$vpage" gives page 1, and the "2" after it is plain text, so the result is
    // "12"; "$PP" is likewise the page count 3 followed by "P".
    for (const auto& c : cases) EXPECT_EQ(job->EvaluateString(c.text), c.value) << c.text;
    // No code in the table stops the job.
    EXPECT_FALSE(job->stopflag);
}

// Outside the page settings the page codes name one page of the document, with that page's boxes:
// the first page, the open action's once it is read, the last after the page settings.
TEST_F(DollarCodeTest, PageCodesOutsideThePageSettingsNameARealPage) {
    const struct {
        const char* name;
        int pages;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* output;  // from "Save as" p$vpage-$vmboxr.pdf
        const char* title;   // from "page $vpage of $P, $vmboxr"
        const char* renamed; // from "Move/rename to" $vpage-$vmboxr
    } cases[] = {
        {"no page settings: the first page", 3, {}, "p1-600.pdf", "page 1 of 3, 600", "1-600"},
        {"after the page settings: the last page", 3, {{"pagerot", "90"}}, "p1-600.pdf", "page 3 of 3, 602",
         "3-602"},
        {"the open action's page", 3, {{"openact", "1"}, {"oapage", "2"}, {"oadest", "Fit"}}, "p1-600.pdf",
         "page 2 of 3, 601", "2-601"},
        {"no pages: no page and no box", 0, {{"pagerot", "90"}}, "p0-0.pdf", "page 0 of 0, 0", "0-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        window->Set("outputname", "p$vpage-$vmboxr.pdf");
        window->SetInfo(0, "page $vpage of $P, $vmboxr");
        window->Set("afterproc", "Rename input file");
        window->Set("afterfldr", "$vpage-$vmboxr");
        // The row's settings are applied after the common ones, so each row only adds page
        // settings or an open action.
        for (const auto& [key, value] : c.settings) window->Set(key, value);
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        // Page p gets a MediaBox width of 600 + p, so "$vmboxr" tells which page was meant: 600
        // for the first, 602 for the third.
        for (int p = 0; p < c.pages; ++p) {
            kids += std::to_string(3 + p) + " 0 R ";
            pdf.Object(3 + p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(600 + p) + " 800] >>");
        }
        pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(c.pages) + " >>");
        // /Size is one more than the highest object number 2 + pages.
        pdf.Section("/Size " + std::to_string(3 + c.pages) + " /Root 1 0 R");
        RunJob(WriteInput("a.pdf", pdf.Bytes()));
        // The output name is worked out before the page settings, so it always names the first
        // page, or page 0 with width 0 when there are no pages.
        EXPECT_EQ(Listing("out"), c.output);
        EXPECT_EQ(Listing("in"), c.renamed);
        // (pdfinfo refuses a document without pages.)
        EXPECT_EQ(RunCommand("mutool show " + Quoted(OutPath(c.output)) + " trailer/Info/Title").out,
                  "(" + std::string(c.title) + ")\n");
    }
}

TEST_F(DollarCodeTest, FileNameEndingsAndMidnight) {
    auto job = Job();
    for (const auto& [name, stem] : std::vector<std::pair<std::string, std::string>>{
             {"notes.pdf.bak", "notes.pdf.bak"}, {".pdf", ""}, {"a.Pdf", "a"}, {"pdf", "pdf"}}) {
        job->varopenname = name;
        EXPECT_EQ(job->EvaluateString("$f"), stem) << name;
    }
    // The clock is set to a new fixed source; the line below expects it to read as midnight at the
    // start of the same day.
    fw::Date::SetNowSourceForTests([] { return 3'786'912'000.0; });
    EXPECT_EQ(job->EvaluateString("$H:$m $d"), "00:00 D:20240101000000");
}

TEST_F(DollarCodeTest, AReplacedTextThatBeginsWithEqualsIsAnExpression) {
    auto job = Job();
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"=1+1", "2"},
        {"   = Uppercase(\"$f\")", "REPORT"},
        {"a =1", "a =1"},
        {"\t =1", "1"},
        {"  ", "  "},
        {"\n=1", "\n=1"},  // only blanks and tabs may come before the "="
        {"=\"$$F\"", "$F"},
        {"=\"$vtitle\" + \"!\"", "Annual (2024)!"},
    };
    for (const auto& c : cases) EXPECT_EQ(job->EvaluateString(c.text), c.value) << c.text;
    // A variable whose value itself begins with "=" is evaluated as well, so "$vtitle" gives "6"
    // rather than the text "=2*3".
    job->vartitle = "=2*3";
    EXPECT_EQ(job->EvaluateString("$vtitle"), "6");
    EXPECT_FALSE(job->stopflag);
    EXPECT_EQ(Log(), "");
}

TEST_F(DollarCodeTest, ExpressionErrorsFailTheJobWithoutAQuestionByDefault) {
    auto job = Job();
    EXPECT_EQ(job->EvaluateString("=\"ok\""), "ok");
    // The second argument names the setting, and it is quoted in the log line as "Title".
    EXPECT_EQ(job->EvaluateString("=Len(", "Title"), "");
    EXPECT_TRUE(job->expressionFailed);
    EXPECT_FALSE(job->stopflag) << "not the user's stop";
    // The failure is not reported as a stop by the user.
    EXPECT_FALSE(job->CheckUserStop(true));
    EXPECT_EQ(Log(), "Report.PDF: error in \"Title\" at column 5: Syntax error: expected a value after '(', at the end "
                     "of the line; the job failed, nothing was written.\n");
    // No question was shown: with "scripterrors" off, an error only goes to the log.
    EXPECT_TRUE(session.User().Transcript().empty());
}

TEST_F(DollarCodeTest, WithScriptErrorsOnTheUserChoosesStopOrIgnore) {
    app.prefs->Set("scripterrors", true);
    auto job = Job();
    // Queued answers are used in order, one for each question the next two evaluations ask.
    session.User().AnswerModal("Error in Expression", "Ignore");
    EXPECT_EQ(job->EvaluateString("="), "");
    EXPECT_FALSE(job->stopflag);
    session.User().AnswerModal("Error in Expression", "Stop");
    EXPECT_EQ(job->EvaluateString("=Nope(1)"), "");
    EXPECT_TRUE(job->stopflag);
    ASSERT_EQ(session.User().Transcript().size(), 2u);
    const auto& shown = session.User().Transcript()[1];
    EXPECT_EQ(shown.title, "Error in Expression");
    ASSERT_FALSE(shown.texts.empty());
    EXPECT_EQ(shown.texts[0], "Error in the expression at column 2: Unknown function 'Nope'");
    // When the user is asked, the job is not marked as failed by its expression; "Stop" sets
    // stopflag instead.
    EXPECT_FALSE(job->expressionFailed);
    // The preference is read afresh for every expression.
    app.prefs->Set("scripterrors", false);
    // stopflag is cleared so the next check shows that, with the preference off, the error no
    // longer stops the job.
    job->stopflag = false;
    EXPECT_EQ(job->EvaluateString("=Nope(2)"), "");
    EXPECT_FALSE(job->stopflag);
    EXPECT_TRUE(job->expressionFailed);
    EXPECT_EQ(session.User().Transcript().size(), 2u);
}

}  // namespace
}  // namespace quillark::test
