// The system's notices on Linux (inotify): a file closed after writing or moved in whole is
// Closed, a file written to is Writing, a file deleted or moved away is Gone. Subfolders are
// watched too when asked, also those made or moved in later, under the names they have now; a
// subfolder moved out of the tree is watched no more. Links to folders are not followed. A folder
// the system would not watch (no inotify, its limits reached) simply gives no notices: its files
// are judged by their length and time, as on a network mount, where changes made by other
// machines give no notices either.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/files/FolderWatch.h"

namespace fw {

class InotifyFolderWatch final : public FolderWatch {
public:
    InotifyFolderWatch(const std::string& folderPosixPath, bool subfolders);
    ~InotifyFolderWatch() override;
    InotifyFolderWatch(const InotifyFolderWatch&) = delete;
    InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

    bool Active() const override { return rootWatch_ >= 0; }
    std::vector<Notice> TakeNotices() override;

    // A bound on the folders one watch follows, so that a huge tree cannot use up the system's
    // watches for every other program; folders past it give no notices.
    static constexpr int kMaxFolders = 10'000;

private:
    // Watches the folder and, when subfolders are followed, every folder below it.
    void AddTree(const std::string& folder);
    // Watches the folders below `folder`, not following links, up to the bound.
    void AddBelow(const std::string& folder);
    // Watches the folder and those below it no more.
    void DropTree(const std::string& folder);
    int AddFolder(const std::string& folder);
    void Handle(int watch, unsigned mask, const std::string& name, std::vector<Notice>& notices);

    int descriptor_ = -1;
    int rootWatch_ = -1;
    bool subfolders_ = false;
    std::map<int, std::string> folders_;  // watch descriptor -> the folder's POSIX path
};

}  // namespace fw
