// Pages prepared ahead on worker threads give what the job's own thread gives: the same bytes
// written and the same log, whatever the settings, the page tree and the pages' texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/JobFixture.h"
#include "support/SpillSettings.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// `pages` pages under nodes of `perNode` kids, every fifth page lacking its media box (the node
// has one), every seventh with its own crop box, some with odd dictionaries; page `twice` is
// listed a second time at the end, and page `asNode` is also the parent of the second node.
std::string Document(int pages, int perNode, int twice = -1, int asNode = -1) {
    TestPdf pdf;
    const int nodes = (pages + perNode - 1) / perNode;
    const int firstNode = 3;
    const int firstPage = firstNode + nodes;
    std::string rootKids;
    for (int n = 0; n < nodes; ++n) rootKids += std::to_string(firstNode + n) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(pages + (twice >= 0)) +
                      " /CropBox [5 5 100 100] >>");
    for (int n = 0; n < nodes; ++n) {
        std::string kids;
        int count = 0;
        for (int p = n * perNode; p < std::min(pages, (n + 1) * perNode); ++p, ++count)
            kids += std::to_string(firstPage + p) + " 0 R ";
        if (n == nodes - 1 && twice >= 0) {
            kids += std::to_string(firstPage + twice) + " 0 R ";
            ++count;
        }
        const std::string parent = (asNode >= 0 && n == 1) ? std::to_string(firstPage + asNode) : "2";
        pdf.Object(firstNode + n, "<< /Type /Pages /Parent " + parent + " 0 R /Kids [" + kids + "] /Count " +
                                      std::to_string(count) + " /MediaBox [0 0 " + std::to_string(600 + n) + " 800] >>");
    }
    for (int p = 0; p < pages; ++p) {
        const int node = firstNode + p / perNode;
        std::string page = "<< /Type /Page /Parent " + std::to_string(node) + " 0 R";
        if (p % 5 != 0) page += " /MediaBox [0 0 " + std::to_string(500 + p) + " 700]";
        if (p % 7 == 0) page += " /CropBox [1 2 3 4]";
        if (p % 11 == 3) page += " % a comment\n/Rotate 180 /Dur 5 /Trans << /S /Wipe >>";
        if (p % 13 == 4) page += " /BleedBox [0 0 10 10] /Contents [ ] /Resources << /Font << >> >>";
        pdf.Object(firstPage + p, page + " >>");
    }
    pdf.Section("/Root 1 0 R");
    return pdf.Bytes();
}

class PagesAheadTest : public JobTest {
protected:
    struct Outcome {
        std::string output;
        std::string log;
    };
    // Runs the job on the document with these settings, its pages prepared ahead or not.
    Outcome Run(const std::string& document, const Settings& settings, bool ahead) {
        NewWindowIntoEmptyOutput();
        std::filesystem::remove(scratch.PathOf("log.txt"));
        for (const auto& [key, value] : settings) window->Set(key, value);
        auto job = MakeJob(WriteInput("a.pdf", document));
        job->pagesAheadFrom = ahead ? 1 : ~std::size_t{0};
        std::int64_t clock = 1'000'000;
        job->microseconds = [&clock] { return clock += 7; };
        job->DoRun();
        return {std::filesystem::exists(OutPath("a.pdf")) ? ReadOut("a.pdf") : "", Log()};
    }
    void ExpectSameOutcome(const std::string& document, const Settings& settings) {
        const Outcome mine = Run(document, settings, /*ahead*/ false);
        const Outcome ahead = Run(document, settings, /*ahead*/ true);
        EXPECT_FALSE(mine.output.empty()) << mine.log;
        EXPECT_TRUE(mine.output == ahead.output) << "the outputs differ";
        EXPECT_EQ(mine.log, ahead.log);
    }
};

TEST_F(PagesAheadTest, EverySettingGivesTheBytesAndLogOfTheJobsOwnThread) {
    const Settings boxes = {{"mbox", "$vmboxl $vmboxb $vmboxr $vmboxt"},
                            {"cbox", "0 0 $w $h"},
                            {"tbox", "1 1 $vpage $P"},
                            {"pagerot", "90"}};
    const struct {
        const char* name;
        Settings settings;
    } cases[] = {
        {"boxes from codes and a rotation", boxes},
        {"a transition with its durations", {{"transtype", "Dissolve"}, {"dur", "2"}, {"transdur", "$vpage"}}},
        {"transitions removed", {{"transtype", "None/Remove"}, {"dur", "0"}}},
        {"a wipe with a direction", {{"transtype", "Wipe"}, {"dir", "270"}, {"cbox", "$vcboxl 0 1 1"}}},
        {"a direction that is no number, logged once", {{"transtype", "Glitter"}, {"dir", "north"}}},
        {"a date code: every page on the job's thread", {{"abox", "0 0 $Y $M"}}},
        {"an expression: every page on the job's thread", {{"mbox", "=\"0 0 1 1\""}, {"pagerot", "180"}}},
        {"\"Random\" draws from the job's clock", {{"transtype", "Random"}}},
        {"a rotation refused on every page, logged once", {{"pagerot", "45"}, {"abox", "$vmboxl 0 1 1"}}},
        {"a box refused on every page with another text", {{"abox", "x$vpage"}, {"pagerot", "270"}}},
        {"the file's name in a box, refused once", {{"bbox", "0 0 $f 1"}}},
        {"boxes inherited through an edited page", {{"cbox", "0 0 $vpage 1"}, {"abox", "$vcboxl $vcboxb $vcboxr $vcboxt"}}},
    };
    const std::string small = Document(40, 6);
    const std::string odd = Document(30, 4, /*twice*/ 9, /*asNode*/ 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameOutcome(small, c.settings);
        ExpectSameOutcome(odd, c.settings);
    }
}

TEST_F(PagesAheadTest, RunsOfPagesMeetAtTheirEdgesAsOnePass) {
    // More pages than one run holds, a page listed again beyond the first run, and a page that is
    // also a node above others (its edit changes what the pages after it inherit).
    const std::string large = Document(9'000, 37, /*twice*/ 4'100, /*asNode*/ 10);
    ExpectSameOutcome(large, {{"cbox", "0 0 $vpage 1"}, {"abox", "$vcboxl $vcboxb $vcboxr $vcboxt"},
                              {"pagerot", "90"}, {"transtype", "Split"}, {"dim", "Vertical"}, {"dur", "1.5"}});
    // Settings that need the job's thread on every page: preparing stops after two runs, and the
    // run already made ready for the workers is given up.
    ExpectSameOutcome(large, {{"mbox", "=\"0 0 1 1\""}, {"pagerot", "180"}});
    // The same with the edited pages past a small memory budget: the runs' texts go to the spill
    // file as the job takes them.
    {
        const SpillSettings spill(64 * 1024);
        ExpectSameOutcome(large, {{"cbox", "0 0 $vpage 1"}, {"pagerot", "90"}, {"transtype", "Dissolve"}});
    }
    // qpdf reads every page of it (and warns of the page listed twice, as it does of the input).
    Run(large, {{"pagerot", "90"}}, /*ahead*/ true);
    EXPECT_EQ(QpdfPageCount(scratch.PathOf("out/a.pdf")), 9'001);
}

}  // namespace
}  // namespace quillark::test
