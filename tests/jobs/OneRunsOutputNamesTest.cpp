// Two inputs of one run that map to one output name: the later output takes a free name, in the
// form of the other free names ("name 2.pdf"), within the file system's limit on a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class OneRunsOutputNamesTest : public JobTest {};

TEST_F(OneRunsOutputNamesTest, TheLaterOutputIsNumberedBeforeItsExtension) {
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
    const struct {
        const char* name;
        std::string output;
        std::string free;
    } cases[] = {
        {"an extension", "same.pdf", "same 2.pdf"},
        {"two dots", "a.b.pdf", "a.b 2.pdf"},
        {"no extension", "report", "report 2"},
        {"a leading dot only", ".pdf", ".pdf 2"},
        {"a name at the limit", std::string(251, 'x') + ".pdf", std::string(249, 'x') + " 2.pdf"},
        {"cut at a character's start", accented + ".pdf", accented.substr(0, 248) + " 2.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->Set("outputname", c.output);
        RunJob(WriteInput("x.pdf", TestPdf::Simple(1)));
        RunJob(WriteInput("y.pdf", TestPdf::Simple(2)));
        ASSERT_LE(c.free.size(), 255u);
        EXPECT_EQ(QpdfPageCount(OutPath(c.output)), 1);
        EXPECT_EQ(QpdfPageCount(OutPath(c.free)), 2);
        EXPECT_EQ(Log(), "y.pdf: an earlier output of this run is named \"" + c.output + "\"; this one is named \"" +
                             c.free + "\".\n");
    }
}

// The line names both files as the system does: a ":" in a name is a ":".
TEST_F(OneRunsOutputNamesTest, TheLineNamesTheOutputsAsTheSystemDoes) {
    NewWindowIntoEmptyOutput();
    scratch.WriteFile("log.txt", "");
    window->Set("outputname", "");  // the input's own name
    RunJob(WriteInput("a:b.pdf", TestPdf::Simple(1)));
    RunJob(WriteInput("a:b.pdf", TestPdf::Simple(2)));
    EXPECT_EQ(QpdfPageCount(OutPath("a:b 2.pdf")), 2);
    EXPECT_EQ(Log(), "a:b.pdf: an earlier output of this run is named \"a:b.pdf\"; this one is named \"a:b 2.pdf\".\n");
}

TEST_F(OneRunsOutputNamesTest, TheFreeNameSkipsThisRunsOutputsAndOtherFilesButNotAnEarlierRunsOutputs) {
    UseOutputFolder();
    window->Set("outputname", "same.pdf");
    scratch.WriteFile("out/same 2.pdf", "not an output");
    window->writtenOutputs.StartRun();
    for (const char* input : {"a.pdf", "b.pdf", "c.pdf"}) RunJob(WriteInput(input, TestPdf::Simple()));
    EXPECT_EQ(Listing("out"), "same 2.pdf same 3.pdf same 4.pdf same.pdf");
    EXPECT_EQ(scratch.ReadFile("out/same 2.pdf"), "not an output");

    // The next run writes over its own earlier outputs, as a rerun does, and over nothing else.
    scratch.WriteFile("out/same 3.pdf", "changed since");
    window->writtenOutputs.StartRun();
    for (const char* input : {"a.pdf", "b.pdf", "c.pdf"}) RunJob(InPath(input));
    EXPECT_EQ(Listing("out"), "same 2.pdf same 3.pdf same 4.pdf same 5.pdf same.pdf");
    EXPECT_EQ(scratch.ReadFile("out/same 3.pdf"), "changed since");
}

}  // namespace
}  // namespace quillark::test
