// Free names for renamed and moved files: the numbered candidates, the cut at the file system's
// limit on a name (at a character boundary, from the stem), the extension split, and the search
// that skips taken names and stops at a refusal of another kind.
#include "shared/FreeFileName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/files/FolderItem.h"
#include "support/ScratchFolder.h"

namespace quillark {
namespace {

// x250 plus ".done" is the case the test names "exactly at the limit", which makes the limit 255
// bytes; ja is used to test cuts inside a character.
const std::string x250(250, 'x');
const std::string ja = "\xE6\x97\xA5";  // a three-byte character

TEST(FreeFileName, CandidatesKeepTheWholeNameAndAreCutOnlyAtTheLimitBetweenCharacters) {
    const struct {
        const char* name;
        std::string stem;
        std::string ending;
        int attempt;
        // Attempt 1 gives stem + ending, and attempt n > 1 gives stem + " n" + ending. When the
        // result is too long, only the stem is cut. For example, 250 x's with " 2.err" would be
        // 256 bytes, so the stem is cut to 249. With 249 x's plus the 3-byte ja, a cut at 251
        // would split ja, so ja is dropped whole. When the ending leaves no room, stem and ending
        // are joined and cut as one stem, and " 2" goes last.
        std::string expected;
    } cases[] = {
        {"first: the name as asked", "a.pdf", ".done", 1, "a.pdf.done"},
        {"later ones numbered before the ending", "a.pdf", ".err", 2, "a.pdf 2.err"},
        {"no ending", "dup", "", 3, "dup 3"},
        {"a long name is not shortened", "Annual report 2025 - final version.pdf", ".err", 1,
         "Annual report 2025 - final version.pdf.err"},
        {"exactly at the limit", x250, ".done", 1, x250 + ".done"},
        {"one byte past the limit", x250, " 2.done", 1, std::string(248, 'x') + " 2.done"},
        {"the number makes room from the stem", x250, ".err", 2, std::string(249, 'x') + " 2.err"},
        {"a character across the cut goes whole", std::string(249, 'x') + ja, ".err", 1,
         std::string(249, 'x') + ".err"},
        {"a character that ends at the cut stays", std::string(248, 'x') + ja, ".err", 1,
         std::string(248, 'x') + ja + ".err"},
        {"an ending with no room for the stem is cut as the stem", "a", std::string(260, 'e'), 2,
         "a" + std::string(252, 'e') + " 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fw::String got = FreeFileName::Candidate(c.stem, c.ending, c.attempt);
        EXPECT_EQ(got, c.expected);
        EXPECT_LE(got.size(), FreeFileName::kMaxNameBytes);
    }
}

TEST(FreeFileName, CutAtCharacterNeverEndsInsideACharacter) {
    const std::string text = "a" + ja + "b";  // a, three bytes, b
    // The three-byte ja needs at least 4 bytes of room after "a", so max 1 to 3 all give "a". Max
    // 5 takes the whole text, and max 6 is more than its length.
    const std::vector<std::string> expected = {"", "a", "a", "a", "a" + ja, "a" + ja + "b", "a" + ja + "b"};
    for (std::size_t max = 0; max < expected.size(); ++max)
        EXPECT_EQ(FreeFileName::CutAtCharacter(text, max), expected[max]) << "max " << max;
}

TEST(FreeFileName, TheExtensionIsFromTheLastDotUnlessTheDotLeadsTheName) {
    const struct {
        const char* name;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"dup.pdf", "dup", ".pdf"}, {"a.b.pdf", "a.b", ".pdf"}, {"scan", "scan", ""},
        {".pdf", ".pdf", ""},       {"trailing.", "trailing", "."},
    };
    for (const auto& c : cases) {
        const auto [stem, extension] = FreeFileName::StemAndExtension(c.name);
        EXPECT_EQ(stem, c.stem) << c.name;
        EXPECT_EQ(extension, c.extension) << c.name;
    }
}

TEST(FreeFileName, TakeSkipsTakenNamesAndStopsAtAnotherRefusal) {
    test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf.done", "older");
    scratch.WriteFile("a.pdf 2.done", "older");
    const auto folder = fw::FolderItem::FromPosixPath(scratch.Path());
    std::vector<std::string> offered;
    // Take checks each candidate in turn and offers only a free one to the callback; a return of
    // true takes it. Both "a.pdf.done" and "a.pdf 2.done" exist, so the callback sees only attempt
    // 3.
    const fw::String taken = FreeFileName::Take(*folder, "a.pdf", ".done", [&](const fw::Ref<fw::FolderItem>& target) {
        offered.push_back(target->Name());
        return true;
    });
    EXPECT_EQ(taken, "a.pdf 3.done");
    EXPECT_EQ(offered, std::vector<std::string>{"a.pdf 3.done"});

    // Refused while the name is free: no other name is tried.
    offered.clear();
    // A refusal while the name is still free ends the search and Take returns the empty text.
    EXPECT_EQ(FreeFileName::Take(*folder, "b.pdf", ".err",
                                 [&](const fw::Ref<fw::FolderItem>& target) {
                                     offered.push_back(target->Name());
                                     return false;
                                 }),
              "");
    EXPECT_EQ(offered, std::vector<std::string>{"b.pdf.err"});

    // Taken between the look and the rename: the next number.
    offered.clear();
    // The first offer creates the file and then refuses, so Take finds the name taken and moves on
    // to attempt 2, which the callback accepts on its second call.
    EXPECT_EQ(FreeFileName::Take(*folder, "c.pdf", ".err",
                                 [&](const fw::Ref<fw::FolderItem>& target) {
                                     offered.push_back(target->Name());
                                     if (offered.size() > 1) return true;
                                     scratch.WriteFile(target->Name(), "raced");
                                     return false;
                                 }),
              "c.pdf 2.err");
}

}  // namespace
}  // namespace quillark
