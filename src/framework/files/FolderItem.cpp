/*
 * Maps between the program's ":" paths and normalized absolute POSIX paths, and performs queries
 * and changes on the file system for the one item held as such a path. posixPath_ is kept
 * absolute, with no empty, "." or ".." names and no trailing "/" except at the root, so Name,
 * Parent and Child can work by slicing at the last "/". Failures record errno or kAnotherFile in
 * lastError_ through Failed, and successes clear it through Succeeded. Renames, moves, copies and
 * conditional deletes go through FileMover, and new files are written through ReplacementFile.
 * Count stores a sorted snapshot of names that Item then reads.
 */
#include "framework/files/FolderItem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/BinaryStream.h"
#include "framework/files/BinaryStreamImpl.h"
#include "framework/files/FileMover.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/MacFileAttributes.h"
#include "framework/files/ReplacementFile.h"
#include "framework/files/SpecialFolder.h"
#include "framework/files/TextInputStream.h"
#include "framework/files/TextOutputStream.h"

namespace fw {

namespace {

// The root "/" is called this in the ":" form: it is both the first element of every ":" path and
// the root item's Name.
constexpr std::string_view kDiskName = "Computer";

// Like all text of the program, the disk name compares without regard to ASCII case.
bool IsDiskName(std::string_view name) {
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; };
    // The two-range std::equal also requires equal lengths, so "Comp" and "Computers" are not the
    // disk.
    return std::equal(name.begin(), name.end(), kDiskName.begin(), kDiskName.end(),
                      [&](char x, char y) { return fold(x) == fold(y); });
}

// A ":" in a POSIX name shows as "/" in the ":" form, and back: the two separators trade places.
std::string SwapSeparators(std::string_view name) {
    // POSIX "a:b/c" becomes "a/b:c", and swapping again gives back "a:b/c", so one function serves
    // both directions.
    std::string swapped(name);
    for (char& c : swapped) {
        if (c == ':') c = '/';
        else if (c == '/') c = ':';
    }
    return swapped;
}

// The POSIX name for a name in the ":" form, or "" when it cannot name a child.
std::string PosixNameFor(std::string_view name) {
    // A ":" would read as two names in the ":" form, and a NUL would cut the C-string path short.
    // The two-character string_view is needed because a plain literal would end at its NUL.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
        return std::string();
    // Any "/" in the name becomes ":", which is an ordinary byte in a POSIX name.
    return SwapSeparators(name);
}

std::string CurrentFolder() {
    // getcwd writes a NUL-terminated path into the PATH_MAX buffer, which is then trimmed at that
    // NUL. If getcwd fails, relative paths are taken from "/".
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return "/";
    folder.resize(folder.find('\0'));
    return folder;
}

// Whether the path is already in the form below: most are (a child of an item, a path the
// program made), and they need no copying apart.
bool IsNormalizedPosixPath(std::string_view path) {
    // Relative paths always take the full normalization below.
    if (path.empty() || path.front() != '/') return false;
    if (path.size() == 1) return true;
    std::size_t start = 1;
    // Using start <= size lets a trailing "/" produce one last empty name, which is rejected.
    // "/a/" splits into "a" and "" and fails; "/a/b" passes.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view name = path.substr(start, slash - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = slash + 1;
    }
    return true;
}

// An absolute path with no empty, "." or ".." names and no trailing "/" (except the root).
std::string NormalizedPosixPath(std::string_view path) {
    if (IsNormalizedPosixPath(path)) return std::string(path);
    std::string full;
    // A relative path is resolved against the current folder by text. Names in the views below
    // point into `full`, which outlives them.
    if (path.empty() || path.front() != '/') full = CurrentFolder() + "/";
    full.append(path);
    std::vector<std::string_view> names;
    std::string_view rest(full);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        // ".." drops the previous name; at the root there is none to drop, so "/../a" becomes
        // "/a". With current folder "/home", "a/./b/../c" gives the names home, a, b, then pops b,
        // adds c, and yields "/home/a/c".
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    std::string normalized;
    for (const auto name : names) {
        normalized += '/';
        normalized += name;
    }
    // When no names are left, as for "/.." or "//", the result is the root.
    return normalized.empty() ? "/" : normalized;
}

std::string JoinPosix(const std::string& folder, std::string_view name) {
    std::string path = folder;
    // The root already ends in "/", so its child is "/x" rather than "//x".
    if (path.back() != '/') path += '/';
    path.append(name);
    return path;
}

std::string LastPosixName(const std::string& path) {
    // A normalized path always contains a "/", so +1 starts just past the last one: "/a/b.pdf"
    // gives "b.pdf". For the root this gives "", so callers handle "/" first.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// ---- The ":" path form ----

FolderItem::FolderItem(std::string posixPath)
    : posixPath_(IsNormalizedPosixPath(posixPath) ? std::move(posixPath) : NormalizedPosixPath(posixPath)) {}

// Takes the path unchecked. Every caller builds it from a normalized path and a single name
// already vetted by PosixNameFor or read from the folder.
FolderItem::FolderItem(std::string normalizedPosixPath, Normalized) : posixPath_(std::move(normalizedPosixPath)) {}

Ref<FolderItem> FolderItem::FromPosixPath(std::string_view posixPath) {
    // A NUL inside would end the C-string path early and name a different item, so such paths
    // yield nil.
    if (posixPath.empty() || posixPath.find('\0') != std::string_view::npos) return nullptr;
    return MakeRef<FolderItem>(std::string(posixPath));
}

Ref<FolderItem> FolderItem::FromAbsolutePath(std::string_view colonPath) {
    const std::string posixPath = ColonToPosixPath(colonPath);
    // An empty result from ColonToPosixPath means the ":" path could not name an item.
    if (posixPath.empty()) return nullptr;
    return MakeRef<FolderItem>(posixPath);
}

String FolderItem::PosixToColonName(std::string_view posixName) { return SwapSeparators(posixName); }

String FolderItem::PosixToColonPath(std::string_view posixPath, ItemKind kind) {
    // "/home/ana/In" as a folder gives "Computer" + ":home:ana:In" + ":" =
    // "Computer:home:ana:In:". "/" gives "Computer:" whichever kind is passed.
    const std::string normalized = NormalizedPosixPath(posixPath);
    String colonPath(kDiskName);
    if (normalized != "/") colonPath += SwapSeparators(normalized);
    if (kind == ItemKind::Folder || normalized == "/") colonPath += ':';
    return colonPath;
}

String FolderItem::ColonToPosixPath(std::string_view colonPath) {
    // The text before the first ":" must be the disk name. With no ":" at all, the whole text is
    // the disk name and means the root, so "computer" gives "/".
    const auto firstColon = colonPath.find(':');
    if (!IsDiskName(colonPath.substr(0, firstColon))) return String();
    if (firstColon == std::string_view::npos) return "/";
    std::string_view rest = colonPath.substr(firstColon + 1);
    // A folder's path ends in ":"; that last separator names nothing.
    if (!rest.empty() && rest.back() == ':') rest.remove_suffix(1);
    std::string posixPath;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // Each name is checked and swapped: "Computer:home:a/b.pdf" gives "/home/a:b.pdf", while
        // "Computer:home:..:x" gives "".
        const std::string posixName = PosixNameFor(rest.substr(0, colon));
        if (posixName.empty()) return String();
        posixPath += '/';
        posixPath += posixName;
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
        // A folder's final ":" was already removed, so a ":" still at the end means a doubled
        // separator.
        if (rest.empty()) return String();  // "::" at the end: an empty name
    }
    return posixPath.empty() ? "/" : posixPath;
}

// The trailing ":" depends on what the file system holds now. A missing item, or a link that does
// not lead to a folder, gets the file form.
String FolderItem::AbsolutePath() const { return PosixToColonPath(posixPath_, Directory() ? ItemKind::Folder : ItemKind::File); }

String FolderItem::Name() const {
    // The root's name is the disk name, matching the first element of every ":" path.
    if (posixPath_ == "/") return String(kDiskName);
    return SwapSeparators(LastPosixName(posixPath_));
}

String FolderItem::PosixName() const {
    if (posixPath_ == "/") return String("/");
    return LastPosixName(posixPath_);
}

Ref<FolderItem> FolderItem::Parent() const {
    if (posixPath_ == "/") return nullptr;
    const auto slash = posixPath_.rfind('/');
    // For "/a" the last "/" is at index 0, so the parent is the root rather than "".
    return MakeRef<FolderItem>(slash == 0 ? std::string("/") : posixPath_.substr(0, slash));
}

Ref<FolderItem> FolderItem::Child(std::string_view name) const {
    const std::string posixName = PosixNameFor(name);
    if (posixName.empty()) return nullptr;
    // A single name (no "/", ".", "..") under a normalized path is normalized already.
    return MakeRef<FolderItem>(JoinPosix(posixPath_, posixName), Normalized());
}

// ---- What the item is ----

bool FolderItem::Succeeded() const {
    // lastError_ is mutable so that const operations such as Count and the stream openers can
    // record their outcome.
    lastError_ = 0;
    return true;
}

bool FolderItem::Failed(int error) const {
    lastError_ = error;
    return false;
}

bool FolderItem::Exists() const {
    struct stat info {};
    // lstat does not follow links, so a dangling link exists here even though Directory,
    // IsPlainFile and Kind report nothing for it.
    return ::lstat(posixPath_.c_str(), &info) == 0;
}

bool FolderItem::Directory() const {
    struct stat info {};
    return ::stat(posixPath_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderItem::IsPlainFile() const {
    struct stat info {};
    return ::stat(posixPath_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderItem::IsSymbolicLink() const {
    struct stat info {};
    return ::lstat(posixPath_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

FolderItem::EntryKind FolderItem::Kind() const {
    struct stat info {};
    if (::stat(posixPath_.c_str(), &info) != 0) return EntryKind::Missing;
    if (S_ISREG(info.st_mode)) return EntryKind::PlainFile;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

std::int64_t FolderItem::Length() const {
    struct stat info {};
    if (::stat(posixPath_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

bool FolderItem::SameFileAs(const FolderItem& other) const {
    struct stat mine {};
    struct stat theirs {};
    if (::stat(posixPath_.c_str(), &mine) != 0) return false;
    if (::stat(other.posixPath_.c_str(), &theirs) != 0) return false;
    // Device and inode together identify a file; two different paths, hard links or links to the
    // same file compare equal.
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

FolderItem::FileIdentity FolderItem::FileIdentity::Of(const struct ::stat& info) {
    // The modification time becomes a single nanosecond count: 2 s plus 5 ns gives 2'000'000'005.
    // Length and time change when the same inode is rewritten.
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<FolderItem::FileIdentity> FolderItem::Identity() const {
    struct stat info {};
    if (::stat(posixPath_.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity::Of(info);
}

String FolderItem::MacType() const {
    // A code stored on the file takes precedence. Only when there is none is the registry asked,
    // using the ":" form of the name for its extension.
    if (auto code = MacFileAttributes::Type(posixPath_)) return *code;
    if (auto type = FileTypeRegistry::FindForFileName(Name())) return type->MacType();
    return String();
}

String FolderItem::MacCreator() const {
    if (auto code = MacFileAttributes::Creator(posixPath_)) return *code;
    if (auto type = FileTypeRegistry::FindForFileName(Name())) return type->MacCreator();
    return String();
}

bool FolderItem::SetMacType(std::string_view code) {
    // On failure, the value recorded is whatever errno holds after the setter returns.
    return MacFileAttributes::SetType(posixPath_, code) ? Succeeded() : Failed(errno);
}

bool FolderItem::SetMacCreator(std::string_view code) {
    return MacFileAttributes::SetCreator(posixPath_, code) ? Succeeded() : Failed(errno);
}

// ---- A folder's children ----

int FolderItem::Count() const {
    // A fresh vector replaces listing_ as a whole, so an earlier snapshot is never altered in
    // place.
    auto names = std::make_shared<std::vector<std::string>>();
    if (DIR* folder = ::opendir(posixPath_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names->emplace_back(name);
        }
        ::closedir(folder);
        Succeeded();
    } else {
        // If the folder cannot be opened, the snapshot is empty: Count returns 0, every Item is
        // nil, and LastErrorCode gives the reason.
        Failed(errno);
    }
    // std::string compares as unsigned bytes, so this is byte order whatever the locale.
    std::sort(names->begin(), names->end());
    listing_ = names;
    // The result is clamped so that a huge listing cannot overflow int.
    return static_cast<int>(std::min<std::size_t>(names->size(), INT_MAX));
}

Ref<FolderItem> FolderItem::Item(int index) const {
    // If Item is called before any Count, it reads the folder once. Later calls reuse that
    // snapshot until Count is called again, whatever changes in the folder meanwhile.
    if (!listing_) Count();
    // Indexes are 1-based: index 1 is element 0, and 0 or anything past the end yields nil.
    if (index < 1 || static_cast<std::size_t>(index) > listing_->size()) return nullptr;
    // A name the folder listed is a single name: the joined path needs no normalizing.
    return MakeRef<FolderItem>(JoinPosix(posixPath_, (*listing_)[static_cast<std::size_t>(index) - 1]),
                               Normalized());
}

// ---- Changing the file system ----

bool FolderItem::SetName(std::string_view newName) {
    const std::string posixName = PosixNameFor(newName);
    // An invalid name and the root (which has no parent folder to rename in) both fail with
    // EINVAL.
    if (posixName.empty() || posixPath_ == "/") return Failed(EINVAL);
    const auto slash = posixPath_.rfind('/');
    const std::string target = JoinPosix(slash == 0 ? std::string("/") : posixPath_.substr(0, slash), posixName);
    // Renaming to the current name changes nothing, but still reports ENOENT when nothing is
    // there.
    if (target == posixPath_) return Exists() ? Succeeded() : Failed(ENOENT);
    // On error the item keeps its old path.
    if (const int error = FileMover::RenameWithoutReplacing(posixPath_, target); error != 0)
        return Failed(error);
    posixPath_ = target;
    // The old snapshot belongs to the old path, so it is dropped and the next Item reads the
    // folder again.
    listing_.reset();
    return Succeeded();
}

bool FolderItem::CreateAsFolder() {
    // The 0777 mode is narrowed by the process umask.
    return ::mkdir(posixPath_.c_str(), 0777) == 0 ? Succeeded() : Failed(errno);
}

bool FolderItem::Delete() {
    struct stat info {};
    if (::lstat(posixPath_.c_str(), &info) != 0) return Failed(errno);
    // lstat keeps a link to a folder from counting as a folder, so the link is unlinked. Only a
    // real folder goes to rmdir, which refuses a non-empty one.
    const int result = S_ISDIR(info.st_mode) ? ::rmdir(posixPath_.c_str()) : ::unlink(posixPath_.c_str());
    return result == 0 ? Succeeded() : Failed(errno);
}

bool FolderItem::MoveFileTo(const Ref<FolderItem>& destination) {
    if (!destination) return Failed(EINVAL);
    // Moving onto its own path is a no-op that only checks the item exists.
    if (destination->posixPath_ == posixPath_) return Exists() ? Succeeded() : Failed(ENOENT);
    // Unlike SetName, the item keeps its own path; after success the moved file is found through
    // `destination`.
    const int error = FileMover::MoveWithoutReplacing(posixPath_, destination->posixPath_);
    return error == 0 ? Succeeded() : Failed(error);
}

bool FolderItem::SetNameIfSame(std::string_view newName, const FileIdentity& expected) {
    // Cleared first so that a path left from an earlier call never outlives a call that displaced
    // nothing.
    displaced_.clear();
    const std::string posixName = PosixNameFor(newName);
    if (posixName.empty() || posixPath_ == "/") return Failed(EINVAL);
    const auto slash = posixPath_.rfind('/');
    const std::string target = JoinPosix(slash == 0 ? std::string("/") : posixPath_.substr(0, slash), posixName);
    if (target == posixPath_) {
        const auto now = Identity();
        // The same name needs no move: the call only compares the current identity with
        // `expected`.
        return !now ? Failed(ENOENT) : *now == expected ? Succeeded() : Failed(kAnotherFile);
    }
    // MoveIfSame writes any displaced path into displaced_. On an error the item keeps its old
    // path.
    if (const int error = FileMover::MoveIfSame(posixPath_, target, expected, &displaced_); error != 0)
        return Failed(error);
    posixPath_ = target;
    listing_.reset();
    return Succeeded();
}

bool FolderItem::MoveFileToIfSame(const Ref<FolderItem>& destination, const FileIdentity& expected,
                                  const BeforeInPlace& copyFirst) {
    displaced_.clear();
    if (!destination) return Failed(EINVAL);
    if (destination->posixPath_ == posixPath_) {
        const auto now = Identity();
        return !now ? Failed(ENOENT) : *now == expected ? Succeeded() : Failed(kAnotherFile);
    }
    // As with MoveFileTo, the item keeps its path, and copyFirst is passed through to MoveIfSame
    // unchanged.
    const int error = FileMover::MoveIfSame(posixPath_, destination->posixPath_, expected, &displaced_, copyFirst);
    return error == 0 ? Succeeded() : Failed(error);
}

bool FolderItem::DeleteIfSame(const FileIdentity& expected) {
    displaced_.clear();
    const int error = FileMover::DeleteIfSame(posixPath_, expected, &displaced_);
    return error == 0 ? Succeeded() : Failed(error);
}

bool FolderItem::CopyFileTo(const Ref<FolderItem>& destination) {
    if (!destination) return Failed(EINVAL);
    const int error = FileMover::CopyWithoutReplacing(posixPath_, destination->posixPath_);
    return error == 0 ? Succeeded() : Failed(error);
}

// ---- Streams ----

namespace {

// Opens a plain file only: O_NONBLOCK keeps a pipe that wears a file's name from blocking the open.
// It stays set: reads and writes of a plain file never wait on it, so clearing it would cost a
// call for nothing. `info` receives what the open file is, so that the stream need not ask again.
int OpenPlainFile(const std::string& path, int flags, int& error, struct stat& info) {
    // O_CLOEXEC keeps the descriptor out of child processes. The 0666 mode only matters with
    // O_CREAT and is narrowed by the umask.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // fstat examines the descriptor actually opened, not the path, so the type check and `info`
    // describe that file even if the name has been reused meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder reports EISDIR; any other non-file, such as a pipe or a device, reports EINVAL.
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Ref<BinaryStream> FolderItem::OpenAsBinaryFile(bool writable) const {
    int error = 0;
    struct stat info {};
    const int fd = OpenPlainFile(posixPath_, writable ? O_RDWR : O_RDONLY, error, info);
    if (fd < 0) {
        Failed(error);
        return nullptr;
    }
    Succeeded();
    using Access = BinaryStream::Impl::Access;
    return MakeRef<BinaryStream>(
        BinaryStream::Impl::OverFile(fd, writable ? Access::ReadWrite : Access::ReadOnly, info.st_size,
                                     FileIdentity::Of(info)));
}

Ref<BinaryStream> FolderItem::CreateBinaryFile(std::string_view fileTypeName) const {
    String macType;
    String macCreator;
    // An unknown type name leaves both codes empty; the return value is not needed for that.
    FileTypeRegistry::FindMacCodes(fileTypeName, macType, macCreator);
    auto file = ReplacementFile::Create(posixPath_, macType, macCreator);
    if (!file) {
        // On failure, the error recorded is errno as left by ReplacementFile::Create.
        Failed(errno);
        return nullptr;
    }
    Succeeded();
    return MakeRef<BinaryStream>(BinaryStream::Impl::OverReplacement(std::move(file)));
}

Ref<TextInputStream> FolderItem::OpenAsTextFile() const {
    auto stream = OpenAsBinaryFile(/*writable*/ false);
    if (!stream) return nullptr;
    return MakeRef<TextInputStream>(stream);
}

Ref<TextOutputStream> FolderItem::CreateTextFile() const {
    // An empty type name gives no Mac codes, unless some type was registered with an empty name.
    auto stream = CreateBinaryFile(/*fileTypeName*/ "");
    if (!stream) return nullptr;
    return MakeRef<TextOutputStream>(stream);
}

Ref<TextOutputStream> FolderItem::AppendToTextFile() const {
    int error = 0;
    struct stat info {};
    // O_CREAT makes a missing file, and O_APPEND sends every write to the end. info.st_size is the
    // length at opening, 0 for a new file.
    const int fd = OpenPlainFile(posixPath_, O_WRONLY | O_APPEND | O_CREAT, error, info);
    if (fd < 0) {
        Failed(error);
        return nullptr;
    }
    Succeeded();
    return MakeRef<TextOutputStream>(MakeRef<BinaryStream>(
        BinaryStream::Impl::OverFile(fd, BinaryStream::Impl::Access::Append, info.st_size)));
}

// ---- Paths the program keeps ----

Ref<FolderItem> GetFolderItem(std::string_view path) {
    if (path.empty()) return nullptr;
    // Any ":" marks a full ":" path starting with the disk name. Otherwise the text is one name in
    // the application's folder: "a.txt" gives Child("a.txt"), and "sub/a.txt" names a single child
    // whose POSIX name is "sub:a.txt".
    if (path.find(':') != std::string_view::npos) return FolderItem::FromAbsolutePath(path);
    auto applicationFolder = SpecialFolder::ApplicationFolder();
    if (!applicationFolder) return nullptr;
    return applicationFolder->Child(path);
}

}  // namespace fw
