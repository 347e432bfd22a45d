#pragma once
// Moves across file systems need a second one: tmpfs at /dev/shm where the machine has it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace quillark::test {

// Whether `there` is a writable folder on another file system than `here`.
inline bool OtherFileSystemAt(const std::string& here, const std::string& there) {
    struct stat first {}, second {};
    return ::access(there.c_str(), W_OK) == 0 && ::stat(here.c_str(), &first) == 0 &&
           ::stat(there.c_str(), &second) == 0 && first.st_dev != second.st_dev;
}

// Bytes that differ from place to place, so that a copy cut or shifted anywhere shows.
inline std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 251);
    return bytes;
}

}  // namespace quillark::test
