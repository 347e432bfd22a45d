// Pages of the page pass prepared ahead on worker threads, a run at a time: the job's thread
// reads the run's page objects, the workers run the page steps on them, and the job's thread
// takes each page in its turn as if it had done the steps itself. A page is done on the job's
// thread instead when its preparation needed the job, when its object occurs twice in the run,
// or when the settings or a page-tree node changed after it was prepared.
#include "jobs/PDFProcessor.h"

#include <algorithm>

#include "framework/files/FolderItem.h"
#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

// Pages per run: enough to keep the workers busy between two waits, few enough to hold.
constexpr std::size_t kRunPages = 4096;
// Pages a worker takes at a time.
constexpr std::size_t kGrain = 32;
// Room for the page steps' edits beyond a page's text (a box, the rotation, a transition).
constexpr std::size_t kEditRoom = 512;

void PrepareOnWorkers(const PageWorker::Snapshot& snapshot, std::span<PageWorker::Page> pages) {
    fw::WorkerPool::Shared().ForRanges(pages.size(), kGrain, [&](std::size_t begin, std::size_t end) {
        PageWorker::PrepareAll(snapshot, pages.subspan(begin, end - begin));
    });
}

}  // namespace

PageWorker::Page* PDFProcessor::PreparedPage(int index) {
    // The first page is always the job's: a setting wrong on every page logs its line there once,
    // and the workers then know it is written.
    if (index == 0 || lmfo->pagelist.size() < pagesAheadFrom) return nullptr;
    const PageSettings& settings = CurrentPageSettings();
    const std::pair revisions{settings.pagesRevision, settings.presentationRevision};
    if (refusedRevisions_ == revisions) return nullptr;
    const bool inRun = index >= preparedFirst_ && static_cast<std::size_t>(index - preparedFirst_) < preparedCount_;
    if (!inRun || revisions != preparedRevisions_) PrepareAhead(index);
    if (preparedCount_ == 0) return nullptr;
    PageWorker::Page& page = prepared_[static_cast<std::size_t>(index - preparedFirst_)];
    return page.ready ? &page : nullptr;
}

void PDFProcessor::PrepareAhead(int first) {
    ForgetPreparedPages();
    const PageSettings& settings = CurrentPageSettings();
    const std::pair revisions{settings.pagesRevision, settings.presentationRevision};
    if (!PageWorker::MayPrepare(settings)) {
        refusedRevisions_ = revisions;
        return;
    }
    const std::size_t count = std::min(kRunPages, lmfo->pagelist.size() - static_cast<std::size_t>(first));
    // The pages' buffers are kept from run to run; each text has room for its edits, so that no
    // worker frees or grows a buffer another thread made.
    if (prepared_.size() < count) prepared_.resize(count);
    const std::span numbers(lmfo->pagelist.data() + first, count);
    for (std::size_t i = 0; i < count; ++i) {
        PageWorker::Page& page = prepared_[i];
        page.index = first + static_cast<int>(i);
        page.text.clear();
        // A page listed twice is read the second time as the first time left it.
        if (!MarkInRun(numbers[i])) continue;
        const fw::String object = lmfo->GetObject(numbers[i]);
        page.text.reserve(object.size() + kEditRoom);
        page.text.assign(object);
    }
    for (const int number : numbers) inRun_[static_cast<std::size_t>(number)] = false;
    preparedFirst_ = first;
    preparedCount_ = count;
    preparedRevisions_ = revisions;

    const DollarValues values = CodeValues();
    PageWorker::Snapshot snapshot{settings, &values, ee->stopSignal, &logged_,
                                  (srcfile ? srcfile->Name() : fw::String()) + ": ", &inheritedBoxes_};
    const std::span run(prepared_.data(), count);
    PrepareOnWorkers(snapshot, run);

    // Pages that lack a box their parent's pages have not read yet: the job's thread reads all
    // five for each such parent, and those pages are prepared again.
    std::vector<PageWorker::Page> again;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < count; ++i) {
        PageWorker::Page& page = run[i];
        if (page.missingParent < 0) continue;
        PageWorker::ParentBoxes& boxes = inheritedBoxes_[page.missingParent];
        for (std::size_t b = 0; b < std::size(kPageBoxes); ++b)
            if (!boxes[b]) boxes[b] = GetValueFromParent(page.missingParent, kPageBoxes[b].key);
        again.push_back(std::move(page));
        where.push_back(i);
    }
    if (!again.empty()) {
        PrepareOnWorkers(snapshot, again);
        for (std::size_t i = 0; i < again.size(); ++i) run[where[i]] = std::move(again[i]);
    }

    std::size_t ready = 0;
    for (const PageWorker::Page& page : run) ready += page.ready ? 1 : 0;
    // Settings that need the job on most pages of two runs running are done on its thread from
    // here on.
    poorRuns_ = ready < count / 2 ? poorRuns_ + 1 : 0;
    if (poorRuns_ >= 2) refusedRevisions_ = revisions;
}

bool PDFProcessor::MarkInRun(int number) {
    if (number < 0) return false;
    const auto at = static_cast<std::size_t>(number);
    if (at >= inRun_.size()) inRun_.resize(std::max(at + 1, inRun_.size() * 2));
    if (inRun_[at]) return false;
    inRun_[at] = true;
    return true;
}

void PDFProcessor::TakePreparedPage(PageWorker::Page& page) {
    pageObj.swap(page.text);
    // The page's boxes become varboxes only when something may read them (copying twenty
    // strings a page would cost as much as storing the page).
    takenBoxes_ = &page.boxes;
    updatedPage = page.updated;
    if (page.version13) lmfo->flag13 = true;
}

void PDFProcessor::SettleTakenBoxes() {
    if (!takenBoxes_) return;
    for (std::size_t i = 0; i < 20; ++i) varboxes[i] = std::move((*takenBoxes_)[i]);
    takenBoxes_ = nullptr;
}

void PDFProcessor::ForgetPreparedPages(Buffers buffers) {
    SettleTakenBoxes();
    preparedCount_ = 0;
    if (buffers == Buffers::Release) {
        prepared_ = {};
        inRun_ = {};
    }
}

}  // namespace quillark
