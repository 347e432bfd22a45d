// A script engine that records its events, and the three-line script by which the program
// evaluates a setting expression.
#pragma once

#include <string>
#include <vector>

#include "framework/script/RbScript.h"

namespace quillark::test {

using fw::RbScript;
using fw::RuntimeException;
using fw::String;

struct ScriptEvent {
    enum class Kind { Compile, Runtime } kind;
    int line;
    int number;
    std::string message;
    int column;  // as ErrorPlace gives it
};

class ScriptRecorder : public RbScript {
public:
    // Sets the source, resets and runs.
    void RunSource(const std::string& source) {
        printed.clear();
        errors.clear();
        Source = source;
        Reset();
        Run();
    }

    std::vector<std::string> printed;
    std::vector<ScriptEvent> errors;

protected:
    void Event_Print(const String& msg) override { printed.push_back(msg); }
    void Event_CompilerError(int line, int errorNumber, const String& errorMsg) override {
        errors.push_back({ScriptEvent::Kind::Compile, line, errorNumber, errorMsg, ErrorPlace().column});
    }
    void Event_RuntimeError(int line, RuntimeException& error) override {
        errors.push_back({ScriptEvent::Kind::Runtime, line, error.ErrorNumber, error.Message, ErrorPlace().column});
    }
};

// The script that evaluates a setting text such as "  = 1 + 2": its lines end with CR.
inline std::string ExpressionScript(const std::string& expression) {
    return "dim exprResult as string\r"
           "exprResult" +
           expression + "\rprint exprResult\r";
}

}  // namespace quillark::test
