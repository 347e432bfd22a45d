// The state file of the files each workflow's windows wrote, as text lines:
//   file    := header LF section*
//   header  := "quillark written files 1"
//   section := "workflow " path LF entry*   (a workflow named again adds to its first section:
//                                            the entries a program added at the end since)
//   entry   := kind " " device " " inode " " length " " nanoseconds " " path LF
//   kind    := "o" (an output) | "i" (an input renamed or moved)
//   device, inode := decimal, 0 to 2^64-1; length, nanoseconds := decimal, optionally "-"
//   path    := an absolute POSIX path; "%", the bytes below 32 and 127 written "%XX" (hex)
// Another header is another format, read as nothing. A line that does not parse, an entry
// outside a section and whatever passes the bounds are passed over; all but the workflows past
// the bound are damage.
#include "jobs/WrittenOutputsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <map>
#include <set>

#include "framework/files/BinaryStream.h"
#include "framework/files/FileLock.h"
#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "shared/AppServices.h"

namespace quillark {

namespace {

constexpr std::string_view kHeader = "quillark written files 1";
constexpr std::string_view kSectionStart = "workflow ";
// A path longer than the system's limit on one is no path of a file.
constexpr std::size_t kMaxPathBytes = 4096;
// Another instance holds the lock for one read and write of at most a few megabytes.
constexpr std::chrono::milliseconds kLockPatience{3000};
// A reader that finds the file damaged sets it aside if it can at once; else the next write will.
constexpr std::chrono::milliseconds kDamagePatience{100};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Escaped(unsigned char byte) { return byte < 32 || byte == 127 || byte == '%'; }

std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (Escaped(byte)) {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else {
            text += c;
        }
    }
    return text;
}

// Nothing for a path that is not absolute, too long, or holds a byte that should be escaped.
std::optional<std::string> UnescapePath(std::string_view text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (Escaped(byte)) {
            return std::nullopt;
        } else {
            path += text[i];
        }
    }
    if (path.empty() || path.front() != '/' || path.size() > kMaxPathBytes) return std::nullopt;
    return path;
}

// The next field up to a blank, which it consumes; false when there is none.
template <class Number>
bool TakeNumber(std::string_view& text, Number& value) {
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos || blank == 0) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + blank, value);
    if (error != std::errc() || end != text.data() + blank) return false;
    text.remove_prefix(blank + 1);
    return true;
}

std::optional<WrittenOutputs::Remembered> ParseEntry(std::string_view line) {
    WrittenOutputs::Remembered file;
    if (line.size() < 2 || line[1] != ' ') return std::nullopt;
    if (line[0] == 'o') file.kind = WrittenOutputs::Kind::Output;
    else if (line[0] == 'i') file.kind = WrittenOutputs::Kind::DisposedInput;
    else return std::nullopt;
    line.remove_prefix(2);
    if (!TakeNumber(line, file.device) || !TakeNumber(line, file.inode) || !TakeNumber(line, file.length) ||
        !TakeNumber(line, file.writtenNanoseconds))
        return std::nullopt;
    auto path = UnescapePath(line);
    if (!path) return std::nullopt;
    file.posixPath = std::move(*path);
    return file;
}

std::string EntryLine(const WrittenOutputs::Remembered& file) {
    std::string line = file.kind == WrittenOutputs::Kind::Output ? "o " : "i ";
    line += std::to_string(file.device) + ' ' + std::to_string(file.inode) + ' ' + std::to_string(file.length) + ' ' +
            std::to_string(file.writtenNanoseconds) + ' ' + EscapePath(file.posixPath) + '\n';
    return line;
}

fw::Ref<fw::FolderItem> StateFolder(bool create) {
    fw::Ref<fw::FolderItem> state = fw::SpecialFolder::State();
    if (!state) return nullptr;
    fw::Ref<fw::FolderItem> folder = state->Child(WrittenOutputsFile::kFolderName);
    if (!folder) return nullptr;
    if (!folder->Directory()) {
        if (!create || folder->Exists() || !folder->CreateAsFolder()) return nullptr;
    }
    return folder;
}

fw::Ref<fw::FolderItem> StateFile(bool create) {
    const fw::Ref<fw::FolderItem> folder = StateFolder(create);
    return folder ? folder->Child(WrittenOutputsFile::kFileName) : nullptr;
}

std::vector<WrittenOutputsFile::Section> ReadSections(const fw::Ref<fw::FolderItem>& file, bool& damaged) {
    damaged = false;
    if (!file || !file->IsPlainFile()) return {};
    const fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) return {};
    // A file past the bound is read one byte past it, which is damage.
    const fw::String text = stream->Read(static_cast<std::int64_t>(WrittenOutputsFile::kMaxFileBytes) + 1);
    stream->Close();
    return WrittenOutputsFile::Parse(text, &damaged);
}

// A damaged state file goes aside under the lock, replacing an older one, and is said once: its
// next reader finds no state file, and the next write begins a new one with what of it was read.
void SetAside(const fw::FolderItem& file) {
    const fw::Ref<fw::FolderItem> folder = file.Parent();
    const fw::Ref<fw::FolderItem> aside = folder ? folder->Child(WrittenOutputsFile::kDamagedFileName) : nullptr;
    if (!aside || std::rename(file.PosixPath().c_str(), aside->PosixPath().c_str()) != 0) return;
    if (AppServices* app = AppServices::Installed()) {
        app->WriteLog(fw::String(file.PosixPath()) +
                      ": the list of the files each workflow wrote is damaged; it was kept aside as " +
                      fw::String(WrittenOutputsFile::kDamagedFileName) +
                      ", and what of it could be read is still known.");
    }
}

std::optional<WrittenOutputsFile::Stamp> StampOf(const fw::FolderItem& file) {
    struct stat status {};
    if (::stat(file.PosixPath().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return fw::FolderItem::FileIdentity::Of(status);
}

}  // namespace

std::vector<WrittenOutputsFile::Section> WrittenOutputsFile::Parse(std::string_view text, bool* damaged) {
    bool damage = false;
    std::vector<Section> sections;
    if (text.size() > kMaxFileBytes) {
        text = text.substr(0, kMaxFileBytes);
        damage = true;
    }
    std::map<std::string, std::size_t> named;  // the index of each workflow's section
    bool headerRead = false;
    bool inSection = false;  // entries of a section past the bound are passed over, no damage
    Section* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            damage = true;  // a line cut short
            break;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!headerRead) {
            if (line != kHeader) {
                sections.clear();
                damage = true;
                break;
            }
            headerRead = true;
        } else if (line.substr(0, kSectionStart.size()) == kSectionStart) {
            current = nullptr;
            auto path = UnescapePath(line.substr(kSectionStart.size()));
            inSection = path.has_value();
            if (!path) {
                damage = true;
                continue;
            }
            if (const auto found = named.find(*path); found != named.end()) {
                if (found->second < sections.size()) current = &sections[found->second];
                continue;
            }
            named.emplace(*path, sections.size() < kMaxWorkflows ? sections.size() : kMaxWorkflows);
            if (sections.size() >= kMaxWorkflows) continue;
            sections.push_back(Section{std::move(*path), {}});
            current = &sections.back();
        } else if (auto file = ParseEntry(line); file && inSection) {
            if (current) current->files.push_back(std::move(*file));
        } else {
            damage = true;
        }
    }
    if (damaged) *damaged = damage;
    return sections;
}

std::string WrittenOutputsFile::Format(const std::vector<Section>& sections) {
    std::string text(kHeader);
    text += '\n';
    std::set<std::string> named;
    std::size_t written = 0;
    for (const Section& section : sections) {
        if (written >= kMaxWorkflows) break;
        if (!UnescapePath(EscapePath(section.workflowPath)) || !named.insert(section.workflowPath).second) continue;
        const std::string start = std::string(kSectionStart) + EscapePath(section.workflowPath) + '\n';
        if (text.size() + start.size() > kMaxFileBytes) break;
        text += start;
        ++written;
        for (const auto& file : section.files) {
            if (!UnescapePath(EscapePath(file.posixPath))) continue;
            const std::string line = EntryLine(file);
            if (text.size() + line.size() > kMaxFileBytes) return text;
            text += line;
        }
    }
    return text;
}

std::optional<WrittenOutputsFile::Stamp> WrittenOutputsFile::CurrentStamp() {
    const fw::Ref<fw::FolderItem> file = StateFile(/*create*/ false);
    return file ? StampOf(*file) : std::nullopt;
}

std::vector<WrittenOutputs::Remembered> WrittenOutputsFile::Read(const std::string& workflowPath,
                                                                 std::optional<Stamp>* stamp) {
    const fw::Ref<fw::FolderItem> file = StateFile(/*create*/ false);
    const std::optional<Stamp> before = file ? StampOf(*file) : std::nullopt;
    if (stamp) *stamp = before;
    bool damaged = false;
    std::vector<Section> sections = ReadSections(file, damaged);
    if (damaged) {
        // Set aside only as it was read: one another instance wrote meanwhile is its to judge.
        const fw::Ref<fw::FolderItem> lockFile = file->Parent() ? file->Parent()->Child(kLockFileName) : nullptr;
        const auto lock = lockFile ? fw::FileLock::Acquire(lockFile->PosixPath(), kDamagePatience) : nullptr;
        if (lock && StampOf(*file) == before) SetAside(*file);
    }
    for (Section& section : sections)
        if (section.workflowPath == workflowPath) return std::move(section.files);
    return {};
}

bool WrittenOutputsFile::Update(const std::string& workflowPath, const Merge& merge, std::optional<Stamp>* written,
                                std::unique_ptr<fw::FileLock>* held) {
    const fw::Ref<fw::FolderItem> folder = StateFolder(/*create*/ true);
    if (!folder) return false;
    const fw::Ref<fw::FolderItem> file = folder->Child(kFileName);
    const fw::Ref<fw::FolderItem> lockFile = folder->Child(kLockFileName);
    if (!file || !lockFile) return false;
    // Held from the read to the rename, so that no other instance's write lands in between.
    auto lock = fw::FileLock::Acquire(lockFile->PosixPath(), kLockPatience);
    if (!lock) return false;
    bool damaged = false;
    std::vector<Section> found = ReadSections(file, damaged);
    if (damaged) SetAside(*file);
    std::vector<Section> sections;
    sections.push_back(Section{workflowPath, {}});
    for (Section& section : found) {
        if (section.workflowPath == workflowPath) {
            sections.front().files = std::move(section.files);
            continue;
        }
        // The others as they are, but for workflows whose file is gone.
        if (!fw::FolderItem(section.workflowPath).IsPlainFile()) continue;
        sections.push_back(std::move(section));
    }
    sections.front().files = merge(sections.front().files);
    const fw::Ref<fw::BinaryStream> stream = file->CreateBinaryFile("");
    if (!stream) return false;
    stream->Write(Format(sections));
    // The new file takes the old one's place only when every byte reached it.
    if (!stream->Close()) return false;
    if (written) *written = StampOf(*file);
    if (held) *held = std::move(lock);
    return true;
}

WrittenOutputsFile::Appended WrittenOutputsFile::Append(const std::string& workflowPath,
                                                        const std::vector<WrittenOutputs::Remembered>& files,
                                                        std::optional<Stamp>& before, std::optional<Stamp>& after,
                                                        std::unique_ptr<fw::FileLock>* held) {
    before.reset();
    after.reset();
    const fw::Ref<fw::FolderItem> folder = StateFolder(/*create*/ false);
    const fw::Ref<fw::FolderItem> file = folder ? folder->Child(kFileName) : nullptr;
    const fw::Ref<fw::FolderItem> lockFile = folder ? folder->Child(kLockFileName) : nullptr;
    if (!file || !lockFile) return Appended::NoFile;
    auto lock = fw::FileLock::Acquire(lockFile->PosixPath(), kLockPatience);
    if (!lock) return Appended::Failed;
    before = StampOf(*file);
    if (!before || before->length == 0) return Appended::NoFile;
    std::string text = std::string(kSectionStart) + EscapePath(workflowPath) + '\n';
    if (!UnescapePath(EscapePath(workflowPath))) return Appended::Failed;
    for (const auto& each : files)
        if (UnescapePath(EscapePath(each.posixPath))) text += EntryLine(each);
    // Added only to a file of this format that ends where a line ends, as every writer leaves it.
    const fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(/*writable*/ true);
    if (!stream) return Appended::Failed;
    const std::string head = stream->Read(static_cast<std::int64_t>(kHeader.size()) + 1);
    stream->SetPosition(before->length - 1);
    const std::string last = stream->Read(1);
    if (head != std::string(kHeader) + '\n' || last != "\n") {
        stream->Close();
        return Appended::NoFile;
    }
    stream->SetPosition(before->length);
    stream->Write(text);
    if (!stream->Close()) return Appended::Failed;
    after = StampOf(*file);
    if (held) *held = std::move(lock);
    return Appended::Added;
}

std::vector<WrittenOutputs::Remembered> WrittenOutputsFile::ReadAddedSince(const std::string& workflowPath,
                                                                           std::int64_t offset, std::int64_t& end) {
    end = offset;
    const fw::Ref<fw::FolderItem> file = StateFile(/*create*/ false);
    if (!file || !file->IsPlainFile()) return {};
    const fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) return {};
    stream->SetPosition(offset);
    std::string added = stream->Read(static_cast<std::int64_t>(kMaxFileBytes));
    stream->Close();
    // A line still being added is read once it is whole.
    const auto lastLine = added.rfind('\n');
    added.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
    end = offset + static_cast<std::int64_t>(added.size());
    for (Section& section : Parse(std::string(kHeader) + '\n' + added))
        if (section.workflowPath == workflowPath) return std::move(section.files);
    return {};
}

bool WrittenOutputsFile::Write(const std::string& workflowPath, const std::vector<WrittenOutputs::Remembered>& files) {
    return Update(workflowPath, [&files](const std::vector<WrittenOutputs::Remembered>& found) {
        std::vector<WrittenOutputs::Remembered> merged = files;
        std::set<std::pair<std::uint64_t, std::uint64_t>> known;
        for (const auto& file : files) known.insert({file.device, file.inode});
        for (const auto& file : found)
            if (known.insert({file.device, file.inode}).second) merged.push_back(file);
        return merged;
    });
}

}  // namespace quillark
