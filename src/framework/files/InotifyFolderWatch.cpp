#include "framework/files/InotifyFolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fw {

namespace {

constexpr std::uint32_t kFolderMask = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                      IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW |
                                      IN_EXCL_UNLINK;

}  // namespace

InotifyFolderWatch::InotifyFolderWatch(const std::string& folderPosixPath, bool subfolders)
    : subfolders_(subfolders) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) return;
    std::string root = folderPosixPath;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    rootWatch_ = AddFolder(root);
    if (rootWatch_ >= 0 && subfolders_) AddBelow(root);
}

InotifyFolderWatch::~InotifyFolderWatch() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

int InotifyFolderWatch::AddFolder(const std::string& folder) {
    if (descriptor_ < 0 || static_cast<int>(folders_.size()) >= kMaxFolders) return -1;
    const int watch = inotify_add_watch(descriptor_, folder.c_str(), kFolderMask);
    // The same folder met again under another name (mounted twice in the tree) keeps its one
    // watch and takes the name met last.
    if (watch >= 0) folders_[watch] = folder;
    return watch;
}

void InotifyFolderWatch::AddTree(const std::string& folder) {
    if (AddFolder(folder) >= 0) AddBelow(folder);
}

void InotifyFolderWatch::AddBelow(const std::string& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::skip_permission_denied,
                                                       error);
    for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        if (static_cast<int>(folders_.size()) >= kMaxFolders) break;
        // A link to a folder is no subfolder: the iterator does not enter it, and it is not watched.
        if (walk->is_directory(error) && !walk->is_symlink(error)) AddFolder(walk->path().string());
    }
}

void InotifyFolderWatch::DropTree(const std::string& folder) {
    const std::string below = folder + "/";
    for (auto watched = folders_.begin(); watched != folders_.end();) {
        if (watched->first != rootWatch_ &&
            (watched->second == folder || watched->second.compare(0, below.size(), below) == 0)) {
            // Its IN_IGNORED, queued by this, names a watch no longer known, and is passed over.
            inotify_rm_watch(descriptor_, watched->first);
            watched = folders_.erase(watched);
        } else {
            ++watched;
        }
    }
}

std::vector<FolderWatch::Notice> InotifyFolderWatch::TakeNotices() {
    std::vector<Notice> notices;
    if (descriptor_ < 0) return notices;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // EAGAIN: nothing more queued
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* nameStart = buffer + at + sizeof(inotify_event);
            const std::string name(nameStart, strnlen(nameStart, event.len));
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            Handle(event.wd, event.mask, name, notices);
        }
    }
    return notices;
}

void InotifyFolderWatch::Handle(int watch, unsigned mask, const std::string& name, std::vector<Notice>& notices) {
    if (mask & IN_Q_OVERFLOW) {
        notices.push_back({NoticeKind::Overflow, {}});
        return;
    }
    const auto folder = folders_.find(watch);
    if (folder == folders_.end()) return;
    if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        // The watched folder itself went away or moved: its notices would name the wrong files.
        if (watch == rootWatch_) {
            ::close(descriptor_);
            descriptor_ = -1;
            rootWatch_ = -1;
            folders_.clear();
            notices.push_back({NoticeKind::Overflow, {}});
        } else if (mask & IN_IGNORED) {
            folders_.erase(folder);
        } else if (mask & IN_MOVE_SELF) {
            // Moved, and its folder's notice of the move not heard (dropped notices): where it is
            // now is unknown, so it and the folders below it are no longer watched.
            DropTree(folder->second);
        }
        return;
    }
    if (name.empty()) return;
    const std::string path = folder->second + "/" + name;
    if (mask & IN_ISDIR) {
        // A subfolder moved away is followed no further, even to another place in the tree: there
        // it is watched anew under its new name, with the folders below it.
        if (mask & (IN_MOVED_FROM | IN_DELETE)) DropTree(path);
        if (subfolders_ && (mask & (IN_CREATE | IN_MOVED_TO))) AddTree(path);
        return;
    }
    // A new name alone says nothing of its content (a hard link is made whole): only writes do.
    if (mask & (IN_MOVED_FROM | IN_DELETE)) notices.push_back({NoticeKind::Gone, path});
    else if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) notices.push_back({NoticeKind::Closed, path});
    else if (mask & IN_MODIFY) notices.push_back({NoticeKind::Writing, path});
}

}  // namespace fw
