#include "jobs/ExprEval.h"

#include "framework/ui/Window.h"
#include "shared/StandardDialog.h"

namespace quillark {

fw::String ExprEval::EvalExpression(std::string_view expr) {
    stopSignal = false;
    exprResult.clear();
    // Built in place: Source keeps its memory from the evaluation before.
    Source.assign("dim exprResult as string\rexprResult");
    Source += expr;
    Source += "\rprint exprResult\r";
    Reset();
    Run();
    return exprResult;
}

void ExprEval::Event_Print(const fw::String& msg) { exprResult = msg; }

void ExprEval::Event_CompilerError(int, int, const fw::String& errorMsg) { ReportError(errorMsg); }

void ExprEval::Event_RuntimeError(int, fw::RuntimeException& error) { ReportError(error.Message); }

void ExprEval::ReportError(const fw::String& message) {
    if (noErrors) {
        stopSignal = true;
        return;
    }
    auto dialog = fw::Window::Create<StandardDialog>();
    if (dialog->DoDialog("Error in Expression", "Error: " + message, "Stop", "Ignore", "", 3) == 1)
        stopSignal = true;
}

}  // namespace quillark
