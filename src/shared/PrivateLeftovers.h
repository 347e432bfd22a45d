// Files that a Quillark program that has ended (killed, or its machine stopped) left under one of
// the private names it moves and deletes through (fw::PrivateName): a user's file set aside goes
// back under its own name, or a free one beside it ("a 2.pdf"); an unfinished copy, whose source
// still lies under its own name, is removed. Each with one log line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/files/FolderItem.h"
#include "framework/text/Text.h"

namespace quillark {

class PrivateLeftovers {
public:
    using Log = std::function<void(const fw::String& line)>;

    // In the folder at that POSIX path, and in the folders below it when `below` (links to
    // folders are not followed). Names of processes that still run are left to them.
    static void Recover(const std::string& folderPosixPath, bool below, const Log& log);
    // The same for one file of that folder, named in the system's form, that a walk of its own
    // met: nothing when the name is no leftover of a process that ended.
    static void RecoverFile(const std::string& folderPosixPath, const std::string& name, const Log& log);
    // Moves the file at `path` into `folder` under ownName (the system's form), or a free name
    // made from it; the name it got there (in the ":" form of FolderItem names), "" when none.
    static fw::String PutBack(const std::string& path, const fw::FolderItem& folder, std::string_view ownName);
};

}  // namespace quillark
