// A new file written beside the file it is to replace and renamed over it only when complete, so
// that a reader of the old file is undisturbed and a failed write leaves the old file as it was.
// Where the file system allows, the new file has no name until it is complete, so that a write
// killed part way leaves nothing behind; elsewhere it has a hidden temporary name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/text/Text.h"

namespace fw {

class ReplacementFile {
public:
    // Creates the new file in the target's folder; nil (with errno set) when it cannot, or when
    // the target is a folder, not a plain file, or not writable. A target that is a symbolic link
    // is replaced through the link, which stays; a dangling link is a taken name, so Commit fails
    // with EEXIST. The new file takes the replaced file's permissions, group and extended
    // attributes, as far as the user may set them.
    static std::unique_ptr<ReplacementFile> Create(const std::string& targetPosixPath,
                                                   std::string_view macType,
                                                   std::string_view macCreator);
    ~ReplacementFile();  // removes the temporary file unless it was committed

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int Descriptor() const { return fd_; }
    // Empty while the new file has no name.
    const std::string& TemporaryPath() const { return temporaryPath_; }

    // Closes the file and renames it over the target; when it replaces an existing file, it is
    // synced to disk first, so that a crash cannot leave neither the old nor the new contents.
    // A brand-new file is not synced: there is nothing to lose, and batch runs write many files.
    // A target that did not exist at Create is never replaced (EEXIST when one appeared since).
    // On failure the temporary file is removed and the target is left alone. `beforePutInPlace`,
    // when given, is called once the file is complete and synced, just before it appears under
    // the target's name (the descriptor still open).
    bool Commit(const std::function<void()>& beforePutInPlace = nullptr);
    // Closes and removes the temporary file.
    void Discard();

private:
    bool CommitUnnamed(const std::function<void()>& beforePutInPlace);
    ReplacementFile(int fd, std::string temporaryPath, std::string targetPath, String macType,
                    String macCreator, bool replacesExisting);

    int fd_;
    std::string temporaryPath_;
    std::string targetPath_;
    String macType_;
    String macCreator_;
    bool replacesExisting_;
};

}  // namespace fw
