// Fuzz entry point of the script engine: the bytes run as a whole script, and as the expression
// of the three-line script that evaluates setting texts. Whatever they hold, the engine must end
// with at most one error event, print nothing when it does not compile, and neither crash nor
// hang.
#include <cstdlib>
#include <string>

#include "framework/script/RbScript.h"
#include "support/FuzzRegistry.h"

namespace {

class CheckedScript : public fw::RbScript {
public:
    void RunChecked(std::string source) {
        Source = std::move(source);
        prints = 0;
        compileErrors = 0;
        runtimeErrors = 0;
        Reset();
        Run();
        if (compileErrors + runtimeErrors > 1) std::abort();
        if (compileErrors == 1 && prints != 0) std::abort();
    }

protected:
    void Event_Print(const fw::String& msg) override {
        ++prints;
        if (msg.size() > 1024 * 1024) std::abort();
    }
    void Event_CompilerError(int line, int, const fw::String& errorMsg) override {
        ++compileErrors;
        if (line < 1 || errorMsg.empty()) std::abort();
    }
    void Event_RuntimeError(int line, fw::RuntimeException& error) override {
        ++runtimeErrors;
        if (line < 1 || error.Message.empty()) std::abort();
    }

private:
    int prints = 0;
    int compileErrors = 0;
    int runtimeErrors = 0;
};

}  // namespace

QUILLARK_FUZZ_TARGET(ScriptFuzz) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckedScript script;
    script.RunChecked(text);
    script.RunChecked("dim exprResult as string\rexprResult" + text + "\rprint exprResult\r");
    return 0;
}
