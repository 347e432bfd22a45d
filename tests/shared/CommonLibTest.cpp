// The helper routines: line ends, searches from the end, field splitting, Boolean texts, paths in
// words, the shaded band, the white-space test, safe file names and temporary file names.
#include "shared/CommonLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "framework/graphics/Graphics.h"
#include "framework/core/NilObjectException.h"
#include "framework/files/SpecialFolder.h"
#include "framework/files/FolderItem.h"
#include "framework/text/Text.h"
#include "support/ScratchFolder.h"

namespace quillark {
namespace {

using fw::String;

// ---- BinaryStreamReadLine ----------------------------------------------------------------------

struct ReadLineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // what the calls give until EOF is true
};

// Traced for the first case, "a\r\nb\nc\r\rd": CR LF ends "a", LF ends "b", the first CR ends "c",
// the second CR ends an empty line, and "d" runs to the end of the stream. LF followed by CR
// counts as two line ends, not one pair.
TEST(BinaryStreamReadLine, EachLineEndEndsOneLineAndIsNeverPartOfIt) {
    const std::vector<ReadLineCase> cases = {
        {"mixed ends, CR CR gives an empty line", "a\r\nb\nc\r\rd", {"a", "b", "c", "", "d"}},
        {"LF then CR is two line ends", "x\n\ry", {"x", "", "y"}},
        {"CR LF at the very end", "last\r\n", {"last"}},
        {"lone CR at the very end", "last\r", {"last"}},
        {"last line without an end is whole", "one\ntwo", {"one", "two"}},
        {"empty stream", "", {""}},
        {"only a line end", "\n", {""}},
        {"NUL bytes are kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = fw::BinaryStream::FromBytes(c.bytes);
        std::vector<std::string> got;
        // The do-while always reads once before testing EOF, which is why the empty stream expects
        // one empty line. The cap of 20 ends the loop if EOF never becomes true.
        do {
            got.push_back(CommonLib::BinaryStreamReadLine(stream));
        } while (!stream->EOF() && got.size() < 20);
        EXPECT_EQ(got, c.lines);
        // At the end every further call gives the empty text.
        EXPECT_EQ(CommonLib::BinaryStreamReadLine(stream), "");
        EXPECT_EQ(CommonLib::BinaryStreamReadLine(stream), "");
        EXPECT_TRUE(stream->EOF());
    }
}

// After "ab\r" the reader has already taken the next byte to see whether it is LF. Here it is 'c',
// so the position is set back to 3 and 'c' starts the next line. With CR LF the LF is consumed as
// part of the line end, leaving the position at 4.
TEST(BinaryStreamReadLine, StepsBackOverTheByteAfterALoneCR) {
    auto stream = fw::BinaryStream::FromBytes("ab\rcd");
    EXPECT_EQ(CommonLib::BinaryStreamReadLine(stream), "ab");
    EXPECT_EQ(stream->Position(), 3);
    auto crlf = fw::BinaryStream::FromBytes("ab\r\ncd");
    EXPECT_EQ(CommonLib::BinaryStreamReadLine(crlf), "ab");
    EXPECT_EQ(crlf->Position(), 4);
}

TEST(BinaryStreamReadLine, NilStreamGivesTheEmptyText) {
    // A nil stream is not an error and reads as an empty line.
    EXPECT_EQ(CommonLib::BinaryStreamReadLine(nullptr), "");
}

// ---- RInStr ------------------------------------------------------------------------------------

TEST(RInStr, FindsTheLastOccurrenceCountingCharacters) {
    struct Case {
        const char* source;
        const char* find;
        int expected;
    };
    // Results are 1-based character positions of the last match, or 0 when there is none. For
    // example, in "a:b:c" the last ":" is the 4th character, and with the two-byte é in "éxé" the
    // last é starts at character 3.
    const Case cases[] = {
        {"a:b:c", ":", 4},
        {"a:b:c", "x", 0},
        {"ab", "abc", 0},          // longer than the source
        {"abc", "", 4},            // empty find: Len(source) + 1
        {"", "", 1},
        {"abc", "B", 2},           // case is ignored
        {"abcabc", "abc", 4},
        {"aaa", "aa", 2},          // overlapping: the last start that fits
        {"abc", "abc", 1},
        {"\xC3\xA9x\xC3\xA9", "\xC3\xA9", 3},  // positions are characters, not bytes
        {"\xC3\xA9", "\xC3", 0},   // a lone lead byte is not part of a whole character
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonLib::RInStr(c.source, c.find), c.expected) << c.source << " / " << c.find;
}

// ---- DelimParse --------------------------------------------------------------------------------

TEST(DelimParse, OneCallByFlags) {
    // Each case gives the text DelimParse returns and what the source, passed by reference, holds
    // afterwards. The result runs up to the earliest occurrence of any one character of the
    // delimiters text.
    struct Case {
        const char* name;
        const char* source;
        const char* delimiters;
        bool removeField;
        bool removeDelimiter;
        const char* result;
        const char* sourceAfter;
    };
    // When no delimiter occurs, the whole source is the field; the source is emptied only if
    // removeField is set. When removeDelimiter is set without removeField, both the field and the
    // delimiter are still removed, as in "a:b" giving "b".
    const Case cases[] = {
        {"both flags", "12 4 7", " ", true, true, "12", "4 7"},
        {"field only keeps the delimiter", "sub:", ":", true, false, "sub", ":"},
        {"delimiter first, field only", ":", ":", true, false, "", ":"},
        {"delimiter flag wins without field flag", "a:b", ":", false, true, "a", "b"},
        {"no flags leaves the source", "a:b", ":", false, false, "a", "a:b"},
        {"delimiter at the end", "sub:", ":", true, true, "sub", ""},
        {"no delimiter, field flag empties", "abc", ":", true, true, "abc", ""},
        {"no delimiter, no field flag", "abc", ":", false, true, "abc", "abc"},
        {"empty delimiters", "abc", "", true, false, "abc", ""},
        {"empty source", "", ":", true, true, "", ""},
        {"earliest of several delimiters", "x y:z", ": ", true, true, "x", "y:z"},
        {"letters match in any case", "abXcd", "x", true, true, "ab", "cd"},
        {"multi-byte delimiter", "a\xC3\xA9" "b", "\xC3\xA9", true, true, "a", "b"},
        {"multi-byte field", "\xC3\xA9t\xC3\xA9:x", ":", true, true, "\xC3\xA9t\xC3\xA9", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        String source = c.source;
        EXPECT_EQ(CommonLib::DelimParse(source, c.delimiters, c.removeField, c.removeDelimiter), c.result);
        EXPECT_EQ(source, c.sourceAfter);
    }
}

TEST(DelimParse, RepeatedCallsTakeATextApartFieldByField) {
    struct Case {
        const char* source;
        const char* delimiters;
        std::vector<std::string> fields;
    };
    // "a,,b" yields an empty middle field. "a,b," yields only two fields because removing the last
    // comma leaves the source empty, and the loop below stops on an empty source.
    const Case cases[] = {
        {"12 4 7", " ", {"12", "4", "7"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {"in:sub:deeper", ":", {"in", "sub", "deeper"}},
    };
    for (const auto& c : cases) {
        String source = c.source;
        std::vector<std::string> fields;
        while (!source.empty() && fields.size() < 10) fields.push_back(CommonLib::DelimParse(source, c.delimiters, true, true));
        EXPECT_EQ(fields, c.fields) << c.source;
    }
}

// With only removeField, the delimiter stays at the front. Every later call then finds it at the
// first position, returns "" and leaves ":", so a loop of such calls would never empty the source.
TEST(DelimParse, FieldOnlyCallsStopAtALeadingDelimiter) {
    String source = "sub:";
    EXPECT_EQ(CommonLib::DelimParse(source, ":", true, false), "sub");
    EXPECT_EQ(source, ":");
    EXPECT_EQ(CommonLib::DelimParse(source, ":", true, false), "");
    EXPECT_EQ(source, ":");
}

// ---- Booleans ------------------------------------------------------------------------------------

TEST(String2Bool, OnlyTrueTAndOneInAnyCase) {
    // Exactly "1", "t" and "true" are accepted, with case ignored. There is no trimming, so "
    // true" and "true " are false, and "11" or "tr" are false, not prefixes that match.
    for (const char* yes : {"1", "t", "T", "True", "TRUE", "true", "tRuE"}) EXPECT_TRUE(CommonLib::String2Bool(yes)) << yes;
    for (const char* no : {"yes", "Y", "0", "", " true", "true ", "false", "F", "11", "tr"})
        EXPECT_FALSE(CommonLib::String2Bool(no)) << "'" << no << "'";
}

TEST(Bool2String, FiveStyles) {
    struct Case {
        int style;
        const char* whenTrue;
        const char* whenFalse;
    };
    // Styles 1 to 4 pick the listed spellings. Any other style, including 0, 5 and -1, falls back
    // to "True" and "False".
    const Case cases[] = {{1, "TRUE", "FALSE"}, {2, "true", "false"}, {3, "T", "F"}, {4, "1", "0"},
                          {0, "True", "False"}, {5, "True", "False"}, {-1, "True", "False"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CommonLib::Bool2String(true, c.style), c.whenTrue) << c.style;
        EXPECT_EQ(CommonLib::Bool2String(false, c.style), c.whenFalse) << c.style;
    }
}

// ---- GetFriendlyPathName -------------------------------------------------------------------------

TEST(GetFriendlyPathName, DiskFolderFileAtRootAndFileInFolder) {
    struct Case {
        const char* path;
        const char* words;
    };
    // The first field before ":" is the disk. A path ending in ":" names a folder by the field
    // before that final colon, so "HD::" gives an empty name. Otherwise the last field is the file
    // and the field before it is its folder, unless that field is the disk itself, which gives "at
    // the root".
    const Case cases[] = {
        {"HD:", "root of the disk 'HD'"},
        {"HD:Users:ann:Reports:", "folder 'Reports' on the disk 'HD'"},
        {"HD:Reports:", "folder 'Reports' on the disk 'HD'"},
        {"HD:a.pdf", "file 'a.pdf' at the root of the disk 'HD'"},
        {"HD:Users:ann:a.pdf", "file 'a.pdf' in the folder 'ann' on the disk 'HD'"},
        {"Computer:home:ana:In:a.pdf", "file 'a.pdf' in the folder 'In' on the disk 'Computer'"},
        {"HD::", "folder '' on the disk 'HD'"},
        {"a.pdf", "file 'a.pdf'"},  // no ":" at all: taken as a bare file name
    };
    for (const auto& c : cases) EXPECT_EQ(CommonLib::GetFriendlyPathName(c.path), c.words) << c.path;
}

// ---- DrawGentleCurve -------------------------------------------------------------------------------

TEST(DrawGentleCurve, FillsTheTopAndDarkensTwentyRowsBelow) {
    // This Graphics records each drawing call with its operation, colour and coordinates, so the
    // test can check what was drawn.
    auto g = fw::MakeRef<fw::Graphics>(100, 100);
    const fw::Color base = fw::RGB(200, 10, 15);
    // The band is at x 3, y 7, with width 50 and height 25, in a base colour of 200, 10, 15.
    CommonLib::DrawGentleCurve(g, 3, 7, 50, 25, base);

    const auto& calls = g->Calls();
    ASSERT_EQ(calls.size(), 21u);
    EXPECT_EQ(calls[0].op, fw::Graphics::Op::FillRect);
    EXPECT_EQ(calls[0].color, base);
    // The fill covers the band's top height minus 20 rows: 25 - 20 = 5 rows starting at y 7.
    EXPECT_EQ(calls[0].coords, (std::vector<int>{3, 7, 50, 5}));
    for (int k = 1; k <= 20; ++k) {
        const auto& line = calls[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(line.op, fw::Graphics::Op::DrawLine);
        // Line k darkens each channel by k, and a channel never goes below 0; for k = 12 the
        // colour is 188, 0, 3.
        EXPECT_EQ(line.color, fw::RGB(200 - k, std::max(10 - k, 0), std::max(15 - k, 0)));
        const int row = 7 + 25 - 20 + (k - 1);
        EXPECT_EQ(line.coords, (std::vector<int>{3, row, 53, row}));
    }
    // The last line, k = 20, has 200 - 20 = 180 for red, and both 10 - 20 and 15 - 20 are clamped
    // to 0.
    EXPECT_EQ(g->ForeColor(), fw::RGB(180, 0, 0));  // left at the last line's colour
}

TEST(DrawGentleCurve, ShortBandsDrawOnlyTheLinesStartingAboveY) {
    auto g = fw::MakeRef<fw::Graphics>(100, 100);
    CommonLib::DrawGentleCurve(g, 0, 30, 10, 12, fw::RGB(0, 0, 0));
    const auto& calls = g->Calls();
    // With height 12 the fill would have 12 - 20 = -8 rows, so no FillRect is recorded. All 20
    // lines are still drawn, the first at row 22, which is above y 30.
    ASSERT_EQ(calls.size(), 20u);
    EXPECT_EQ(calls.front().coords[1], 30 + 12 - 20);
    EXPECT_EQ(calls.back().coords[1], 30 + 12 - 1);
    for (const auto& call : calls) {
        EXPECT_EQ(call.op, fw::Graphics::Op::DrawLine);
        EXPECT_EQ(call.color, fw::RGB(0, 0, 0));  // black stays black
    }
}

TEST(DrawGentleCurve, NilGraphicsRaisesTheNilObjectException) {
    // A nil Graphics raises NilObjectException.
    EXPECT_THROW(CommonLib::DrawGentleCurve(nullptr, 0, 0, 10, 30, fw::RGB(1, 2, 3)), fw::NilObjectException);
}

// ---- IsWhitespace and MakeSafeFilename -----------------------------------------------------------

TEST(IsWhitespace, OnlyTheFirstCharacterCounts) {
    // Only the first byte is tested: tab, LF, VT, FF, CR and space count. The no-break space (C2
    // A0), other control bytes and the empty text do not, and a space later in the text does not
    // matter.
    for (const char* yes : {"\tx", "\n", "\x0B", "\x0C", "\r", " a"}) EXPECT_TRUE(CommonLib::IsWhitespace(yes));
    for (const char* no : {"", "a ", "\xC2\xA0", "\x1F", "x\t"}) EXPECT_FALSE(CommonLib::IsWhitespace(no)) << no;
}

TEST(MakeSafeFilename, ReplacesEveryColonAndSlash) {
    struct Case {
        const char* name;
        const char* replacement;
        const char* expected;
    };
    // Every ":" and "/" becomes the replacement text, which may be empty or several characters
    // long; all other bytes, multi-byte characters included, are kept as they are.
    const Case cases[] = {
        {"a/b:c", "-", "a-b-c"},
        {"a/b:c", "", "abc"},
        {"::", "[x]", "[x][x]"},
        {"plain.pdf", "-", "plain.pdf"},
        {"\xC3\xA9t\xC3\xA9/2024", "_", "\xC3\xA9t\xC3\xA9_2024"},
        {"", "-", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommonLib::MakeSafeFilename(c.name, c.replacement), c.expected) << c.name;
}

// ---- GetUniqueTempFile ---------------------------------------------------------------------------

class GetUniqueTempFileTest : public testing::Test {
protected:
    // Points the Temporary special folder at the scratch folder for each test. TearDown puts the
    // normal lookup back, so other tests are not affected.
    void SetUp() override { fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Temporary, folder); }
    void TearDown() override { fw::SpecialFolder::ResetForTests(); }
    // Declared before folder so it is constructed first; folder's initialiser reads scratch's
    // path.
    quillark::test::ScratchFolder scratch;
    fw::Ref<fw::FolderItem> folder = fw::FolderItem::FromPosixPath(scratch.Path());
};

TEST_F(GetUniqueTempFileTest, SkipsNamesThatExist) {
    // The search starts at the given number and counts upward past names that exist: TEMP100 to
    // TEMP102 are taken, so TEMP103 is the first free one. TEMP104 is never reached.
    for (const char* name : {"TEMP100", "TEMP101", "TEMP102", "TEMP104"}) scratch.WriteFile(name, "x");
    auto item = CommonLib::GetUniqueTempFile(100);
    EXPECT_EQ(item->Name(), "TEMP103");
    EXPECT_FALSE(item->Exists());
    EXPECT_EQ(item->Parent()->PosixPath(), folder->PosixPath());
    // Nothing is created, so the same name comes again.
    EXPECT_EQ(CommonLib::GetUniqueTempFile(100)->Name(), "TEMP103");
    // The starting number is itself the first candidate, so 105 is returned because it is free.
    // Which names exist below it makes no difference.
    EXPECT_EQ(CommonLib::GetUniqueTempFile(105)->Name(), "TEMP105");
}

TEST_F(GetUniqueTempFileTest, GoesPastTheLargestDraw) {
    scratch.WriteFile("TEMP65535", "x");
    // Counting goes past 65535 to 65536, so the largest random draw still finds a free name.
    EXPECT_EQ(CommonLib::GetUniqueTempFile(65535)->Name(), "TEMP65536");
}

TEST_F(GetUniqueTempFileTest, ARandomDrawNamesAFreeItemInTheTemporaryFolder) {
    auto item = CommonLib::GetUniqueTempFile();
    const String name = item->Name();
    ASSERT_EQ(name.rfind("TEMP", 0), 0u) << name;
    const String digits = name.substr(4);
    ASSERT_FALSE(digits.empty());
    // The name is "TEMP" followed by a decimal number with no leading zeros, at most 65535. The
    // scratch folder is empty, so the first draw is free and no counting up takes place.
    EXPECT_TRUE(digits == "0" || digits[0] != '0') << "no leading zeros: " << name;
    EXPECT_LE(fw::Val(digits), 65535);
    EXPECT_FALSE(item->Exists());
}

TEST_F(GetUniqueTempFileTest, NoTemporaryFolderRaisesTheNilObjectException) {
    fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Temporary, nullptr);
    // If there is no temporary folder, the call raises instead of returning a nil item.
    EXPECT_THROW(CommonLib::GetUniqueTempFile(), fw::NilObjectException);
}

}  // namespace
}  // namespace quillark
