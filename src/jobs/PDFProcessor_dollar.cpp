// The $ codes of setting texts, and the hand-over of "=" texts to the expression evaluator.
#include "jobs/PDFProcessor.h"

#include <optional>

#include "framework/runtime/Yield.h"
#include "framework/text/Date.h"
#include "jobs/DollarCodes.h"
#include "pdf/PDFEditor.h"
#include "shared/MessageText.h"

namespace quillark {

DollarValues PDFProcessor::CodeValues() const {
    return {host_ ? host_->curDocCount : 0,
            host_ ? host_->overallDocCount : 0,
            lmfo ? lmfo->GetPageCount() : 0,
            varopenname,
            varsavename,
            vartitle,
            varauthor,
            varsubject,
            varboxes,
            // A document without pages has no page for $vpage to name: it gives 0.
            lmfo && lmfo->GetPageCount() == 0 ? -1 : varpage,
            lmfo && lmfo->encrypted};
}

fw::String PDFProcessor::EvaluateString(std::string_view text) {
    if (text.empty()) return {};
    struct JobHooks final : DollarCodes::Hooks {
        explicit JobHooks(PDFProcessor& job) : job(job) {}
        const fw::Date& Now() override {
            // Every date code of this text reads one moment, taken at the first of them (reading
            // the clock and the time zone for every page's box setting would cost more than the page).
            if (!moment) moment.emplace();
            return *moment;
        }
        void BeforeBoxes() override { job.LoadPendingBoxes(); }
        void Step() override { fw::Yield(); }
        void Withheld() override { job.LogJob(DollarCodes::kWithheldText); }
        PDFProcessor& job;
        std::optional<fw::Date> moment;
    } hooks(*this);
    fw::String out = DollarCodes::Expand(text, CodeValues(), hooks);

    // Only a text that begins with "=" after its blanks and tabs (what Trim removes) is an
    // expression; most are not, and need no trimmed copy.
    if (!DollarCodes::IsExpression(out)) return out;
    fw::String result = ee->EvalExpression(out);
    if (result.empty() && ee->stopSignal && !stopflag) {
        stopflag = true;
        // A setting may be any length, and hold line ends: the line shows its first 200 characters.
        constexpr int kShown = 200;
        LogJob("an error in the setting expression \"" + MessageText::UserText(fw::Trim(out), kShown + 1) +
               "\" stopped the job.");
    }
    return result;
}

}  // namespace quillark
