/*
 * Open returns the watch from the opener a test installed, if there is one, and otherwise an
 * inotify watch; SetOpener replaces that single shared opener.
 */
#include "framework/files/FolderWatch.h"

#include <utility>

#include "framework/files/InotifyFolderWatch.h"

namespace fw {

namespace {
FolderWatch::Opener& InstalledOpener() {
    static FolderWatch::Opener opener;
    return opener;
}
}  // namespace

std::unique_ptr<FolderWatch> FolderWatch::Open(const std::string& folderPosixPath, bool subfolders) {
    // An empty std::function tests false, so an opener cleared with SetOpener falls through to the
    // inotify watch.
    if (const Opener& opener = InstalledOpener()) return opener(folderPosixPath, subfolders);
    return std::make_unique<InotifyFolderWatch>(folderPosixPath, subfolders);
}

void FolderWatch::SetOpener(Opener opener) { InstalledOpener() = std::move(opener); }

}  // namespace fw
