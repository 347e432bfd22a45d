// Whole-process benchmark of the job: the real job, headless and inline, on a real workflow
// window, run on each input in turn into OUTDIR with the output name "$F" and one fixed workflow
// in which every step has work (information entries with codes and an expression, page mode, open
// action, three bookmarks, two page-label ranges, a crop box from each page's media box, rotation
// and a transition). Its last line: "files N seconds S peak_rss_kib K", N the outputs written.
//   quillark-bench-job OUTDIR IN.pdf...
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "jobs/PDFProcessor.h"
#include "BenchWorkflow.h"
#include "workflow/WorkflowWindow.h"

using quillark::WorkflowWindow;
using quillark::bench::ApplyWorkflow;
using quillark::bench::BenchApp;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR IN.pdf...\n", argv[0]);
        return 2;
    }
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    fw::HeadlessSession session;
    BenchApp app;
    const std::string outdir = std::filesystem::absolute(argv[1]).string();
    int written = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
        window->destPath = fw::FolderItem::PosixToColonPath(outdir, fw::FolderItem::ItemKind::Folder);
        ApplyWorkflow(*window);
        for (int i = 2; i < argc; ++i) {
            auto job = fw::MakeRef<quillark::PDFProcessor>();
            job->srcfile = fw::FolderItem::FromPosixPath(std::filesystem::absolute(argv[i]).string());
            job->SetParent(window);
            job->DoRun();
        }
        window->CloseWithoutAsking();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The outputs are counted from one listing of OUTDIR, after the timed run as the folder-run
    // bench counts its own.
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(outdir)) present.insert(entry.path().filename().string());
    for (int i = 2; i < argc; ++i) {
        if (present.count(std::filesystem::path(argv[i]).filename().string()) != 0) ++written;
        else std::fprintf(stderr, "failed: %s\n", argv[i]);
    }
    quillark::bench::PrintResult(written, seconds);
    return written == argc - 2 ? 0 : 1;
}
