// A scratch file without a name: made unnamed where the system can (O_TMPFILE), else created and
// unlinked at once, so that nothing is left behind whatever happens to the process. The bytes go
// when the object is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fw {

class TemporaryFile {
public:
    // A new empty file in `folder` (a POSIX path); null when it cannot be made there.
    static std::unique_ptr<TemporaryFile> Create(const std::string& folder);
    // In the system's temporary folder; null when there is none or the file cannot be made.
    static std::unique_ptr<TemporaryFile> Create();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // False when not every byte could be written (a full disk).
    bool WriteAt(std::int64_t offset, const char* bytes, std::size_t size);
    // The bytes read, fewer at the end of the file; -1 on an error.
    std::int64_t ReadAt(std::int64_t offset, char* bytes, std::size_t size);

private:
    explicit TemporaryFile(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace fw
