/*
 * Builds and throws the two budget errors that ScriptBudget raises, with each limit and size
 * formatted by the pattern "#,##0".
 */
#include "framework/script/ScriptBudget.h"

#include "framework/text/Text.h"
#include "framework/script/ScriptError.h"

namespace fw::script {

// Thrown when the step count passes kMaxSteps. The message also names text work, because
// ChargeBytes counts text bytes as steps.
void ScriptBudget::FailSteps(std::uint32_t offset) {
    throw ScriptError(ScriptErrorNumber::TooManySteps, offset,
                      "Too many steps: the script needs more than " +
                          Format(static_cast<double>(ScriptLimits::kMaxSteps), "#,##0") +
                          " steps, or works on too much text");
}

void ScriptBudget::FailTextLength(std::uint64_t bytes, std::uint32_t offset) {
    // bytes is the length the result would have had; it is reported beside kMaxTextBytes.
    throw ScriptError(ScriptErrorNumber::TextTooLong, offset,
                      "Text too long: the result would have " + Format(static_cast<double>(bytes), "#,##0") +
                          " bytes; at most " +
                          Format(static_cast<double>(ScriptLimits::kMaxTextBytes), "#,##0") + " are allowed");
}

}  // namespace fw::script
