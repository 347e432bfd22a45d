// The ":" path form the program keeps, and its lossless mapping to POSIX paths.
#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FolderItem;
constexpr auto File = FolderItem::ItemKind::File;
constexpr auto Folder = FolderItem::ItemKind::Folder;

// One case checked in both directions; the kind matters only when encoding, because a folder's
// colon form ends in a colon, as "/home/ana/In" as Folder gives "Computer:home:ana:In:".
struct RoundTrip {
    const char* what;
    const char* posix;
    FolderItem::ItemKind kind;
    const char* colon;
};

const RoundTrip kRoundTrips[] = {
    {"plain file", "/home/ana/In/a.pdf", File, "Computer:home:ana:In:a.pdf"},
    {"folder ends in a colon", "/home/ana/In", Folder, "Computer:home:ana:In:"},
    {"root", "/", Folder, "Computer:"},
    {"colon in a name shows as slash", "/home/ana/a:b.pdf", File, "Computer:home:ana:a/b.pdf"},
    {"colons in a folder name", "/x/::/y", File, "Computer:x://:y"},
    {"blanks kept", "/My Files/ two  blanks .pdf", File, "Computer:My Files: two  blanks .pdf"},
    {"non-ASCII kept", "/Users/Åsa/Bücher/résumé ü.pdf", File, "Computer:Users:Åsa:Bücher:résumé ü.pdf"},
    {"dots inside names", "/a/.hidden/x..y", File, "Computer:a:.hidden:x..y"},
};

// Both directions are checked on every case, so encoder and decoder must stay exact inverses.
TEST(PathCodecTest, RoundTripsPosixAndColonForms) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FolderItem::PosixToColonPath(c.posix, c.kind), c.colon);
        EXPECT_EQ(FolderItem::ColonToPosixPath(c.colon), c.posix);
    }
}

// Doubled slashes, "." and a trailing slash are dropped, and ".." removes the name before it
// ("/a/b/../c" gives "/a/c"); at the root ".." stays at the root.
TEST(PathCodecTest, PosixPathsAreNormalizedBeforeEncoding) {
    EXPECT_EQ(FolderItem::PosixToColonPath("/a//b/./c/", Folder), "Computer:a:b:c:");
    EXPECT_EQ(FolderItem::PosixToColonPath("/a/b/../c", File), "Computer:a:c");
    EXPECT_EQ(FolderItem::PosixToColonPath("/..", File), "Computer:");
    EXPECT_EQ(FolderItem("/a/b/").PosixPath(), "/a/b");
}

// A refused path gives an empty POSIX path and a nil item, never a fallback such as the root.
TEST(PathCodecTest, ColonPathsThatNameNoItemGiveNothing) {
    const char* kRefused[] = {
        "",                       // the empty path must not become the root or the app folder
        "Macintosh HD:Users:a",   // another disk
        "Computerx:a",            // a disk name that merely starts like ours
        "Computer:a::b",          // an empty name inside
        "Computer:a::",           // an empty name before the folder's colon
        "Computer:a:..:etc",      // ".." must not climb out
        "Computer:.:a",
        ":a:b",                   // a relative path
    };
    for (const char* path : kRefused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FolderItem::ColonToPosixPath(path), "");
        EXPECT_TRUE(FolderItem::FromAbsolutePath(path).IsNil());
    }
    // The length 12 is given explicitly so the embedded NUL reaches the decoder instead of cutting
    // the string short at "Computer:a".
    EXPECT_EQ(FolderItem::ColonToPosixPath(std::string_view("Computer:a\0b", 12)), "");
}

// The disk name matches in any case, with or without a colon after it, and the root item has no
// parent.
TEST(PathCodecTest, DiskNameIgnoresCaseAndStandsForTheRoot) {
    EXPECT_EQ(FolderItem::ColonToPosixPath("computer:tmp"), "/tmp");
    EXPECT_EQ(FolderItem::ColonToPosixPath("Computer"), "/");
    EXPECT_EQ(FolderItem::ColonToPosixPath("Computer:"), "/");
    EXPECT_EQ(FolderItem("/").Name(), "Computer");
    EXPECT_TRUE(FolderItem("/").Parent().IsNil());
}

// The trailing colon comes from what exists on disk, not from a kind: the scratch folder encoded
// as File gives the base without a colon, and AbsolutePath adds one because it is a folder.
TEST(PathCodecTest, AbsolutePathEndsInColonOnlyForExistingFolders) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("f.pdf", "x");
    auto folder = FolderItem::FromPosixPath(scratch.Path());
    const auto base = FolderItem::PosixToColonPath(scratch.Path(), File);
    EXPECT_EQ(folder->AbsolutePath(), base + ":");
    EXPECT_EQ(folder->Child("f.pdf")->AbsolutePath(), base + ":f.pdf");
    EXPECT_EQ(folder->Child("missing")->AbsolutePath(), base + ":missing");
    // And back again: the item for the folder's own path is the folder.
    EXPECT_EQ(FolderItem::FromAbsolutePath(folder->AbsolutePath())->PosixPath(), scratch.Path());
}

// Names passed to Child are in colon form, so a "/" in a name is stored as ":" in the POSIX path,
// and Name maps it back.
TEST(PathCodecTest, ChildAndNameUseTheColonFormOfNames) {
    FolderItem folder("/data");
    EXPECT_EQ(folder.Child("a/b.pdf")->PosixPath(), "/data/a:b.pdf");
    EXPECT_EQ(FolderItem("/data/a:b.pdf").Name(), "a/b.pdf");
    EXPECT_EQ(folder.Child("Bücher ü")->Name(), "Bücher ü");
    EXPECT_EQ(folder.Child("x")->Parent()->PosixPath(), "/data");
    EXPECT_EQ(FolderItem("/").Child("data")->PosixPath(), "/data");
    EXPECT_EQ(FolderItem("/data").Parent()->PosixPath(), "/");
}

// A name that is not exactly one child gives nil: empty, ".", "..", one holding ":", which is a
// separator in colon form, or one holding a NUL.
TEST(PathCodecTest, ChildRefusesNamesThatAreNotOneChild) {
    FolderItem folder("/data");
    for (const char* name : {"", ".", "..", "a:b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(folder.Child(name).IsNil());
    }
    EXPECT_TRUE(folder.Child(std::string_view("a\0b", 3)).IsNil());
    // "..." is an ordinary name.
    EXPECT_EQ(folder.Child("...")->PosixPath(), "/data/...");
}

// Bare names resolve inside the application folder set here; once it is set to nullptr they give
// nil, and ResetForTests restores the default so later tests are unaffected.
TEST(PathCodecTest, GetFolderItemTakesAbsolutePathsAndBareNamesInTheApplicationFolder) {
    quillark::test::ScratchFolder scratch;
    fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::ApplicationFolder,
                                   FolderItem::FromPosixPath(scratch.Path()));
    EXPECT_EQ(fw::GetFolderItem("Quillark Logfile")->PosixPath(), scratch.PathOf("Quillark Logfile"));
    EXPECT_EQ(fw::GetFolderItem("Computer:var:log:x.log")->PosixPath(), "/var/log/x.log");
    EXPECT_TRUE(fw::GetFolderItem("").IsNil());
    EXPECT_TRUE(fw::GetFolderItem("..").IsNil());
    fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::ApplicationFolder, nullptr);
    EXPECT_TRUE(fw::GetFolderItem("Quillark Logfile").IsNil());
    fw::SpecialFolder::ResetForTests();
}

}  // namespace
