// The state file of the files each workflow's windows wrote, as text lines:
//   file    := header LF section* end append* cut
//   header  := "quillark written files 2 " serial   (16 hex digits, new at each whole write)
//   section := "workflow " path LF entry*   (a workflow named again adds to its first section:
//                                            the entries a program added at the end since)
//   append  := section end                  (added at the end under the lock)
//   end     := "end" LF                      (what comes before it is whole)
//   cut     := the start of an append still being written, or left by a killed writer: passed
//              over by readers, no damage; the next writer keeps its whole lines and ends them
//   entry   := kind " " device " " inode " " length " " nanoseconds " " path LF
//   kind    := "o" (an output) | "i" (an input renamed or moved)
//   device, inode := decimal, 0 to 2^64-1; length, nanoseconds := decimal, optionally "-"
//   path    := an absolute POSIX path; "%", the bytes below 32 and 127 written "%XX" (hex)
// The first format ("quillark written files 1", sections without "end" lines) lies in a file of
// its own name, which programs that know only it still write and keep aside when it holds another
// format: it is read, whole at each change, until this format's file exists, and never written.
// Another header is another format, read as nothing. A line that does not parse, an entry outside a section and whatever
// passes the bounds are passed over; all but the workflows past the bound are damage.
#include "jobs/WrittenOutputsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <map>
#include <random>
#include <set>

#include "framework/files/BinaryStream.h"
#include "framework/files/FileLock.h"
#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "shared/AppServices.h"

namespace quillark {

namespace {

constexpr std::string_view kFirstHeader = "quillark written files 1";
constexpr std::string_view kHeaderStart = "quillark written files 2 ";
constexpr std::size_t kSerialDigits = 16;
constexpr std::size_t kHeaderBytes = kHeaderStart.size() + kSerialDigits + 1;  // with its line end
constexpr std::string_view kSectionStart = "workflow ";
constexpr std::string_view kEndLine = "end\n";
// An append is written a piece at a time; a reader may see any part of it anyway.
constexpr std::size_t kAppendPiece = 64 << 10;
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

// The state file to read in that folder: this format's, else, until there is one, the file of the
// first format (a program that knows only that format may still run beside this one).
fw::Ref<fw::FolderItem> FileToRead(const fw::Ref<fw::FolderItem>& folder) {
    if (!folder) return nullptr;
    const fw::Ref<fw::FolderItem> file = folder->Child(WrittenOutputsFile::kFileName);
    return file && file->Exists() ? file : folder->Child(WrittenOutputsFile::kFirstFormatFileName);
}

// Only this format's file is this program's to keep aside: the other is its programs' to judge.
bool IsThisFormatsFile(const fw::FolderItem& file) { return file.Name() == WrittenOutputsFile::kFileName; }

// The serial a header line of this format names; nothing for another line.
std::optional<std::string> SerialOf(std::string_view line) {
    if (line.substr(0, kHeaderStart.size()) != kHeaderStart) return std::nullopt;
    const std::string_view serial = line.substr(kHeaderStart.size());
    if (serial.size() != kSerialDigits) return std::nullopt;
    for (const char c : serial)
        if (HexValue(c) < 0) return std::nullopt;
    return std::string(serial);
}

// The length of the text as far as its last "end" line: what of it is whole. `text` begins a line.
std::size_t WholeLength(std::string_view text) {
    if (const auto last = text.rfind(std::string("\n") + std::string(kEndLine)); last != std::string_view::npos)
        return last + 1 + kEndLine.size();
    return text.substr(0, kEndLine.size()) == kEndLine ? kEndLine.size() : 0;
}

struct ParsedText {
    std::vector<WrittenOutputsFile::Section> sections;
    std::string serial;         // "" for the first format
    std::size_t wholeBytes = 0;  // the text as far as its last whole append
    bool damaged = false;
};

// What to make of an append left cut: a reader passes it over, as its writer may be at work;
// under the lock it is a killed writer's, whose whole lines are taken.
enum class CutAppend { PassOver, TakeWholeLines };

ParsedText ParseText(std::string_view text, CutAppend cutAppend = CutAppend::PassOver);

ParsedText ReadSections(const fw::Ref<fw::FolderItem>& file, CutAppend cutAppend = CutAppend::PassOver) {
    if (!file || !file->IsPlainFile()) return {};
    const fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) return {};
    // A file past the bound is read one byte past it, which is damage.
    const fw::String text = stream->Read(static_cast<std::int64_t>(WrittenOutputsFile::kMaxFileBytes) + 1);
    stream->Close();
    return ParseText(text, cutAppend);
}

WrittenOutputsFile::Step& StepHook() {
    static WrittenOutputsFile::Step hook;
    return hook;
}

void ReachStep(std::string_view step) {
    if (StepHook()) StepHook()(step);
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

namespace {

ParsedText ParseText(std::string_view text, CutAppend cutAppend) {
    ParsedText parsed;
    std::vector<WrittenOutputsFile::Section>& sections = parsed.sections;
    bool& damage = parsed.damaged;
    if (text.size() > WrittenOutputsFile::kMaxFileBytes) {
        text = text.substr(0, WrittenOutputsFile::kMaxFileBytes);
        damage = true;
    }
    if (text.empty()) return parsed;
    const auto headerEnd = text.find('\n');
    const std::string_view header = text.substr(0, headerEnd);
    if (headerEnd == std::string_view::npos) {
        damage = true;
        return parsed;
    }
    if (auto serial = SerialOf(header)) {
        parsed.serial = std::move(*serial);
        const std::size_t whole = WholeLength(text.substr(headerEnd + 1));
        if (whole == 0) damage = true;  // every writer ends what it writes
        parsed.wholeBytes = headerEnd + 1 + whole;
        const std::string_view cut = text.substr(parsed.wholeBytes);
        if (whole > 0 && cutAppend == CutAppend::TakeWholeLines && cut.substr(0, kSectionStart.size()) == kSectionStart)
            parsed.wholeBytes += cut.rfind('\n') + 1;
    } else if (header == kFirstHeader) {
        parsed.wholeBytes = text.size();
    } else {
        damage = true;
        return parsed;
    }
    std::string_view body = text.substr(headerEnd + 1, parsed.wholeBytes - (headerEnd + 1));
    const bool ends = !parsed.serial.empty();
    std::map<std::string, std::size_t> named;  // the index of each workflow's section
    bool inSection = false;  // entries of a section past the bound are passed over, no damage
    WrittenOutputsFile::Section* current = nullptr;
    while (!body.empty()) {
        const auto end = body.find('\n');
        if (end == std::string_view::npos) {
            damage = true;  // a line cut short
            break;
        }
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        if (ends && line == kEndLine.substr(0, kEndLine.size() - 1)) {
            current = nullptr;
            inSection = false;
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
            constexpr std::size_t kMax = WrittenOutputsFile::kMaxWorkflows;
            named.emplace(*path, sections.size() < kMax ? sections.size() : kMax);
            if (sections.size() >= kMax) continue;
            sections.push_back(WrittenOutputsFile::Section{std::move(*path), {}});
            current = &sections.back();
        } else if (auto file = ParseEntry(line); file && inSection) {
            if (current) current->files.push_back(std::move(*file));
        } else {
            damage = true;
        }
    }
    return parsed;
}

}  // namespace

std::vector<WrittenOutputsFile::Section> WrittenOutputsFile::Parse(std::string_view text, bool* damaged) {
    ParsedText parsed = ParseText(text);
    if (damaged) *damaged = parsed.damaged;
    return std::move(parsed.sections);
}

std::string WrittenOutputsFile::NewSerial() {
    std::random_device device;
    const std::uint64_t serial = (std::uint64_t{device()} << 32) ^ device() ^
                                 static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kSerialDigits, '0');
    for (std::size_t i = 0; i < kSerialDigits; ++i) text[kSerialDigits - 1 - i] = kHex[(serial >> (4 * i)) & 15];
    return text;
}

std::string WrittenOutputsFile::Format(const std::vector<Section>& sections, std::string_view serial) {
    std::string text(kHeaderStart);
    text += serial;
    text += '\n';
    // Room is left for the end line.
    const std::size_t bound = kMaxFileBytes - kEndLine.size();
    std::set<std::string> named;
    std::size_t written = 0;
    for (const Section& section : sections) {
        if (written >= kMaxWorkflows) break;
        if (!UnescapePath(EscapePath(section.workflowPath)) || !named.insert(section.workflowPath).second) continue;
        const std::string start = std::string(kSectionStart) + EscapePath(section.workflowPath) + '\n';
        if (text.size() + start.size() > bound) break;
        text += start;
        ++written;
        bool full = false;
        for (const auto& file : section.files) {
            if (!UnescapePath(EscapePath(file.posixPath))) continue;
            const std::string line = EntryLine(file);
            full = text.size() + line.size() > bound;
            if (full) break;
            text += line;
        }
        if (full) break;
    }
    text += kEndLine;
    return text;
}

std::optional<WrittenOutputsFile::Stamp> WrittenOutputsFile::CurrentStamp() {
    const fw::Ref<fw::FolderItem> file = FileToRead(StateFolder(/*create*/ false));
    return file ? StampOf(*file) : std::nullopt;
}

std::vector<WrittenOutputs::Remembered> WrittenOutputsFile::Read(const std::string& workflowPath,
                                                                 std::optional<Stamp>* stamp, Place* place) {
    const fw::Ref<fw::FolderItem> file = FileToRead(StateFolder(/*create*/ false));
    const std::optional<Stamp> before = file ? StampOf(*file) : std::nullopt;
    if (stamp) *stamp = before;
    ParsedText parsed = ReadSections(file);
    if (place) *place = Place{parsed.serial, static_cast<std::int64_t>(parsed.wholeBytes)};
    if (parsed.damaged && IsThisFormatsFile(*file)) {
        // Set aside only as it was read: one another instance wrote meanwhile is its to judge.
        const fw::Ref<fw::FolderItem> lockFile = file->Parent() ? file->Parent()->Child(kLockFileName) : nullptr;
        const auto lock = lockFile ? fw::FileLock::Acquire(lockFile->PosixPath(), kDamagePatience) : nullptr;
        if (lock && StampOf(*file) == before) SetAside(*file);
    }
    for (Section& section : parsed.sections)
        if (section.workflowPath == workflowPath) return std::move(section.files);
    return {};
}

bool WrittenOutputsFile::Update(const std::string& workflowPath, const Merge& merge, std::optional<Stamp>* written,
                                std::unique_ptr<fw::FileLock>* held, Place* place) {
    const fw::Ref<fw::FolderItem> folder = StateFolder(/*create*/ true);
    if (!folder) return false;
    const fw::Ref<fw::FolderItem> file = folder->Child(kFileName);
    const fw::Ref<fw::FolderItem> lockFile = folder->Child(kLockFileName);
    if (!file || !lockFile) return false;
    // Held from the read to the rename, so that no other instance's write lands in between.
    auto lock = fw::FileLock::Acquire(lockFile->PosixPath(), kLockPatience);
    if (!lock) return false;
    const fw::Ref<fw::FolderItem> read = FileToRead(folder);
    ParsedText parsed = ReadSections(read, CutAppend::TakeWholeLines);
    if (parsed.damaged && IsThisFormatsFile(*read)) SetAside(*read);
    std::vector<Section> sections;
    sections.push_back(Section{workflowPath, {}});
    for (Section& section : parsed.sections) {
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
    const std::string serial = NewSerial();
    const std::string text = Format(sections, serial);
    stream->Write(text);
    stream->SetBeforeCommit([](const fw::FolderItem::FileIdentity&, const fw::BinaryStream::SetAttribute&) {
        ReachStep("whole file before its rename");
    });
    // The new file takes the old one's place only when every byte reached it.
    if (!stream->Close()) return false;
    if (written) *written = StampOf(*file);
    if (place) *place = Place{serial, static_cast<std::int64_t>(text.size())};
    if (held) *held = std::move(lock);
    return true;
}

namespace {

// The state file open for an append, closed with the object.
class AppendTarget {
public:
    explicit AppendTarget(const std::string& path) : descriptor_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~AppendTarget() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    AppendTarget(const AppendTarget&) = delete;
    AppendTarget& operator=(const AppendTarget&) = delete;
    bool Open() const { return descriptor_ >= 0; }
    std::optional<WrittenOutputsFile::Stamp> Stamp() const {
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        return fw::FolderItem::FileIdentity::Of(status);
    }
    // The bytes from `offset` up to `end`, fewer when the file is shorter.
    std::string Bytes(std::int64_t offset, std::int64_t end) const {
        std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, end - offset)), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t read = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                         offset + static_cast<std::int64_t>(done));
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) break;
            done += static_cast<std::size_t>(read);
        }
        bytes.resize(done);
        return bytes;
    }
    // Where the last whole append of a file of that length ends; 0 when none does. Looked for
    // from the end, so that it costs what the cut after it costs, however long the file is.
    std::int64_t WholeEnd(std::int64_t length) const {
        for (std::int64_t window = kAppendPiece;; window *= 4) {
            const std::int64_t start = std::max<std::int64_t>(kHeaderBytes - 1, length - window);
            const std::string tail = Bytes(start, length);
            if (static_cast<std::int64_t>(tail.size()) != length - start) return 0;
            // The window begins at the header's line end, or inside a line: found only after a line end.
            const auto last = tail.rfind(std::string("\n") + std::string(kEndLine));
            if (last != std::string::npos) return start + static_cast<std::int64_t>(last + 1 + kEndLine.size());
            if (start == static_cast<std::int64_t>(kHeaderBytes) - 1) return 0;
        }
    }
    bool Truncate(std::int64_t length) const { return ::ftruncate(descriptor_, length) == 0; }
    bool Write(std::string_view text, std::int64_t offset) const {
        while (!text.empty()) {
            const std::size_t piece = std::min(text.size(), kAppendPiece);
            const ssize_t written = ::pwrite(descriptor_, text.data(), piece, offset);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
            offset += written;
            if (!text.empty()) ReachStep("append piece written");
        }
        return true;
    }
    bool Close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0 || errno == EINTR;
    }

private:
    int descriptor_;
};

}  // namespace

WrittenOutputsFile::Appended WrittenOutputsFile::Append(const std::string& workflowPath,
                                                        const std::vector<WrittenOutputs::Remembered>& files,
                                                        Around& around, std::unique_ptr<fw::FileLock>* held) {
    around = Around{};
    const fw::Ref<fw::FolderItem> folder = StateFolder(/*create*/ false);
    const fw::Ref<fw::FolderItem> file = folder ? folder->Child(kFileName) : nullptr;
    const fw::Ref<fw::FolderItem> lockFile = folder ? folder->Child(kLockFileName) : nullptr;
    if (!file || !lockFile) return Appended::NoFile;
    if (!UnescapePath(EscapePath(workflowPath))) return Appended::Failed;
    auto lock = fw::FileLock::Acquire(lockFile->PosixPath(), kLockPatience);
    if (!lock) return Appended::Failed;
    AppendTarget target(file->PosixPath());
    if (!target.Open()) return errno == ENOENT ? Appended::NoFile : Appended::Failed;
    around.before = target.Stamp();
    if (!around.before) return Appended::NoFile;
    const std::int64_t length = around.before->length;
    // Added only to a file of this format; one of the first is written whole in it.
    const std::string header = target.Bytes(0, static_cast<std::int64_t>(kHeaderBytes));
    const auto serial = header.size() == kHeaderBytes && header.back() == '\n'
                            ? SerialOf(std::string_view(header).substr(0, kHeaderBytes - 1))
                            : std::nullopt;
    const std::int64_t wholeEnd = serial ? target.WholeEnd(length) : 0;
    if (wholeEnd == 0) return Appended::NoFile;

    // What follows the last whole append is one a killed writer left cut (no writer is at work
    // under the lock): its whole lines are kept and ended, the rest of its last line goes.
    std::string text;
    std::int64_t from = wholeEnd;
    if (wholeEnd < length) {
        std::string cut = target.Bytes(wholeEnd, length);
        const auto lastLineEnd = cut.rfind('\n');
        cut.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
        if (cut.substr(0, kSectionStart.size()) == kSectionStart) {
            from += static_cast<std::int64_t>(cut.size());
            text += kEndLine;
        }
        if (!target.Truncate(from)) return Appended::Failed;
        ReachStep("cut append trimmed");
    }
    text += std::string(kSectionStart) + EscapePath(workflowPath) + '\n';
    for (const auto& each : files)
        if (UnescapePath(EscapePath(each.posixPath))) text += EntryLine(each);
    text += kEndLine;
    if (!target.Write(text, from)) return Appended::Failed;
    around.after = target.Stamp();
    if (!target.Close()) return Appended::Failed;
    around.from = Place{*serial, from};
    around.to = Place{*serial, from + static_cast<std::int64_t>(text.size())};
    if (held) *held = std::move(lock);
    return Appended::Added;
}

std::optional<std::vector<WrittenOutputs::Remembered>> WrittenOutputsFile::ReadAddedSince(
    const std::string& workflowPath, Place& place) {
    if (place.serial.empty()) return std::nullopt;
    const fw::Ref<fw::FolderItem> file = StateFile(/*create*/ false);
    if (!file || !file->IsPlainFile()) return std::nullopt;
    const fw::Ref<fw::BinaryStream> stream = file->OpenAsBinaryFile(false);
    if (!stream) return std::nullopt;
    // The header and the additions from one open file, so that both are of the same one.
    const std::string header = stream->Read(static_cast<std::int64_t>(kHeaderBytes));
    const auto serial = header.size() == kHeaderBytes && header.back() == '\n'
                            ? SerialOf(std::string_view(header).substr(0, kHeaderBytes - 1))
                            : std::nullopt;
    if (serial != place.serial || place.end < static_cast<std::int64_t>(kHeaderBytes)) {
        stream->Close();
        return std::nullopt;
    }
    stream->SetPosition(place.end);
    std::string added = stream->Read(static_cast<std::int64_t>(kMaxFileBytes));
    stream->Close();
    // An append still being written is read once it is whole.
    added.resize(WholeLength(added));
    place.end += static_cast<std::int64_t>(added.size());
    for (Section& section : Parse(header + added))
        if (section.workflowPath == workflowPath) return std::move(section.files);
    return std::vector<WrittenOutputs::Remembered>{};
}

void WrittenOutputsFile::SetStepHookForTests(Step hook) { StepHook() = std::move(hook); }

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
