// Whole-process benchmark of the job: the real job, headless and inline, on a real workflow
// window, run on each input in turn into OUTDIR with the output name "$F" and one fixed workflow
// in which every step has work (information entries with codes and an expression, page mode, open
// action, three bookmarks, two page-label ranges, a crop box from each page's media box, rotation
// and a transition). Its last line: "files N seconds S peak_rss_kib K", N the outputs written.
//   quillark-bench-job OUTDIR IN.pdf...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "jobs/PDFProcessor.h"
#include "shared/AppServices.h"
#include "shared/PrefsManager.h"
#include "workflow/WorkflowWindow.h"

namespace {

using quillark::WorkflowWindow;

class BenchApp : public quillark::AppServices {
public:
    BenchApp() {
        prefs = fw::MakeRef<quillark::PrefsManager>();
        namestring = "Quillark (bench)";
        // Failures are counted, not logged: the log would go beside the executable.
    }
    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window*) override {}
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }
};

void ApplyWorkflow(WorkflowWindow& window) {
    window.ListBox2->SetProperty("outputname", "$F");
    fw::Listbox& info = *window.ListBox1;
    info.SetCell(0, 1, "Bench $f");
    info.SetCell(1, 1, "Quillark");
    info.SetCell(2, 1, "=Uppercase(\"$f\")");
    info.AddRow(std::vector<fw::String>{"Pages:", "$P pages", "s", "..."});
    window.ListBox3->SetProperty("pagemode", "Outlines");
    window.ListBox3->SetBooleanProperty("openact", true);
    window.ListBox3->SetProperty("oapage", "1");
    window.ListBox3->SetProperty("oadest", "Fit");
    fw::Listbox& marks = *window.ListBox6;
    const struct {
        const char* level;
        const char* title;
    } rows[] = {{"1", "Start"}, {"2", "\xC3\x9C" "berblick"}, {"1", "End"}};
    for (const auto& row : rows) {
        marks.AddRow(row.level);
        const int r = marks.LastIndex();
        marks.SetCellCheck(r, WorkflowWindow::BookmarkOpenColumn, true);
        marks.SetCell(r, WorkflowWindow::BookmarkTitleColumn, row.title);
        marks.SetCell(r, WorkflowWindow::BookmarkPageColumn, "1");
        marks.SetCell(r, WorkflowWindow::BookmarkYColumn, "null");
    }
    window.ListBox7->AddRow(std::vector<fw::String>{"0", "roman (iv)", "", "1"});
    window.ListBox7->AddRow(std::vector<fw::String>{"1", "Decimal (123)", "P-", "1"});
    window.ListBox4->SetProperty("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
    window.ListBox4->SetProperty("pagerot", "90");
    window.ListBox5->SetProperty("transtype", "Dissolve");
    window.ListBox5->SetProperty("transdur", "2");
}

}  // namespace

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
            const std::string input = std::filesystem::absolute(argv[i]).string();
            auto job = fw::MakeRef<quillark::PDFProcessor>();
            job->srcfile = fw::FolderItem::FromPosixPath(input);
            job->SetParent(window);
            job->DoRun();
            const std::string name = std::filesystem::path(input).filename().string();
            if (std::filesystem::exists(outdir + "/" + name)) ++written;
            else std::fprintf(stderr, "failed: %s\n", argv[i]);
        }
        window->CloseWithoutAsking();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("files %d seconds %.3f peak_rss_kib %ld\n", written, seconds, usage.ru_maxrss);
    return written == argc - 2 ? 0 : 1;
}
