#include "jobs/PageWorker.h"

#include "pdf/PDFWorkerScope.h"

namespace quillark {
namespace {

// Thrown where a page needs the job's own thread; caught per page.
struct NeedsJob {};

}  // namespace

PageWorker::PageWorker(const Snapshot& snapshot) : snapshot_(snapshot), settings_(snapshot.settings) {}

bool PageWorker::MayPrepare(const PageSettings& settings) {
    for (const fw::String& box : settings.boxes)
        if (DollarCodes::HasDateCode(box)) return false;
    if (settings.transitionIndex < PageSettings::kTransitionDontChange) {
        if (fw::Equals(settings.transition, "Random")) return false;
        if (DollarCodes::HasDateCode(settings.duration) || DollarCodes::HasDateCode(settings.transitionDuration))
            return false;
    }
    return true;
}

void PageWorker::PrepareAll(const Snapshot& snapshot, std::span<Page> pages, Texts texts) {
    // On whatever thread this runs, the engine's code must not let the scheduler switch fibers.
    const PDFWorkerScope quiet;
    if (texts == Texts::Read) ReadTexts(snapshot, pages);
    PageWorker worker(snapshot);
    for (Page& page : pages) worker.Prepare(page);
}

void PageWorker::ReadTexts(const Snapshot& snapshot, std::span<Page> pages) {
    thread_local std::vector<PDFEditor::SourceText> where;
    thread_local std::vector<fw::String*> texts;
    where.clear();
    texts.clear();
    for (Page& page : pages) {
        const PDFEditor::SourceText& source = snapshot.sources[page.position];
        if (source.length <= 0) continue;
        // Room for the edits too: the text is edited into this buffer.
        page.text.reserve(static_cast<std::size_t>(source.length) + kEditRoom);
        where.push_back(source);
        texts.push_back(&page.text);
    }
    if (!where.empty() && snapshot.document) snapshot.document->ReadSourceTexts(where, texts);
}

void PageWorker::Prepare(Page& page) {
    page.ready = false;
    page.missingParent = -1;
    // A page without text keeps the boxes the page before it left: only the job knows them.
    if (page.text.empty()) return;
    page_ = &page;
    bool updated = false;
    bool version13 = false;
    // The steps work on this worker's own buffers; the result is copied into the page's text,
    // whose buffer was given room for it when the text was read.
    text_.assign(page.text);
    StepPage step{text_, work_, page.boxes, updated, version13};
    try {
        PageSteps::ReadBoxes(step, *this);
        bool ok = PageSteps::BoxesAndRotation(settings_, step, *this);
        if (ok) ok = PageSteps::Transition(settings_, step, *this);
        // A failed edit is the job's to report.
        page.ready = ok;
    } catch (const NeedsJob&) {
        page.ready = false;
    }
    if (page.ready) page.text.assign(text_);
    page.updated = updated;
    page.version13 = version13;
    page_ = nullptr;
}

fw::String PageWorker::Evaluate(std::string_view setting) {
    // The snapshot's values, but the page's own boxes and number.
    const DollarValues& job = *snapshot_.values;
    const DollarValues own{job.documentIndex, job.documentCount, job.pageCount, job.openName, job.saveName,
                           job.title,         job.author,        job.subject,   page_->boxes,
                           snapshot_.first + page_->position};
    fw::String out = DollarCodes::Expand(setting, own, *this);
    if (DollarCodes::IsExpression(out)) throw NeedsJob{};
    return out;
}

void PageWorker::Log(std::string_view message) {
    // A line the job has written already is not written again: nothing to do.
    line_.assign(snapshot_.logPrefix);
    line_ += message;
    if (snapshot_.logged->count(line_) == 0) throw NeedsJob{};
}

std::int64_t PageWorker::Microseconds() { throw NeedsJob{}; }

const fw::Date& PageWorker::Now() { throw NeedsJob{}; }

const fw::String& PageWorker::InheritedBox(int parent, std::size_t box) {
    const auto known = snapshot_.inherited->find(parent);
    if (known != snapshot_.inherited->end() && known->second[box]) return *known->second[box];
    page_->missingParent = parent;
    throw NeedsJob{};
}

}  // namespace quillark
