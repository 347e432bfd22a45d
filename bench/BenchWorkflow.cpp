/*
 * Sets up what the whole-process benchmarks share. The bench application gets its own preferences
 * object and a display name. ApplyWorkflow fills the workflow window's lists and properties so
 * that every step of a job has work to do. PrintResult writes the closing line, with peak memory
 * read from getrusage, after the timed work.
 */
#include "BenchWorkflow.h"

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "shared/PrefsManager.h"

namespace quillark::bench {

// The app gets a fresh PrefsManager, so a bench such as the watch bench can set preferences
// through app.prefs before it creates any window.
BenchApp::BenchApp() {
    prefs = fw::MakeRef<PrefsManager>();
    namestring = "Quillark (bench)";
    // Failures are counted, not logged: the log would go beside the executable.
}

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
    // Each bookmark is added with its level as the first cell. LastIndex then gives the new row's
    // index, which is used to set the open check, title, page and Y cells.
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

void PrintResult(int files, double seconds) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // getrusage with RUSAGE_SELF reports the peak resident size of the whole process so far, so
    // the figure covers all work done before this call.
    std::printf("files %d seconds %.6f peak_rss_kib %ld\n", files, seconds, usage.ru_maxrss);
}

}  // namespace quillark::bench
