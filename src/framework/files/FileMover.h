// Moving, renaming and copying files without ever replacing what is already at the destination.
// Each returns 0 on success or the system's error number.
#pragma once

#include <string>

namespace fw {

class FileMover {
public:
    // Within one file system; EEXIST when the destination is taken (a link, even a dangling one).
    static int RenameWithoutReplacing(const std::string& from, const std::string& to);
    // A plain file's bytes, permissions, times and Mac codes; a failed copy leaves nothing behind.
    static int CopyWithoutReplacing(const std::string& from, const std::string& to);
    // A rename, or across file systems a copy followed by deleting the source.
    static int MoveWithoutReplacing(const std::string& from, const std::string& to);
};

}  // namespace fw
