// The watched folder on the Qt platform, with the real clock and the system's notices: a copy
// that pauses after a complete first revision, then appends an incremental update, is taken only
// once it is closed, and its output holds the update; a click on Stop during a poll's jobs ends
// the poll after the running job; an input replaced while its job runs is not deleted unread.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "framework/files/FolderItem.h"
#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Timer.h"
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
    // A window that watches watch/ with its outputs going to out/, after processing `afterproc`.
    fw::Ref<WorkflowWindow> WatchingWindow(const char* afterproc) {
        for (const char* folder : {"watch", "out"}) fs::create_directories(scratch.PathOf(folder));
        app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("log.txt"));
        app.prefs->Set("newusethreads", true);
        app.prefs->Set("afterprocnowarn", true);
        fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
        window->sourcePath =
            fw::FolderItem::PosixToColonPath(scratch.PathOf("watch"), fw::FolderItem::ItemKind::Folder);
        window->destPath = fw::FolderItem::PosixToColonPath(scratch.PathOf("out"), fw::FolderItem::ItemKind::Folder);
        window->loadmode = true;
        window->ListBox2->SetProperty("inputtype", "Watching folder");
        window->ListBox2->SetProperty("outputtype", "Destination folder");
        window->ListBox2->SetProperty("afterproc", afterproc);
        window->loadmode = false;
        window->SetRunMode(WorkflowWindow::RunModeReady);
        return window;
    }
    // Answers each modal window titled `title` with its button `caption`, as a user would while
    // the job waits for the answer; `beforeClick` runs first, each time.
    void AnswerEachModal(QTimer& answerer, const QString& title, const QString& caption,
                         std::function<void()> beforeClick) {
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [this, title, caption, beforeClick = std::move(beforeClick)] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible() || dialog->windowTitle() != title) return;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (!button->isVisible() || button->text() != caption) continue;
                beforeClick();
                Click(button);
                return;
            }
        });
        answerer.start();
    }
    // A fiber runs for a time slice, as in the program, rather than until it blocks (the next
    // test's fixture sets its own options again).
    static void UseTheProgramsTimeSlices() {
        fw::Scheduler& scheduler = fw::Scheduler::Instance();
        ASSERT_EQ(scheduler.LiveCount(), 0u);
        scheduler.Configure(fw::SchedulerOptions{});
    }
    static int CountIn(const std::string& folder, const std::string& ending) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                ++count;
        }
        return count;
    }

    quillark::test::WorkflowTestApp app;
    quillark::test::ScratchFolder scratch;
};

TEST_F(WatchedFolderQtTest, AFileWrittenInTwoPartsIsTakenOnlyOnceClosedWithItsUpdate) {
    fw::Ref<WorkflowWindow> window = WatchingWindow("Do nothing with input file");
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

// An input renamed over while its job runs, with "Delete input file": the job deletes only the
// file it read, so the new one stays and a later poll processes it. The job's question about its
// crop box's expression holds it while the new file arrives.
TEST_F(WatchedFolderQtTest, AnInputReplacedWhileItsJobRunsIsProcessedLaterNotDeleted) {
    fw::Ref<WorkflowWindow> window = WatchingWindow("Delete input file");
    app.prefs->Set("scripterrors", true);
    window->loadmode = true;
    window->ListBox4->SetProperty("cbox", "=Nope(1)");
    window->loadmode = false;
    const std::string input = scratch.PathOf("watch/a.pdf");
    int asked = 0;
    QTimer answerer;
    AnswerEachModal(answerer, "Error in Expression", "Ignore", [&] {
        if (++asked > 1) return;
        // A new file takes the input's name, as `mv` puts one there.
        std::ofstream(scratch.PathOf("new.pdf"), std::ios::binary) << quillark::test::TestPdf::Simple(3);
        fs::rename(scratch.PathOf("new.pdf"), input);
    });
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);
    std::ofstream(input, std::ios::binary) << quillark::test::TestPdf::Simple(2);

    const std::string first = scratch.PathOf("out/a.pdf"), second = scratch.PathOf("out/a 2.pdf");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(first) && !fs::exists(input) && !window->processingJob; }, 30000));
    // Two outputs, the first file's and the new one's (under a free name), each whole.
    ASSERT_TRUE(fs::exists(second)) << "the new file was deleted unprocessed";
    EXPECT_NE(OutputOf("pdfinfo '" + first + "' 2>&1").find("\nPages:           2\n"), std::string::npos);
    EXPECT_NE(OutputOf("pdfinfo '" + second + "' 2>&1").find("\nPages:           3\n"), std::string::npos);
    EXPECT_EQ(OutputOf("qpdf --check '" + second + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    EXPECT_NE(scratch.ReadFile("log.txt").find("a.pdf: was replaced while it was processed"), std::string::npos);
    window->BevelButton4_Action();
    window->CloseWithoutAsking();
}

// Many files of one poll; Stop clicked while one of their jobs runs. Should that job reach its own
// check and ask, the user declines: the job finishes, and the poll still ends after it.
TEST_F(WatchedFolderQtTest, AClickOnStopDuringAPollsJobsEndsThePollAfterTheRunningJob) {
    UseTheProgramsTimeSlices();  // so that the click lands while a job runs
    fw::Ref<WorkflowWindow> window = WatchingWindow("Do nothing with input file");
    QWidget* top = WidgetOf(*window);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    int asked = 0;
    QTimer answerer;
    AnswerEachModal(answerer, "Stop Job?", "No", [&] { ++asked; });
    // Every page rewritten: jobs long enough for a click to land in one.
    window->loadmode = true;
    window->ListBox4->SetProperty("pagerot", "90");
    window->loadmode = false;
    window->BevelButton2_Action();
    ASSERT_EQ(window->currunmode, WorkflowWindow::RunModeWatching);

    constexpr int kFiles = 100;
    const std::string pdf = quillark::test::TestPdf::Simple(300);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "watch/f%02d.pdf", i);
        std::ofstream(scratch.PathOf(name), std::ios::binary) << pdf;
    }
    // Once the poll is under way, with a job running.
    ASSERT_TRUE(WaitFor([&] { return window->curDocCount >= 2 && window->processingJob; }, 20000));
    Click(WidgetOf(*window->BevelButton4));
    ASSERT_TRUE(WaitFor([&] { return window->currunmode == WorkflowWindow::RunModeReady && !window->processingJob; },
                        20000))
        << "still in mode " << window->currunmode;
    const int taken = window->curDocCount;
    EXPECT_LT(taken, kFiles) << "the poll ran to its end";
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(CountIn(scratch.PathOf("out"), ".pdf"), taken);
    EXPECT_EQ(CountIn(scratch.PathOf("watch"), ".done"), taken);
    EXPECT_EQ(CountIn(scratch.PathOf("watch"), ".pdf"), kFiles - taken) << "the rest untouched and unmarked";
    EXPECT_LE(asked, 1);
    window->CloseWithoutAsking();
}

}  // namespace
