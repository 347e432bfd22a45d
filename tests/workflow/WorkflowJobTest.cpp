// A job run on the workflow window itself: it finds the window's controls by name, takes and
// releases the window's lock, shows run mode 3 and leaves the window stopped.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "jobs/PDFProcessor.h"
#include "support/ScratchFolder.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// A one-page PDF with a correct cross-reference table.
std::string OnePagePdf() {
    // The catalog, the page tree and one page; each object's number comes from its position, 1 to
    // 3.
    const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
    std::string pdf = "%PDF-1.4\n";
    // The table opens with the free entry for object 0, and each entry is exactly 20 bytes long.
    std::string table = "xref\n0 4\n0000000000 65535 f \n";
    for (int i = 0; i < 3; ++i) {
        // pdf holds everything before object i+1, so its size is that object's byte offset; the
        // first object is at 9, the length of the header line, and is padded to 0000000009.
        std::string offset = std::to_string(pdf.size());
        table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table is appended right after the last object, so this size is where the table starts
    // and is what startxref must name.
    const std::string start = std::to_string(pdf.size());
    return pdf + table + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

TEST(WorkflowJobTest, AJobReadsTheWindowsSettingsAndLeavesItStopped) {
    fw::HeadlessSession session;
    test::ScratchFolder scratch;
    test::WorkflowTestApp app;
    // The log goes to the scratch folder so the test can check below that the run wrote nothing to
    // it.
    app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("log.txt"));
    std::filesystem::create_directories(scratch.PathOf("out"));
    scratch.WriteFile("a.pdf", OnePagePdf());
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    window->destPath = fw::FolderItem::PosixToColonPath(scratch.PathOf("out"), fw::FolderItem::ItemKind::Folder);
    // With this name, a.pdf, which has one page, is expected to come out as a-1.pdf.
    window->ListBox2->SetProperty("outputname", "$f-$P.pdf");
    window->ListBox4->SetProperty("pagerot", "90");

    auto job = fw::MakeRef<PDFProcessor>();
    job->srcfile = fw::FolderItem::FromPosixPath(scratch.PathOf("a.pdf"));
    job->SetParent(window);
    job->DoRun();

    EXPECT_EQ(scratch.ReadFile("log.txt"), "");
    const std::string out = scratch.ReadFile("out/a-1.pdf");
    EXPECT_NE(out.find("/Rotate 90"), std::string::npos);
    // After the run the window is back to a new window's state: stopped, not processing, and its
    // lock at count 1.
    EXPECT_EQ(window->currunmode, WorkflowWindow::RunModeStopped);
    EXPECT_FALSE(window->processingJob);
    EXPECT_EQ(window->threadlock->Count(), 1);
    EXPECT_EQ(window->ProgressBar1->Value(), 100);
}

}  // namespace
}  // namespace quillark
