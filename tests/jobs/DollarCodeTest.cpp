// The $ codes of setting texts under a fixed clock and locale, and expressions with their errors
// routed by "scripterrors": the job fails with a log line, or the "Error in Expression" question.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class DollarCodeTest : public JobTest {
protected:
    DollarCodeTest() {
        const char* old = std::getenv("LC_ALL");
        oldLocale_ = old != nullptr ? old : "";
        hadLocale_ = old != nullptr;
        ::setenv("LC_ALL", "C", 1);
    }
    ~DollarCodeTest() override {
        if (hadLocale_) ::setenv("LC_ALL", oldLocale_.c_str(), 1);
        else ::unsetenv("LC_ALL");
    }
    fw::Ref<PDFProcessor> Job() {
        auto job = OpenedJob(TestPdf::Simple(3), "Report.PDF");
        job->vartitle = "Annual (2024)";
        job->varauthor = "Ann";
        job->varsubject = "Money";
        job->varsavename = "Out.pdf";
        job->varboxes[2] = "612";
        job->varboxes[3] = "792";
        job->varboxes[7] = "782.5";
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
    for (const auto& c : cases) EXPECT_EQ(job->EvaluateString(c.text), c.value) << c.text;
    EXPECT_FALSE(job->stopflag);
}

TEST_F(DollarCodeTest, FileNameEndingsAndMidnight) {
    auto job = Job();
    for (const auto& [name, stem] : std::vector<std::pair<std::string, std::string>>{
             {"notes.pdf.bak", "notes.pdf.bak"}, {".pdf", ""}, {"a.Pdf", "a"}, {"pdf", "pdf"}}) {
        job->varopenname = name;
        EXPECT_EQ(job->EvaluateString("$f"), stem) << name;
    }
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
    job->vartitle = "=2*3";
    EXPECT_EQ(job->EvaluateString("$vtitle"), "6");
    EXPECT_FALSE(job->stopflag);
    EXPECT_EQ(Log(), "");
}

TEST_F(DollarCodeTest, ExpressionErrorsFailTheJobWithoutAQuestionByDefault) {
    auto job = Job();
    EXPECT_EQ(job->EvaluateString("=\"ok\""), "ok");
    EXPECT_EQ(job->EvaluateString("=Len(", "Title"), "");
    EXPECT_TRUE(job->expressionFailed);
    EXPECT_FALSE(job->stopflag) << "not the user's stop";
    EXPECT_FALSE(job->CheckUserStop(true));
    EXPECT_EQ(Log(), "Report.PDF: error in \"Title\" at column 5: Syntax error: expected a value after '(', at the end "
                     "of the line; the job failed, nothing was written.\n");
    EXPECT_TRUE(session.User().Transcript().empty());
}

TEST_F(DollarCodeTest, WithScriptErrorsOnTheUserChoosesStopOrIgnore) {
    app.prefs->Set("scripterrors", true);
    auto job = Job();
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
    EXPECT_FALSE(job->expressionFailed);
    // The preference is read afresh for every expression.
    app.prefs->Set("scripterrors", false);
    job->stopflag = false;
    EXPECT_EQ(job->EvaluateString("=Nope(2)"), "");
    EXPECT_FALSE(job->stopflag);
    EXPECT_TRUE(job->expressionFailed);
    EXPECT_EQ(session.User().Transcript().size(), 2u);
}

}  // namespace
}  // namespace quillark::test
