#include "framework/files/PrivateName.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include <limits.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr std::string_view kPrefix = ".quillark-";
constexpr std::string_view kSetAsideEnding = ".going";
constexpr std::string_view kCopyEnding = ".coming";
constexpr std::string_view kReplacementEnding = ".tmp";
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kIdDigits = 32;
constexpr std::size_t kOlderBootDigits = 12;
// A constant, not a string made at start-up: the owner text may be asked for before that.
constexpr std::string_view kUnknownId = "00000000000000000000000000000000";
static_assert(kUnknownId.size() == kIdDigits);
// The inode number the kernel gives its first PID namespace, the one a machine boots in.
constexpr std::string_view kInitialPidNamespace = "4026531836";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsHex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A number as the program writes it: decimal digits, no leading zero, within [least, most].
bool IsNumber(std::string_view text, std::uint64_t least, std::uint64_t most) {
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= least && value <= most;
}

bool IsProcessId(std::string_view text) { return IsNumber(text, 1, INT_MAX); }
bool IsCount(std::string_view text) { return IsNumber(text, 0, UINT64_MAX); }

// An id file's 32 hex digits (a boot id's dashes left out); all zeros when it has no such form.
std::string IdIn(const std::string& text) {
    std::string hex;
    for (const char c : text)
        if (c != '-' && c != '\n') hex += c;
    return IsHex(hex, kIdDigits) ? hex : std::string(kUnknownId);
}

std::string MachineId() {
    const std::string id = IdIn(ReadWhole("/etc/machine-id"));
    return id != kUnknownId ? id : IdIn(ReadWhole("/var/lib/dbus/machine-id"));
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

// "<machine>.<boot>.<pidns>.<pid>.<start>", each field of its exact form.
bool IsOwner(const std::vector<std::string_view>& fields) {
    return fields.size() == 5 && IsHex(fields[0], kIdDigits) && IsHex(fields[1], kIdDigits) && IsCount(fields[2]) &&
           IsProcessId(fields[3]) && IsCount(fields[4]);
}

// The older form's "<boot>.<pid>.<start>".
bool IsOlderOwner(const std::vector<std::string_view>& fields) {
    return fields.size() == 3 && (fields[0] == "0" || IsHex(fields[0], kOlderBootDigits)) && IsProcessId(fields[1]) &&
           IsCount(fields[2]);
}

// What /proc says of a process (by its id as /proc's namespace sees it).
struct ProcessLook {
    bool shown = false;  // its stat could be read
    bool ended = false;  // a zombie: it has ended, not yet reaped
    std::string start;   // in clock ticks since the boot
};

// The name in the second field of stat may hold blanks and parentheses: the fields are counted
// from the last ")".
ProcessLook Look(const std::string& pid) {
    const std::string stat = ReadWhole("/proc/" + pid + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return {};
    ProcessLook look;
    int field = 2;
    std::size_t at = close + 1;
    while (at < stat.size()) {
        while (at < stat.size() && stat[at] == ' ') ++at;
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        ++field;
        if (field == 3) look.ended = stat[at] == 'Z' || stat[at] == 'X';
        if (field == 22) {
            look.shown = true;
            look.start = stat.substr(at, end - at);
            return look;
        }
        at = end;
    }
    return {};
}

// This process as the names tell it, made again in a child process (which has an id, a start
// time and perhaps a PID namespace of its own).
struct Here {
    std::string machine, boot, pidNamespace, owner;
    bool procShowsOwnNamespace = false;  // /proc's process ids are those of this namespace
};

const Here& ThisHere() {
    static std::mutex lock;
    static pid_t madeFor = 0;
    static Here here;
    static const std::string machine = MachineId();
    static const std::string boot = IdIn(ReadWhole("/proc/sys/kernel/random/boot_id"));
    const std::lock_guard guard(lock);
    if (madeFor != ::getpid()) {
        madeFor = ::getpid();
        const std::string pid = std::to_string(madeFor);
        char link[64] = {};
        const ssize_t got = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
        const std::string_view text(link, got > 0 ? static_cast<std::size_t>(got) : 0);
        // "pid:[4026531836]"
        std::string_view inode = text.starts_with("pid:[") && text.ends_with("]") ? text.substr(5, text.size() - 6) : "";
        if (!IsCount(inode)) inode = "0";
        const ssize_t selfGot = ::readlink("/proc/self", link, sizeof link - 1);
        const ProcessLook self = Look("self");
        here.machine = machine;
        here.boot = boot;
        here.pidNamespace = std::string(inode);
        here.procShowsOwnNamespace = selfGot > 0 && std::string_view(link, static_cast<std::size_t>(selfGot)) == pid;
        here.owner = machine + "." + boot + "." + here.pidNamespace + "." + pid + "." +
                     (IsCount(self.start) ? self.start : std::string("0"));
    }
    return here;
}

// Whether a process of this namespace, by its id and start time ("0": unknown), has ended.
PrivateName::Owner StateInThisNamespace(const std::string& pid, std::string_view start) {
    const ProcessLook look = Look(pid);
    if (look.shown && start != "0" && look.start != start) return PrivateName::Owner::Ended;  // the id is another's
    if (look.shown) return look.ended ? PrivateName::Owner::Ended : PrivateName::Owner::Running;
    int id = 0;
    std::from_chars(pid.data(), pid.data() + pid.size(), id);
    // Not shown: gone only if the system says no such process runs; else hidden from us.
    if (::kill(id, 0) != 0 && errno == ESRCH) return PrivateName::Owner::Ended;
    return PrivateName::Owner::NotShown;
}

// The own name within room bytes: its extension kept (when short), its stem cut, never inside a
// UTF-8 character.
std::string FitName(std::string_view name, std::size_t room) {
    if (name.size() <= room) return std::string(name);
    const auto dot = name.rfind('.');
    const std::string_view extension =
        dot != std::string_view::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : std::string_view();
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    std::size_t end = std::min(stem.size(), room > extension.size() ? room - extension.size() : 0);
    while (end > 0 && end < stem.size() && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;
    return std::string(stem.substr(0, end)) + std::string(extension);
}

}  // namespace

const std::string& PrivateName::ThisProcess() { return ThisHere().owner; }

std::string PrivateName::For(Kind kind, std::string_view ownName) {
    static std::atomic<unsigned long long> serial{0};
    std::string name = std::string(kPrefix) + ThisProcess() + "-" + std::to_string(++serial) + "-";
    const std::string_view ending = kind == Kind::SetAside ? kSetAsideEnding : kCopyEnding;
    const std::size_t used = name.size() + ending.size();
    name += FitName(ownName, used < kMaxNameBytes ? kMaxNameBytes - used : 0);
    name += ending;
    return name;
}

bool PrivateName::IsPrivate(std::string_view name) {
    if (name.starts_with(kPrefix) && name.ends_with(kReplacementEnding) &&
        IsHex(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kReplacementEnding.size()), 12))
        return true;
    return Parse(name).has_value();
}

std::optional<PrivateName::Parsed> PrivateName::Parse(std::string_view name) {
    if (!name.starts_with(kPrefix) || name.size() > kMaxNameBytes) return std::nullopt;
    Parsed parsed;
    if (name.ends_with(kSetAsideEnding)) {
        parsed.kind = Kind::SetAside;
        name.remove_suffix(kSetAsideEnding.size());
    } else if (name.ends_with(kCopyEnding)) {
        parsed.kind = Kind::Copy;
        name.remove_suffix(kCopyEnding.size());
    } else {
        return std::nullopt;
    }
    name.remove_prefix(kPrefix.size());
    const auto ownerEnd = name.find('-');
    if (ownerEnd == std::string_view::npos) return std::nullopt;
    const std::string_view owner = name.substr(0, ownerEnd);
    const auto serialEnd = name.find('-', ownerEnd + 1);
    if (serialEnd == std::string_view::npos || !IsNumber(name.substr(ownerEnd + 1, serialEnd - ownerEnd - 1), 1, UINT64_MAX))
        return std::nullopt;
    const std::vector<std::string_view> fields = Split(owner, '.');
    if (!IsOwner(fields) && !IsOlderOwner(fields)) return std::nullopt;
    parsed.owner = std::string(owner);
    parsed.ownName = std::string(name.substr(serialEnd + 1));
    if (parsed.ownName.empty() || parsed.ownName == "." || parsed.ownName == ".." ||
        parsed.ownName.find('\0') != std::string::npos)
        return std::nullopt;
    return parsed;
}

PrivateName::Owner PrivateName::OwnerOf(const std::string& owner) {
    const std::vector<std::string_view> fields = Split(owner, '.');
    if (!IsOwner(fields)) return Owner::OlderForm;
    const Here& here = ThisHere();
    if (owner == here.owner) return Owner::Running;
    const std::string_view machine = fields[0], boot = fields[1], pidNamespace = fields[2];
    // An unknown id on either side proves nothing.
    if (boot == kUnknownId || here.boot == kUnknownId) return Owner::NotShown;
    if (boot != here.boot) {
        if (machine != here.machine || machine == kUnknownId) return Owner::OnAnotherMachine;
        // A container's machine id may be its image's, shared by containers on other machines:
        // only a process of the machine's own first namespace is known to have run here.
        return pidNamespace == kInitialPidNamespace ? Owner::Ended : Owner::InAContainerOfAnotherBoot;
    }
    // One kernel: its PID namespaces tell apart processes that share an id.
    if (pidNamespace == "0" || here.pidNamespace == "0") return Owner::NotShown;
    if (pidNamespace != here.pidNamespace) return Owner::InAnotherPidNamespace;
    if (!here.procShowsOwnNamespace) return Owner::NotShown;
    return StateInThisNamespace(std::string(fields[3]), fields[4]);
}

}  // namespace fw
