// Whole-process benchmark of a folder run: Process Folder... on a headless workflow window, over
// INDIR into OUTDIR, with the same workflow as quillark-bench-job (every step has work), so that
// the two programs' figures differ by the folder run's own cost: the walk, the status line and
// the run's bookkeeping. Its last line: "files N seconds S peak_rss_kib K", N the outputs written.
//   quillark-bench-folder OUTDIR INDIR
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
#include "shared/AppServices.h"
#include "shared/PrefsManager.h"
#include "workflow/WorkflowWindow.h"

namespace {

using quillark::WorkflowWindow;

class BenchApp : public quillark::AppServices {
public:
    BenchApp() {
        prefs = fw::MakeRef<quillark::PrefsManager>();
        prefs->Set("newusethreads", true);  // a folder run goes inline regardless
        namestring = "Quillark (bench)";
    }
    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window*) override {}
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }
};

// The job bench's workflow, setting for setting.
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTDIR INDIR\n", argv[0]);
        return 2;
    }
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    fw::HeadlessSession session;
    BenchApp app;
    const std::string outdir = std::filesystem::absolute(argv[1]).string();
    const std::string indir = std::filesystem::absolute(argv[2]).string();
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(indir))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") ++inputs;
    const auto started = std::chrono::steady_clock::now();
    {
        fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
        window->destPath = fw::FolderItem::PosixToColonPath(outdir, fw::FolderItem::ItemKind::Folder);
        ApplyWorkflow(*window);
        session.User().AnswerFileDialog("Process Folder", fw::FolderItem::FromPosixPath(indir));
        window->_FileProcessFolder_Action();
        window->CloseWithoutAsking();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(outdir))
        if (entry.is_regular_file()) ++written;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("files %d seconds %.3f peak_rss_kib %ld\n", written, seconds, usage.ru_maxrss);
    return written == inputs ? 0 : 1;
}
