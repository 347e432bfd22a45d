// Whole-process benchmark of a folder run: Process Folder... on a headless workflow window, over
// INDIR into OUTDIR, with the same workflow as quillark-bench-job (every step has work), so that
// the two programs' figures differ by the folder run's own cost: the walk, the status line and
// the run's bookkeeping. Its last line: "files N seconds S peak_rss_kib K", N the outputs written.
//   quillark-bench-folder OUTDIR INDIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "BenchWorkflow.h"
#include "workflow/WorkflowWindow.h"

using quillark::WorkflowWindow;
using quillark::bench::ApplyWorkflow;
using quillark::bench::BenchApp;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR INDIR\n", argv[0]);
        return 2;
    }
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    fw::HeadlessSession session;
    BenchApp app;
    const std::string outdir = std::filesystem::absolute(argv[1]).string();
    const std::string indir = std::filesystem::absolute(argv[2]).string();
    // The inputs are those the run itself met: listing INDIR here as well would cost this
    // program a walk that the job bench, handed its inputs, does not make.
    int inputs = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
        window->destPath = fw::FolderItem::PosixToColonPath(outdir, fw::FolderItem::ItemKind::Folder);
        ApplyWorkflow(*window);
        session.User().AnswerFileDialog("Process Folder", fw::FolderItem::FromPosixPath(indir));
        window->_FileProcessFolder_Action();
        inputs = window->curDocCount;
        window->CloseWithoutAsking();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(outdir))
        if (entry.is_regular_file()) ++written;
    quillark::bench::PrintResult(written, seconds);
    return written == inputs && inputs > 0 ? 0 : 1;
}
