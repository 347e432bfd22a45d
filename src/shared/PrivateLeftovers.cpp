#include "shared/PrivateLeftovers.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "framework/files/PrivateName.h"
#include "shared/FreeFileName.h"

namespace quillark {

namespace {

void RecoverOne(const std::string& folderPath, const std::string& name, const PrivateLeftovers::Log& log) {
    const auto parsed = fw::PrivateName::Parse(name);
    if (!parsed || !fw::PrivateName::OwnerHasEnded(parsed->owner)) return;
    const std::string path = folderPath + "/" + name;
    const fw::String said = "'" + fw::String(name) + "' in " + folderPath;
    if (parsed->kind == fw::PrivateName::Kind::Copy) {
        // Its source keeps its own name until the copy has its own: nothing is lost with it.
        if (::unlink(path.c_str()) == 0) {
            log(fw::String(parsed->ownName) + ": an unfinished copy, " + said +
                ", left by a Quillark program that ended, was removed; the file it copied was not moved.");
        } else if (errno != ENOENT) {
            log(fw::String(parsed->ownName) + ": an unfinished copy, " + said +
                ", left by a Quillark program that ended, could not be removed (" +
                std::generic_category().message(errno) + ").");
        }
        return;
    }
    const fw::FolderItem folder(folderPath);
    const fw::String putAs = PrivateLeftovers::PutBack(path, folder, parsed->ownName);
    if (!putAs.empty()) {
        const fw::Ref<fw::FolderItem> item = folder.Child(putAs);
        const fw::String shown = item ? item->PosixName() : putAs;
        log(fw::String(parsed->ownName) + ": was left as " + said + " by a Quillark program that ended; it was put back" +
            (shown == fw::String(parsed->ownName) ? fw::String(" under its name.") : " as '" + shown + "'."));
    } else if (fw::FolderItem(path).Exists()) {
        log(fw::String(parsed->ownName) + ": was left as " + said +
            " by a Quillark program that ended, and could not be put back under its name; it is still there.");
    }
}

}  // namespace

void PrivateLeftovers::Recover(const std::string& folderPosixPath, bool below, const Log& log) {
    std::error_code error;
    std::vector<std::string> leftovers, folders;
    for (std::filesystem::directory_iterator it(folderPosixPath, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (fw::PrivateName::IsPrivate(name)) {
            leftovers.push_back(name);
        } else if (below) {
            std::error_code kindError;
            if (it->symlink_status(kindError).type() == std::filesystem::file_type::directory)
                folders.push_back(it->path().string());
        }
    }
    for (const std::string& name : leftovers) RecoverOne(folderPosixPath, name, log);
    for (const std::string& folder : folders) Recover(folder, below, log);
}

void PrivateLeftovers::RecoverFile(const std::string& folderPosixPath, const std::string& name, const Log& log) {
    RecoverOne(folderPosixPath, name, log);
}

fw::String PrivateLeftovers::PutBack(const std::string& path, const fw::FolderItem& folder, std::string_view ownName) {
    const fw::String name = fw::FolderItem::PosixToColonName(ownName);
    const auto [stem, extension] = FreeFileName::StemAndExtension(name);
    return FreeFileName::Take(folder, stem, extension,
                              [&](const fw::Ref<fw::FolderItem>& target) { return fw::FolderItem(path).MoveFileTo(target); });
}

}  // namespace quillark
