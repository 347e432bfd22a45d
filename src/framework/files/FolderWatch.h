// What the system says about files being written in a watched folder (and, if asked, its
// subfolders): which file a writer has open and changing, which one its writer closed (or was
// moved in whole), and which went away. A watched folder takes a file only when it knows the file
// is whole; these notices tell it so without waiting. Where the system gives no notices (a network
// mount, a watch that could not be set) the watch says it is not active and the caller judges by
// the file's length and time alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class FolderWatch {
public:
    enum class NoticeKind {
        Writing,   // made, or written to, with no close since: not whole while a writer has it open
        Closed,    // its writer closed it after writing, or it was moved in whole
        Gone,      // deleted or moved away
        Overflow,  // the system dropped notices: nothing said before is sure any more
    };
    struct Notice {
        NoticeKind kind;
        std::string posixPath;  // empty for Overflow
    };

    virtual ~FolderWatch() = default;

    // False when the system gives no notices for this folder; then TakeNotices stays empty.
    virtual bool Active() const = 0;
    // The notices that arrived since the last call, oldest first. Never blocks.
    virtual std::vector<Notice> TakeNotices() = 0;

    // A watch on the folder (a POSIX path): the system's, or what the installed opener gives.
    static std::unique_ptr<FolderWatch> Open(const std::string& folderPosixPath, bool subfolders);

    // Tests put their own watch in place of the system's; an empty opener restores it.
    using Opener = std::function<std::unique_ptr<FolderWatch>(const std::string& folderPosixPath, bool subfolders)>;
    static void SetOpener(Opener opener);
};

}  // namespace fw
