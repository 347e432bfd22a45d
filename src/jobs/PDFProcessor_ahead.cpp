// Pages of the page pass prepared ahead on worker threads, a run at a time: the workers read the
// run's page objects and run the page steps on them while the job's thread takes the pages of the
// run before, each in its turn as if it had done the steps itself. A page is done on the job's
// thread instead when its preparation needed the job, when its object is in a run not taken yet,
// or when the settings or a page-tree node changed after it was prepared.
#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <limits>

#include "framework/files/FolderItem.h"
#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

// Pages per run: enough to keep the workers busy between two waits, few enough to hold.
constexpr std::size_t kRunPages = 2048;
// Pages a worker takes at a time.
constexpr std::size_t kGrain = 32;

fw::WorkerPool::Body Preparing(const PageWorker::Snapshot& snapshot, std::span<PageWorker::Page> pages,
                               PageWorker::Texts texts) {
    return [&snapshot, pages, texts](std::size_t begin, std::size_t end) {
        PageWorker::PrepareAll(snapshot, pages.subspan(begin, end - begin), texts);
    };
}

}  // namespace

PageWorker::Page* PDFProcessor::PreparedPage(int index) {
    // The first page is always the job's: a setting wrong on every page logs its line there once,
    // and the workers then know it is written.
    if (index == 0 || lmfo->pagelist.size() < pagesAheadFrom) return nullptr;
    const PageSettings& settings = CurrentPageSettings();
    const std::pair revisions{settings.pagesRevision, settings.presentationRevision};
    if (refusedRevisions_ == revisions) return nullptr;
    if (!currentRun_) {
        currentRun_ = std::make_unique<PreparedRun>();
        nextRun_ = std::make_unique<PreparedRun>();
    }
    auto holds = [index, &revisions](const PreparedRun& run) {
        return run.count > 0 && run.revisions == revisions && index >= run.first &&
               static_cast<std::size_t>(index - run.first) < run.count;
    };
    if (!holds(*currentRun_)) {
        SettleTakenBoxes();
        DropRun(*currentRun_);
        if (holds(*nextRun_)) {
            std::swap(currentRun_, nextRun_);
        } else {
            DropRun(*nextRun_);
            StartRun(*currentRun_, index, revisions);
        }
        if (currentRun_->count == 0) return nullptr;
        // The next run is prepared while the job takes this one's pages. It is made ready while
        // the workers finish this one and waits behind it on the pool, so that they go on to it
        // at once. (Boxes of a parent that finishing this run reads are missing from the next
        // run's snapshot: its pages that need them are prepared again when it is finished.)
        const std::size_t after = static_cast<std::size_t>(currentRun_->first) + currentRun_->count;
        const bool planned = after < lmfo->pagelist.size() && refusedRevisions_ != revisions &&
                             PlanRun(*nextRun_, static_cast<int>(after), revisions);
        if (planned) LaunchRun(*nextRun_);
        FinishRun(*currentRun_);
        if (planned && refusedRevisions_ == revisions) DropRun(*nextRun_);
        // Spilling the texts to the temporary file is done while the workers prepare the next run.
        StoreEditedTexts(*currentRun_);
        if (!holds(*currentRun_)) return nullptr;
    }
    PageWorker::Page& page = currentRun_->pages[static_cast<std::size_t>(index - currentRun_->first)];
    return page.ready ? &page : nullptr;
}

void PDFProcessor::StartRun(PreparedRun& run, int first, std::pair<std::uint64_t, std::uint64_t> revisions) {
    if (PlanRun(run, first, revisions)) LaunchRun(run);
}

bool PDFProcessor::PlanRun(PreparedRun& run, int first, std::pair<std::uint64_t, std::uint64_t> revisions) {
    if (!PageWorker::MayPrepare(CurrentPageSettings())) {
        refusedRevisions_ = revisions;
        return false;
    }
    const std::size_t count = std::min(kRunPages, lmfo->pagelist.size() - static_cast<std::size_t>(first));
    // The pages and their buffers are kept from run to run, so that the workers seldom make or
    // free a buffer (one another thread made, at that). The workers wrote them last: only
    // what they cannot read themselves is written into them here; where to read the rest goes into
    // the run's own table.
    run.pages.reserve(count);  // a page is large: grown one by one it would be moved again and again
    for (std::size_t i = run.pages.size(); i < count; ++i) run.pages.emplace_back().position = static_cast<int>(i);
    run.sources.resize(count);
    const std::span numbers(lmfo->pagelist.data() + first, count);
    std::size_t editedRoom = 0;
    for (std::size_t i = 0; i < count; ++i) {
        PDFEditor::SourceText& source = run.sources[i];
        source = {};
        // A page listed again before the job has taken it from a run is read then, as the job
        // left it.
        if (!MarkInRun(numbers[i])) {
            run.pages[i].text.clear();
            continue;
        }
        // The workers read the texts the document can tell where to find; the rest are read here.
        source = lmfo->KnownSourceText(numbers[i]);
        if (source.length > 0) {
            editedRoom += static_cast<std::size_t>(source.length) + PageWorker::kEditedRoom;
            continue;
        }
        fw::String& text = run.pages[i].text;
        text.assign(lmfo->GetObject(numbers[i]));
        editedRoom += text.size() + PageWorker::kEditedRoom;
    }
    // Not zeroed: the workers write every byte the store keeps. Buffers past what a Slot measures
    // are not made: their pages are copied as before.
    editedRoom = std::min<std::size_t>(editedRoom, std::numeric_limits<std::uint32_t>::max());
    if (!run.edited || run.editedCapacity < editedRoom) {
        // With room to spare, so that the runs after this one, whose pages are a little longer,
        // fill the same buffer again when the store spills it.
        run.editedCapacity = std::min<std::size_t>(editedRoom + editedRoom / 8, std::numeric_limits<std::uint32_t>::max());
        run.edited.reset(new char[run.editedCapacity]);
    }
    run.editedUsed.store(0, std::memory_order_relaxed);
    run.stored.reset();
    run.first = first;
    run.count = count;
    run.revisions = revisions;
    return true;
}

void PDFProcessor::LaunchRun(PreparedRun& run) {
    // What the workers read is the run's own copy, taken now: the job's thread goes on meanwhile.
    run.openName = varopenname;
    run.saveName = varsavename;
    run.title = vartitle;
    run.author = varauthor;
    run.subject = varsubject;
    const DollarValues job = CodeValues();
    run.values.emplace(DollarValues{job.documentIndex, job.documentCount, job.pageCount, run.openName, run.saveName,
                                    run.title, run.author, run.subject, varboxes, varpage, job.textWithheld});
    run.logged = logged_;
    run.inherited = inheritedBoxes_;
    run.snapshot = {CurrentPageSettings(),
                    &*run.values,
                    ee->stopSignal,
                    &run.logged,
                    LogPrefix(),
                    &run.inherited,
                    lmfo.get(),
                    run.first,
                    run.sources.data(),
                    run.edited.get(),
                    run.editedCapacity,
                    &run.editedUsed};
    const std::span pages(run.pages.data(), run.count);
    run.working = fw::WorkerPool::Shared().Start(run.count, kGrain, Preparing(run.snapshot, pages, PageWorker::Texts::Read));
}

void PDFProcessor::FinishRun(PreparedRun& run) {
    run.working.Finish();
    const std::span pages(run.pages.data(), run.count);
    // Pages that lack a box their parent's pages have not read yet: the job's thread reads all
    // five for each such parent, and those pages are prepared again.
    std::vector<PageWorker::Page> again;
    std::vector<std::size_t> where;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PageWorker::Page& page = pages[i];
        if (page.missingParent < 0) continue;
        for (std::size_t b = 0; b < std::size(kPageBoxes); ++b) InheritedBox(page.missingParent, b);
        run.inherited[page.missingParent] = inheritedBoxes_[page.missingParent];
        again.push_back(std::move(page));
        where.push_back(i);
    }
    if (!again.empty()) {
        fw::WorkerPool::Shared().ForRanges(again.size(), kGrain, Preparing(run.snapshot, again, PageWorker::Texts::Held));
        for (std::size_t i = 0; i < again.size(); ++i) pages[where[i]] = std::move(again[i]);
    }

    std::size_t ready = 0;
    for (const PageWorker::Page& page : pages) ready += page.ready ? 1 : 0;
    // Settings that need the job on most pages of two runs running are done on its thread from
    // here on.
    poorRuns_ = ready < pages.size() / 2 ? poorRuns_ + 1 : 0;
    if (poorRuns_ >= 2) refusedRevisions_ = run.revisions;
}

void PDFProcessor::StoreEditedTexts(PreparedRun& run) {
    // The store takes the edited texts in one go; when it cannot (a full disk), the job's thread
    // does those pages, and reports what it cannot store.
    const std::size_t used = std::min(run.editedUsed.load(std::memory_order_relaxed), run.editedCapacity);
    run.stored = lmfo->updatedObjs.Adopt(run.edited, run.editedCapacity, used);
    if (!run.edited) run.editedCapacity = 0;
    if (run.stored) return;
    for (std::size_t i = 0; i < run.count; ++i)
        if (run.pages[i].editedLength > 0) run.pages[i].ready = false;
}

void PDFProcessor::DropRun(PreparedRun& run) {
    run.working.Finish();
    for (std::size_t i = 0; i < run.count; ++i) {
        const int number = lmfo->pagelist[static_cast<std::size_t>(run.first) + i];
        if (number >= 0) --pendingUses_[static_cast<std::size_t>(number)];
    }
    run.count = 0;
}

bool PDFProcessor::MarkInRun(int number) {
    if (number < 0) return false;
    const auto at = static_cast<std::size_t>(number);
    if (at >= pendingUses_.size()) pendingUses_.resize(std::max(at + 1, pendingUses_.size() * 2));
    return pendingUses_[at]++ == 0;
}

void PDFProcessor::TakePreparedPage(PageWorker::Page& page) {
    // A text the store holds already is not copied out of it: nothing reads pageObj after the
    // page is stored.
    if (page.editedLength > 0) pageObj.clear();
    else pageObj.swap(page.text);
    // The page's boxes become varboxes only when something may read them (copying twenty
    // strings a page would cost as much as storing the page).
    takenBoxes_ = &page.boxes;
    updatedPage = page.updated;
    if (page.version13) lmfo->flag13 = true;
}

void PDFProcessor::SettleTakenBoxes() {
    if (!takenBoxes_) return;
    // The sides, and why any could not be read.
    for (std::size_t i = 0; i < varboxes.size(); ++i) varboxes[i] = std::move((*takenBoxes_)[i]);
    takenBoxes_ = nullptr;
}

void PDFProcessor::EndPreparedRuns() noexcept {
    try {
        ForgetPreparedPages(Buffers::Release);
    } catch (...) {
        // A worker's failure in a run nobody takes any more has nothing left to fail.
        currentRun_.reset();
        nextRun_.reset();
        pendingUses_ = {};
    }
}

void PDFProcessor::ForgetPreparedPages(Buffers buffers) {
    SettleTakenBoxes();
    if (!currentRun_) return;
    DropRun(*currentRun_);
    DropRun(*nextRun_);
    if (buffers == Buffers::Release) {
        currentRun_.reset();
        nextRun_.reset();
        pendingUses_ = {};
    }
}

}  // namespace quillark
