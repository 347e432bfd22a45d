// A fresh folder for one test, removed with everything in it when the test ends. It lies in
// $TMPDIR (else /tmp), or in a parent the test names (e.g. /dev/shm for another file system).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillark::test {

class ScratchFolder {
public:
    ScratchFolder() : ScratchFolder(DefaultParent()) {}
    explicit ScratchFolder(const std::string& parent) {
        std::string pattern = parent + "/quillark-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder in " + parent);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Tests may leave read-only folders behind; make them writable so that all can go.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

    void WriteFile(std::string_view name, std::string_view bytes) const {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + PathOf(name));
    }
    std::string ReadFile(std::string_view name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the folder, sorted: shows what a failed operation left behind.
    std::string Listing() const {
        std::string names;
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        for (const auto& name : all) names += (names.empty() ? "" : " ") + name;
        return names;
    }

private:
    static std::string DefaultParent() {
        const char* tmpdir = std::getenv("TMPDIR");
        return (tmpdir != nullptr && tmpdir[0] == '/') ? tmpdir : "/tmp";
    }

    std::string path_;
};

}  // namespace quillark::test
