/*
 * Finds the application's special folders and returns nil for any that is missing or refused. A
 * test override set for a kind is checked first and wins outright, even when it is nil.
 * Preferences and State take an absolute XDG variable, else a path below the home folder, and
 * create the folder when it is missing. Runtime takes XDG_RUNTIME_DIR only if the folder is the
 * user's own, else a per-user folder in the temporary folder, and records why each candidate was
 * refused. The executable's folder is read once and reused; every other lookup is repeated on each
 * call.
 */
#include "framework/files/SpecialFolder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// The override array is indexed by the Kind value, so this must equal the number of
// SpecialFolder::Kind values.
constexpr std::size_t kKinds = 6;

// The outer optional tells "no override" (nullopt) apart from an override to nil (an empty Ref),
// which makes that kind unavailable.
struct Overrides {
    std::mutex lock;
    std::array<std::optional<Ref<FolderItem>>, kKinds> folders;
};

Overrides& TestOverrides() {
    static Overrides overrides;
    return overrides;
}

// Returns a copy taken under the lock, so a concurrent SetForTests cannot change it while the
// caller holds it.
std::optional<Ref<FolderItem>> OverrideFor(SpecialFolder::Kind kind) {
    auto& overrides = TestOverrides();
    std::lock_guard guard(overrides.lock);
    return overrides.folders[static_cast<std::size_t>(kind)];
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Accepts only an absolute path to an existing folder; stat follows links, so a link to a folder
// also counts.
Ref<FolderItem> FolderAt(const std::string& path) {
    if (path.empty() || path.front() != '/' || !IsFolder(path)) return nullptr;
    return FolderItem::FromPosixPath(path);
}

// An absolute HOME wins, else the password entry's home; "" when neither is known, which XdgFolder
// treats as no folder.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::string();
}

// Makes the folder and any missing parents, each readable by this user only.
bool MakeFolders(const std::string& path) {
    // For "/a/b/c" this first recurses to make "/a/b" and "/a"; the slash > 0 test stops at the
    // root. An EEXIST from a concurrent mkdir still succeeds if a folder is now there.
    if (IsFolder(path)) return true;
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path));
}

std::string ExecutableFolder() {
    static const std::string folder = [] {
        std::string path(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        // readlink does not add a terminator, and a result that fills the whole buffer may be cut
        // short, so it is treated as unknown.
        if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::string();
        path.resize(static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        // max(slash, 1) keeps the root: "/prog" has its slash at 0 and yields "/".
        return slash == std::string::npos ? std::string() : path.substr(0, std::max<std::size_t>(slash, 1));
    }();
    return folder;
}

// The folder an XDG variable names, else the one below the home folder; made when missing. A
// relative path in the variable is invalid and is ignored.
Ref<FolderItem> XdgFolder(const char* variable, const char* belowHome) {
    std::string path;
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        path = value;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return nullptr;
        path = home + belowHome;
    }
    // The folder is made before FolderAt, which accepts only folders that already exist.
    if (!MakeFolders(path)) return nullptr;
    return FolderAt(path);
}

// A folder of this user's alone: not a link, owned by the user, written by no one else, so that
// no other user can place or take away what the user's programs keep there. "" when it is one,
// else why not.
std::string WhyNotOwnFolder(const std::string& path) {
    struct stat info {};
    // lstat rather than stat, so that a link is reported instead of being followed to a folder
    // someone else may control.
    if (::lstat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return path + " is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
    if (info.st_uid != ::getuid()) return path + " belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return path + " may be written by other users";
    return std::string();
}

}  // namespace

Ref<FolderItem> SpecialFolder::Temporary() {
    if (auto folder = OverrideFor(Kind::Temporary)) return *folder;
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr) {
        // A TMPDIR that is relative or names no folder falls through to /tmp.
        if (auto folder = FolderAt(tmpdir)) return folder;
    }
    return FolderAt("/tmp");
}

Ref<FolderItem> SpecialFolder::Preferences() {
    if (auto folder = OverrideFor(Kind::Preferences)) return *folder;
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

Ref<FolderItem> SpecialFolder::State() {
    if (auto folder = OverrideFor(Kind::State)) return *folder;
    return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

Ref<FolderItem> SpecialFolder::ApplicationFolder() {
    if (auto folder = OverrideFor(Kind::ApplicationFolder)) return *folder;
    return FolderAt(ExecutableFolder());
}

Ref<FolderItem> SpecialFolder::Resources() {
    if (auto folder = OverrideFor(Kind::Resources)) return *folder;
    const std::string executable = ExecutableFolder();
    if (executable.empty()) return nullptr;
    // Avoids "//resources" when the executable lies in the root.
    return FolderAt(executable == "/" ? "/resources" : executable + "/resources");
}

Ref<FolderItem> SpecialFolder::Runtime() {
    std::string refusal;
    return Runtime(refusal);
}

Ref<FolderItem> SpecialFolder::Runtime(std::string& refusal) {
    refusal.clear();
    if (auto folder = OverrideFor(Kind::Runtime)) {
        if (!*folder) refusal = "none was given";
        return *folder;
    }
    std::string xdgRefusal;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        xdgRefusal = WhyNotOwnFolder(runtime);
        if (xdgRefusal.empty()) return FolderAt(runtime);
        // Refusals are joined, e.g. "/run/user/1000 belongs to another user, and there is no
        // temporary folder".
        xdgRefusal += ", and ";
    }
    const Ref<FolderItem> temporary = Temporary();
    if (!temporary) {
        refusal = xdgRefusal + "there is no temporary folder";
        return nullptr;
    }
    const std::string path = temporary->PosixPath() + "/quillark-" + std::to_string(::getuid());
    // EEXIST is accepted because the folder may remain from an earlier run; whoever made it, the
    // ownership check that follows decides.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        refusal = xdgRefusal + path + " cannot be made: " + std::strerror(errno);
        return nullptr;
    }
    if (const std::string why = WhyNotOwnFolder(path); !why.empty()) {
        refusal = xdgRefusal + why;
        return nullptr;
    }
    return FolderAt(path);
}

Ref<FolderItem> SpecialFolder::Get(Kind kind) {
    switch (kind) {
        case Kind::Temporary: return Temporary();
        case Kind::Preferences: return Preferences();
        case Kind::ApplicationFolder: return ApplicationFolder();
        case Kind::Resources: return Resources();
        case Kind::State: return State();
        case Kind::Runtime: return Runtime();
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

void SpecialFolder::SetForTests(Kind kind, Ref<FolderItem> folder) {
    auto& overrides = TestOverrides();
    std::lock_guard guard(overrides.lock);
    overrides.folders[static_cast<std::size_t>(kind)] = std::move(folder);
}

void SpecialFolder::ResetForTests() {
    auto& overrides = TestOverrides();
    std::lock_guard guard(overrides.lock);
    // Resets to nullopt (no override), not to nil, which would make every kind unavailable.
    overrides.folders.fill(std::nullopt);
}

}  // namespace fw
