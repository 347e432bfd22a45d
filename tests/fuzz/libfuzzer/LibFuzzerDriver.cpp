// Runs one of the fuzz entry points under libFuzzer: the entry point is named by the environment
// variable QUILLARK_FUZZ_TARGET (see scripts/fuzz).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/FuzzRegistry.h"

namespace {

quillark::test::FuzzEntry ChosenEntry() {
    const char* wanted = std::getenv("QUILLARK_FUZZ_TARGET");
    for (const auto& target : quillark::test::FuzzTargets())
        if (wanted != nullptr && target.name == wanted) return target.entry;
    std::fprintf(stderr, "QUILLARK_FUZZ_TARGET names none of:");
    for (const auto& target : quillark::test::FuzzTargets()) std::fprintf(stderr, " %s", target.name.c_str());
    std::fprintf(stderr, "\n");
    std::exit(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quillark::test::FuzzEntry entry = ChosenEntry();
    entry(data, size);
    return 0;
}
