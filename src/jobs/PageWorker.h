// Prepares pages of the page pass on worker threads: the page steps the job's thread would run,
// on a snapshot of the settings and of what the $ codes read. A worker gives up on a page (the
// job's thread then does it itself) at anything only the job may do: reading the clock, an
// expression, a log line not written yet, "Random", an inherited box nobody has read yet.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>

#include "jobs/DollarCodes.h"
#include "jobs/PageSteps.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"

namespace quillark {

class PageWorker final : public PageStepHost, private DollarCodes::Hooks {
public:
    // The room a page takes in the run's buffer of edited texts beyond its text as read: a page
    // whose edits need more is kept in its own text, and the job's thread copies it.
    static constexpr std::size_t kEditedRoom = 128;

    // The boxes a parent's pages inherit, by index in kPageBoxes; unset: not read yet.
    using ParentBoxes = std::array<std::optional<fw::String>, 5>;

    // What every worker reads and nobody changes while they run.
    struct Snapshot {
        PageSettings settings;
        const DollarValues* values = nullptr;  // its boxes and page are each page's own
        bool expressionStopped = false;
        const std::set<fw::String>* logged = nullptr;  // lines the job has logged
        fw::String logPrefix;                           // what the job puts before a message
        const std::unordered_map<int, ParentBoxes>* inherited = nullptr;
        const PDFEditor* document = nullptr;  // read from, for the pages' texts it holds
        int first = 0;  // the page list's index of the run's first page
        // By position in the run: where the workers read each page's text; unknown where the
        // job's thread has put the text (or nothing) into the page.
        const PDFEditor::SourceText* sources = nullptr;
        // Where the workers put the edited texts, one after another, each whole with its line
        // end as the document stores it: `editedCapacity` bytes, handed out by `editedUsed`.
        char* edited = nullptr;
        std::size_t editedCapacity = 0;
        std::atomic<std::size_t>* editedUsed = nullptr;
    };

    // One page of a run. What the job's thread reads of it as it takes the page comes first.
    struct Page {
        bool ready = false;      // prepared; else the job's thread does it
        bool updated = false;
        bool version13 = false;
        int position = 0;        // in its run, for good
        // The edited text in the snapshot's `edited` bytes; when they had no room, in `text`.
        std::uint32_t editedAt = 0;
        std::uint32_t editedLength = 0;
        bool readBack = false;   // the edited text there reads back whole (PDFReadBack)
        fw::String text;         // the page as read, then as edited when ready and not elsewhere
        std::array<fw::String, 21> boxes;
        int missingParent = -1;  // gave up on a box inherited from it
    };

    enum class Texts { Read, Held };
    // Prepares the pages on the calling thread (one worker's share); with Texts::Read, reads the
    // texts the snapshot says where to find first.
    static void PrepareAll(const Snapshot& snapshot, std::span<Page> pages, Texts texts);
    // Whether pages with these settings can be prepared at all.
    static bool MayPrepare(const PageSettings& settings);

private:
    explicit PageWorker(const Snapshot& snapshot);
    // The texts of the pages the job left to be read here.
    static void ReadTexts(const Snapshot& snapshot, std::span<Page> pages);
    void Prepare(Page& page);
    // Takes this worker's piece of the snapshot's buffer of edited texts for these pages.
    void TakeEditedRoom(std::span<const Page> pages);
    // Puts the edited text into that piece; false when it has no room left for it.
    bool KeepEdited(Page& page);
    // Writes blanks over what is left of that piece once the pages are done.
    void BlankEditedRoomLeft();

    fw::String Evaluate(std::string_view setting, std::string_view name) override;
    bool ExpressionStopped() const override { return snapshot_.expressionStopped; }
    void Log(std::string_view message) override;
    std::int64_t Microseconds() override;
    const fw::String& InheritedBox(int parent, std::size_t box) override;
    PDFResolver& Values() override { return values_; }
    // The job's thread follows what needs the document.
    void NeedsDocument() override;
    void Step() override {}

    const fw::Date& Now() override;
    void BeforeBoxes() override {}
    // The job writes the line; once it has, a worker has nothing to do.
    void Withheld() override { Log(DollarCodes::kWithheldText); }
    // The job says why and fails.
    void UnreadableBox(std::size_t box) override;

    const Snapshot& snapshot_;
    PageSettings settings_;  // this worker's own: the transition cache lives in it
    PDFResolver values_;     // without the document: no object is read on a worker's thread
    Page* page_ = nullptr;
    fw::String text_;
    fw::String work_;
    fw::String line_;
    std::size_t editedAt_ = 0;    // where the next edited text goes in the snapshot's buffer
    std::size_t editedLeft_ = 0;  // the room left there
};

}  // namespace quillark
