// The $ codes of setting texts, and the hand-over of "=" texts to the expression evaluator.
#include "jobs/PDFProcessor.h"

#include <optional>
#include <vector>

#include "framework/runtime/Yield.h"
#include "framework/text/Date.h"
#include "jobs/DollarCodes.h"
#include "pdf/PDFEditor.h"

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

fw::String PDFProcessor::EvaluateString(std::string_view text, std::string_view setting, int row,
                                        std::string_view field) {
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
        void UnreadableBox(std::size_t box) override { job.BoxUnreadable(box); }
        PDFProcessor& job;
        std::optional<fw::Date> moment;
    } hooks(*this);
    fw::String out = DollarCodes::Expand(text, CodeValues(), hooks);
    // A code of a box that cannot be read failed the job: the text has no value, as after a
    // failed expression.
    if (valueUnreadable) return {};

    // Only a text that begins with "=" after its blanks and tabs (what Trim removes) is an
    // expression; most are not, and need no trimmed copy.
    if (!DollarCodes::IsExpression(out)) return out;
    // Where the codes stood is needed only to place an error: the text is expanded again then,
    // to the same result (the same values, the same moment).
    struct CodeFinder {
        const std::vector<DollarCodes::CodeSpan>& operator()() {
            if (!found) {
                found = true;
                DollarCodes::Expand(text, job.CodeValues(), hooks, &codes);
            }
            return codes;
        }
        PDFProcessor& job;
        std::string_view text;
        JobHooks& hooks;
        bool found = false;
        std::vector<DollarCodes::CodeSpan> codes;
    } finder{*this, text, hooks, false, {}};
    // One reference: the function keeps it without allocating, for every page's expression.
    const ExprEval::Origin origin{setting, row, field, text, [&finder]() -> const auto& { return finder(); }};
    fw::String result = ee->EvalExpression(out, origin);
    if (result.empty() && ee->stopSignal && !Ending()) {
        // The user's answer "Stop" stops the job as Stop does; an error nobody was asked about
        // fails this job alone.
        if (ee->userStopped) stopflag = true;
        else expressionFailed = true;
        LogJob("error in " + ee->errorText + (stopflag ? "; the job was stopped" : "; the job failed") +
               (wroteOutput_ ? " after the output file was written." : ", nothing was written."));
    }
    return result;
}

}  // namespace quillark
