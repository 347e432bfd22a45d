// A file-system item addressed by the ":"-separated absolute path the program keeps.
// The root of the file system is the disk named "Computer": "/home/ana/In/a.pdf" is
// "Computer:home:ana:In:a.pdf"; a folder's path ends in ":". A ":" inside a POSIX name shows as
// "/" in the ":" form and back, so the mapping is lossless.
// Renaming and moving never replace an existing file: they fail instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Ref.h"
#include "Text.h"

namespace fw {

class BinaryStream;
class TextInputStream;
class TextOutputStream;

class FolderItem {
public:
    explicit FolderItem(std::string posixPath);

    static Ref<FolderItem> FromPosixPath(std::string_view posixPath);
    // The item for a ":" path, or nil when none can be made (for example "").
    static Ref<FolderItem> FromAbsolutePath(std::string_view colonPath);
    static String PosixToColonPath(std::string_view posixPath, bool isFolder);
    static String ColonToPosixPath(std::string_view colonPath);

    String AbsolutePath() const;        // ":" form; a folder's ends in ":"
    const std::string& PosixPath() const { return posixPath_; }
    String Name() const;
    // Renames in place; fails (false) when the new name is taken or not a plain name.
    bool SetName(std::string_view newName);
    Ref<FolderItem> Parent() const;
    // The item of that name inside this folder (it need not exist); nil for "", "." and "..".
    Ref<FolderItem> Child(std::string_view name) const;

    bool Exists() const;
    bool Directory() const;             // a folder (links to folders count as folders)
    bool IsPlainFile() const;           // a regular file, not through a link to a folder
    bool IsSymbolicLink() const;
    std::int64_t Length() const;        // bytes; 0 when missing
    String MacType() const;             // from the registered file type matching the extension
    String MacCreator() const;

    int Count() const;                  // children of a folder
    Ref<FolderItem> Item(int index) const;  // 1-based, sorted by name

    bool CreateAsFolder();
    bool Delete();
    // Moves (and renames) to `destination`, the full target item; never replaces an existing
    // file; across file systems it copies, then deletes.
    bool MoveFileTo(const Ref<FolderItem>& destination);
    bool CopyFileTo(const Ref<FolderItem>& destination);

    Ref<BinaryStream> OpenAsBinaryFile(bool writable = false) const;
    // A new file of the registered type; it replaces any existing file only when closed without error.
    Ref<BinaryStream> CreateBinaryFile(std::string_view fileTypeName) const;
    Ref<TextInputStream> OpenAsTextFile() const;
    Ref<TextOutputStream> CreateTextFile() const;
    Ref<TextOutputStream> AppendToTextFile() const;

    int LastErrorCode() const { return lastError_; }

private:
    std::string posixPath_;
    mutable int lastError_ = 0;
};

// The item for a ":" path; a bare name is taken in the application's folder.
Ref<FolderItem> GetFolderItem(std::string_view path);

}  // namespace fw
