// Fuzz entry points register here; each takes arbitrary bytes and must neither crash nor hang.
// The normal test run replays every file of tests/fuzz/corpus/<name>/ through its entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillark::test {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    std::string name;
    FuzzEntry entry;
};

std::vector<FuzzTarget>& FuzzTargets();

struct FuzzRegistration {
    FuzzRegistration(const char* name, FuzzEntry entry) { FuzzTargets().push_back({name, entry}); }
};

}  // namespace quillark::test

// Defines an entry point `name` and registers it under that name.
#define QUILLARK_FUZZ_TARGET(name)                                                        \
    int name(const std::uint8_t* data, std::size_t size);                                 \
    static const ::quillark::test::FuzzRegistration name##Registration(#name, &name);     \
    int name(const std::uint8_t* data, std::size_t size)
