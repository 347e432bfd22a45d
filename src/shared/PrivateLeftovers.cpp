#include "shared/PrivateLeftovers.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/PrivateName.h"
#include "shared/FreeFileName.h"

namespace quillark {

namespace {

// What tells where a program that may still run lives, for the line that leaves its file alone.
const char* WhereItRan(fw::PrivateName::Owner owner) {
    switch (owner) {
        case fw::PrivateName::Owner::OnAnotherMachine: return "on another machine";
        case fw::PrivateName::Owner::InAnotherPidNamespace: return "in another container (PID namespace) of this machine";
        case fw::PrivateName::Owner::InAContainerOfAnotherBoot:
            return "in a container before this machine last started, or on another machine of the same machine id";
        case fw::PrivateName::Owner::NotShown: return "whose process this system does not show to Quillark";
        default: return "of an older version, whose names do not say on which machine or in which container it ran";
    }
}

// The leftovers of owners that may still be at work on them that this process has named: each
// is named once, however often its folder is looked over.
std::mutex namedLock;
std::set<std::string> named;

bool WasNamed(const std::string& path) {
    const std::lock_guard guard(namedLock);
    return named.count(path) != 0;
}

// A leftover whose owner may still be at work on it is its owner's: named once in the log, with
// what to do by hand.
void LeaveAlone(const std::string& path, const fw::String& line, fw::PrivateName::Owner owner,
                const fw::String& action, const PrivateLeftovers::Log& log) {
    {
        const std::lock_guard guard(namedLock);
        if (!named.insert(path).second) return;
    }
    log(line + " was left by a Quillark program " + WhereItRan(owner) +
        ", which may still be at work on it; it is left alone. Once that program has ended, " + action + " by hand.");
}

// The one plain file a private folder holds; "" when it holds none, more, or something else.
std::string OnlyFileIn(const std::string& folder, bool& empty) {
    std::error_code error;
    std::string only;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (++count == 1 && it->symlink_status(kindError).type() == std::filesystem::file_type::regular)
            only = it->path().filename().string();
    }
    empty = count == 0 && !error;
    return count == 1 ? only : std::string();
}

void PutBackAndSay(const std::string& path, const fw::FolderItem& folder, const std::string& ownName,
                   const fw::String& said, const PrivateLeftovers::Log& log) {
    const fw::String putAs = PrivateLeftovers::PutBack(path, folder, ownName);
    if (!putAs.empty()) {
        const fw::Ref<fw::FolderItem> item = folder.Child(putAs);
        const fw::String shown = item ? item->PosixName() : putAs;
        log(fw::String(ownName) + ": was left " + said + " by a Quillark program that ended; it was put back" +
            (shown == fw::String(ownName) ? fw::String(" under its name.") : " as '" + shown + "'."));
    } else if (fw::FolderItem(path).Exists()) {
        log(fw::String(ownName) + ": was left " + said +
            " by a Quillark program that ended, and could not be put back under its name; it is still there.");
    }
}

// A file set aside under its whole name in a private folder (its name was too long for a private
// name), or that folder left empty.
void RecoverFolder(const std::string& folderPath, const std::string& name, fw::PrivateName::Owner owner,
                   const fw::String& said, const PrivateLeftovers::Log& log) {
    const std::string path = folderPath + "/" + name;
    bool empty = false;
    const std::string only = OnlyFileIn(path, empty);
    if (owner != fw::PrivateName::Owner::Ended) {
        const fw::String what = only.empty() ? fw::String("the folder ") + said : "'" + only + "' in the folder " + said;
        return LeaveAlone(path, fw::String(only.empty() ? name : only) + ": " + what, owner,
                          only.empty() ? fw::String("delete the folder")
                                       : "move '" + only + "' out of it into " + folderPath + " and delete the folder",
                          log);
    }
    if (empty) {
        if (::rmdir(path.c_str()) == 0)
            log(fw::String(name) + ": an empty working folder, " + said +
                ", left by a Quillark program that ended, was removed.");
    } else if (!only.empty()) {
        PutBackAndSay(path + "/" + only, fw::FolderItem(folderPath), only, "in the folder " + said, log);
    } else {
        log(fw::String(name) + ": the working folder " + said +
            ", left by a Quillark program that ended, holds other files than the one it set aside; it is left as it is.");
    }
}

void RecoverOne(const std::string& folderPath, const std::string& name, const PrivateLeftovers::Log& log) {
    const auto parsed = fw::PrivateName::Parse(name);
    if (!parsed) return;
    const std::string path = folderPath + "/" + name;
    const fw::String said = "'" + fw::String(name) + "' in " + folderPath;
    const fw::PrivateName::Owner owner = fw::PrivateName::OwnerOf(parsed->owner);
    if (owner == fw::PrivateName::Owner::Running) return;
    // Named already: a watch meets it at every poll, and need not look at it on the disk again.
    if (owner != fw::PrivateName::Owner::Ended && WasNamed(path)) return;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;  // put right meanwhile
    if (parsed->kind == fw::PrivateName::Kind::SetAside && S_ISDIR(info.st_mode))
        return RecoverFolder(folderPath, name, owner, said, log);
    if (owner != fw::PrivateName::Owner::Ended) {
        return LeaveAlone(path, fw::String(parsed->ownName) + ": " + said, owner,
                          parsed->kind == fw::PrivateName::Kind::Copy
                              ? fw::String("delete it (the file it copied was not moved)")
                              : "rename it to '" + fw::String(parsed->ownName) + "'",
                          log);
    }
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
    PutBackAndSay(path, fw::FolderItem(folderPath), parsed->ownName, "as " + said, log);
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
    const fw::String putAs = FreeFileName::Take(
        folder, stem, extension, [&](const fw::Ref<fw::FolderItem>& target) { return fw::FolderItem(path).MoveFileTo(target); });
    // Out of a private folder (a name too long for a private name): the folder goes with it.
    const std::size_t slash = path.rfind('/');
    if (!putAs.empty() && slash != std::string::npos && slash > 0) {
        const std::string from = path.substr(0, slash);
        if (fw::PrivateName::IsPrivate(from.substr(from.rfind('/') + 1))) ::rmdir(from.c_str());
    }
    return putAs;
}

}  // namespace quillark
