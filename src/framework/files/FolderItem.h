// A file-system item addressed by the ":"-separated absolute path the program keeps.
// The root of the file system is the disk named "Computer": "/home/ana/In/a.pdf" is
// "Computer:home:ana:In:a.pdf"; a folder's path ends in ":". A ":" inside a POSIX name shows as
// "/" in the ":" form and back, so the mapping is lossless.
// Names (Name, Child, SetName) are in the ":" form too, so a "/" in them stands for a ":".
// Renaming and moving never replace an existing file: they fail instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/files/ExtendedAttribute.h"
#include "framework/text/Text.h"

struct stat;

namespace fw {

class BinaryStream;
class TextInputStream;
class TextOutputStream;

class FolderItem {
    // Only the class itself vouches that a path is already in the form the constructor gives.
    struct Normalized {
        explicit Normalized() = default;
    };

public:
    // Any POSIX path; a relative one is taken from the current folder. "." and ".." are resolved
    // by name, links are not.
    explicit FolderItem(std::string posixPath);
    FolderItem(std::string normalizedPosixPath, Normalized);

    static Ref<FolderItem> FromPosixPath(std::string_view posixPath);  // nil for ""
    // The item for a ":" path, or nil when none can be made: "", another disk than "Computer", an
    // empty name inside the path, or a name "." or "..".
    static Ref<FolderItem> FromAbsolutePath(std::string_view colonPath);
    enum class ItemKind { File, Folder };
    static String PosixToColonPath(std::string_view posixPath, ItemKind kind);  // a folder's ends in ":"
    static String ColonToPosixPath(std::string_view colonPath);  // "" when no item can be made
    static String PosixToColonName(std::string_view posixName);  // a ":" in it shows as "/"

    String AbsolutePath() const;        // ":" form; a folder's ends in ":"
    const std::string& PosixPath() const { return posixPath_; }
    String Name() const;
    // The name as the system writes it (a ":" in it is a ":"), for what people read.
    String PosixName() const;
    // Renames in place, and the item follows; fails (false) when the new name is taken (never
    // replacing it) or names no single child ("", ".", "..", or one with a ":").
    bool SetName(std::string_view newName);
    Ref<FolderItem> Parent() const;
    // The item of that name inside this folder (it need not exist); nil for "", ".", ".." and
    // names with a ":", which cannot name a single child.
    Ref<FolderItem> Child(std::string_view name) const;

    bool Exists() const;
    bool Directory() const;             // a folder (links to folders count as folders)
    bool IsPlainFile() const;           // a regular file (a link to one counts); never a folder
    bool IsSymbolicLink() const;
    std::int64_t Length() const;        // bytes; 0 when missing or not a file
    // What the item is, from one look at the file system that follows links as Directory and
    // IsPlainFile do: for a walk that asks both about every item.
    enum class EntryKind { Missing, PlainFile, Folder, Other };
    EntryKind Kind() const;
    // Whether both items name one existing file, by any path or link, as the file system
    // identifies files. This item is looked at first, and the other only when this one exists:
    // call it on the item more likely to be missing.
    bool SameFileAs(const FolderItem& other) const;
    // Which file the item names (device and inode, following links) and the state it is in: the
    // same file and state are the same content, unless the inode was freed and given to a new
    // file written within the same tick of the file system's clock, with the same length.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t length = 0;
        std::int64_t writtenNanoseconds = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
        // The identity a stat or fstat result gives.
        static FileIdentity Of(const struct ::stat& info);
    };
    // Nothing when the item is missing.
    std::optional<FileIdentity> Identity() const;
    // SetName, MoveFileTo and Delete for the file `expected` describes only: when the item's path
    // names another file by now, or the same file changed, that file is left where and as it
    // is, and the call fails with LastErrorCode() kAnotherFile (ENOENT when nothing is there).
    static constexpr int kAnotherFile = -1;
    bool SetNameIfSame(std::string_view newName, const FileIdentity& expected);
    // A new file's identity, and a way to set its extended attributes, before it takes its name.
    using SetAttribute = std::function<ExtendedAttribute::Outcome(std::string_view name, std::string_view value)>;
    using BeforeInPlace = std::function<void(const FileIdentity&, const SetAttribute&)>;
    // Across file systems `copyFirst` is told of the whole copy before it takes its name, so that
    // what is noted of it holds should the move end there.
    bool MoveFileToIfSame(const Ref<FolderItem>& destination, const FileIdentity& expected,
                          const BeforeInPlace& copyFirst = {});
    bool DeleteIfSame(const FileIdentity& expected);
    // After one of those three: where another file than the expected one was left when its
    // name was taken by a third before it could go back (a private name, or the target);
    // empty when none was. Whoever made the call puts it back and says where.
    const std::string& DisplacedPath() const { return displaced_; }
    // The codes set on the file (by CreateBinaryFile or the setters) or, failing that, those of the
    // registered file type matching the name's extension; "" when neither.
    String MacType() const;
    String MacCreator() const;
    // False where the file system keeps no codes; the extension's codes then still apply.
    bool SetMacType(std::string_view code);
    bool SetMacCreator(std::string_view code);

    // Count reads the folder anew; Item(i) then picks from what that Count saw, so that a walk
    // over 1..Count sees each child once while it renames or adds files in the folder.
    int Count() const;                  // children of a folder
    Ref<FolderItem> Item(int index) const;  // 1-based, sorted by name (byte order)

    bool CreateAsFolder();
    bool Delete();                      // a file, a link, or an empty folder
    // Moves (and renames) to `destination`, the full target item; never replaces an existing
    // file; across file systems it copies, then deletes.
    bool MoveFileTo(const Ref<FolderItem>& destination);
    bool CopyFileTo(const Ref<FolderItem>& destination);  // a plain file; never replaces either

    // Plain files only; writable opens the file for reading and writing in place.
    Ref<BinaryStream> OpenAsBinaryFile(bool writable = false) const;
    // A new file of the registered type; it replaces any existing file only when closed without
    // error (or released without Close, unless an exception is unwinding the stack).
    Ref<BinaryStream> CreateBinaryFile(std::string_view fileTypeName) const;
    Ref<TextInputStream> OpenAsTextFile() const;
    Ref<TextOutputStream> CreateTextFile() const;       // replaces the file as CreateBinaryFile does
    Ref<TextOutputStream> AppendToTextFile() const;     // creates a missing file

    // The system's error number of the last operation that failed on this item; 0 after a success.
    int LastErrorCode() const { return lastError_; }

private:
    bool Succeeded() const;             // records success for LastErrorCode
    bool Failed(int error) const;       // records the error; always false

    std::string posixPath_;
    mutable int lastError_ = 0;
    std::string displaced_;
    mutable std::shared_ptr<const std::vector<std::string>> listing_;  // what the last Count saw
};

// The item for a ":" path; a bare name is taken in the application's folder.
Ref<FolderItem> GetFolderItem(std::string_view path);

}  // namespace fw
