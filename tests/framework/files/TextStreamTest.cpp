// Text files: lines with any of the three line ends, replacing a file on Close, and appending.
#include <string>

#include <gtest/gtest.h>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"
#include "framework/files/TextInputStream.h"
#include "framework/files/TextOutputStream.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

namespace {

using fw::FolderItem;
using fw::TextInputStream;

// Brackets show empty lines and the absence of a trailing one: reading stops at EOF, so "\n\nx\n"
// gives "[][][x]" with no empty line after x.
std::string ReadLines(const std::string& bytes) {
    TextInputStream in(fw::BinaryStream::FromBytes(bytes));
    std::string lines;
    while (!in.EOF()) lines += "[" + in.ReadLine() + "]";
    return lines;
}

struct LinesCase {
    const char* what;
    std::string bytes;
    std::string lines;
};

// Each of CR, LF and CR LF ends one line, but LF then CR counts as two ends. Bytes are passed
// through unchanged; the explicit lengths 7 and 8 keep the NUL byte inside the strings.
TEST(TextStreamTest, ReadLineEndsAtCRLFOrCRLF) {
    const LinesCase kCases[] = {
        {"LF", "a\nb\n", "[a][b]"},
        {"CR", "a\rb\r", "[a][b]"},
        {"CR LF", "a\r\nb\r\n", "[a][b]"},
        {"mixed", "a\r\nb\rc\nd", "[a][b][c][d]"},
        {"LF CR is two ends", "a\n\rb", "[a][][b]"},
        {"empty lines kept", "\n\nx\n", "[][][x]"},
        {"no end on the last line", "only", "[only]"},
        {"empty file", "", ""},
        {"bytes kept as they are", std::string("\xC3\xA9t\xE9\0z\n", 7), std::string("[\xC3\xA9t\xE9\0z]", 8)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadLines(c.bytes), c.lines);
    }
}

// With 65535 x's, the CR is byte 65535 and the LF byte 65536. If reads come in 65536-byte pieces,
// the pair straddles them; the neighbouring lengths check one byte off either way.
TEST(TextStreamTest, CRLFSplitAcrossReadChunksIsOneLineEnd) {
    for (std::size_t lead : {65534u, 65535u, 65536u}) {
        SCOPED_TRACE(lead);
        const std::string first(lead, 'x');
        TextInputStream in(fw::BinaryStream::FromBytes(first + "\r\nsecond"));
        EXPECT_EQ(in.ReadLine(), first);
        EXPECT_EQ(in.ReadLine(), "second");
        EXPECT_TRUE(in.EOF());
        // Reading past the end gives an empty line rather than failing.
        EXPECT_EQ(in.ReadLine(), "");
    }
}

TEST(TextStreamTest, ReadAllGivesTheRest) {
    TextInputStream in(fw::BinaryStream::FromBytes("head\r\nbody\rtail"));
    EXPECT_EQ(in.ReadLine(), "head");
    // ReadAll returns the rest verbatim: the lone CR stays in the text instead of ending a line.
    EXPECT_EQ(in.ReadAll(), "body\rtail");
    EXPECT_TRUE(in.EOF());
}

// Output goes somewhere other than the file until Close, which replaces the file. SetDelimiter
// changes only the line ends written after it, so "Title=x" ends in LF and "y" in CR LF.
TEST(TextStreamTest, CreateTextFileWritesLinesAndReplacesOnClose) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("w.pwf", "an old, longer workflow file\n");
    auto file = FolderItem::FromPosixPath(scratch.PathOf("w.pwf"));
    auto out = file->CreateTextFile();
    ASSERT_FALSE(out.IsNil());
    out->WriteLine("Title=x");
    out->Write("no end ");
    out->SetDelimiter("\r\n");
    out->WriteLine("y");
    // Before Close the file still holds its old, longer content untouched.
    EXPECT_EQ(scratch.ReadFile("w.pwf"), "an old, longer workflow file\n");
    EXPECT_TRUE(out->Close());
    EXPECT_FALSE(out->Error());
    EXPECT_EQ(scratch.ReadFile("w.pwf"), "Title=x\nno end y\r\n");

    auto in = file->OpenAsTextFile();
    ASSERT_FALSE(in.IsNil());
    EXPECT_EQ(in->ReadLine(), "Title=x");
    EXPECT_EQ(in->ReadLine(), "no end y");
    EXPECT_TRUE(in->EOF());
}

// Close runs while the 10-byte limit is in force, so the 101-byte line cannot be saved. Close
// returns false, Error stays set afterwards, the old content is kept, and the listing shows no
// file left behind.
TEST(TextStreamTest, AFailedSaveReportsItAndKeepsTheOldFile) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("w.pwf", "old\n");
    auto out = FolderItem::FromPosixPath(scratch.PathOf("w.pwf"))->CreateTextFile();
    ASSERT_FALSE(out.IsNil());
    {
        quillark::test::FileSizeLimit limit(10);
        out->WriteLine(std::string(100, 'x'));
        EXPECT_FALSE(out->Close());
    }
    EXPECT_TRUE(out->Error());
    EXPECT_EQ(scratch.ReadFile("w.pwf"), "old\n");
    EXPECT_EQ(scratch.Listing(), "w.pwf");
}

// Each AppendToTextFile opens anew: the first creates the file and the second adds to its end. A
// missing parent folder or a path that is a folder gives nil.
TEST(TextStreamTest, AppendToTextFileCreatesThenAppends) {
    quillark::test::ScratchFolder scratch;
    auto log = FolderItem::FromPosixPath(scratch.PathOf("Quillark Logfile"));
    for (const char* line : {"first", "second"}) {
        auto out = log->AppendToTextFile();
        ASSERT_FALSE(out.IsNil());
        out->WriteLine(line);
        EXPECT_TRUE(out->Close());
    }
    EXPECT_EQ(scratch.ReadFile("Quillark Logfile"), "first\nsecond\n");
    EXPECT_TRUE(FolderItem::FromPosixPath(scratch.PathOf("no/folder/log"))->AppendToTextFile().IsNil());
    EXPECT_TRUE(FolderItem::FromPosixPath(scratch.Path())->AppendToTextFile().IsNil());
}

// A missing path and a folder both give nil rather than an empty stream.
TEST(TextStreamTest, OpenAsTextFileGivesNilForWhatIsNoFile) {
    quillark::test::ScratchFolder scratch;
    EXPECT_TRUE(FolderItem::FromPosixPath(scratch.PathOf("missing"))->OpenAsTextFile().IsNil());
    EXPECT_TRUE(FolderItem::FromPosixPath(scratch.Path())->OpenAsTextFile().IsNil());
}

}  // namespace
