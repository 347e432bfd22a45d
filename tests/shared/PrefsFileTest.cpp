// The preferences file byte for byte in both directions, files cut short or hostile, and saving
// that replaces the old file only when the new one is complete.
#include "shared/PrefsManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/files/MacFileAttributes.h"
#include "framework/ui/Window.h"
#include "support/Bytes.h"
#include "support/TestPrefs.h"
#include "support/ScratchFolder.h"

namespace quillark {
namespace {

using test::Hex;
using test::MakeWindow;
using test::TestPrefs;
using test::ToHex;
using Lines = std::vector<std::string>;

// ---- Writing -------------------------------------------------------------------------------------

TEST(PrefsFileWrite, EachTypeIsWrittenByteForByte) {
    // fill puts entries into a fresh store, and bytes is the file that store must write, in hex,
    // with bars between the count and each field.
    struct Case {
        const char* name;
        std::function<void(PrefsManager&)> fill;
        const char* bytes;
    };
    // Each record is a type byte, a name-length byte, the name, then the value in big-endian
    // order. For example, Integer 1 named a is count 1, type 02, length 01, 'a' 61, value 00 00 00
    // 01, and a window of 40,10,300,500 becomes 0028 000A 012C 01F4. A date goes down to its whole
    // second and is held to the signed 32-bit range.
    const Case cases[] = {
        {"empty store", [](PrefsManager&) {}, "00 00 00 00"},
        {"all deleted", [](PrefsManager& p) { p.Set("a", 1); p.DeleteAll(); }, "00 00 00 00"},
        {"Integer 1 named a", [](PrefsManager& p) { p.Set("a", 1); }, "00 00 00 01 | 02 | 01 61 | 00 00 00 01"},
        {"negative Integer", [](PrefsManager& p) { p.Set("a", -2); }, "00 00 00 01 | 02 | 01 61 | FF FF FF FE"},
        {"Boolean true", [](PrefsManager& p) { p.Set("b", true); }, "00 00 00 01 | 0B | 01 62 | 01"},
        {"Boolean false", [](PrefsManager& p) { p.Set("b", false); }, "00 00 00 01 | 0B | 01 62 | 00"},
        {"empty String", [](PrefsManager& p) { p.Set("s", ""); }, "00 00 00 01 | 08 | 01 73 | 00 00 00 00"},
        {"String bytes as held", [](PrefsManager& p) { p.Set("s", "h\xC3\xA9"); },
         "00 00 00 01 | 08 | 01 73 | 00 00 00 03 68 C3 A9"},
        {"Single", [](PrefsManager& p) { p.Set("f", 0.5f); }, "00 00 00 01 | 1F | 01 66 | 3F 00 00 00"},
        {"Double", [](PrefsManager& p) { p.Set("x", 2.5); }, "00 00 00 01 | 05 | 01 78 | 40 04 00 00 00 00 00 00"},
        {"colour", [](PrefsManager& p) { p.Set("c", fw::RGB(255, 128, 0)); },
         "00 00 00 01 | 21 | 01 63 | 00 00 00 FF 00 00 00 80 00 00 00 00"},
        {"window rectangle", [](PrefsManager& p) { p.Set("w", MakeWindow(40, 10, 300, 500)); },
         "00 00 00 01 | 22 | 01 77 | 00 28 00 0A 01 2C 01 F4"},
        {"negative window fields", [](PrefsManager& p) { p.Set("w", MakeWindow(-50, -1, 0, 1)); },
         "00 00 00 01 | 22 | 01 77 | FF CE FF FF 00 00 00 01"},
        {"the date origin", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(0.0)); },
         "00 00 00 01 | 20 | 01 64 | 00 00 00 00"},
        {"the last date that fits", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(2147483647.0)); },
         "00 00 00 01 | 20 | 01 64 | 7F FF FF FF"},
        {"a second before the origin", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(-1.0)); },
         "00 00 00 01 | 20 | 01 64 | FF FF FF FF"},
        {"a fraction goes down to its second", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(-0.5)); },
         "00 00 00 01 | 20 | 01 64 | FF FF FF FF"},
        {"a date too late is held at the last", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(1e12)); },
         "00 00 00 01 | 20 | 01 64 | 7F FF FF FF"},
        {"a date too early is held at the first", [](PrefsManager& p) { p.Set("d", fw::MakeRef<fw::Date>(-1e12)); },
         "00 00 00 01 | 20 | 01 64 | 80 00 00 00"},
        {"a Date entry without a date is left out", [](PrefsManager& p) { p.Set("d", fw::Ref<fw::Date>()); p.Set("a", 1); },
         "00 00 00 01 | 02 | 01 61 | 00 00 00 01"},
        {"empty name", [](PrefsManager& p) { p.Set("", 1); }, "00 00 00 01 | 02 | 00 | 00 00 00 01"},
        {"live entries in index order", [](PrefsManager& p) {
             // Deleting and setting Alpha again appends a new entry after Beta, so the file lists
             // Beta first, with count 2, and leaves out the deleted entry.
             p.Set("Alpha", true);
             p.Set("Beta", false);
             p.Delete("Alpha");
             p.Set("Alpha", true);
         },
         "00 00 00 02 | 0B | 04 42 65 74 61 | 00 | 0B | 05 41 6C 70 68 61 | 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so entries cannot carry over from one case to the next.
        TestPrefs prefs;
        c.fill(prefs);
        // Both sides go through ToHex so that a mismatch prints as readable hex.
        EXPECT_EQ(ToHex(prefs.Written()), ToHex(Hex(c.bytes)));
    }
}

// A name length must fit in the single length byte.
TEST(PrefsFileWrite, NamesBeyond255BytesAreLeftOutAndNotCounted) {
    TestPrefs prefs;
    // At 256 bytes the name does not fit; the entry is left out completely, not cut short.
    prefs.Set(std::string(256, 'n'), 1);
    prefs.Set(std::string(255, 'm'), 2);
    const std::string bytes = prefs.Written();
    // 4 count bytes, 1 type byte, 1 length byte, 255 name bytes and 4 value bytes make 265.
    ASSERT_EQ(bytes.size(), 4u + 1 + 1 + 255 + 4);
    // The count is 1, so the left-out entry is not counted; the length byte FF is 255.
    EXPECT_EQ(ToHex(bytes.substr(0, 6)), "00 00 00 01 02 FF");
    EXPECT_EQ(bytes.substr(6, 255), std::string(255, 'm'));
}

// ---- Reading -------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* bytes;
    // The expected entries in the form "type name = value", in store order.
    Lines entries;
};

// Reads each case into a fresh store and compares its entries. It also checks that the parallel
// lists stay the same length, so a record dropped part way leaves no half-added entry.
void ExpectReads(const std::vector<ReadCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPrefs prefs;
        prefs.ReadBytes(Hex(c.bytes));
        EXPECT_EQ(prefs.Entries(), c.entries);
        EXPECT_EQ(prefs.thePrefs.size(), prefs.theTypes.size());
        EXPECT_EQ(prefs.theNames.size(), prefs.theFlags.size());
    }
}

// Any Boolean byte other than 0 reads as true. Colour channels are held to 0..255, so 0x12C (300)
// gives 255 and FFFFFFFB (-5) gives 0. Records "a" and "A" stay two separate entries, because
// reading does not merge by name.
TEST(PrefsFileRead, EachTypeIsReadAsWritten) {
    ExpectReads({
        {"Integer 1 named a", "00 00 00 01 | 02 | 01 61 | 00 00 00 01", {"2 a = 1"}},
        {"Boolean 01", "00 00 00 01 | 0B | 01 62 | 01", {"11 b = true"}},
        {"any Boolean byte but 0 is true", "00 00 00 02 | 0B | 01 62 | 02 | 0B | 01 63 | 00",
         {"11 b = true", "11 c = false"}},
        {"String", "00 00 00 01 | 08 | 01 73 | 00 00 00 02 68 69", {"8 s = \"hi\""}},
        {"empty String", "00 00 00 01 | 08 | 01 73 | 00 00 00 00", {"8 s = \"\""}},
        {"Single", "00 00 00 01 | 1F | 01 66 | 3F 00 00 00", {"31 f = 0.5"}},
        {"Double", "00 00 00 01 | 05 | 01 78 | 40 04 00 00 00 00 00 00", {"5 x = 2.5"}},
        {"colour", "00 00 00 01 | 21 | 01 63 | 00 00 00 FF 00 00 00 80 00 00 00 00", {"33 c = #1 255,128,0"}},
        {"colour channels outside 0..255 are held to it",
         "00 00 00 01 | 21 | 01 63 | 00 00 01 2C FF FF FF FB 00 00 00 07", {"33 c = #1 255,0,7"}},
        {"window rectangle", "00 00 00 01 | 22 | 01 77 | 00 28 00 0A 01 2C 01 F4", {"34 w = 40,10,300,500"}},
        {"the date origin", "00 00 00 01 | 20 | 01 64 | 00 00 00 00", {"32 d = 0"}},
        {"the last date", "00 00 00 01 | 20 | 01 64 | 7F FF FF FF", {"32 d = 2147483647"}},
        {"a second before the origin", "00 00 00 01 | 20 | 01 64 | FF FF FF FF", {"32 d = -1"}},
        {"two records of one name", "00 00 00 02 | 02 | 01 61 | 00 00 00 01 | 02 | 01 41 | 00 00 00 02",
         {"2 a = 1", "2 A = 2"}},
    });
}

// Records are read until the bytes run out, whatever the count says: a count of 5 with two records
// gives two entries, and so does a count of 0.
TEST(PrefsFileRead, TheCountIsNotTrusted) {
    ExpectReads({
        {"empty file", "", {}},
        {"count only", "00 00 00 00", {}},
        {"part of a count", "00 00", {}},
        {"count 5, two records", "00 00 00 05 | 02 | 01 61 | 00 00 00 01 | 0B | 01 62 | 01", {"2 a = 1", "11 b = true"}},
        {"count 0, two records", "00 00 00 00 | 02 | 01 61 | 00 00 00 01 | 0B | 01 62 | 01", {"2 a = 1", "11 b = true"}},
        {"a huge count", "7F FF FF FF | 02 | 01 61 | 00 00 00 01", {"2 a = 1"}},
        {"a negative count", "FF FF FF FF | 02 | 01 61 | 00 00 00 01", {"2 a = 1"}},
    });
}

// An unknown type byte is followed by a name and no value. In "09 | 00 | 0B 01 63 01", 09 is
// unknown with an empty name, and 0B then starts Boolean c = true.
TEST(PrefsFileRead, UnknownTypesConsumeOnlyTheirName) {
    ExpectReads({
        {"type 0", "00 00 00 02 | 00 | 01 61 | 02 | 01 62 | 00 00 00 01", {"2 b = 1"}},
        {"type 7", "00 00 00 02 | 07 | 01 61 | 02 | 01 62 | 00 00 00 01", {"2 b = 1"}},
        // The byte after the name is the next record's type byte, whatever it was meant to be.
        {"a value after an unknown type is read as a record",
         "00 00 00 01 | 09 | 00 | 0B 01 63 01", {"11 c = true"}},
        {"type 255 at the end", "00 00 00 01 | FF | 02 7A 7A", {}},
    });
}

// Only complete records are kept. In the Integer case, Boolean b is read, and the following
// Integer has three of its four value bytes, so it is dropped.
TEST(PrefsFileRead, ARecordCutShortIsDroppedAndReadingStops) {
    ExpectReads({
        {"no name length", "00 00 00 01 | 02", {}},
        {"name cut short", "00 00 00 01 | 02 | 05 61 62", {}},
        {"Integer cut short", "00 00 00 02 | 0B | 01 62 | 01 | 02 | 01 61 | 00 00 00", {"11 b = true"}},
        {"Double cut short", "00 00 00 01 | 05 | 01 78 | 40 04 00 00", {}},
        {"String length cut short", "00 00 00 01 | 08 | 01 73 | 00 00", {}},
        {"String bytes cut short", "00 00 00 01 | 08 | 01 73 | 00 00 00 05 68 69", {}},
        {"Boolean missing", "00 00 00 01 | 0B | 01 62", {}},
        {"Single cut short", "00 00 00 01 | 1F | 01 66 | 3F", {}},
        {"Date cut short", "00 00 00 01 | 20 | 01 64 | 00 00 00", {}},
        {"colour cut short", "00 00 00 01 | 21 | 01 63 | 00 00 00 FF 00 00 00 80 00 00", {}},
        {"window cut short", "00 00 00 01 | 22 | 01 77 | 00 28 00 0A 01 2C 01", {}},
    });
}

// A String length larger than what remains drops the record without reading past the end. After a
// negative length, the next record starts right after the four length bytes, so 02 01 62 gives b =
// 1.
TEST(PrefsFileRead, HostileLengthsNeverReachPastTheFile) {
    ExpectReads({
        {"String length 2^31 - 1 with two bytes", "00 00 00 01 | 08 | 01 73 | 7F FF FF FF 68 69", {}},
        {"String length 2^31 - 1 with nothing", "00 00 00 01 | 08 | 01 73 | 7F FF FF FF", {}},
        // A negative length is no text: the record is dropped and the next byte starts a record.
        {"negative String length", "00 00 00 02 | 08 | 01 73 | FF FF FF FF | 02 | 01 62 | 00 00 00 01",
         {"2 b = 1"}},
        {"most negative String length", "00 00 00 01 | 08 | 01 73 | 80 00 00 00", {}},
    });
}

// Read records go after the existing entries, so lookups still find the first "a" (5). The colour
// read from the file takes list slot #2, because slot #1 is already in use.
TEST(PrefsFileRead, ReadingOnlyAppendsAfterWhatTheStoreHolds) {
    TestPrefs prefs;
    prefs.Set("a", 5);
    prefs.Set("c", fw::RGB(1, 1, 1));
    prefs.ReadBytes(Hex("00 00 00 02 | 02 | 01 61 | 00 00 00 01 | 21 | 01 63 | 00 00 00 02 00 00 00 02 00 00 00 02"));
    EXPECT_EQ(prefs.Entries(), (Lines{"2 a = 5", "33 c = #1 1,1,1", "2 a = 1", "33 c = #2 2,2,2"}));
    EXPECT_EQ(prefs.GetInteger("a"), 5);
}

TEST(PrefsFileRead, ANameOf255BytesReadsWhole) {
    TestPrefs prefs;
    const std::string name(255, 'n');
    // The length byte FF gives a name of exactly 255 bytes, which reads back in full.
    prefs.ReadBytes(Hex("00 00 00 01 | 02 | FF") + name + Hex("00 00 00 09"));
    EXPECT_EQ(prefs.GetInteger(name), 9);
}

// A round trip with edge values: a String holding NUL and 0xFF, the earliest date that fits, and
// window fields at the 16-bit limits. Writing again must give the same bytes.
TEST(PrefsFileRead, WhatIsWrittenReadsBackTheSame) {
    TestPrefs prefs;
    prefs.Set("int", -7);
    prefs.Set("dbl", -0.25);
    prefs.Set("str", std::string("a\0b\xFF", 4));
    prefs.Set("bool", true);
    prefs.Set("sgl", 3.25f);
    prefs.Set("date", fw::MakeRef<fw::Date>(-2147483648.0));
    prefs.Set("color", fw::RGB(0, 255, 17));
    prefs.Set("win", MakeWindow(-32768, 32767, 0, 640));
    // The deleted entry is the last one, which is why one pop_back removes it from the expected
    // list.
    prefs.Set("gone", 1);
    prefs.Delete("gone");
    const std::string bytes = prefs.Written();

    TestPrefs again;
    again.ReadBytes(bytes);
    Lines live = prefs.Entries();
    live.pop_back();  // the deleted entry is not written
    EXPECT_EQ(again.Entries(), live);
    EXPECT_EQ(ToHex(again.Written()), ToHex(bytes));
}

// ---- The file ------------------------------------------------------------------------------------

class PrefsFile : public testing::Test {
protected:
    // Registers the prefs file type before each test; the type and creator codes checked after a
    // save come from this registration.
    void SetUp() override { fw::FileTypeRegistry::Register(fw::FileType("prefs", {}, "pref", "LmFo")); }
    fw::Ref<fw::FolderItem> Item(std::string_view name) const {
        // Maps a file name to its item in this test's scratch folder.
        return fw::FolderItem::FromPosixPath(scratch.PathOf(name));
    }
    quillark::test::ScratchFolder scratch;
};

TEST_F(PrefsFile, TheConstructorReadsTheFileAndSaveWritesItBack) {
    const std::string bytes = Hex("00 00 00 02 | 02 | 01 61 | 00 00 00 01 | 08 | 01 73 | 00 00 00 02 68 69");
    scratch.WriteFile("Prefs", bytes);
    // The constructor reads the file at once.
    TestPrefs prefs(Item("Prefs"));
    EXPECT_EQ(prefs.Entries(), (Lines{"2 a = 1", "8 s = \"hi\""}));

    prefs.Set("b", true);
    EXPECT_EQ(scratch.ReadFile("Prefs"), bytes);  // nothing reaches the disk before Save
    EXPECT_TRUE(prefs.Save());
    // The new entry goes at the end and the count becomes 3.
    EXPECT_EQ(ToHex(scratch.ReadFile("Prefs")),
              ToHex(Hex("00 00 00 03 | 02 | 01 61 | 00 00 00 01 | 08 | 01 73 | 00 00 00 02 68 69 | 0B | 01 62 | 01")));
    // Only the prefs file is in the folder, so saving leaves nothing else behind.
    EXPECT_EQ(scratch.Listing(), "Prefs");
}

TEST_F(PrefsFile, TheSavedFileHasThePrefsTypeAndCreator) {
    // Tries to set a type on a probe file; where extended attributes are not kept, there is
    // nothing to check, so the test is skipped.
    scratch.WriteFile("probe", "");
    if (!fw::MacFileAttributes::SetType(scratch.PathOf("probe"), "test"))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    TestPrefs prefs(Item("Prefs"));
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(Item("Prefs")->MacType(), "pref");
    EXPECT_EQ(Item("Prefs")->MacCreator(), "LmFo");
}

TEST_F(PrefsFile, NoOldBytesSurviveASaveOverALongerFile) {
    scratch.WriteFile("Prefs", std::string(1000, '\x02'));
    TestPrefs prefs;
    ASSERT_TRUE(prefs.SaveAs(Item("Prefs")));
    // The four-byte empty store replaces the whole 1000-byte file, with no old tail left after it.
    EXPECT_EQ(ToHex(scratch.ReadFile("Prefs")), "00 00 00 00");
}

TEST_F(PrefsFile, AMissingFileGivesAnEmptyStoreAndSaveCreatesIt) {
    // A missing file gives an empty store, and the constructor creates nothing.
    TestPrefs prefs(Item("Prefs"));
    EXPECT_EQ(prefs.Count(), 0);
    EXPECT_EQ(scratch.Listing(), "");
    prefs.Set("a", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ToHex(scratch.ReadFile("Prefs")), "00 00 00 01 02 01 61 00 00 00 01");
}

TEST_F(PrefsFile, WithoutAFileNothingIsReadOrWritten) {
    // With no file bound, Save and SaveAs(nullptr) report failure and pFile stays null.
    TestPrefs prefs(nullptr);
    EXPECT_EQ(prefs.pFile, nullptr);
    prefs.Set("a", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.SaveAs(nullptr));
    EXPECT_EQ(prefs.pFile, nullptr);
    prefs.Refresh();  // no file: the store is emptied and stays empty
    EXPECT_EQ(prefs.Count(), 0);
    EXPECT_EQ(scratch.Listing(), "");
}

TEST_F(PrefsFile, SaveAsRebindsEveryLaterSave) {
    TestPrefs prefs(Item("One"));
    prefs.Set("a", 1);
    // SaveAs binds the store to Two, and the later Save writes there too; One is never created.
    ASSERT_TRUE(prefs.SaveAs(Item("Two")));
    prefs.Set("a", 2);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(scratch.Listing(), "Two");
    EXPECT_EQ(ToHex(scratch.ReadFile("Two")), "00 00 00 01 02 01 61 00 00 00 02");
}

TEST_F(PrefsFile, RefreshDiscardsWhatIsOnlyInMemory) {
    scratch.WriteFile("Prefs", Hex("00 00 00 01 | 21 | 01 63 | 00 00 00 01 00 00 00 02 00 00 00 03"));
    TestPrefs prefs(Item("Prefs"));
    prefs.Set("extra", "x");
    prefs.Set("c", fw::RGB(9, 9, 9));
    prefs.Delete("c");
    prefs.Set("c", fw::RGB(8, 8, 8));
    // Refresh reloads from the file. Before it, the colour list held three slots (placeholder,
    // 9,9,9 replacing the file's colour, 8,8,8 appended); afterwards only the placeholder and the
    // file's colour remain.
    prefs.Refresh();
    EXPECT_EQ(prefs.Entries(), Lines{"33 c = #1 1,2,3"});
    EXPECT_EQ(prefs.theColors.size(), 2u);
}

TEST_F(PrefsFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string old = Hex("00 00 00 01 | 02 | 01 61 | 00 00 00 01");
    scratch.WriteFile("Prefs", old);
    TestPrefs prefs(Item("Prefs"));
    // 4096 bytes of text make the saved file exceed the 1024-byte limit set below.
    prefs.Set("big", std::string(4096, 'x'));

    // A file-size limit makes the write fail part way, whoever runs the test (root included).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    // Ignoring SIGXFSZ lets the oversized write fail with an error instead of ending the process.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = prefs.Save();
    // The limit and the signal handler are put back before the checks, so the later saves run
    // without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    // The old file is unchanged, so the new bytes cannot have been written over it in place.
    EXPECT_EQ(ToHex(scratch.ReadFile("Prefs")), ToHex(old));
    EXPECT_EQ(scratch.Listing(), "Prefs");  // no partial file left behind
    // The failed save left the store intact, so a save without the limit succeeds, and reopening
    // the file finds the large string.
    EXPECT_TRUE(prefs.Save());  // and the store is intact for the next try
    TestPrefs again(Item("Prefs"));
    EXPECT_EQ(again.GetString("big"), std::string(4096, 'x'));
}

TEST_F(PrefsFile, AFileThatCannotBeCreatedIsAFailedSave) {
    // The parent folder does not exist, so the file cannot be created and Save fails.
    TestPrefs inMissingFolder(Item("missing/Prefs"));
    inMissingFolder.Set("a", 1);
    EXPECT_FALSE(inMissingFolder.Save());

    std::filesystem::create_directory(scratch.PathOf("Folder"));
    TestPrefs onAFolder(Item("Folder"));
    // A folder in place of the file reads as an empty store, and saving over it fails and leaves
    // it a folder.
    EXPECT_EQ(onAFolder.Count(), 0);  // a folder reads as nothing
    onAFolder.Set("a", 1);
    EXPECT_FALSE(onAFolder.Save());
    EXPECT_TRUE(std::filesystem::is_directory(scratch.PathOf("Folder")));
    EXPECT_EQ(scratch.Listing(), "Folder");
}

}  // namespace
}  // namespace quillark
