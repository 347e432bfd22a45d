// Evaluates a setting text that begins with "=" on the script engine: the text becomes the
// assignment line of a fixed three-line script, and what the script prints is the value. An
// error either asks the user ("Error in Expression": Stop or Ignore), when the "scripterrors"
// preference is on, or silently asks the job to stop. The preference is read when an error
// happens (nothing can change it during an evaluation before that). One evaluator per job, used
// only on the job's thread.
#pragma once

#include <string_view>

#include "framework/script/RbScript.h"
#include "framework/text/Text.h"

namespace quillark {

class ExprEval : public fw::RbScript {
public:
    // `expr` is the whole setting text: any leading blanks, "=", the expression. Returns what the
    // script printed, or "" when it did not get that far.
    fw::String EvalExpression(std::string_view expr);

    fw::String exprResult;
    bool stopSignal = false;  // the last evaluation failed in a way that stops the job

protected:
    void Event_Print(const fw::String& msg) override;
    void Event_CompilerError(int line, int errorNumber, const fw::String& errorMsg) override;
    void Event_RuntimeError(int line, fw::RuntimeException& error) override;

private:
    void ReportError(const fw::String& message);
};

}  // namespace quillark
