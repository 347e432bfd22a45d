#include "framework/files/PrivateName.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace fw {

namespace {

constexpr std::string_view kPrefix = ".quillark-";
constexpr std::string_view kSetAsideEnding = ".going";
constexpr std::string_view kCopyEnding = ".coming";
constexpr std::size_t kMaxNameBytes = 255;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The start of this boot's id: a process id and start time count within one boot only.
const std::string& BootKey() {
    static const std::string key = [] {
        std::string hex;
        for (const char c : ReadWhole("/proc/sys/kernel/random/boot_id")) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) hex += c;
            if (hex.size() == 12) break;
        }
        return hex.empty() ? std::string("0") : hex;
    }();
    return key;
}

// When a process started, in clock ticks since the boot; "" when it cannot be read (no such
// process, or no /proc) or the process has ended (a zombie). The name in the second field may
// hold blanks and parentheses: the fields are counted from the last ")".
std::string StartTimeOf(const std::string& pid) {
    const std::string stat = ReadWhole("/proc/" + pid + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::string();
    int field = 2;
    std::size_t at = close + 1;
    while (at < stat.size()) {
        while (at < stat.size() && stat[at] == ' ') ++at;
        const std::size_t end = std::min(stat.find(' ', at), stat.size());
        ++field;
        if (field == 3 && (stat[at] == 'Z' || stat[at] == 'X')) return std::string();
        if (field == 22) return stat.substr(at, end - at);
        at = end;
    }
    return std::string();
}

bool IsNumber(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The longest start of text within maxBytes that does not end inside a UTF-8 character.
std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The own name within room bytes: its extension kept (when short), its stem cut.
std::string FitName(std::string_view name, std::size_t room) {
    if (name.size() <= room) return std::string(name);
    const auto dot = name.rfind('.');
    const std::string_view extension =
        dot != std::string_view::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : std::string_view();
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    return std::string(CutAtCharacter(stem, room - extension.size())) + std::string(extension);
}

// An owner text's three fields, "<boot>.<pid>.<start>"; nothing when it has another form (the
// older one, with no boot and no start time) or its numbers are no numbers.
struct OwnerFields {
    std::string_view boot, pid, start;
};

std::optional<OwnerFields> FieldsOf(std::string_view owner) {
    const auto firstDot = owner.find('.');
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : owner.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || owner.find('.', secondDot + 1) != std::string_view::npos)
        return std::nullopt;
    const OwnerFields fields{owner.substr(0, firstDot), owner.substr(firstDot + 1, secondDot - firstDot - 1),
                             owner.substr(secondDot + 1)};
    if (!IsNumber(fields.pid) || !IsNumber(fields.start)) return std::nullopt;
    return fields;
}

}  // namespace

const std::string& PrivateName::ThisProcess() {
    // Made again in a child process, which has an id and a start time of its own.
    static std::mutex lock;
    static pid_t madeFor = 0;
    static std::string owner;
    const std::lock_guard guard(lock);
    if (madeFor != ::getpid()) {
        madeFor = ::getpid();
        const std::string pid = std::to_string(madeFor);
        const std::string start = StartTimeOf("self");
        owner = BootKey() + "." + pid + "." + (start.empty() ? "0" : start);
    }
    return owner;
}

std::string PrivateName::For(Kind kind, std::string_view ownName) {
    static std::atomic<unsigned long long> serial{0};
    std::string name = std::string(kPrefix) + ThisProcess() + "-" + std::to_string(++serial) + "-";
    const std::string_view ending = kind == Kind::SetAside ? kSetAsideEnding : kCopyEnding;
    const std::size_t used = name.size() + ending.size();
    name += FitName(ownName, used < kMaxNameBytes ? kMaxNameBytes - used : 0);
    name += ending;
    return name;
}

bool PrivateName::IsPrivate(std::string_view name) { return name.substr(0, kPrefix.size()) == kPrefix; }

std::optional<PrivateName::Parsed> PrivateName::Parse(std::string_view name) {
    if (!IsPrivate(name)) return std::nullopt;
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
    if (serialEnd == std::string_view::npos || !IsNumber(name.substr(ownerEnd + 1, serialEnd - ownerEnd - 1)))
        return std::nullopt;
    // Names of an older form (no boot, no start time) are not taken for these.
    if (!FieldsOf(owner)) return std::nullopt;
    parsed.owner = std::string(owner);
    parsed.ownName = std::string(name.substr(serialEnd + 1));
    if (parsed.ownName.empty() || parsed.ownName == "." || parsed.ownName == "..") return std::nullopt;
    return parsed;
}

bool PrivateName::OwnerHasEnded(const std::string& owner) {
    const std::optional<OwnerFields> fields = FieldsOf(owner);
    if (!fields) return false;
    if (fields->boot != BootKey()) return true;
    if (owner == ThisProcess()) return false;
    const std::string pid(fields->pid);
    const std::string runningStart = StartTimeOf(pid);
    if (!runningStart.empty()) return runningStart != fields->start;
    // No /proc entry: gone, unless /proc cannot be read at all here.
    if (!StartTimeOf("self").empty()) return true;
    int id = 0;
    std::from_chars(pid.data(), pid.data() + pid.size(), id);
    return id > 0 && ::kill(id, 0) != 0 && errno == ESRCH;
}

}  // namespace fw
