// Moving, renaming and copying files without ever replacing what is already at the destination.
// Each returns 0 on success or the system's error number.
#pragma once

#include <string>

#include "framework/files/FolderItem.h"

namespace fw {

class FileMover {
public:
    // Returned when the path holds another file than the one asked about (or the same file
    // changed since): that file was left where and as it was.
    static constexpr int kAnotherFile = FolderItem::kAnotherFile;

    // Within one file system; EEXIST when the destination is taken (a link, even a dangling one).
    static int RenameWithoutReplacing(const std::string& from, const std::string& to);
    // A plain file's bytes, permissions, times and Mac codes; a failed copy leaves nothing behind.
    static int CopyWithoutReplacing(const std::string& from, const std::string& to);
    // A rename, or across file systems a copy followed by deleting the source.
    static int MoveWithoutReplacing(const std::string& from, const std::string& to);

    // The same, and deleting, but only the file `expected` describes: one that another file took
    // the place of since (a rename over it, or a rewrite), even between the look and the act, is
    // not touched, and kAnotherFile is returned. ENOENT when nothing is at `from` any more.
    static int MoveIfSame(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected);
    static int DeleteIfSame(const std::string& path, const FolderItem::FileIdentity& expected);
};

}  // namespace fw
