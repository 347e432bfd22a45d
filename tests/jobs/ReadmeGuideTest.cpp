// The README's user's guide agrees with the program: each example of its "$" code table and of
// its expression table is what a job makes of the text, for the document, run and clock that the
// guide describes, and every code the job knows is in the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/text/Date.h"
#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

std::string ReadReadme() {
    std::ifstream in(QUILLARK_README, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table rows of the README section whose heading line contains `heading`, each split into
// its cells (trimmed).
std::vector<std::vector<std::string>> TableRows(const std::string& readme, const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    std::size_t at = readme.find("\n### " + heading);
    if (at == std::string::npos) return rows;
    const std::size_t end = readme.find("\n#", at + 1);
    std::size_t line = readme.find('\n', at + 1);
    while (line != std::string::npos && line < end) {
        const std::size_t next = readme.find('\n', line + 1);
        const std::string text = readme.substr(line + 1, (next == std::string::npos ? readme.size() : next) - line - 1);
        line = next;
        if (text.size() < 2 || text[0] != '|' || text.find("---") != std::string::npos) continue;
        std::vector<std::string> cells;
        std::size_t from = 1;
        for (std::size_t bar = text.find('|', from); bar != std::string::npos; bar = text.find('|', from)) {
            std::string cell = text.substr(from, bar - from);
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
            from = bar + 1;
        }
        rows.push_back(cells);
    }
    if (!rows.empty()) rows.erase(rows.begin());  // the heading row
    return rows;
}

// The texts in backticks of a cell, and what stands between them.
struct Quotes {
    std::vector<std::string> texts;
    std::vector<std::string> between;  // before the first, between each two, after the last
};

Quotes Quoted(const std::string& cell) {
    Quotes quotes;
    std::size_t from = 0;
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', from)) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        quotes.between.push_back(cell.substr(from, open - from));
        quotes.texts.push_back(cell.substr(open + 1, close - open - 1));
        from = close + 1;
    }
    quotes.between.push_back(cell.substr(from));
    return quotes;
}

class ReadmeGuideTest : public JobTest {
protected:
    ReadmeGuideTest() {
        const char* old = std::getenv("LC_ALL");
        oldLocale_ = old != nullptr ? old : "";
        hadLocale_ = old != nullptr;
        ::setenv("LC_ALL", "C", 1);
        // 5 March 2024, 09:07:04, local time.
        fw::Date moment(3'786'912'000.0);
        moment.SetMonth(3);
        moment.SetDay(5);
        moment.SetHour(9);
        moment.SetMinute(7);
        moment.SetSecond(4);
        const double seconds = moment.TotalSeconds();
        fw::Date::SetNowSourceForTests([seconds] { return seconds; });
    }
    ~ReadmeGuideTest() override {
        if (hadLocale_) ::setenv("LC_ALL", oldLocale_.c_str(), 1);
        else ::unsetenv("LC_ALL");
    }

    // The job of the guide's examples: Report.pdf, 12 pages of a media box 0 0 612 792 (from the
    // page tree) and a crop box 36 36 576 756, on page 2.
    fw::Ref<PDFProcessor> GuideJob() {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (int i = 0; i < 12; ++i) kids += std::to_string(3 + i) + " 0 R ";
        pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 12 /MediaBox [0 0 612 792] >>");
        for (int i = 0; i < 12; ++i)
            pdf.Object(3 + i, "<< /Type /Page /Parent 2 0 R /CropBox [36 36 576 756] >>");
        pdf.Section("/Root 1 0 R");
        auto job = OpenedJob(pdf.Bytes(), "Report.pdf");
        job->vartitle = "Annual report";
        job->varauthor = "Ana Lima";
        job->varsubject = "Sales";
        job->varsavename = "Report-signed.pdf";
        window->curDocCount = 3;
        window->overallDocCount = 5;
        job->varpage = 1;
        job->ReadPageBoxVals(1);
        return job;
    }

private:
    std::string oldLocale_;
    bool hadLocale_ = false;
};

TEST_F(ReadmeGuideTest, EachDollarCodeExampleIsWhatTheJobMakesOfIt) {
    const auto rows = TableRows(ReadReadme(), "`$` codes");
    ASSERT_GE(rows.size(), 15u) << "the code table was not found in " << QUILLARK_README;
    auto job = GuideJob();
    std::string listed;  // every code of the first column
    for (const auto& cells : rows) {
        ASSERT_EQ(cells.size(), 3u);
        SCOPED_TRACE(cells[0]);
        for (const std::string& code : Quoted(cells[0]).texts) {
            listed += " " + code + " ";
            ASSERT_EQ(code.rfind('$', 0), 0u) << "not a code: " << code;
            // A listed code is one: it does not read as the text after its "$" ("$$" has its example).
            if (code != "$$") {
                EXPECT_NE(job->EvaluateString(code), code.substr(1)) << code << " is no code";
            }
        }
        const Quotes example = Quoted(cells[2]);
        ASSERT_EQ(example.between, (std::vector<std::string>{"", " → ", ""})) << "the example is not `text` → `result`";
        EXPECT_EQ(job->EvaluateString(example.texts[0]), example.texts[1]) << "for " << example.texts[0];
    }

    // Every code the job knows is listed: each letter that a "$" makes a code of, and every name
    // after "$v" (the boxes by their first name).
    for (char c = '!'; c <= '~'; ++c) {
        if (c == 'v') continue;
        const std::string code = std::string("$") + c;
        // After a letter, so that "$=" does not make an expression of the probe.
        if (job->EvaluateString("x" + code) == "x" + std::string(1, c)) continue;
        EXPECT_NE(listed.find(" " + code + " "), std::string::npos) << code << " is missing from the table";
    }
    for (const char* name : {"title", "author", "subject", "openname", "savename", "page", "mboxl", "cboxl",
                             "bboxl", "tboxl", "aboxl"}) {
        const std::string code = std::string("$v") + name;
        EXPECT_NE(listed.find(" " + code + " "), std::string::npos) << code << " is missing from the table";
    }
}

TEST_F(ReadmeGuideTest, EachExpressionExampleIsWhatTheJobMakesOfIt) {
    const auto rows = TableRows(ReadReadme(), "`=` expressions");
    ASSERT_GE(rows.size(), 3u) << "the expression table was not found in " << QUILLARK_README;
    auto job = GuideJob();
    for (const auto& cells : rows) {
        ASSERT_EQ(cells.size(), 2u);
        SCOPED_TRACE(cells[0]);
        const auto text = Quoted(cells[0]).texts;
        const auto result = Quoted(cells[1]).texts;
        ASSERT_EQ(text.size(), 1u);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(job->EvaluateString(text[0]), result[0]);
    }
    EXPECT_FALSE(job->stopflag);
    EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace quillark::test
