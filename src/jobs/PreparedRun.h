// A run of pages the page pass prepares ahead on worker threads, with its own copy of what the
// workers read, so that the job's thread may go on changing its own while they work.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jobs/DollarCodes.h"
#include "framework/runtime/WorkerPool.h"
#include "jobs/PageWorker.h"

namespace quillark {

struct PreparedRun {
    int first = 0;          // index in the page list of its first page
    std::size_t count = 0;  // 0: no run; pages may hold more, for their buffers
    std::pair<std::uint64_t, std::uint64_t> revisions;  // of the settings it was prepared with
    std::vector<PageWorker::Page> pages;
    std::vector<PDFEditor::SourceText> sources;  // by position: where the workers read the texts
    // The edited texts, as the workers wrote them (PageWorker::Snapshot); given to the document's
    // store when the job takes the run, so that its thread copies none of them. A buffer the
    // store spilled stays for the next run.
    std::unique_ptr<char[]> edited;
    std::size_t editedCapacity = 0;
    std::atomic<std::size_t> editedUsed{0};
    std::optional<PDFObjectStore::Adopted> stored;

    // The job's values as they were when the run started.
    fw::String openName, saveName, title, author, subject;
    std::optional<DollarValues> values;
    std::set<fw::String> logged;
    std::unordered_map<int, PageWorker::ParentBoxes> inherited;
    PageWorker::Snapshot snapshot;

    // The workers' pass over the run, started before the job took the run before it. Last, so
    // that it is finished before the rest goes.
    fw::WorkerPool::Pending working;
};

}  // namespace quillark
