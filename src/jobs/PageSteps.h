// The page pass's work on one page: reading its boxes, writing the box settings and the rotation,
// and its transition and display duration. What it needs of the job (setting texts evaluated,
// log lines, inherited boxes, the clock) it asks a PageStepHost: the job itself on its own
// thread, or a worker that prepares pages ahead and gives up on a page that needs the job.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/text/Text.h"
#include "jobs/DollarCodes.h"
#include "jobs/PageSettings.h"

namespace quillark {

class PDFDictEdits;
class PDFResolver;

class PageStepHost {
public:
    // `name`: the setting's, as the window shows it, for a message about its expression.
    virtual fw::String Evaluate(std::string_view setting, std::string_view name) = 0;
    // An expression stopped the job while it was evaluated.
    virtual bool ExpressionStopped() const = 0;
    virtual void Log(std::string_view message) = 0;
    virtual std::int64_t Microseconds() = 0;
    // The box (index in kPageBoxes) as the nearest node along /Parent from `parent` has it: its
    // value as written there, or its numbers in an array when they had to be followed; "" when
    // no node has one.
    virtual const fw::String& InheritedBox(int parent, std::size_t box) = 0;
    // How the steps read the document's values; one without the document where none may be read.
    virtual PDFResolver& Values() = 0;
    // A value needs another object read, and Values() has no document to read it in.
    virtual void NeedsDocument() = 0;
    // Between parts (the job's thread lets other threads run).
    virtual void Step() = 0;

protected:
    ~PageStepHost() = default;
};

// One page as the steps work on it; the references are the job's (or a worker's) own.
struct StepPage {
    fw::String& text;                   // the page dictionary, edited in place
    fw::String& work;                   // a working copy kept from page to page
    std::array<fw::String, 21>& boxes;  // the boxes' sides as read, and why (PageSteps::kBoxProblems)
    bool& updated;                      // the page was edited
    bool& version13;                    // a box of PDF 1.3 was read or written
};

class PageSteps {
public:
    // Where page.boxes says why boxes could not be read: a line for each, "/MediaBox: why".
    static constexpr std::size_t kBoxProblems = DollarCodes::kBoxProblems;
    // The page's five boxes into page.boxes, a box the page lacks as its parents have it: each
    // four numbers as written, followed through references (PDFResolver), "0" four times for a
    // box nobody has. A box that cannot be read as four numbers gets four empty sides, and its
    // line at kBoxProblems.
    static void ReadBoxes(StepPage& page, PageStepHost& host);
    // Why box `box` (index in kPageBoxes) of the boxes could not be read; "" when it could.
    static std::string_view BoxProblem(const std::array<fw::String, 21>& boxes, std::size_t box);
    static bool BoxesAndRotation(const PageSettings& settings, StepPage& page, PageStepHost& host);
    static bool Transition(PageSettings& settings, StepPage& page, PageStepHost& host);
    // BoxesAndRotation, then Transition when it succeeded, their edits written in one pass into
    // the page's text itself: for a host whose codes never read the page's text meanwhile.
    static bool BoxesRotationAndTransition(PageSettings& settings, StepPage& page, PageStepHost& host);
    static const fw::String& TransitionDictionary(PageSettings& settings, const fw::String& length,
                                                  const fw::String& style, PageStepHost& host);
    // The steps' edits, recorded into a batch over the text being edited.
    static bool RecordBoxesAndRotation(const PageSettings& settings, StepPage& page, PDFDictEdits& edits,
                                       PageStepHost& host);
    static bool RecordTransition(PageSettings& settings, StepPage& page, PDFDictEdits& edits, PageStepHost& host);

private:
    // Box `box` of the page cannot be read: empty sides, and the problem's line.
    [[gnu::noinline, gnu::cold]] static void Unreadable(StepPage& page, std::size_t box, bool inherited,
                                                        std::string_view problem);
    // The transition's style name for this page; a drawn one ("Random") is kept in `drawn`.
    static const PageSettings::Style& Style(PageSettings& settings, PageSettings::Style& drawn, PageStepHost& host);
};

}  // namespace quillark
