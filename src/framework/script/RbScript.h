// The framework's script engine: compiles `Source`, a script in a small BASIC-like language, and
// runs it on the calling thread. Its events (Print, CompilerError, RuntimeError) are raised on
// this object, and handled, before Run returns. A subclass overrides the Event_ handlers.
//
// The language is pure and bounded: no files, processes, network, clock or random numbers, and
// limits on source length, nesting, text length and steps, each reported as an error. Its
// grammar is in ScriptParser.h.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/text/Text.h"
#include "framework/script/RuntimeException.h"

namespace fw {

class RbScript {
public:
    RbScript();
    virtual ~RbScript();
    RbScript(const RbScript&) = delete;
    RbScript& operator=(const RbScript&) = delete;

    // The script's text. Lines end with CR, LF or CRLF.
    String Source;

    // Forgets the script compiled before, so that the next Run compiles `Source` afresh.
    void Reset();
    // Compiles the script if needed and runs it to its end. A script that does not compile does
    // not run (one CompilerError, for its first error); a run-time error ends the run.
    void Run();

protected:
    // What a print statement prints, with no line end added.
    virtual void Event_Print(const String& msg);
    // The messages say what is wrong, not where: ErrorPlace says that, so that a handler can point
    // into the text its user wrote rather than into the script made of it.
    virtual void Event_CompilerError(int line, int errorNumber, const String& errorMsg);
    virtual void Event_RuntimeError(int line, RuntimeException& error);

    // Where the error being raised stands in Source, during its event: line and column from 1
    // (columns count characters), and the byte offset.
    struct Place {
        int line = 1;
        int column = 1;
        std::uint32_t offset = 0;
    };
    const Place& ErrorPlace() const { return errorPlace_; }

private:
    struct Engine;
    struct EngineKeep;  // the engines a thread keeps of script objects that are gone

    std::unique_ptr<Engine> engine_;
    bool compiled_ = false;
    bool running_ = false;
    Place errorPlace_;
};

}  // namespace fw
