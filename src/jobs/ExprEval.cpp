#include "jobs/ExprEval.h"

#include "framework/ui/Window.h"
#include "shared/AppServices.h"
#include "shared/PrefsManager.h"
#include "shared/StandardDialog.h"

namespace quillark {

fw::String ExprEval::EvalExpression(std::string_view expr) {
    stopSignal = false;
    exprResult.clear();
    // Built in place in one allocation at most: Source keeps its memory for the next evaluation.
    constexpr std::string_view kHead = "dim exprResult as string\rexprResult";
    constexpr std::string_view kTail = "\rprint exprResult\r";
    Source.clear();
    Source.reserve(kHead.size() + expr.size() + kTail.size());
    Source += kHead;
    Source += expr;
    Source += kTail;
    Reset();
    Run();
    return exprResult;
}

void ExprEval::Event_Print(const fw::String& msg) { exprResult = msg; }

void ExprEval::Event_CompilerError(int, int, const fw::String& errorMsg) { ReportError(errorMsg); }

void ExprEval::Event_RuntimeError(int, fw::RuntimeException& error) { ReportError(error.Message); }

void ExprEval::ReportError(const fw::String& message) {
    if (!App().prefs->GetBoolean("scripterrors")) {
        stopSignal = true;
        return;
    }
    auto dialog = fw::Window::Create<StandardDialog>();
    if (dialog->DoDialog("Error in Expression", "Error: " + message, "Stop", "Ignore", "", 3) == 1)
        stopSignal = true;
}

}  // namespace quillark
