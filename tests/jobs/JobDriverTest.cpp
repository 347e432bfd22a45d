// The job's spine: the order of its steps, the progress bar, the run modes it leaves, the stop
// question, the lock between two jobs of one window, and failures that end a job.
#include <gtest/gtest.h>

#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Yield.h"
#include "pdf/PDFEditor.h"
#include "shared/CommonLib.h"
#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class JobDriverTest : public JobTest {};

TEST_F(JobDriverTest, ADefaultWorkflowWritesACheckedCopyAndLeavesTheInput) {
    const std::string input = WriteInput("a.pdf", TestPdf::Simple(3));
    UseOutputFolder();
    RunJob(input);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Listing("in"), "a.pdf");
    EXPECT_EQ(Listing("out"), "a.pdf");
    ExpectQpdfCheckPasses(OutPath("a.pdf"));
    EXPECT_EQ(QpdfPageCount(OutPath("a.pdf")), 3);
    EXPECT_EQ(window->runModes, (std::vector<int>{3, 0}));
    EXPECT_FALSE(window->processingJob);
    EXPECT_EQ(window->threadlock->Count(), 1);
    EXPECT_EQ(window->Bar().Value(), 100);
    EXPECT_EQ(window->Status().Text(), "Processing the " + CommonLib::GetFriendlyPathName(
                                                             fw::FolderItem::FromPosixPath(input)->AbsolutePath()));
}

}  // namespace
}  // namespace quillark::test
