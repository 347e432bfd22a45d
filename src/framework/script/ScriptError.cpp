/*
 * Constructs the engine's internal error from its number, source byte offset and message.
 */
#include "framework/script/ScriptError.h"

#include <utility>

namespace fw::script {

ScriptError::ScriptError(ScriptErrorNumber number, std::uint32_t offset, String message)
    : number(number), offset(offset), message(std::move(message)) {}

}  // namespace fw::script
