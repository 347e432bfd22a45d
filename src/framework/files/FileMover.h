// Moving, renaming and copying files without ever replacing what is already at the destination.
// Each returns 0 on success or the system's error number.
#pragma once

#include <string>

#include "framework/files/FolderItem.h"

namespace fw {

class FileMover {
public:
    // Returned when the path holds another file than the one asked about (or the same file
    // changed since): that file was left where and as it was.
    static constexpr int kAnotherFile = FolderItem::kAnotherFile;

    // Within one file system; EEXIST when the destination is taken (a link, even a dangling one).
    static int RenameWithoutReplacing(const std::string& from, const std::string& to);
    // A plain file's bytes, permissions, times and Mac codes, synced. The copy is made under a
    // private name beside `to` (PrivateName) and renamed to it only when whole: a failed or killed
    // copy never lies under `to`. EAGAIN when the file was written to while it was copied.
    static int CopyWithoutReplacing(const std::string& from, const std::string& to);
    // A rename, or across file systems such a copy followed by deleting the source.
    static int MoveWithoutReplacing(const std::string& from, const std::string& to);

    // The same, and deleting, but only the file `expected` describes: one that another file took
    // the place of since (a rename over it, or a rewrite), even between the look and the act, is
    // not touched, and kAnotherFile is returned. ENOENT when nothing is at `from` any more.
    // Across file systems the source keeps its name until its copy is in place under `to`, then
    // goes as DeleteIfSame deletes. Should another file be taken for a moment and its name be
    // given to a third file before it can go back, it is left where it is (a private name, or
    // `to`), and `displaced` receives that path: nothing is ever replaced. `copyFirst` is told of
    // the copy once it is whole, before it takes its name.
    static int MoveIfSame(const std::string& from, const std::string& to, const FolderItem::FileIdentity& expected,
                          std::string* displaced = nullptr, const FolderItem::BeforeInPlace& copyFirst = {});
    static int DeleteIfSame(const std::string& path, const FolderItem::FileIdentity& expected,
                            std::string* displaced = nullptr);

    // The moments between the steps of a move across file systems and of a delete, where a
    // test ends the process to see what each leaves behind.
    enum class Step {
        CopyCreated,  // the private copy exists, empty
        CopySynced,   // the private copy is whole and on the disk
        CopyInPlace,  // the copy has its name; the source is still there
        AsideFolderMade,  // a name too long for a private name: the private folder to hold it is made
        SetAside,     // the file to delete lies under its private name (or in that folder, under its own)
        AsideDeleted,     // the file in the private folder is deleted; the folder is still there
    };
    static void SetStepHookForTests(void (*hook)(Step));
};

}  // namespace fw
