// The names under which a file lies for a moment while it is deleted, or copied to another file
// system: hidden, never an input, and saying which process gave them (its boot, process id and
// start time, so that a process that has ended is told from a later one given the same id) and
// the name of the file. A kill can leave a file under one; the owner having ended, a later
// process knows what the file was called and puts it back, or removes a copy left unfinished.
//   .quillark-<boot>.<pid>.<start>-<serial>-<name>.going   a user's file set aside in its folder
//   .quillark-<boot>.<pid>.<start>-<serial>-<name>.coming  a copy being made beside its target
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

class PrivateName {
public:
    enum class Kind { SetAside, Copy };
    struct Parsed {
        Kind kind = Kind::SetAside;
        std::string owner;    // "<boot>.<pid>.<start>"
        std::string ownName;  // the file's name (its start only, where the whole would not fit)
    };

    // A name no other call (in any process) gives, for a file called ownName; within the file
    // system's limit on a name, for which the own name is cut, its extension kept.
    static std::string For(Kind kind, std::string_view ownName);
    // Whether a name is one of this program's hidden working names (also those For never gives,
    // such as a replacement's): a look at its start, for the walks that see every file.
    static bool IsPrivate(std::string_view name);
    // What a name For gave holds; nothing for any other name.
    static std::optional<Parsed> Parse(std::string_view name);
    // Whether the process that gave the name is gone: of another boot (or another machine that
    // shares the folder), or no process of its id and start time runs here. A process that cannot
    // be looked at counts as running.
    static bool OwnerHasEnded(const std::string& owner);
    // This process's owner text.
    static const std::string& ThisProcess();
};

}  // namespace fw
