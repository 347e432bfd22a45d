// Replays each fuzz entry point's corpus: every saved input must run without crash or hang.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FuzzRegistry.h"

namespace {

std::vector<std::string> CorpusFiles(const std::string& target) {
    std::vector<std::string> files;
    const std::filesystem::path dir = std::filesystem::path(QUILLARK_FUZZ_CORPUS) / target;
    if (!std::filesystem::is_directory(dir)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpus, EveryEntryPointReplaysItsCorpus) {
    for (const auto& target : quillark::test::FuzzTargets()) {
        const auto files = CorpusFiles(target.name);
        EXPECT_FALSE(files.empty()) << "no corpus for fuzz entry point " << target.name;
        for (const auto& file : files) {
            SCOPED_TRACE(file);
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }
}

// Entry points are named after their files, and each corpus folder after its entry point: a folder
// that names no entry point would never be replayed.
TEST(FuzzCorpus, EveryCorpusFolderNamesAnEntryPoint) {
    std::vector<std::string> names;
    for (const auto& target : quillark::test::FuzzTargets()) names.push_back(target.name);
    for (const auto& entry : std::filesystem::directory_iterator(QUILLARK_FUZZ_CORPUS)) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        EXPECT_NE(std::find(names.begin(), names.end(), folder), names.end()) << folder << " names no fuzz entry point";
    }
}

}  // namespace
