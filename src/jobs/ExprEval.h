// Evaluates a setting text that begins with "=" on the script engine: the text becomes the
// assignment line of a fixed three-line script, and what the script prints is the value. An
// error either asks the user ("Error in Expression": Stop or Ignore), when the "scripterrors"
// preference is on, or, unasked, asks the job to end as failed. The preference is read when an error
// happens (nothing can change it during an evaluation before that). One evaluator per job, used
// only on the job's thread.
//
// An error names the setting and the place in the text as the user typed it: the script's offset
// is taken back through the script's first lines and through the $ codes the text had.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "framework/script/RbScript.h"
#include "framework/text/Text.h"
#include "jobs/DollarCodes.h"

namespace quillark {

class ExprEval : public fw::RbScript {
public:
    // Where an evaluated text comes from.
    struct Origin {
        std::string_view setting;  // the setting's name as the window shows it; "" for none
        // A list row's setting is named "<setting> <row>: <field>" ("Bookmark 2: Title"), built
        // only when an error names it: most texts are evaluated without one.
        int row;  // 0 for a setting that is not a list row
        std::string_view field;
        std::string_view typed;    // its text as typed; "" when it is the evaluated text itself
        // The codes of `typed` and what they gave, asked for only when an error is to be placed.
        std::function<const std::vector<DollarCodes::CodeSpan>&()> codes;
    };

    // `expr` is the whole setting text with its codes replaced: any leading blanks, "=", the
    // expression. Returns what the script printed, or "" when it did not get that far.
    fw::String EvalExpression(std::string_view expr, const Origin& origin = {});

    fw::String exprResult;
    bool stopSignal = false;   // the last evaluation failed in a way that ends the job
    bool userStopped = false;  // ... because the user answered "Stop" to it
    // What the last error was and where, for a message that follows "error in ": the setting,
    // the place and the engine's words (`"Title" at column 2: Unknown function 'Sqrt'`).
    fw::String errorText;

protected:
    void Event_Print(const fw::String& msg) override;
    void Event_CompilerError(int line, int errorNumber, const fw::String& errorMsg) override;
    void Event_RuntimeError(int line, fw::RuntimeException& error) override;

private:
    void ReportError(int errorNumber, const fw::String& message);
    // `"Title"`, or "the expression" when it has no name.
    fw::String SettingName() const;
    // The error's place in the typed text: `at line 2, column 4 (in the text of $f)`.
    fw::String Place() const;

    std::string_view expr_;
    const Origin* origin_ = nullptr;
};

}  // namespace quillark
