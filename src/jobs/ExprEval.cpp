#include "jobs/ExprEval.h"

#include <algorithm>

#include "framework/script/ScriptError.h"
#include "framework/script/ScriptLimits.h"
#include "framework/script/ScriptLocation.h"
#include "framework/ui/Window.h"
#include "shared/AppServices.h"
#include "shared/MessageText.h"
#include "shared/PrefsManager.h"
#include "shared/StandardDialog.h"

namespace quillark {
namespace {

constexpr std::string_view kHead = "dim exprResult as string\rexprResult";
constexpr std::string_view kTail = "\rprint exprResult\r";
// The engine's messages are a line or two; a longer one holds much quoted text.
constexpr int kShownMessage = 240;

bool HasLineEnd(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

fw::String Count(std::size_t bytes) { return fw::Format(static_cast<double>(bytes), "#,##0"); }

}  // namespace

fw::String ExprEval::EvalExpression(std::string_view expr, const Origin& origin) {
    stopSignal = false;
    userStopped = false;
    exprResult.clear();
    errorText.clear();
    expr_ = expr;
    origin_ = &origin;
    // Built in place in one allocation at most: Source keeps its memory for the next evaluation.
    Source.clear();
    Source.reserve(kHead.size() + expr.size() + kTail.size());
    Source += kHead;
    Source += expr;
    Source += kTail;
    Reset();
    Run();
    origin_ = nullptr;
    return exprResult;
}

void ExprEval::Event_Print(const fw::String& msg) { exprResult = msg; }

void ExprEval::Event_CompilerError(int, int errorNumber, const fw::String& errorMsg) {
    ReportError(errorNumber, errorMsg);
}

void ExprEval::Event_RuntimeError(int, fw::RuntimeException& error) { ReportError(error.ErrorNumber, error.Message); }

fw::String ExprEval::SettingName() const {
    const std::string_view setting = origin_ != nullptr ? origin_->setting : std::string_view();
    if (setting.empty()) return "the expression";
    if (origin_->row <= 0) return "\"" + fw::String(setting) + "\"";
    return "\"" + fw::String(setting) + " " + fw::Str(origin_->row) + ": " + fw::String(origin_->field) + "\"";
}

fw::String ExprEval::Place() const {
    // The script's first line and the name before the text are not the user's; an error past the
    // text (at its end) stands at its end.
    const std::size_t offset = ErrorPlace().offset;
    const std::size_t inExpr = std::min(offset > kHead.size() ? offset - kHead.size() : 0, expr_.size());
    std::string_view typed = expr_;
    std::size_t inTyped = inExpr;
    std::string_view code;
    if (origin_ != nullptr && !origin_->typed.empty()) {
        typed = origin_->typed;
        if (origin_->codes) {
            const DollarCodes::TextPlace place = DollarCodes::InText(origin_->codes(), inExpr);
            inTyped = place.offset;
            if (place.code) code = typed.substr(place.code->textBegin, place.code->textEnd - place.code->textBegin);
        }
        inTyped = std::min(inTyped, typed.size());
    }
    const auto where = fw::script::ScriptLocation::Of(typed, static_cast<std::uint32_t>(inTyped));
    fw::String text = "at ";
    if (HasLineEnd(typed)) text += "line " + fw::Str(where.line) + ", ";
    text += "column " + fw::Str(where.column);
    if (!code.empty()) text += " (in the text of " + fw::String(code) + ")";
    return text;
}

void ExprEval::ReportError(int errorNumber, const fw::String& message) {
    if (errorNumber == static_cast<int>(fw::script::ScriptErrorNumber::SourceTooLong)) {
        // The engine counts the script; the user wrote the expression, which has less room.
        errorText = SettingName() + ": Too long: the expression has " + Count(expr_.size()) +
                    " bytes; at most " + Count(fw::script::ScriptLimits::kMaxSourceBytes - kHead.size() - kTail.size()) +
                    " are allowed";
    } else {
        // The engine's words may quote text of the document: shown on one line, and short.
        errorText = SettingName() + " " + Place() + ": " + MessageText::UserText(message, kShownMessage);
    }
    if (!App().prefs->GetBoolean("scripterrors")) {
        stopSignal = true;
        return;
    }
    auto dialog = fw::Window::Create<StandardDialog>();
    if (dialog->DoDialog("Error in Expression", "Error in " + errorText, "Stop", "Ignore", "", 3) == 1) {
        stopSignal = true;
        userStopped = true;
    }
}

}  // namespace quillark
