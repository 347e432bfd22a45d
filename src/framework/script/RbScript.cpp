#include "framework/script/RbScript.h"

#include <optional>
#include <utility>

#include "framework/script/ScriptError.h"
#include "framework/script/ScriptInterpreter.h"
#include "framework/script/ScriptLocation.h"
#include "framework/script/ScriptParser.h"
#include "framework/script/ScriptProgram.h"

namespace fw {

// The compiler, the compiled program and the interpreter live as long as the object, so that
// compiling and running again reuse their memory. The program compiled last is kept with its
// source: compiling the same text again would give the same program.
struct RbScript::Engine {
    script::ScriptParser parser;
    script::ScriptProgram program;
    script::ScriptInterpreter interpreter;
    script::ScriptInterpreter::PrintHandler print;
    bool programValid = false;
};

namespace {

String WithLocation(const script::ScriptError& error, const script::ScriptLocation& where) {
    if (error.number == script::ScriptErrorNumber::SourceTooLong) return error.message;
    return error.message + " (line " + Str(where.line) + ", column " + Str(where.column) + ")";
}

}  // namespace

RbScript::RbScript() : engine_(std::make_unique<Engine>()) {
    engine_->print = [this](const String& text) { Event_Print(text); };
}

RbScript::~RbScript() = default;

void RbScript::Reset() { compiled_ = false; }

void RbScript::Run() {
    // A handler that runs this script again while it runs is ignored.
    if (running_) return;
    running_ = true;
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } runningFlag{running_};
    Engine& engine = *engine_;

    // Errors are raised as events only after their catch block has ended: a handler may show a
    // modal dialog, and a cooperative thread must not switch away inside a catch block.
    std::optional<script::ScriptError> failure;
    if (!compiled_) {
        if (!engine.programValid || engine.program.source != Source) {
            engine.programValid = false;
            try {
                engine.parser.Parse(Source, engine.program);
                engine.program.source = Source;
                engine.programValid = true;
            } catch (script::ScriptError& error) {
                failure.emplace(std::move(error));
            }
        }
        if (failure) {
            const auto where = script::ScriptLocation::Of(Source, failure->offset);
            Event_CompilerError(where.line, static_cast<int>(failure->number), WithLocation(*failure, where));
            return;
        }
        compiled_ = true;
    }

    try {
        engine.interpreter.Run(engine.program, engine.print);
    } catch (script::ScriptError& error) {
        failure.emplace(std::move(error));
    }
    if (failure) {
        const auto where = script::ScriptLocation::Of(engine.program.source, failure->offset);
        RuntimeException exception(WithLocation(*failure, where), static_cast<int>(failure->number));
        Event_RuntimeError(where.line, exception);
    }
}

void RbScript::Event_Print(const String&) {}

void RbScript::Event_CompilerError(int, int, const String&) {}

void RbScript::Event_RuntimeError(int, RuntimeException&) {}

}  // namespace fw
