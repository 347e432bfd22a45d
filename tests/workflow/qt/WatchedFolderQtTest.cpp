// The watched folder on the Qt platform, with the real clock and the system's notices: a copy
// that pauses after a complete first revision, then appends an incremental update, is taken only
// once it is closed, and its output holds the update.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/files/FolderItem.h"
#include "support/QtTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace {

using quillark::WorkflowWindow;
namespace fs = std::filesystem;

std::string OutputOf(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, got);
    return output;
}

class WatchedFolderQtTest : public quillark::test::QtFixture {
protected:
    quillark::test::WorkflowTestApp app;
    quillark::test::ScratchFolder scratch;
};

TEST_F(WatchedFolderQtTest, AFileWrittenInTwoPartsIsTakenOnlyOnceClosedWithItsUpdate) {
    for (const char* folder : {"watch", "out"}) fs::create_directories(scratch.PathOf(folder));
    app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("log.txt"));
    app.prefs->Set("newusethreads", true);
    app.prefs->Set("afterprocnowarn", true);
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    window->sourcePath = fw::FolderItem::PosixToColonPath(scratch.PathOf("watch"), fw::FolderItem::ItemKind::Folder);
    window->destPath = fw::FolderItem::PosixToColonPath(scratch.PathOf("out"), fw::FolderItem::ItemKind::Folder);
    window->loadmode = true;
    window->ListBox2->SetProperty("inputtype", "Watching folder");
    window->ListBox2->SetProperty("outputtype", "Destination folder");
    window->ListBox2->SetProperty("afterproc", "Do nothing with input file");
    window->loadmode = false;
    window->SetRunMode(WorkflowWindow::RunModeReady);
    int polls = 0;
    window->Timer1->SetAction([&] {
        ++polls;
        window->Timer1_Action();
    });
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);

    // The first revision, complete up to its %%EOF, written and flushed; the writer keeps it open.
    quillark::test::TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Size 4 /Root 1 0 R");
    const std::size_t firstRevision = pdf.Bytes().size();
    const std::string input = scratch.PathOf("watch/a.pdf");
    std::ofstream writer(input, std::ios::binary);
    writer << pdf.Bytes() << std::flush;

    // A pause of several polls: its length and time stand still, but its writer is not done.
    const int before = polls;
    ASSERT_TRUE(WaitFor([&] { return polls >= before + 4; }, 20000));
    EXPECT_TRUE(fs::is_empty(scratch.PathOf("out"))) << "taken while its writer still had it open";
    EXPECT_TRUE(fs::exists(input));

    // The incremental update: a second page. Then the writer closes the file.
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Size 5 /Root 1 0 R");
    writer << pdf.Bytes().substr(firstRevision);
    writer.close();

    const std::string output = scratch.PathOf("out/a.pdf");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(output) && !window->processingJob; }, 20000));
    EXPECT_TRUE(fs::exists(scratch.PathOf("watch/a.pdf.done")));
    const std::string info = OutputOf("pdfinfo '" + output + "' 2>&1");
    EXPECT_NE(info.find("\nPages:           2\n"), std::string::npos) << info;
    EXPECT_EQ(OutputOf("qpdf --check '" + output + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    window->BevelButton4_Action();
    window->CloseWithoutAsking();
}

}  // namespace
