// The names under which a file lies for a moment while it is deleted, or copied to another file
// system: hidden, never an input, and saying which process gave them and the name of the file. A
// kill can leave a file under one; once its owner has provably ended, a later process knows what
// the file was called and puts it back, or removes a copy left unfinished.
//   .quillark-<machine>.<boot>.<pidns>.<pid>.<start>-<serial>-<name>.going   a file set aside
//   .quillark-<machine>.<boot>.<pidns>.<pid>.<start>-<serial>-<name>.coming  a copy being made
// machine and boot: 32 lower-case hex digits (the machine id and the boot id; all zeros when
// unknown, which matches nothing); pidns: the PID namespace's inode number; pid: the process id
// as its own namespace sees it; start: its start time in clock ticks; serial: from 1. Numbers in
// decimal without leading zeros. An own name too long to fit is cut, its extension kept (the
// file then lies under its whole name in a private folder of that name: FileMover).
// The program once wrote `.quillark-<boot, 12 digits or "0">.<pid>.<start>-<serial>-<name>.<ending>`:
// such names are still its own, but say too little of their owner to be put right.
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
        std::string owner;    // "<machine>.<boot>.<pidns>.<pid>.<start>" (or the older form's fields)
        std::string ownName;  // the file's name (its start only, where the whole would not fit)
    };
    // What can be said of the process that gave a name, from here.
    enum class Owner {
        Running,           // this process, or one of this boot and PID namespace that still runs
        Ended,             // of an earlier boot of this machine (its first PID namespace), or gone from this one
        OnAnotherMachine,  // another boot, and not this machine's (or no machine can be told)
        InAContainerOfAnotherBoot,  // this machine id, another boot, in a container: perhaps a clone's
        InAnotherPidNamespace,  // this boot, another PID namespace: a container, its /proc not ours
        NotShown,          // this namespace, but /proc cannot show the process (hidden, or no /proc)
        OlderForm,         // a name of the older form, which says neither machine nor namespace
    };

    // A name no other call (in any process) gives, for a file called ownName; within the file
    // system's limit on a name, for which the own name is cut, its extension kept.
    static std::string For(Kind kind, std::string_view ownName);
    // Whether a name is one of this program's working names in the exact form it writes them
    // (those Parse reads, and a replacement's `.quillark-<12 hex digits>.tmp`): the walks skip
    // these. Any other name is a user's.
    static bool IsPrivate(std::string_view name);
    // What a name of either form holds; nothing for any other name.
    static std::optional<Parsed> Parse(std::string_view name);
    static Owner OwnerOf(const std::string& owner);
    // This process's owner text.
    static const std::string& ThisProcess();
};

}  // namespace fw
