// The built-in functions of the script language: their names, how many arguments each takes,
// and their evaluation. Text work goes through the framework's text functions, so scripts and
// the rest of the program agree on positions, case and number forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/script/ScriptBudget.h"
#include "framework/script/ScriptValue.h"

namespace fw::script {

enum class ScriptFunctionId : std::uint8_t {
    Len, Left, Right, Mid, InStr, Uppercase, Lowercase, Titlecase, Trim, LTrim, RTrim,
    Replace, ReplaceAll, NthField, CountFields, Str, CStr, Val, CDbl, Format,
    Abs, Round, Floor, Ceil, Min, Max, Asc, Chr, IIf,
};

struct ScriptFunctionInfo {
    std::string_view name;
    ScriptFunctionId id;
    std::uint8_t minArguments;
    std::uint8_t maxArguments;  // kAnyCount: no upper bound
};

class ScriptFunctions {
public:
    static constexpr std::uint8_t kAnyCount = 255;

    // The function of that name (a script name), ignoring case; null when there is none.
    static const ScriptFunctionInfo* Find(std::string_view name);
    static const ScriptFunctionInfo& Info(ScriptFunctionId id);

    // Evaluates a function other than IIf (which the interpreter evaluates lazily). The arguments
    // are the caller's temporaries and may be changed. Throws ScriptError.
    static ScriptValue Call(ScriptFunctionId id, ScriptValue* args, std::size_t count, std::uint32_t offset,
                            ScriptBudget& budget);
};

}  // namespace fw::script
