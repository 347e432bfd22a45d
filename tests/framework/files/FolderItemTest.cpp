// Files and folders: what an item is, listing a folder, renaming, moving, copying and deleting.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// An empty name gives the scratch folder itself rather than a child of it.
Ref<FolderItem> ItemIn(const quillark::test::ScratchFolder& scratch, std::string_view name = "") {
    return FolderItem::FromPosixPath(name.empty() ? scratch.Path() : scratch.PathOf(name));
}

// Two paths count as one file system only when both stat calls succeed and give the same st_dev. A
// path that cannot be stat'ed therefore counts as elsewhere, which is why callers also check
// access first.
bool SameFileSystem(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

// Links are followed for Directory, IsPlainFile and Length, while IsSymbolicLink reports the link
// itself. A dangling link Exists, since the link can still be renamed or deleted, but its Kind is
// Missing. A FIFO named "pipe.pdf" is Other and not a plain file despite its extension. Folders
// report length 0.
TEST(FolderItemTest, TellsWhatKindOfItemItIs) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("file.pdf", "12345");
    ASSERT_EQ(::mkdir(scratch.PathOf("folder").c_str(), 0777), 0);
    ASSERT_EQ(::symlink("folder", scratch.PathOf("link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("file.pdf", scratch.PathOf("link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", scratch.PathOf("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(scratch.PathOf("pipe.pdf").c_str(), 0600), 0);

    using Kind = FolderItem::EntryKind;
    struct Case {
        const char* name;
        bool exists, directory, plainFile, symbolicLink;
        std::int64_t length;
        Kind kind;  // agrees with Directory and IsPlainFile, from one look
    };
    const Case kCases[] = {
        {"file.pdf", true, false, true, false, 5, Kind::PlainFile},
        {"folder", true, true, false, false, 0, Kind::Folder},
        {"link-to-folder", true, true, false, true, 0, Kind::Folder},
        {"link-to-file", true, false, true, true, 5, Kind::PlainFile},
        {"dangling", true, false, false, true, 0, Kind::Missing},  // there to be renamed or deleted
        {"pipe.pdf", true, false, false, false, 0, Kind::Other},
        {"missing", false, false, false, false, 0, Kind::Missing},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto item = ItemIn(scratch, c.name);
        EXPECT_EQ(item->Exists(), c.exists);
        EXPECT_EQ(item->Directory(), c.directory);
        EXPECT_EQ(item->IsPlainFile(), c.plainFile);
        EXPECT_EQ(item->IsSymbolicLink(), c.symbolicLink);
        EXPECT_EQ(item->Length(), c.length);
        EXPECT_EQ(item->Kind(), c.kind);
    }
}

// SameFileAs compares the files reached, not the paths. Hard links, links in either argument, a
// linked folder in the middle of a path and a ".." step all reach file.pdf. Two paths that reach
// nothing are never the same, even when the paths are equal. A dangling link is not the same as
// its missing target.
TEST(FolderItemTest, SameFileAsKnowsOneFileByAnyPathOrLink) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("file.pdf", "12345");
    scratch.WriteFile("other.pdf", "12345");
    ASSERT_EQ(::mkdir(scratch.PathOf("folder").c_str(), 0777), 0);
    scratch.WriteFile("folder/inner.pdf", "x");
    ASSERT_EQ(::link(scratch.PathOf("file.pdf").c_str(), scratch.PathOf("hard-link.pdf").c_str()), 0);
    ASSERT_EQ(::symlink("file.pdf", scratch.PathOf("link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("folder", scratch.PathOf("link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", scratch.PathOf("dangling").c_str()), 0);

    const struct {
        const char* item;
        const char* other;
        bool same;
    } kCases[] = {
        {"file.pdf", "file.pdf", true},
        {"hard-link.pdf", "file.pdf", true},
        {"link-to-file", "file.pdf", true},
        {"file.pdf", "link-to-file", true},
        {"link-to-folder/inner.pdf", "folder/inner.pdf", true},
        {"folder/../file.pdf", "file.pdf", true},
        {"other.pdf", "file.pdf", false},  // equal contents are not one file
        {"missing.pdf", "file.pdf", false},
        {"file.pdf", "missing.pdf", false},
        {"missing.pdf", "missing.pdf", false},
        {"dangling", "nowhere", false},
        {"folder", "link-to-folder", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.item) + " / " + c.other);
        EXPECT_EQ(ItemIn(scratch, c.item)->SameFileAs(*ItemIn(scratch, c.other)), c.same);
    }
}

// ftruncate makes a 5 GiB file (5 << 30 = 5368709120, past any 32-bit length) without writing its
// data. A file system that refuses this skips the test.
TEST(FolderItemTest, LengthIsSixtyFourBit) {
    quillark::test::ScratchFolder scratch;
    const std::int64_t fiveGiB = std::int64_t{5} << 30;
    const int fd = ::open(scratch.PathOf("big").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const bool sparse = ::ftruncate(fd, fiveGiB) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(ItemIn(scratch, "big")->Length(), fiveGiB);
}

// Names compare byte by byte. '.' (0x2E) sorts before digits, "10.pdf" before "9.pdf" because '1'
// < '9', uppercase before lowercase, and "é" last since its UTF-8 first byte is above every ASCII
// letter. The count includes the hidden file and the folder, and Item is indexed from 1 to Count.
TEST(FolderItemTest, ItemsAreSortedByNameInByteOrder) {
    quillark::test::ScratchFolder scratch;
    for (const char* name : {"b.pdf", "a.pdf", "B.pdf", "é.pdf", "10.pdf", "9.pdf", ".hidden"})
        scratch.WriteFile(name, "");
    ASSERT_EQ(::mkdir(scratch.PathOf("A folder").c_str(), 0777), 0);
    auto folder = ItemIn(scratch);
    ASSERT_EQ(folder->Count(), 8);
    std::string names;
    for (int i = 1; i <= 8; ++i) names += folder->Item(i)->Name() + "|";
    EXPECT_EQ(names, ".hidden|10.pdf|9.pdf|A folder|B.pdf|a.pdf|b.pdf|é.pdf|");
    // The folder named with a trailing "/" and a "." still gives its items' paths plainly.
    auto same = FolderItem::FromPosixPath(scratch.Path() + "/./");
    ASSERT_EQ(same->Count(), 8);
    EXPECT_EQ(same->Item(1)->PosixPath(), scratch.PathOf(".hidden"));
    // Indexes outside 1..Count, including 0 and negatives, give nil rather than failing.
    EXPECT_TRUE(folder->Item(0).IsNil());
    EXPECT_TRUE(folder->Item(9).IsNil());
    EXPECT_TRUE(folder->Item(-1).IsNil());
}

// Count is taken once, and Item(i) is expected to keep giving the children as they were listed
// then. Here each child is renamed and an output file is added during the walk. The outputs start
// with '0', which sorts before 'a', so a listing taken again mid-walk would shift every index.
TEST(FolderItemTest, AWalkOverCountSeesEachChildOnceWhileRenaming) {
    quillark::test::ScratchFolder scratch;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) scratch.WriteFile(name, "");
    auto folder = ItemIn(scratch);
    const int count = folder->Count();
    std::string seen;
    for (int i = 1; i <= count; ++i) {
        auto item = folder->Item(i);
        seen += item->Name() + "|";
        // What a job does to its input and output in the same folder.
        EXPECT_TRUE(item->SetName(item->Name() + ".done"));
        scratch.WriteFile("0-output-" + std::to_string(i), "");
    }
    EXPECT_EQ(seen, "a.pdf|b.pdf|c.pdf|");
    // 3 renamed inputs plus 3 outputs.
    EXPECT_EQ(folder->Count(), 6);  // a new Count sees the folder as it is now
}

// A plain file has no children. A missing folder also counts 0, and leaves ENOENT as its last
// error to tell the two apart.
TEST(FolderItemTest, FilesAndMissingFoldersHaveNoItems) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("file", "x");
    EXPECT_EQ(ItemIn(scratch, "file")->Count(), 0);
    EXPECT_TRUE(ItemIn(scratch, "file")->Item(1).IsNil());
    auto missing = ItemIn(scratch, "missing");
    EXPECT_EQ(missing->Count(), 0);
    EXPECT_EQ(missing->LastErrorCode(), ENOENT);
}

// The item keeps tracking the renamed file, so later calls on it act on the new name.
TEST(FolderItemTest, SetNameRenamesInPlaceAndTheItemFollows) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "A");
    auto item = ItemIn(scratch, "a.pdf");
    EXPECT_TRUE(item->SetName("a.pdf.done"));
    EXPECT_EQ(item->Name(), "a.pdf.done");
    EXPECT_EQ(scratch.Listing(), "a.pdf.done");
    // A "/" in the ":" form is a ":" on disk.
    EXPECT_TRUE(item->SetName("x/y.pdf"));
    EXPECT_EQ(scratch.Listing(), "x:y.pdf");
    EXPECT_EQ(item->Name(), "x/y.pdf");
    // Renaming an item to its current name succeeds without touching the file.
    EXPECT_TRUE(item->SetName("x/y.pdf"));  // its own name: nothing to do
    EXPECT_EQ(scratch.ReadFile("x:y.pdf"), "A");
}

// SetName refuses any name already in use, and reports EEXIST for an existing file. A dangling
// link blocks the name too, though it leads nowhere, and the item keeps its old name.
TEST(FolderItemTest, SetNameNeverReplacesAnExistingItem) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "A");
    scratch.WriteFile("b.pdf", "B");
    ASSERT_EQ(::symlink("nowhere", scratch.PathOf("dangling").c_str()), 0);
    auto item = ItemIn(scratch, "a.pdf");
    EXPECT_FALSE(item->SetName("b.pdf"));
    EXPECT_EQ(item->LastErrorCode(), EEXIST);
    EXPECT_FALSE(item->SetName("dangling"));
    EXPECT_EQ(item->Name(), "a.pdf");
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "A");
    EXPECT_EQ(scratch.ReadFile("b.pdf"), "B");
}

// Only a name for one child of the same folder is accepted, so "", ".", ".." and "sub:x" are
// refused. The root has no parent to rename in. A missing item cannot be renamed. The folder is
// left untouched in every case.
TEST(FolderItemTest, SetNameRefusesNamesThatAreNotOneChild) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "A");
    auto item = ItemIn(scratch, "a.pdf");
    for (const char* name : {"", ".", "..", "sub:x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(item->SetName(name));
    }
    EXPECT_FALSE(FolderItem("/").SetName("x"));
    EXPECT_FALSE(ItemIn(scratch, "missing")->SetName("other"));
    EXPECT_EQ(scratch.Listing(), "a.pdf");
}

// MoveFileTo renames across folders but refuses an existing file or folder at the target, with
// EEXIST, leaving both as they were. A null target is refused. After a move the source item
// reports that it no longer exists.
TEST(FolderItemTest, MoveFileToMovesAndRenamesButNeverReplaces) {
    quillark::test::ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.PathOf("out").c_str(), 0777), 0);
    scratch.WriteFile("a.pdf", "A");
    scratch.WriteFile("out/taken.pdf", "T");
    auto source = ItemIn(scratch, "a.pdf");

    EXPECT_FALSE(source->MoveFileTo(ItemIn(scratch, "out/taken.pdf")));
    EXPECT_EQ(source->LastErrorCode(), EEXIST);
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "A");
    EXPECT_EQ(scratch.ReadFile("out/taken.pdf"), "T");
    // A folder of that name is taken too.
    EXPECT_FALSE(source->MoveFileTo(ItemIn(scratch, "out")));
    EXPECT_FALSE(source->MoveFileTo(nullptr));

    EXPECT_TRUE(source->MoveFileTo(ItemIn(scratch, "out/renamed.pdf")));
    EXPECT_FALSE(source->Exists());
    EXPECT_EQ(scratch.ReadFile("out/renamed.pdf"), "A");
    EXPECT_FALSE(ItemIn(scratch, "missing")->MoveFileTo(ItemIn(scratch, "elsewhere")));
}

// The content is i * 7 truncated to a char, so every offset in the 300000 bytes differs from its
// neighbours and includes zero bytes, and a shifted or short copy would not compare equal. The
// 0640 mode is set to check that the permissions travel with the copy.
TEST(FolderItemTest, MoveFileToAnotherFileSystemCopiesThenDeletes) {
    quillark::test::ScratchFolder here;
    if (::access("/dev/shm", W_OK) != 0 || SameFileSystem(here.Path(), "/dev/shm"))
        GTEST_SKIP() << "/dev/shm is not another writable file system here";
    quillark::test::ScratchFolder there("/dev/shm");
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    here.WriteFile("a.pdf", bytes);
    ASSERT_EQ(::chmod(here.PathOf("a.pdf").c_str(), 0640), 0);
    there.WriteFile("taken.pdf", "T");

    auto source = ItemIn(here, "a.pdf");
    // Across file systems a taken target is refused too, and the source stays.
    EXPECT_FALSE(source->MoveFileTo(ItemIn(there, "taken.pdf")));
    EXPECT_EQ(there.ReadFile("taken.pdf"), "T");
    EXPECT_TRUE(source->Exists());

    ASSERT_TRUE(source->MoveFileTo(ItemIn(there, "moved.pdf")));
    EXPECT_FALSE(source->Exists());
    EXPECT_EQ(there.ReadFile("moved.pdf"), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(there.PathOf("moved.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The file-size limit of 4096 bytes holds only inside this block. The 1 MiB copy therefore fails
// with EFBIG, and afterwards the target folder must be empty, with not even a private-named part
// left.
TEST(FolderItemTest, AFailedCopyAcrossFileSystemsLeavesTheSourceAndNoPartialFile) {
    quillark::test::ScratchFolder here;
    if (::access("/dev/shm", W_OK) != 0 || SameFileSystem(here.Path(), "/dev/shm"))
        GTEST_SKIP() << "/dev/shm is not another writable file system here";
    quillark::test::ScratchFolder there("/dev/shm");
    const std::string bytes(1 << 20, 'x');
    here.WriteFile("a.pdf", bytes);
    auto source = ItemIn(here, "a.pdf");
    {
        quillark::test::FileSizeLimit limit(4096);
        EXPECT_FALSE(source->MoveFileTo(ItemIn(there, "moved.pdf")));
        EXPECT_EQ(source->LastErrorCode(), EFBIG);
    }
    EXPECT_EQ(there.Listing(), "");
    EXPECT_EQ(here.ReadFile("a.pdf"), bytes);
}

// Copying never overwrites, and copying a folder is refused. The listing proves that no stray file
// appeared beside the one good copy.
TEST(FolderItemTest, CopyFileToCopiesButNeverReplaces) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "A");
    scratch.WriteFile("b.pdf", "B");
    auto source = ItemIn(scratch, "a.pdf");
    EXPECT_FALSE(source->CopyFileTo(ItemIn(scratch, "b.pdf")));
    EXPECT_EQ(scratch.ReadFile("b.pdf"), "B");
    EXPECT_TRUE(source->CopyFileTo(ItemIn(scratch, "c.pdf")));
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "A");
    EXPECT_EQ(scratch.ReadFile("c.pdf"), "A");
    EXPECT_FALSE(ItemIn(scratch)->CopyFileTo(ItemIn(scratch, "folder-copy")));
    EXPECT_EQ(scratch.Listing(), "a.pdf b.pdf c.pdf");
}

// Deleting a link removes only the link, so full/x survives. A folder with contents is refused
// until it is emptied. Deleting what is already gone returns false.
TEST(FolderItemTest, DeleteRemovesFilesLinksAndEmptyFoldersOnly) {
    quillark::test::ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.PathOf("full").c_str(), 0777), 0);
    scratch.WriteFile("full/x", "x");
    scratch.WriteFile("file", "f");
    ASSERT_EQ(::symlink("full", scratch.PathOf("link").c_str()), 0);

    EXPECT_FALSE(ItemIn(scratch, "full")->Delete());
    EXPECT_TRUE(ItemIn(scratch, "link")->Delete());  // the link goes, not what it points at
    EXPECT_EQ(scratch.ReadFile("full/x"), "x");
    EXPECT_TRUE(ItemIn(scratch, "file")->Delete());
    EXPECT_TRUE(ItemIn(scratch, "full/x")->Delete());
    EXPECT_TRUE(ItemIn(scratch, "full")->Delete());
    EXPECT_FALSE(ItemIn(scratch, "full")->Delete());
    EXPECT_EQ(scratch.Listing(), "");
}

// A file looked at, then replaced under its name (renamed over, or rewritten in place) or
// removed: a rename, move or delete meant for it leaves what is there now where and as it is.
TEST(FolderItemTest, TheIfSameOperationsActOnTheExpectedFileOnly) {
    // MoveAcross runs only when /dev/shm is writable and on another device than the scratch
    // folder.
    quillark::test::ScratchFolder here;
    const bool otherFileSystem = ::access("/dev/shm", W_OK) == 0 && !SameFileSystem(here.Path(), "/dev/shm");
    // Each change runs against each operation on fresh folders. The identity is taken before the
    // change. A replacement by rename or by rewriting under the same name must give kAnotherFile,
    // and a removal must give ENOENT.
    enum class Change { None, RenamedOver, RewrittenInPlace, Removed };
    enum class Operation { Rename, Move, MoveAcross, Delete };
    const struct {
        const char* name;
        Change change;
        int error;  // 0: done
    } changes[] = {
        {"unchanged", Change::None, 0},
        {"renamed over", Change::RenamedOver, FolderItem::kAnotherFile},
        {"rewritten in place", Change::RewrittenInPlace, FolderItem::kAnotherFile},
        {"removed", Change::Removed, ENOENT},
    };
    for (const Operation operation : {Operation::Rename, Operation::Move, Operation::MoveAcross, Operation::Delete}) {
        if (operation == Operation::MoveAcross && !otherFileSystem) continue;  // no second file system here
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.name) + ", operation " + std::to_string(static_cast<int>(operation)));
            quillark::test::ScratchFolder scratch;
            // The target folder is under /dev/shm only for MoveAcross. Every other operation uses
            // a target folder on the same file system as the scratch folder.
            quillark::test::ScratchFolder there(operation == Operation::MoveAcross ? "/dev/shm" : here.Path());
            scratch.WriteFile("a.pdf", "read");
            const auto source = ItemIn(scratch, "a.pdf");
            const auto expected = source->Identity();
            ASSERT_TRUE(expected);
            switch (c.change) {
                case Change::None: break;
                case Change::RenamedOver:
                    scratch.WriteFile("new", "newer");
                    ASSERT_EQ(::rename(scratch.PathOf("new").c_str(), scratch.PathOf("a.pdf").c_str()), 0);
                    break;
                case Change::RewrittenInPlace: scratch.WriteFile("a.pdf", "newer"); break;
                case Change::Removed: ASSERT_EQ(::unlink(scratch.PathOf("a.pdf").c_str()), 0); break;
            }
            const auto target = ItemIn(there, "b.pdf");
            bool done = false;
            switch (operation) {
                case Operation::Rename: done = source->SetNameIfSame("b.pdf", *expected); break;
                case Operation::Move:
                case Operation::MoveAcross: done = source->MoveFileToIfSame(target, *expected); break;
                case Operation::Delete: done = source->DeleteIfSame(*expected); break;
            }
            // LastErrorCode is checked only when the operation failed, since a success reports 0
            // here whatever the item last held.
            EXPECT_EQ(done, c.error == 0);
            EXPECT_EQ(done ? 0 : source->LastErrorCode(), c.error);
            // Nothing left behind on the way, and what is there now is untouched.
            const bool stays = c.error == FolderItem::kAnotherFile;
            const bool moved = done && (operation == Operation::Move || operation == Operation::MoveAcross);
            EXPECT_EQ(scratch.Listing(), stays ? "a.pdf" : (done && operation == Operation::Rename ? "b.pdf" : ""));
            if (stays) {
                EXPECT_EQ(scratch.ReadFile("a.pdf"), "newer");
            }
            // The target appears only after a successful move, never after a refused one or after
            // a rename or delete.
            EXPECT_EQ(target->Exists(), moved);
            if (done && operation == Operation::Rename) {
                EXPECT_EQ(scratch.ReadFile("b.pdf"), "read");
            }
            if (moved) {
                EXPECT_EQ(there.ReadFile("b.pdf"), "read");
            }
        }
    }
}

// CreateAsFolder makes exactly one folder. Asking again gives EEXIST, and a path whose parents are
// missing is refused rather than having them made.
TEST(FolderItemTest, CreateAsFolderMakesOneFolder) {
    quillark::test::ScratchFolder scratch;
    auto folder = ItemIn(scratch, "new");
    EXPECT_TRUE(folder->CreateAsFolder());
    EXPECT_TRUE(folder->Directory());
    EXPECT_FALSE(folder->CreateAsFolder());
    EXPECT_EQ(folder->LastErrorCode(), EEXIST);
    EXPECT_FALSE(ItemIn(scratch, "no/such/parent")->CreateAsFolder());
}

}  // namespace
