// Counts the steps of one run and enforces the step and text-length limits.
#pragma once

#include <cstdint>

#include "framework/script/ScriptLimits.h"

namespace fw::script {

class ScriptBudget {
public:
    void Reset() { steps_ = 0; }

    // One evaluated value.
    void Step(std::uint32_t offset) {
        if (++steps_ > ScriptLimits::kMaxSteps) FailSteps(offset);
    }
    // Work on `bytes` bytes of text; charged before the work, so nothing long runs first.
    void ChargeBytes(std::uint64_t bytes, std::uint32_t offset) {
        steps_ += bytes / ScriptLimits::kBytesPerStep;
        if (steps_ > ScriptLimits::kMaxSteps) FailSteps(offset);
    }
    // Fails when a text of `bytes` bytes would pass the length limit.
    static void CheckTextLength(std::uint64_t bytes, std::uint32_t offset) {
        if (bytes > ScriptLimits::kMaxTextBytes) FailTextLength(bytes, offset);
    }

private:
    [[noreturn]] static void FailSteps(std::uint32_t offset);
    [[noreturn]] static void FailTextLength(std::uint64_t bytes, std::uint32_t offset);

    std::uint64_t steps_ = 0;
};

}  // namespace fw::script
