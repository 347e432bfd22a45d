#include "framework/script/RbScript.h"

#include <optional>
#include <utility>

#include "framework/script/ScriptError.h"
#include "framework/script/ScriptInterpreter.h"
#include "framework/script/ScriptLocation.h"
#include "framework/script/ScriptParser.h"
#include "framework/script/ScriptProgram.h"

namespace fw {

// The compiler, the compiled program and the interpreter, so that compiling and running again
// reuse their memory. The program compiled last is kept with its source: compiling the same text
// again would give the same program.
struct RbScript::Engine {
    script::ScriptParser parser;
    script::ScriptProgram program;
    script::ScriptInterpreter interpreter;
    script::ScriptInterpreter::PrintHandler print;
    bool programValid = false;
};

// A job makes a script object per document, and the documents of a run mostly evaluate the same
// texts: an engine outlives its object in its thread's keep, for the next object to take. The
// keep is trivially destructible, so that an object that goes while its thread ends (after
// `keeper` is gone) still finds it: it then frees its engine instead.
struct RbScript::EngineKeep {
    static constexpr int kCount = 2;  // the script objects a thread has alive at once
    // An engine that compiled something large gives its memory back rather than keep it.
    static constexpr std::size_t kMaxNodeCapacity = 4096;

    static std::unique_ptr<Engine> Take() {
        if (count == 0) return std::make_unique<Engine>();
        return std::unique_ptr<Engine>(engines[--count]);
    }
    static void Give(std::unique_ptr<Engine> engine) {
        if (threadEnding || count == kCount || engine->program.nodes.capacity() > kMaxNodeCapacity) return;
        (void)&keeper;  // constructed on first use, so that it frees what it keeps when the thread ends
        engine->print = nullptr;
        engines[count++] = engine.release();
    }
    ~EngineKeep() {
        threadEnding = true;
        while (count > 0) delete engines[--count];
    }

    static thread_local Engine* engines[kCount];
    static thread_local int count;
    static thread_local bool threadEnding;
    static thread_local EngineKeep keeper;
};

thread_local RbScript::Engine* RbScript::EngineKeep::engines[kCount] = {};
thread_local int RbScript::EngineKeep::count = 0;
thread_local bool RbScript::EngineKeep::threadEnding = false;
thread_local RbScript::EngineKeep RbScript::EngineKeep::keeper;

RbScript::RbScript() : engine_(EngineKeep::Take()) {
    engine_->print = [this](const String& text) { Event_Print(text); };
}

RbScript::~RbScript() { EngineKeep::Give(std::move(engine_)); }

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
            errorPlace_ = {where.line, where.column, failure->offset};
            Event_CompilerError(where.line, static_cast<int>(failure->number), failure->message);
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
        errorPlace_ = {where.line, where.column, failure->offset};
        RuntimeException exception(std::move(failure->message), static_cast<int>(failure->number));
        Event_RuntimeError(where.line, exception);
    }
}

void RbScript::Event_Print(const String&) {}

void RbScript::Event_CompilerError(int, int, const String&) {}

void RbScript::Event_RuntimeError(int, RuntimeException&) {}

}  // namespace fw
