// Lets a test act at the moment a file of this process appears under a name (linked or renamed
// there), before the process goes on: the test program's own link and rename calls stand in for
// the C library's, and tell the spy of each one that succeeded. Only the test programs that
// build support/FileAppearanceSpy.cpp in have them.
#pragma once

#include <functional>
#include <string>

namespace quillark::test {

class FileAppearanceSpy {
public:
    // `appeared` is called with the new name of each file given one while the spy lives; what it
    // does with the disk itself is not told again.
    explicit FileAppearanceSpy(std::function<void(const std::string& posixPath)> appeared);
    ~FileAppearanceSpy();
    FileAppearanceSpy(const FileAppearanceSpy&) = delete;
    FileAppearanceSpy& operator=(const FileAppearanceSpy&) = delete;
};

}  // namespace quillark::test
