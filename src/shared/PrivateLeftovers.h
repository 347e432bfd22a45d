// Files that a Quillark program that has provably ended (killed, or its machine stopped) left
// under one of the private names it moves and deletes through (fw::PrivateName): a user's file
// set aside goes back under its whole name, or a free one beside it ("a 2.pdf"); an unfinished
// copy, whose source still lies under its own name, is removed. Each with one log line. Those of a
// program that may still be at work elsewhere (another machine or PID namespace, hidden from
// /proc, or of the older form) are left to it, named once in the log with what to do by hand.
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
    // folders and private folders are not followed). Names of processes that still run are left
    // to them.
    static void Recover(const std::string& folderPosixPath, bool below, const Log& log);
    // The same for one file of that folder, named in the system's form, that a walk of its own
    // met: nothing when the name is no leftover of a process that ended.
    static void RecoverFile(const std::string& folderPosixPath, const std::string& name, const Log& log);
    // Moves the file at `path` into `folder` under ownName (the system's form), or a free name
    // made from it; the name it got there (in the ":" form of FolderItem names), "" when none. A
    // private folder it came out of goes too.
    static fw::String PutBack(const std::string& path, const fw::FolderItem& folder, std::string_view ownName);
};

}  // namespace quillark
