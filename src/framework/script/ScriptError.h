// The engine's internal error: what went wrong, its number and the byte offset in the source
// where it went wrong. RbScript turns it into a CompilerError or RuntimeError event, and tells the
// handler the line and column. It is never thrown past RbScript::Run.
#pragma once

#include <cstdint>

#include "framework/text/Text.h"

namespace fw::script {

// The numbers that the events carry. Compile errors stay below 20, run-time errors from 20 on.
enum class ScriptErrorNumber {
    Syntax = 1,
    UnknownName = 2,
    UnknownFunction = 3,
    WrongArgumentCount = 4,
    DuplicateDeclaration = 5,
    UnknownType = 6,
    SourceTooLong = 7,
    NestedTooDeeply = 8,

    TypeMismatch = 20,
    DivisionByZero = 21,
    OutOfRange = 22,
    TextTooLong = 23,
    TooManySteps = 24,
    Overflow = 25,
};

class ScriptError {
public:
    ScriptError(ScriptErrorNumber number, std::uint32_t offset, String message);

    bool IsCompileError() const { return static_cast<int>(number) < 20; }

    ScriptErrorNumber number;
    std::uint32_t offset;  // byte offset in the source
    String message;        // what is wrong, without where
};

}  // namespace fw::script
