// Runs one of the fuzz entry points under libFuzzer: the entry point is named by the environment
// variable QUILLARK_FUZZ_TARGET (see scripts/fuzz). An unknown name stops the run before any
// input is tried and lists the valid names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/FuzzRegistry.h"

namespace {

quillark::test::FuzzEntry chosenEntry = nullptr;

void ListEntries(std::FILE* to) {
    for (const auto& target : quillark::test::FuzzTargets()) std::fprintf(to, "%s\n", target.name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* wanted = std::getenv("QUILLARK_FUZZ_TARGET");
    for (const auto& target : quillark::test::FuzzTargets())
        if (wanted != nullptr && target.name == wanted) chosenEntry = target.entry;
    if (chosenEntry == nullptr) {
        std::fprintf(stderr, "unknown fuzz entry point '%s'; the entry points are:\n", wanted ? wanted : "");
        ListEntries(stderr);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chosenEntry(data, size);
    return 0;
}
