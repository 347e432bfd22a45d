// The file-type registry, and the Mac type and creator that files get from it or keep on disk.
#include <sys/xattr.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/BinaryStream.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FileType;
using fw::FileTypeRegistry;
using fw::FolderItem;

// Each test starts from the same three registered types and ends with an empty registry, because
// the registry is reached through static calls and would otherwise carry one test's registrations
// into the next.
class FileTypeTest : public testing::Test {
protected:
    void SetUp() override {
        FileTypeRegistry::Clear();
        // Extensions are registered both with a leading dot (".pdf") and without one ("pwf"), and
        // lookups below find either form. "prefs" gets an empty extension, which no extension
        // lookup ever matches.
        FileTypeRegistry::Register(FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
        FileTypeRegistry::Register(FileType("LmFoWorkflow", {"pwf"}, "Pwfl", "LmFo"));
        FileTypeRegistry::Register(FileType("prefs", {""}, "pref", "LmFo"));
    }
    void TearDown() override { FileTypeRegistry::Clear(); }

    // Whether this scratch folder keeps user attributes at all (tmpfs may not).
    bool KeepsAttributes() const {
        // Writes an empty probe file and tries to set a one-byte user attribute on it. If that
        // fails, the tests that need codes stored on the file skip rather than fail.
        scratch.WriteFile("probe", "");
        return ::setxattr(scratch.PathOf("probe").c_str(), "user.quillark.probe", "x", 1, 0) == 0;
    }

    // The path need not exist: the extension-based lookups below work on a name alone.
    fw::Ref<FolderItem> Item(std::string_view name) const { return FolderItem::FromPosixPath(scratch.PathOf(name)); }

    quillark::test::ScratchFolder scratch;
};

// Lookups by type name and extension ignore case. A file name's extension is taken after its last
// dot, so "a.pdf.done" finds nothing. A name that is all extension, like ".pdf", has none. A name
// with no dot does not match the "prefs" entry's empty extension.
TEST_F(FileTypeTest, FindsTypesByNameAndExtensionIgnoringCase) {
    ASSERT_TRUE(FileTypeRegistry::Find("APPLICATION/PDF").has_value());
    EXPECT_EQ(FileTypeRegistry::Find("application/pdf")->MacCreator(), "CARO");
    EXPECT_FALSE(FileTypeRegistry::Find("application/text").has_value());
    EXPECT_EQ(FileTypeRegistry::FindByExtension(".PDF")->Name(), "application/pdf");
    EXPECT_EQ(FileTypeRegistry::FindByExtension("pwf")->Name(), "LmFoWorkflow");
    EXPECT_FALSE(FileTypeRegistry::FindByExtension("").has_value());  // "prefs" has no extension
    EXPECT_EQ(FileTypeRegistry::FindForFileName("Report.Pdf")->Name(), "application/pdf");
    EXPECT_FALSE(FileTypeRegistry::FindForFileName("Quillark Prefs").has_value());
    EXPECT_FALSE(FileTypeRegistry::FindForFileName(".pdf").has_value());
    EXPECT_FALSE(FileTypeRegistry::FindForFileName("a.pdf.done").has_value());
}

// Registering "Application/PDF" matches the existing "application/pdf" despite the case, and
// replaces it whole. Its creator becomes "XXXX", and the added ".ai" extension finds it too.
TEST_F(FileTypeTest, RegisteringANameAgainReplacesItAndClearForgetsAll) {
    FileTypeRegistry::Register(FileType("Application/PDF", {".pdf", ".ai"}, "PDF ", "XXXX"));
    EXPECT_EQ(FileTypeRegistry::Find("application/pdf")->MacCreator(), "XXXX");
    EXPECT_EQ(FileTypeRegistry::FindByExtension("ai")->MacType(), "PDF ");
    FileTypeRegistry::Clear();
    EXPECT_FALSE(FileTypeRegistry::Find("application/pdf").has_value());
}

// With no codes stored on the file, both codes come from the registered extension, matched
// regardless of case. "scan" has no extension, so it gets empty codes.
TEST_F(FileTypeTest, MacTypeComesFromTheExtensionWhenTheFileKeepsNone) {
    scratch.WriteFile("a.PDF", "");
    scratch.WriteFile("scan", "");
    EXPECT_EQ(Item("a.PDF")->MacType(), "PDF ");
    EXPECT_EQ(Item("a.PDF")->MacCreator(), "CARO");
    EXPECT_EQ(Item("w.pwf")->MacType(), "Pwfl");  // a name is enough
    EXPECT_EQ(Item("scan")->MacType(), "");
    EXPECT_EQ(Item("scan")->MacCreator(), "");
}

// CreateBinaryFile stores the type's codes on the new file. Renaming "out" to "scan" below shows
// they are read back from the file itself, since "scan" alone would give empty codes.
TEST_F(FileTypeTest, CreatedFilesCarryTheirTypesCodes) {
    if (!KeepsAttributes()) GTEST_SKIP() << "no user attributes on this file system";
    for (auto [name, type, macType, creator] :
         {std::tuple{"Quillark Prefs", "prefs", "pref", "LmFo"}, {"out", "application/pdf", "PDF ", "CARO"}}) {
        SCOPED_TRACE(name);
        auto stream = Item(name)->CreateBinaryFile(type);
        ASSERT_FALSE(stream.IsNil());
        stream->Write("x");
        ASSERT_TRUE(stream->Close());
        EXPECT_EQ(Item(name)->MacType(), macType);
        EXPECT_EQ(Item(name)->MacCreator(), creator);
    }
    // The codes go with the file when it is renamed: "scan" stays a PDF.
    ASSERT_TRUE(Item("out")->SetName("scan"));
    EXPECT_EQ(Item("scan")->MacType(), "PDF ");
    // An unknown type name still makes the file, with no codes.
    auto plain = Item("plain")->CreateBinaryFile("no such type");
    ASSERT_FALSE(plain.IsNil());
    ASSERT_TRUE(plain->Close());
    EXPECT_EQ(Item("plain")->MacType(), "");
}

// A stored code wins over the extension, but only for the code that was set. "x.pdf" gets type
// "TEXT" while its creator still falls back to ".pdf"'s "CARO". Setting a code on a file that does
// not exist returns false.
TEST_F(FileTypeTest, SettersOverrideTheExtension) {
    if (!KeepsAttributes()) GTEST_SKIP() << "no user attributes on this file system";
    scratch.WriteFile("w.txt", "");
    auto item = Item("w.txt");
    EXPECT_TRUE(item->SetMacType("Pwfl"));
    EXPECT_TRUE(item->SetMacCreator("LmFo"));
    EXPECT_EQ(item->MacType(), "Pwfl");
    EXPECT_EQ(item->MacCreator(), "LmFo");
    scratch.WriteFile("x.pdf", "");
    EXPECT_TRUE(Item("x.pdf")->SetMacType("TEXT"));
    EXPECT_EQ(Item("x.pdf")->MacType(), "TEXT");
    EXPECT_EQ(Item("x.pdf")->MacCreator(), "CARO");  // the creator still comes from ".pdf"
    EXPECT_FALSE(Item("missing")->SetMacType("PDF "));
}

TEST_F(FileTypeTest, EachCodeIsSetAndClearedOnItsOwn) {
    if (!KeepsAttributes()) GTEST_SKIP() << "no user attributes on this file system";
    scratch.WriteFile("f.txt", "");
    auto item = Item("f.txt");
    const std::string longest(64, 'x');
    const std::string odd("a\0\nb", 4);
    // A missing type or creator means that setter is not called in that case. Both setters must
    // return "accepted" where they are called.
    const struct {
        const char* name;
        std::optional<std::string> type, creator;  // set when given
        bool accepted;
        std::string expectType, expectCreator;
    } kCases[] = {
        {"type alone", "TEXT", std::nullopt, true, "TEXT", ""},
        {"creator beside it", std::nullopt, "ttxt", true, "TEXT", "ttxt"},
        {"type changed, creator kept", "PDF ", std::nullopt, true, "PDF ", "ttxt"},
        {"type cleared", "", std::nullopt, true, "", "ttxt"},
        {"longest code", longest, std::nullopt, true, longest, "ttxt"},
        {"too long: refused, nothing changes", std::nullopt, longest + "x", false, longest, "ttxt"},
        {"both cleared", "", "", true, "", ""},
        {"a code with a NUL and a line end", odd, std::nullopt, true, odd, ""},
    };
    // The cases run in order on one file, each starting from what the previous one left. A 64-byte
    // code is accepted. A 65-byte creator is refused, and the type and creator from the earlier
    // cases stay. A 4-byte code with a NUL and a line end reads back byte for byte. Clearing a
    // code gives "" because ".txt" is not registered.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.type) {
            EXPECT_EQ(item->SetMacType(*c.type), c.accepted);
        }
        if (c.creator) {
            EXPECT_EQ(item->SetMacCreator(*c.creator), c.accepted);
        }
        EXPECT_EQ(item->MacType(), c.expectType);
        EXPECT_EQ(item->MacCreator(), c.expectCreator);
    }
}

// A type registered with an empty creator replaces only the type when it overwrites an existing
// file. The old file's stored creator "KEEP" survives, while its type becomes "TYPO".
TEST_F(FileTypeTest, ATypeWithoutACreatorKeepsTheReplacedFilesCreator) {
    if (!KeepsAttributes()) GTEST_SKIP() << "no user attributes on this file system";
    FileTypeRegistry::Register(FileType("typeonly", {}, "TYPO", ""));
    scratch.WriteFile("f", "old");
    ASSERT_TRUE(Item("f")->SetMacType("TEXT"));
    ASSERT_TRUE(Item("f")->SetMacCreator("KEEP"));
    auto stream = Item("f")->CreateBinaryFile("typeonly");
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(Item("f")->MacType(), "TYPO");
    EXPECT_EQ(Item("f")->MacCreator(), "KEEP");
}

// Overwriting a file that already has type "TEXT" stores the new type's code "pref" in its place.
TEST_F(FileTypeTest, ReplacingAFileGivesItTheNewTypesCodes) {
    if (!KeepsAttributes()) GTEST_SKIP() << "no user attributes on this file system";
    scratch.WriteFile("f", "old");
    ASSERT_TRUE(Item("f")->SetMacType("TEXT"));
    auto stream = Item("f")->CreateBinaryFile("prefs");
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(Item("f")->MacType(), "pref");
}

}  // namespace
