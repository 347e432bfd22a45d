// The information step: an existing dictionary edited in place and a new one built, byte for
// byte, with values checked against their type and key names written as PDF names.
#include <gtest/gtest.h>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class InfoStepTest : public JobTest {
protected:
    // Rows of every type, some of them wrong, as a hand-edited workflow can hold them.
    void FillRows() {
        window->SetInfo(0, "New $f");    // Title
        window->SetInfo(3, "$vtitle");   // Keywords
        window->SetInfo(8, "True");      // Trapped, without its "/"
        window->AddInfo("Pages", "#", "$P");
        window->AddInfo("Kind", "n", "/Report");
        window->AddInfo("Flag", "b", "false");
        window->AddInfo("Bad", "#", "12 0 R");
        window->AddInfo("My Key", "s", "x");
    }
    static std::string WithInfo(const std::string& info) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        if (!info.empty()) pdf.Object(4, info);
        pdf.Section(info.empty() ? "/Size 4 /Root 1 0 R" : "/Size 5 /Root 1 0 R /Info 4 0 R");
        return pdf.Bytes();
    }
    static constexpr const char* kRefusals =
        "a.pdf: info key Trapped: \"True\" is not a name; not written.\n"
        "a.pdf: info key Bad: \"12 0 R\" is not a number; not written.\n";
};

TEST_F(InfoStepTest, AnExistingDictionaryIsEditedInPlace) {
    FillRows();
    auto job = OpenedJob(WithInfo("<< /Title (Old) /Author (Ann) /Flag true >>"));
    job->vartitle = "Old";  // as the job read it when it opened the document
    EXPECT_TRUE(job->ProcessInfoDict());
    EXPECT_EQ(Dict(job->lmfo->GetObject(4)),
              "<< /Title (New a)  /Author (Ann) /Flag false   /Keywords (Old)  /Pages 1  /Kind /Report  "
              "/My#20Key (x) >>");
    EXPECT_EQ(job->vartitle, "Old");
    EXPECT_EQ(Log(), kRefusals);
}

TEST_F(InfoStepTest, ANewDictionaryListsTheRowsInOrder) {
    FillRows();
    auto job = OpenedJob(WithInfo(""));
    EXPECT_TRUE(job->ProcessInfoDict());
    ASSERT_EQ(job->lmfo->infoObjID, 4);
    EXPECT_EQ(job->lmfo->GetObject(4),
              "4 0 obj\r<</Title (New a)\r/Keywords (New a)\r/Pages 1\r/Kind /Report\r/Flag false\r/My#20Key (x)\r>>\r"
              "endobj\r");
    EXPECT_EQ(job->vartitle, "New a");
    EXPECT_EQ(Log(), kRefusals);
}

TEST_F(InfoStepTest, ATrailerInfoNamingAMissingObjectGetsANewDictionary) {
    window->SetInfo(1, "Ann");
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Section("/Size 10 /Root 1 0 R /Info 9 0 R");
    auto job = OpenedJob(pdf.Bytes());
    EXPECT_TRUE(job->ProcessInfoDict());
    EXPECT_NE(job->lmfo->infoObjID, 9);
    EXPECT_EQ(Dict(job->lmfo->GetObject(job->lmfo->infoObjID)), "<</Author (Ann)\r>>");
}

TEST_F(InfoStepTest, RowsWithoutValuesAndEncryptedDocumentsAreLeftAlone) {
    auto job = OpenedJob(WithInfo(""));
    EXPECT_TRUE(job->ProcessInfoDict());
    EXPECT_EQ(job->lmfo->infoObjID, 0);

    window->SetInfo(0, "T");
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(4, "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>");
    pdf.Section("/Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<01><01>]");
    auto encrypted = OpenedJob(pdf.Bytes());
    EXPECT_TRUE(encrypted->ProcessInfoDict());
    EXPECT_EQ(encrypted->lmfo->infoObjID, 0);
    EXPECT_EQ(Log(), "a.pdf: file encrypted; can't modify info dictionary\n");
}

// As the guide says: an empty value leaves the entry; a text whose result comes out empty writes
// a text entry empty, and is no value at all for a number.
TEST_F(InfoStepTest, AnEmptyValueLeavesTheEntryAndAnEmptyResultWritesItEmpty) {
    window->SetInfo(0, "=\"\"");      // Title
    window->SetInfo(1, "");           // Author
    window->SetInfo(2, "$vsubject");  // Subject, which the document lacks
    window->AddInfo("Pages", "#", "=\"\"");
    auto job = OpenedJob(WithInfo("<< /Title (Old) /Author (Ann) /Pages 3 >>"));
    EXPECT_TRUE(job->ProcessInfoDict());
    EXPECT_EQ(Dict(job->lmfo->GetObject(4)), "<< /Title ()  /Author (Ann) /Pages 3  /Subject () >>");
}

TEST_F(InfoStepTest, AFailedExpressionEndsTheNewDictionaryAtItsRow) {
    window->SetInfo(0, "=Len(");
    window->SetInfo(1, "Ann");
    auto job = OpenedJob(WithInfo(""));
    EXPECT_FALSE(job->ProcessInfoDict());
    EXPECT_TRUE(job->expressionFailed);
    EXPECT_EQ(job->lmfo->GetObject(job->lmfo->infoObjID), "4 0 obj\r<</Title ()\r>>\rendobj\r");
    EXPECT_EQ(Log(), "a.pdf: error in \"Title\" at column 5: Syntax error: expected a value after '(', at the end of "
                     "the line; the job failed, nothing was written.\n");
}

}  // namespace
}  // namespace quillark::test
