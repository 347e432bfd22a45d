// Whole-process benchmark of a watched folder: a headless workflow window with the job bench's
// workflow watches WATCHDIR; the PDFs of INDIR are dropped into it (copied, each closed by its
// writer) and the program runs until every one has its output in OUTDIR. The window's clock is
// the real one, so the poll period and any settle period count as they would for a user; the
// time runs from the first drop to the last output. Its last line: "files N seconds S
// peak_rss_kib K", N the outputs written.
//   quillark-bench-watch OUTDIR WATCHDIR INDIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "BenchWorkflow.h"
#include "shared/PrefsManager.h"
#include "workflow/WorkflowWindow.h"

using quillark::WorkflowWindow;
using quillark::bench::ApplyWorkflow;
using quillark::bench::BenchApp;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTDIR WATCHDIR INDIR\n", argv[0]);
        return 2;
    }
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    fw::HeadlessSession session;
    BenchApp app;
    app.prefs->Set("newusethreads", true);  // the program's default: the watch takes files on a thread
    app.prefs->Set("afterprocnowarn", true);
    const std::string outdir = fs::absolute(argv[1]).string();
    const std::string watchdir = fs::absolute(argv[2]).string();
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(argv[3]))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") inputs.push_back(entry.path());
    const int expected = static_cast<int>(inputs.size());

    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    window->destPath = fw::FolderItem::PosixToColonPath(outdir, fw::FolderItem::ItemKind::Folder);
    window->sourcePath = fw::FolderItem::PosixToColonPath(watchdir, fw::FolderItem::ItemKind::Folder);
    ApplyWorkflow(*window);
    window->loadmode = true;
    window->ListBox2->SetProperty("inputtype", "Watching folder");
    window->ListBox2->SetProperty("outputtype", "Destination folder");
    window->ListBox2->SetProperty("afterproc", "Do nothing with input file");
    window->loadmode = false;
    window->SetRunMode(WorkflowWindow::RunModeReady);

    // The headless loop's clock follows the real one.
    const auto origin = std::chrono::steady_clock::now();
    const auto follow = [&] {
        session.Loop().Clock().SetTime(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin));
        session.RunUntilIdle();
    };
    follow();
    window->BevelButton2_Action();
    const auto started = std::chrono::steady_clock::now();
    for (const fs::path& input : inputs) fs::copy_file(input, fs::path(watchdir) / input.filename());
    const auto deadline = started + std::chrono::minutes(5);
    while (window->curDocCount < expected || window->processingJob) {
        if (std::chrono::steady_clock::now() > deadline) break;
        follow();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    window->BevelButton4_Action();
    window->CloseWithoutAsking();
    int written = 0;
    for (const auto& entry : fs::directory_iterator(outdir))
        if (entry.is_regular_file()) ++written;
    quillark::bench::PrintResult(written, seconds);
    return written == expected && expected > 0 ? 0 : 1;
}
