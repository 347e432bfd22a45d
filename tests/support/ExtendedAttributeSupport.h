// Whether a folder's file system keeps extended attributes, tried on a file of the test's own, so
// that a test of marks on files can say why it is skipped where they are not kept.
#pragma once

#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace quillark::test {

inline bool KeepsExtendedAttributes(const std::string& folder) {
    const std::string probe = folder + "/.xattr-probe";
    std::ofstream(probe) << "probe";
    const bool kept = ::setxattr(probe.c_str(), "user.quillark.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return kept;
}

}  // namespace quillark::test
