#include "jobs/PageWorker.h"

#include <cstring>

#include "pdf/PDFReadBack.h"
#include "pdf/PDFWorkerScope.h"
#include "pdf/PDFWriter.h"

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
    worker.TakeEditedRoom(pages);
    for (Page& page : pages) worker.Prepare(page);
    worker.BlankEditedRoomLeft();
}

void PageWorker::ReadTexts(const Snapshot& snapshot, std::span<Page> pages) {
    thread_local std::vector<PDFEditor::SourceText> where;
    thread_local std::vector<fw::String*> texts;
    where.clear();
    texts.clear();
    for (Page& page : pages) {
        const PDFEditor::SourceText& source = snapshot.sources[page.position];
        if (source.length <= 0) continue;
        // The text as read, and its line end: the edits go to the worker's own buffer and then
        // to the run's edited texts (into this one only when those have no room left).
        page.text.reserve(static_cast<std::size_t>(source.length) + 2);
        where.push_back(source);
        texts.push_back(&page.text);
    }
    if (!where.empty() && snapshot.document) snapshot.document->ReadSourceTexts(where, texts);
}

void PageWorker::Prepare(Page& page) {
    page.ready = false;
    page.missingParent = -1;
    page.editedLength = 0;
    page.readBack = false;
    // A page without text keeps the boxes the page before it left: only the job knows them.
    if (page.text.empty()) return;
    page_ = &page;
    bool updated = false;
    bool version13 = false;
    // The steps work on this worker's own buffers; the result is copied into the run's buffer of
    // edited texts, or into the page's text when that has no room left.
    text_.assign(page.text);
    StepPage step{text_, work_, page.boxes, updated, version13};
    try {
        PageSteps::ReadBoxes(step, *this);
        // A failed edit is the job's to report.
        page.ready = PageSteps::BoxesRotationAndTransition(settings_, step, *this);
    } catch (const NeedsJob&) {
        page.ready = false;
    }
    if (page.ready && !(updated && KeepEdited(page))) page.text.assign(text_);
    page.updated = updated;
    page.version13 = version13;
    page_ = nullptr;
}

void PageWorker::TakeEditedRoom(std::span<const Page> pages) {
    // One piece of the buffer for these pages together: threads that wrote texts side by side
    // would fault on the same fresh memory pages and share cache lines.
    std::size_t room = 0;
    for (const Page& page : pages) room += page.text.size() + kEditedRoom;
    if (!snapshot_.edited || room > snapshot_.editedCapacity) return;
    const std::size_t at = snapshot_.editedUsed->fetch_add(room, std::memory_order_relaxed);
    editedAt_ = at;
    if (at > snapshot_.editedCapacity - room) {
        // Too little room: no text goes there, but the store takes the buffer up to its capacity,
        // so the part of this piece within it is blanked as the rest of an unused piece is.
        editedLeft_ = 0;
        if (at < snapshot_.editedCapacity) std::memset(snapshot_.edited + at, ' ', snapshot_.editedCapacity - at);
        return;
    }
    editedLeft_ = room;
}

void PageWorker::BlankEditedRoomLeft() {
    // The store keeps (and may write to its spill file) the buffer whole up to the room handed
    // out, so none of it may stay unwritten: what the texts left of this piece becomes blanks.
    if (editedLeft_ > 0) std::memset(snapshot_.edited + editedAt_, ' ', editedLeft_);
    editedLeft_ = 0;
}

bool PageWorker::KeepEdited(Page& page) {
    const bool endsInCR = !text_.empty() && text_.back() == '\r';
    const std::size_t length = text_.size() + (endsInCR ? 0 : 1);
    if (length > editedLeft_) return false;
    char* const out = snapshot_.edited + editedAt_;
    std::memcpy(out, text_.data(), text_.size());
    if (!endsInCR) out[text_.size()] = '\r';
    page.editedAt = static_cast<std::uint32_t>(editedAt_);
    page.editedLength = static_cast<std::uint32_t>(length);
    // Read back here, on the worker's thread, so that the writer need not read it again: an
    // edited page is most of what a job writes anew. One that does not read back is left for the
    // writer, which refuses it with the reason.
    const std::string_view written(out, length);
    const std::size_t index = static_cast<std::size_t>(snapshot_.first) + static_cast<std::size_t>(page.position);
    const PDFEditor* document = snapshot_.document;
    page.readBack = document && index < document->pagelist.size() &&
                    PDFReadBack::ObjectProblem(written, document->pagelist[index], PDFWriter::HeaderGeneration(written))
                        .empty();
    editedAt_ += length;
    editedLeft_ -= length;
    return true;
}

fw::String PageWorker::Evaluate(std::string_view setting, std::string_view) {
    // The snapshot's values, but the page's own boxes and number.
    const DollarValues& job = *snapshot_.values;
    const DollarValues own{job.documentIndex, job.documentCount, job.pageCount, job.openName, job.saveName,
                           job.title,         job.author,        job.subject,   page_->boxes,
                           snapshot_.first + page_->position, job.textWithheld};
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

void PageWorker::NeedsDocument() { throw NeedsJob{}; }

void PageWorker::UnreadableBox(std::size_t box) {
    if (!PageSteps::BoxProblem(page_->boxes, box).empty()) throw NeedsJob{};
}

const fw::String& PageWorker::InheritedBox(int parent, std::size_t box) {
    const auto known = snapshot_.inherited->find(parent);
    if (known != snapshot_.inherited->end() && known->second[box]) return *known->second[box];
    page_->missingParent = parent;
    throw NeedsJob{};
}

}  // namespace quillark
