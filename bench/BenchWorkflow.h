// What the whole-process benchmarks share: an application object without a log, the one fixed
// workflow in which every step of a job has work, and the closing line they all print.
#pragma once

#include "shared/AppServices.h"
#include "workflow/WorkflowWindow.h"

namespace quillark::bench {

class BenchApp : public AppServices {
public:
    BenchApp();
    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window*) override {}
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }
};

// Information entries with codes and an expression, page mode, open action, three bookmarks, two
// page-label ranges, a crop box from each page's media box, rotation and a transition.
void ApplyWorkflow(WorkflowWindow& window);

// Prints "files N seconds S peak_rss_kib K": the last line scripts/bench reads.
void PrintResult(int files, double seconds);

}  // namespace quillark::bench
