// Runs a compiled script: walks its statements and evaluates their values, checking types as it
// goes. A run-time error ends the run as a thrown ScriptError.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/script/ScriptBudget.h"
#include "framework/script/ScriptProgram.h"
#include "framework/script/ScriptValue.h"

namespace fw::script {

class ScriptInterpreter {
public:
    using PrintHandler = std::function<void(const String&)>;

    // Runs `program` from its first statement; `print` receives what each print statement
    // prints. The interpreter keeps its working memory for the next run.
    void Run(const ScriptProgram& program, const PrintHandler& print);

private:
    void RunBlock(std::uint32_t block);
    void RunStatement(const ScriptStatement& statement);
    void Assign(std::uint32_t slot, ScriptValue&& value, std::uint32_t offset);

    // Evaluate and the functions it calls recurse; table work stays in helpers out of line so
    // that their frames stay small.
    ScriptValue Evaluate(std::uint32_t node);
    ScriptValue EvaluateChain(const ScriptNode& node);
    ScriptValue EvaluateCall(const ScriptNode& node);
    [[gnu::noinline]] void PushArgument(ScriptValue&& value);
    [[gnu::noinline]] ScriptValue FinishCall(const ScriptNode& node, std::size_t base);
    ScriptValue EvaluateIIf(const ScriptNode& node);
    ScriptValue EvaluateSign(const ScriptNode& node);
    ScriptValue EvaluateNot(const ScriptNode& node);
    [[gnu::noinline]] void Apply(ScriptOp op, ScriptValue& left, ScriptValue& right, std::uint32_t offset);
    void Join(ScriptValue& left, ScriptValue& right, std::uint32_t offset);
    ScriptValue Arithmetic(ScriptOp op, const ScriptValue& left, const ScriptValue& right, std::uint32_t offset);
    ScriptValue Compare(ScriptOp op, const ScriptValue& left, const ScriptValue& right, std::uint32_t offset);
    bool Condition(const ScriptValue& value, std::uint32_t offset, const char* where) const;
    void RequireBoolean(const ScriptValue& value, const ScriptLink& link, const char* side) const;

    const ScriptProgram* program_ = nullptr;
    const PrintHandler* print_ = nullptr;
    std::vector<ScriptValue> variables_;
    std::vector<ScriptValue> argumentStack_;
    ScriptBudget budget_;
};

}  // namespace fw::script
