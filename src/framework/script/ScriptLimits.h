// The bounds that keep any script harmless: document text reaches scripts through setting
// codes, so a script may be hostile, and every limit ends the run with a clear error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw::script {

struct ScriptLimits {
    static constexpr std::size_t kMaxSourceBytes = 64 * 1024;
    // Levels of parentheses, operators, function calls and if blocks; it also bounds the
    // recursion of the parser and the evaluator, which run on fiber stacks.
    static constexpr int kMaxNesting = 200;
    static constexpr std::size_t kMaxTextBytes = 1024 * 1024;
    // One step per evaluated value, plus one per kBytesPerStep bytes that a text operation may
    // read or write, so time and memory stay bounded even where searches are quadratic.
    static constexpr std::uint64_t kMaxSteps = 8'000'000;
    static constexpr std::uint64_t kBytesPerStep = 8;
};

}  // namespace fw::script
