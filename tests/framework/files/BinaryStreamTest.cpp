// Binary streams over memory and files: big-endian typed values, positions and the end, sticky
// errors, and files that replace their old version only when completely written.
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/BinaryStream.h"
#include "framework/files/FolderItem.h"
#include "support/ExtendedAttributeSupport.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

namespace {

using fw::BinaryStream;
using fw::ExtendedAttribute;
using fw::FolderItem;
using fw::Ref;

// Formats each byte as two uppercase hex digits separated by single spaces, so the bytes 0x01 0x2C
// give "01 2C", the form of the expected strings in kTypedCases; empty input gives "".
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
        if (!hex.empty()) hex += ' ';
        // The byte is read as unsigned char, so 0xFF shifts down to 15 rather than a sign-extended
        // negative index.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The name is joined to the scratch folder's path as given, so it may hold slashes, as
// "no/such/folder.pdf" does further down.
Ref<FolderItem> ItemIn(const quillark::test::ScratchFolder& scratch, std::string_view name) {
    return FolderItem::FromPosixPath(scratch.PathOf(name));
}

// One write recipe and the exact bytes it must produce, so a single loop can run every case and
// name the failing one.
struct TypedCase {
    const char* what;
    void (*write)(BinaryStream&);
    const char* hex;
};

// Worked values: 300 is 0x012C, so "01 2C"; -2 as a 32-bit two's complement value is FF FF FF FE;
// 200 is 0xC8; a pstring is a length byte then its bytes, so "a" is 01 61 and "" is a lone 00;
// floats are IEEE 754 stored high byte first.
const TypedCase kTypedCases[] = {
    {"long 1", [](BinaryStream& s) { s.WriteLong(1); }, "00 00 00 01"},
    {"long -2", [](BinaryStream& s) { s.WriteLong(-2); }, "FF FF FF FE"},
    {"long max", [](BinaryStream& s) { s.WriteLong(2147483647); }, "7F FF FF FF"},
    {"short 300", [](BinaryStream& s) { s.WriteShort(300); }, "01 2C"},
    {"short -1", [](BinaryStream& s) { s.WriteShort(-1); }, "FF FF"},
    {"byte 200", [](BinaryStream& s) { s.WriteByte(200); }, "C8"},
    {"single 1.0", [](BinaryStream& s) { s.WriteSingle(1.0f); }, "3F 80 00 00"},
    {"single -2.5", [](BinaryStream& s) { s.WriteSingle(-2.5f); }, "C0 20 00 00"},
    {"double 1.0", [](BinaryStream& s) { s.WriteDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
    {"double 0.1", [](BinaryStream& s) { s.WriteDouble(0.1); }, "3F B9 99 99 99 99 99 9A"},
    {"pstring", [](BinaryStream& s) { s.WritePString("a"); }, "01 61"},
    {"empty pstring", [](BinaryStream& s) { s.WritePString(""); }, "00"},
    // A named integer entry as the preferences file writes it.
    {"prefs entry",
     [](BinaryStream& s) {
         // Long, byte, pstring and long follow each other with no padding between them, eleven
         // bytes in all.
         s.WriteLong(1);
         s.WriteByte(2);
         s.WritePString("a");
         s.WriteLong(1);
     },
     "00 00 00 01 02 01 61 00 00 00 01"},
    {"rectangle",
     [](BinaryStream& s) {
         // 40, 10, 300 and 500 become 0028, 000A, 012C and 01F4, each two bytes high byte first.
         for (std::int16_t v : {40, 10, 300, 500}) s.WriteShort(v);
     },
     "00 28 00 0A 01 2C 01 F4"},
};

TEST(BinaryStreamTest, TypedWritesAreBigEndian) {
    for (const auto& c : kTypedCases) {
        SCOPED_TRACE(c.what);
        // A fresh stream per case keeps one case's bytes from showing up ahead of the next case's.
        auto stream = BinaryStream::InMemory();
        c.write(*stream);
        EXPECT_EQ(Hex(stream->Bytes()), c.hex);
    }
}

TEST(BinaryStreamTest, TypedValuesReadBackFromAFile) {
    quillark::test::ScratchFolder scratch;
    auto file = ItemIn(scratch, "typed");
    auto out = file->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    out->WriteByte(255);
    out->WriteShort(-300);
    out->WriteLong(-123456789);
    out->WriteSingle(3.25f);
    out->WriteDouble(-1e300);
    // The explicit length of 11 carries the zero byte into the string; the pointer-only
    // constructor would stop at it.
    out->WritePString(std::string("bytes \xFF\x00 too", 11));
    out->WritePString(std::string(300, 'z'));  // cut to what its length byte can say
    ASSERT_TRUE(out->Close());

    auto in = file->OpenAsBinaryFile();
    ASSERT_FALSE(in.IsNil());
    EXPECT_EQ(in->ReadByte(), 255);
    EXPECT_EQ(in->ReadShort(), -300);
    EXPECT_EQ(in->ReadLong(), -123456789);
    EXPECT_EQ(in->ReadSingle(), 3.25f);
    EXPECT_EQ(in->ReadDouble(), -1e300);
    EXPECT_EQ(in->ReadPString(), std::string("bytes \xFF\x00 too", 11));
    // Only 255 of the 300 bytes come back, the most one length byte can announce.
    EXPECT_EQ(in->ReadPString(), std::string(255, 'z'));
    // EOF is true as soon as the position reaches the length, before any read past the end is
    // tried.
    EXPECT_TRUE(in->EOF());
    EXPECT_FALSE(in->Error());
}

TEST(BinaryStreamTest, ReadsPastTheEndGiveNothingAndKeepEOF) {
    auto stream = BinaryStream::FromBytes(std::string("\x00\x01\x02", 3));
    EXPECT_FALSE(stream->EOF());
    // The first two bytes 00 01 read as the short 1, leaving a single byte.
    EXPECT_EQ(stream->ReadShort(), 1);
    EXPECT_FALSE(stream->EOF());
    // A long needs four bytes; with one left it yields 0 yet still uses up that byte, as the
    // position of 3 further down shows.
    EXPECT_EQ(stream->ReadLong(), 0);  // only one byte was left
    EXPECT_TRUE(stream->EOF());
    EXPECT_EQ(stream->ReadByte(), 0);
    EXPECT_EQ(stream->ReadDouble(), 0.0);
    EXPECT_EQ(stream->ReadPString(), "");
    EXPECT_EQ(stream->Read(10), "");
    EXPECT_TRUE(stream->EOF());
    // Reads past the end leave the position at the length, 3, instead of moving it further.
    EXPECT_EQ(stream->Position(), 3);
    EXPECT_FALSE(stream->Error());  // the end is no error

    // A length byte that promises more than is there gives what there is.
    auto truncated = BinaryStream::FromBytes("\x09" "abc");
    EXPECT_EQ(truncated->ReadPString(), "abc");
    EXPECT_TRUE(truncated->EOF());
    // A huge count reads what is there without asking for that much memory.
    auto small = BinaryStream::FromBytes("abc");
    // 1 << 50 bytes is about a petabyte; only the three bytes present may be read and returned.
    EXPECT_EQ(small->Read(std::int64_t{1} << 50), "abc");
}

TEST(BinaryStreamTest, PositionMovesFreely) {
    auto stream = BinaryStream::FromBytes("0123456789");
    stream->SetPosition(7);
    EXPECT_EQ(stream->Read(2), "78");
    stream->SetPosition(-5);
    // A negative position is clamped to 0.
    EXPECT_EQ(stream->Position(), 0);
    stream->SetPosition(100);
    EXPECT_TRUE(stream->EOF());
    EXPECT_EQ(stream->Read(1), "");
    // Seeking past the end sets EOF but does not lengthen the stream.
    EXPECT_EQ(stream->Length(), 10);
}

// Positioned reads leave the stream's own position and window alone, from memory and from a file.
TEST(BinaryStreamTest, ReadAtLeavesThePositionAlone) {
    quillark::test::ScratchFolder scratch;
    const Ref<FolderItem> item = ItemIn(scratch, "bytes.bin");
    {
        auto out = item->CreateBinaryFile("");
        out->Write("0123456789");
        ASSERT_TRUE(out->Close());
    }
    // The same checks run on a memory stream and on a read-only file stream, so both paths must
    // behave alike.
    for (const Ref<BinaryStream>& stream : {BinaryStream::FromBytes("0123456789"), item->OpenAsBinaryFile(false)}) {
        ASSERT_TRUE(stream);
        stream->SetPosition(2);
        char bytes[8] = {};
        // Asking for 8 bytes at offset 6 of a 10-byte stream gets only 6 through 9, and the count
        // returned is 4.
        EXPECT_EQ(stream->ReadAt(6, bytes, 8), 4);
        EXPECT_EQ(std::string(bytes, 4), "6789");
        // An offset at the end or below 0 returns 0 bytes.
        EXPECT_EQ(stream->ReadAt(10, bytes, 1), 0);
        EXPECT_EQ(stream->ReadAt(-1, bytes, 1), 0);
        // Reading goes on from 2, where SetPosition put it, so none of the ReadAt calls moved the
        // position.
        EXPECT_EQ(stream->Read(3), "234");
        stream->Close();
        // A closed stream gives 0 from ReadAt.
        EXPECT_EQ(stream->ReadAt(0, bytes, 1), 0);
    }
}

TEST(BinaryStreamTest, ErrorsAreSticky) {
    auto readOnly = BinaryStream::FromBytes("abc");
    // A stream made from bytes takes no writes, and the attempt sets the error flag.
    readOnly->Write("x");
    EXPECT_TRUE(readOnly->Error());
    // Three bytes are still there, yet once the stream is in error every read comes back empty.
    EXPECT_EQ(readOnly->Read(3), "");  // a stream in error reads nothing more
    // Close reports the earlier error by returning false.
    EXPECT_FALSE(readOnly->Close());

    auto memory = BinaryStream::InMemory();
    memory->Write("ok");
    EXPECT_TRUE(memory->Close());
    // Writing after Close sets the error but leaves the closed stream's bytes unchanged.
    memory->Write("late");
    EXPECT_TRUE(memory->Error());
    EXPECT_EQ(memory->Bytes(), "ok");
    EXPECT_TRUE(memory->EOF());
}

TEST(BinaryStreamTest, AFailedWriteStaysFailedAndLaterWritesDoNothing) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("out.pdf", "old");
    auto file = ItemIn(scratch, "out.pdf");
    auto out = file->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    {
        // The size limit lasts only for this block, so the later write of "more" would fit; its
        // Error shows that the first failure stays.
        quillark::test::FileSizeLimit limit(100000);
        out->Write(std::string(200000, 'x'));
        EXPECT_TRUE(out->Error());
    }
    out->Write("more");
    EXPECT_TRUE(out->Error());
    EXPECT_FALSE(out->Close());
    // The old bytes are still under the name, and the listing shows no second file beside it.
    EXPECT_EQ(scratch.ReadFile("out.pdf"), "old");
    EXPECT_EQ(scratch.Listing(), "out.pdf");  // no temporary file left
}

TEST(BinaryStreamTest, AFailureFoundOnlyWhenTheLastBytesGoOutKeepsTheOldFile) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("out.pdf", "old");
    auto file = ItemIn(scratch, "out.pdf");
    quillark::test::FileSizeLimit limit(1000);
    auto out = file->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    // The 5000 bytes exceed the 1000-byte limit but stay buffered until Close, so the failure
    // shows only there.
    out->Write(std::string(5000, 'x'));  // still in the stream's buffer
    EXPECT_FALSE(out->Close());
    EXPECT_TRUE(out->Error());
    EXPECT_EQ(scratch.ReadFile("out.pdf"), "old");
    EXPECT_EQ(scratch.Listing(), "out.pdf");
}

TEST(BinaryStreamTest, ADiscardedNewFileReplacesNothing) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("out.pdf", "old");
    auto replacing = ItemIn(scratch, "out.pdf")->CreateBinaryFile("");
    auto fresh = ItemIn(scratch, "new.pdf")->CreateBinaryFile("");
    ASSERT_FALSE(replacing.IsNil());
    ASSERT_FALSE(fresh.IsNil());
    // 100000 bytes go beyond the buffer, so some are already in a file that Discard must throw
    // away; the new.pdf stream has only buffered bytes.
    replacing->Write(std::string(100000, 'x'));  // past the buffer: some bytes reached the file
    fresh->Write("partial");
    replacing->Discard();
    fresh->Discard();
    // Close after Discard reports false, and neither the new name nor a leftover file appears.
    EXPECT_FALSE(replacing->Close());
    EXPECT_EQ(scratch.ReadFile("out.pdf"), "old");
    EXPECT_EQ(scratch.Listing(), "out.pdf");
}

TEST(BinaryStreamTest, ByteAtATimeAcrossBufferWindowsMatchesTheFile) {
    quillark::test::ScratchFolder scratch;
    // 200003 bytes is not a multiple of 65536, so the last stretch of the file is shorter than the
    // others.
    std::string bytes(200003, '\0');
    std::mt19937 random(7);
    // mt19937 with seed 7 gives the same content on every run; each 32-bit draw is cut to its low
    // byte.
    for (char& b : bytes) b = static_cast<char>(random());
    scratch.WriteFile("f", bytes);
    auto in = ItemIn(scratch, "f")->OpenAsBinaryFile();
    ASSERT_FALSE(in.IsNil());
    std::string read;
    while (!in->EOF()) read += in->Read(1);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(in->Read(1), "");
    // Backwards over window edges, as a reader looking for "startxref" from the end does.
    for (std::int64_t pos : {199999, 65535, 65536, 131071, 0, 200002}) {
        in->SetPosition(pos);
        EXPECT_EQ(in->Read(1), bytes.substr(static_cast<std::size_t>(pos), 1)) << pos;
    }
    in->SetPosition(1000);
    // A single read of 150000 bytes must come out whole, even though it spans several of those
    // boundaries.
    EXPECT_EQ(in->Read(150000), bytes.substr(1000, 150000));  // larger than a window
}

// Reads, writes and seeks at random on a file opened in place and on a memory stream, against a
// plain string doing the same: every window and flush boundary is crossed many times.
TEST(BinaryStreamTest, RandomReadsWritesAndSeeksAgreeWithAModel) {
    quillark::test::ScratchFolder scratch;
    // One generator makes both the content and every action, so a failing step number repeats
    // exactly on the next run.
    std::mt19937 random(12345);
    std::string model(150000, '\0');
    for (char& b : model) b = static_cast<char>(random());
    scratch.WriteFile("f", model);
    auto file = ItemIn(scratch, "f")->OpenAsBinaryFile(/*writable*/ true);
    ASSERT_FALSE(file.IsNil());
    auto memory = BinaryStream::InMemory();
    memory->Write(model);
    memory->SetPosition(0);

    std::int64_t pos = 0;
    for (int step = 0; step < 4000; ++step) {
        // Actions 0 to 2 seek, 3 to 5 read and 6 to 9 write, so 30, 30 and 40 percent of the
        // steps.
        const int action = static_cast<int>(random() % 10);
        if (action < 3) {
            // The range reaches up to 9 bytes past the end, so seeks beyond the end happen too.
            pos = static_cast<std::int64_t>(random() % (model.size() + 10));
            file->SetPosition(pos);
            memory->SetPosition(pos);
        } else if (action < 6) {
            // Action 5 reads up to 99999 bytes and the others up to 299, so both short reads and
            // reads spanning many windows are made.
            const auto count = static_cast<std::int64_t>(random() % (action == 5 ? 100000 : 300));
            const std::string expected =
                pos < static_cast<std::int64_t>(model.size()) ? model.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(count)) : "";
            ASSERT_EQ(file->Read(count), expected) << "step " << step;
            ASSERT_EQ(memory->Read(count), expected) << "step " << step;
            // The position moves by the bytes actually returned, not by the count asked for.
            pos += static_cast<std::int64_t>(expected.size());
        } else {
            // Action 9 writes up to 89999 bytes and the others up to 199.
            std::string chunk(random() % (action == 9 ? 90000 : 200), '\0');
            for (char& b : chunk) b = static_cast<char>(random());
            // A write past the end fills the gap with zero bytes in the model, so both streams
            // must fill it with zeros as well.
            if (pos > static_cast<std::int64_t>(model.size())) model.resize(static_cast<std::size_t>(pos), '\0');
            // replace overwrites bytes that exist and appends the part of the chunk that runs past
            // the end.
            model.replace(static_cast<std::size_t>(pos), chunk.size(), chunk);
            file->Write(chunk);
            memory->Write(chunk);
            pos += static_cast<std::int64_t>(chunk.size());
        }
        // Position and both lengths are checked after every step, so a difference shows at the
        // step that made it.
        ASSERT_EQ(file->Position(), pos);
        ASSERT_EQ(file->Length(), static_cast<std::int64_t>(model.size()));
        ASSERT_EQ(memory->Length(), static_cast<std::int64_t>(model.size()));
    }
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(memory->Bytes(), model);
    // EXPECT_TRUE around == keeps a failure from printing both 150000-byte strings.
    EXPECT_TRUE(scratch.ReadFile("f") == model);
}

TEST(BinaryStreamTest, AStreamShowsOnlyItsOwnBytesAfterAnEarlierStreamsWindow) {
    // Closed streams leave their windows, still full, to the next ones.
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("long", std::string(100000, 'L'));
    scratch.WriteFile("short", "abc");
    // The same 100000-byte file is opened and read twice, 70000 bytes each time, before the small
    // file is opened.
    for (const char* name : {"long", "long"}) {
        auto file = ItemIn(scratch, name)->OpenAsBinaryFile(/*writable*/ false);
        ASSERT_FALSE(file.IsNil());
        EXPECT_EQ(file->Read(70000).size(), 70000u);
        file->Close();
    }
    auto input = ItemIn(scratch, "short")->OpenAsBinaryFile(/*writable*/ true);
    auto output = ItemIn(scratch, "new")->CreateBinaryFile("");
    ASSERT_FALSE(input.IsNil());
    ASSERT_FALSE(output.IsNil());
    EXPECT_EQ(input->Read(10), "abc");
    // Only "abc" and a length of 3 may show, with none of the earlier streams' L bytes after them.
    EXPECT_EQ(input->Length(), 3);
    input->SetPosition(1);
    input->Write("B");
    output->Write("xy");
    output->SetPosition(1);
    // Writing at 1 overwrites the y, so "xy" becomes "xY".
    output->Write("Y");
    EXPECT_TRUE(input->Close());
    EXPECT_TRUE(output->Close());
    EXPECT_EQ(scratch.ReadFile("short"), "aBc");
    EXPECT_EQ(scratch.ReadFile("new"), "xY");
}

TEST(BinaryStreamTest, PositionCountsWrittenBytes) {
    quillark::test::ScratchFolder scratch;
    auto out = ItemIn(scratch, "f")->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    out->Write("%PDF-1.4\n");
    // "%PDF-1.4\n" is 9 bytes; after 100000 more the position is 100009, which the length and the
    // file's size on disk must match.
    EXPECT_EQ(out->Position(), 9);
    out->Write(std::string(100000, 'x'));
    EXPECT_EQ(out->Position(), 100009);
    EXPECT_EQ(out->Length(), 100009);
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(ItemIn(scratch, "f")->Length(), 100009);
}

TEST(BinaryStreamTest, CreateBinaryFileReplacesOnlyWhenClosed) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "an old and longer file");
    auto file = ItemIn(scratch, "a.pdf");
    auto out = file->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    out->Write("new");
    // Before Close the old bytes are still under the name.
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "an old and longer file");
    EXPECT_TRUE(out->Close());
    // The new 3-byte content is the whole file, with no tail left from the old 22-byte one.
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "new");  // no byte of the older, longer file survives
    EXPECT_EQ(scratch.Listing(), "a.pdf");
    EXPECT_TRUE(out->Close());                    // a second Close changes nothing
}

// Room reserved on disk changes no byte and no length, and what was not written into is given
// back when the file is closed (the file then takes no more disk than its bytes need); writing
// past the room goes on as before. In memory, or read-only, the hint does nothing.
TEST(BinaryStreamTest, ReservedRoomIsGivenBackOnClose) {
    quillark::test::ScratchFolder scratch;
    auto out = ItemIn(scratch, "a.pdf")->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    // 32 << 20 is 32 MiB, yet after 6 bytes are written the length is 6, not the reserved size.
    out->Reserve(32 << 20);
    out->Write("first ");
    EXPECT_EQ(out->Length(), 6);
    out->Reserve(16);  // less than already reserved: nothing changes
    const std::string tail(300 * 1024, 't');
    out->Write(tail);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "first " + tail);
    struct stat status {};
    ASSERT_EQ(::stat(scratch.PathOf("a.pdf").c_str(), &status), 0);
    // st_blocks counts 512-byte units; 6 bytes plus 300 KiB must fit under 1 MiB, far below the 32
    // MiB reserved.
    EXPECT_LT(status.st_blocks * 512, 1 << 20) << "the reserved room stayed with the file";

    auto small = ItemIn(scratch, "b.bin")->CreateBinaryFile("");
    small->Write("abc");
    // Reserving 2 after 3 bytes are written does not shorten the file.
    small->Reserve(2);  // below what is written already
    ASSERT_TRUE(small->Close());
    EXPECT_EQ(scratch.ReadFile("b.bin"), "abc");

    auto reader = ItemIn(scratch, "b.bin")->OpenAsBinaryFile(false);
    // On a read-only stream Reserve sets no error and reads still work.
    reader->Reserve(1 << 20);
    EXPECT_EQ(reader->Read(3), "abc");
    EXPECT_FALSE(reader->Error());
    auto memory = BinaryStream::InMemory();
    memory->Reserve(1 << 20);
    memory->Write("m");
    EXPECT_EQ(memory->Bytes(), "m");
}

TEST(BinaryStreamTest, AReaderOfTheOldFileKeepsReadingIt) {
    quillark::test::ScratchFolder scratch;
    const std::string old(100000, 'o');
    scratch.WriteFile("a.pdf", old);
    auto file = ItemIn(scratch, "a.pdf");
    auto reader = file->OpenAsBinaryFile();
    ASSERT_FALSE(reader.IsNil());
    // The reader is opened and has read 10 bytes before the new file is written.
    EXPECT_EQ(reader->Read(10), "oooooooooo");

    auto out = file->CreateBinaryFile("application/pdf");
    ASSERT_FALSE(out.IsNil());
    out->Write(std::string(200000, 'n'));
    ASSERT_TRUE(out->Close());

    // The open reader gets the old file's remaining 99990 bytes, not the new 200000, while a fresh
    // open sees the new bytes.
    EXPECT_EQ(reader->Read(200000), old.substr(10));
    EXPECT_EQ(file->OpenAsBinaryFile()->Read(3), "nnn");
}

TEST(BinaryStreamTest, AStreamReleasedWithoutCloseCommitsUnlessAnExceptionUnwinds) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("kept.pdf", "old");
    scratch.WriteFile("committed.pdf", "old");
    {
        auto out = ItemIn(scratch, "committed.pdf")->CreateBinaryFile("");
        // The stream goes out of scope here without Close, and the file is still committed as
        // "new".
        out->Write("new");
    }
    EXPECT_EQ(scratch.ReadFile("committed.pdf"), "new");
    try {
        auto out = ItemIn(scratch, "kept.pdf")->CreateBinaryFile("");
        out->Write("half");
        // The stream is released while this exception unwinds, so "half" must not reach kept.pdf.
        throw std::runtime_error("job stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(scratch.ReadFile("kept.pdf"), "old");
    // Neither block leaves an extra file in the folder.
    EXPECT_EQ(scratch.Listing(), "committed.pdf kept.pdf");
}

TEST(BinaryStreamTest, ANewFileNeverReplacesOneMadeWhileItWasWritten) {
    // Two jobs that both found the name free: the one that finishes second must not destroy the
    // first one's output.
    quillark::test::ScratchFolder scratch;
    auto first = ItemIn(scratch, "out.pdf")->CreateBinaryFile("application/pdf");
    // Both streams are made while out.pdf does not exist yet.
    auto second = ItemIn(scratch, "out.pdf")->CreateBinaryFile("application/pdf");
    ASSERT_FALSE(first.IsNil());
    ASSERT_FALSE(second.IsNil());
    first->Write("first");
    second->Write("second");
    EXPECT_TRUE(first->Close());
    // The first Close put a file under the name, so the second Close fails and sets Error rather
    // than replacing it.
    EXPECT_FALSE(second->Close());
    EXPECT_TRUE(second->Error());
    EXPECT_EQ(scratch.ReadFile("out.pdf"), "first");
    EXPECT_EQ(scratch.Listing(), "out.pdf") << "the refused new file was left behind";
}

TEST(BinaryStreamTest, CreateBinaryFileKeepsPermissionsAndLinks) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("target.pdf", "old");
    ASSERT_EQ(::chmod(scratch.PathOf("target.pdf").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("target.pdf", scratch.PathOf("link.pdf").c_str()), 0);
    // Writing through the link must leave link.pdf a symbolic link and put the new bytes in
    // target.pdf.
    auto out = ItemIn(scratch, "link.pdf")->CreateBinaryFile("");
    ASSERT_FALSE(out.IsNil());
    out->Write("new");
    ASSERT_TRUE(out->Close());
    EXPECT_TRUE(ItemIn(scratch, "link.pdf")->IsSymbolicLink());
    EXPECT_EQ(scratch.ReadFile("target.pdf"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(scratch.PathOf("target.pdf").c_str(), &info), 0);
    // The target's 0600 mode stays through the replacement.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new file gets the usual mode for new files.
    const mode_t mask = ::umask(022);
    auto fresh = ItemIn(scratch, "fresh")->CreateBinaryFile("");
    ASSERT_TRUE(fresh->Close());
    ::umask(mask);
    ASSERT_EQ(::stat(scratch.PathOf("fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(BinaryStreamTest, AReplacedFileKeepsItsGroupAndExtendedAttributes) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("a.pdf", "old");
    const std::string path = scratch.PathOf("a.pdf");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Another group than the writer's own, where the writer may give the file one.
    const gid_t group = ::geteuid() == 0 ? 4242 : before.st_gid;
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    // The test is skipped where the file system takes no user attributes.
    if (::setxattr(path.c_str(), "user.comment", "kept", 4, 0) != 0) GTEST_SKIP() << "no user attributes here";
    auto out = ItemIn(scratch, "a.pdf")->CreateBinaryFile("application/pdf");
    ASSERT_FALSE(out.IsNil());
    out->Write("new");
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(scratch.ReadFile("a.pdf"), "new");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_gid, group);
    char value[16] = {};
    // getxattr returns the value's length, 4; the zeroed buffer supplies the terminator that
    // EXPECT_STREQ needs.
    EXPECT_EQ(::getxattr(path.c_str(), "user.comment", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
}

TEST(BinaryStreamTest, AWriteKilledPartWayLeavesNothingBehind) {
    quillark::test::ScratchFolder scratch;
    const int probe = ::open(scratch.PathOf("").c_str(), O_TMPFILE | O_RDWR, 0600);
    // The test is skipped where the folder cannot hold an O_TMPFILE file.
    if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
    ::close(probe);
    scratch.WriteFile("old.pdf", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto replacing = ItemIn(scratch, "old.pdf")->CreateBinaryFile("");
        auto fresh = ItemIn(scratch, "new.pdf")->CreateBinaryFile("");
        if (replacing.IsNil() || fresh.IsNil()) ::_exit(1);
        // Each stream gets 1 MiB before the process kills itself, so neither Close nor any
        // destructor runs.
        replacing->Write(std::string(1 << 20, 'r'));
        fresh->Write(std::string(1 << 20, 'n'));
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that exited with code 1 could not create its streams and was not killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not create its files";
    // Only the old file remains, unchanged: no partial new.pdf and no other file.
    EXPECT_EQ(scratch.Listing(), "old.pdf");
    EXPECT_EQ(scratch.ReadFile("old.pdf"), "old");
}

TEST(BinaryStreamTest, ADanglingLinkIsNotReplacedNorFollowed) {
    quillark::test::ScratchFolder scratch;
    ASSERT_EQ(::symlink("elsewhere.pdf", scratch.PathOf("out.pdf").c_str()), 0);
    auto out = ItemIn(scratch, "out.pdf")->CreateBinaryFile("application/pdf");
    ASSERT_FALSE(out.IsNil());
    out->Write("new");
    // With a link to a missing target, Close fails, and the link is neither replaced by a plain
    // file nor followed to make elsewhere.pdf.
    EXPECT_FALSE(out->Close());
    EXPECT_EQ(scratch.Listing(), "out.pdf");
    char target[64] = {};
    // readlink writes no terminator; passing one byte less than the zeroed buffer's size keeps
    // one, and 13 is the length of "elsewhere.pdf".
    EXPECT_EQ(::readlink(scratch.PathOf("out.pdf").c_str(), target, sizeof target - 1), 13);
    EXPECT_STREQ(target, "elsewhere.pdf");
}

TEST(BinaryStreamTest, FilesThatCannotBeMadeOrOpenedGiveNil) {
    quillark::test::ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.PathOf("folder").c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo(scratch.PathOf("pipe.pdf").c_str(), 0600), 0);
    EXPECT_TRUE(ItemIn(scratch, "no/such/folder.pdf")->CreateBinaryFile("").IsNil());
    EXPECT_TRUE(ItemIn(scratch, "folder")->CreateBinaryFile("").IsNil());
    EXPECT_TRUE(ItemIn(scratch, "pipe.pdf")->CreateBinaryFile("").IsNil());
    EXPECT_TRUE(ItemIn(scratch, "missing")->OpenAsBinaryFile().IsNil());
    EXPECT_TRUE(ItemIn(scratch, "folder")->OpenAsBinaryFile().IsNil());
    // A pipe named like a PDF must not hang the opener waiting for a writer.
    EXPECT_TRUE(ItemIn(scratch, "pipe.pdf")->OpenAsBinaryFile().IsNil());
    // None of the failed calls created anything in the folder.
    EXPECT_EQ(scratch.Listing(), "folder pipe.pdf");
}

TEST(BinaryStreamTest, AReadOnlyFileIsNotReplaced) {
    // Root ignores the 0444 mode, so the check would not hold there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("locked.pdf", "old");
    ASSERT_EQ(::chmod(scratch.PathOf("locked.pdf").c_str(), 0444), 0);
    // The read-only file makes CreateBinaryFile return nil at once, not fail at Close.
    EXPECT_TRUE(ItemIn(scratch, "locked.pdf")->CreateBinaryFile("").IsNil());
    EXPECT_EQ(scratch.ReadFile("locked.pdf"), "old");
}

TEST(BinaryStreamTest, OpenForWritingChangesTheFileInPlace) {
    quillark::test::ScratchFolder scratch;
    scratch.WriteFile("f", "0123456789");
    struct stat before {};
    ASSERT_EQ(::stat(scratch.PathOf("f").c_str(), &before), 0);
    auto stream = ItemIn(scratch, "f")->OpenAsBinaryFile(/*writable*/ true);
    ASSERT_FALSE(stream.IsNil());
    stream->SetPosition(4);
    stream->Write("ab");
    // Writing "ab" at 4 leaves the position at 6, so the next read gives "67".
    EXPECT_EQ(stream->Read(2), "67");
    stream->SetPosition(10);
    // Position 10 is the end, so this write appends.
    stream->Write("XY");
    ASSERT_TRUE(stream->Close());
    EXPECT_EQ(scratch.ReadFile("f"), "0123ab6789XY");
    struct stat after {};
    ASSERT_EQ(::stat(scratch.PathOf("f").c_str(), &after), 0);
    // The same inode means the file was changed in place, not replaced.
    EXPECT_EQ(before.st_ino, after.st_ino);

    auto readOnly = ItemIn(scratch, "f")->OpenAsBinaryFile();
    // OpenAsBinaryFile with no argument opens read-only, so this write fails and the file stays as
    // it was.
    readOnly->Write("no");
    EXPECT_TRUE(readOnly->Error());
    EXPECT_EQ(scratch.ReadFile("f"), "0123ab6789XY");
}

}  // namespace

// The hook before a new file is put in place sees it complete and not yet under its name, with
// the identity it then has there, and sets attributes it appears with, without changing that
// identity; a file that is not kept never calls it.
TEST(BinaryStreamTest, TheHookBeforeCommitSeesTheCompleteFileBeforeItAppears) {
    // Each case runs once replacing an existing file and once making a new one.
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        quillark::test::ScratchFolder scratch;
        if (replacing) scratch.WriteFile("a.pdf", "old");
        auto file = ItemIn(scratch, "a.pdf");
        auto out = file->CreateBinaryFile("");
        ASSERT_FALSE(out.IsNil());
        out->Write("the new bytes");
        int calls = 0;
        std::optional<FolderItem::FileIdentity> seen;
        // Whether the scratch folder's file system keeps extended attributes decides which Outcome
        // set must return.
        const bool attributesKept = quillark::test::KeepsExtendedAttributes(scratch.Path());
        out->SetBeforeCommit([&](const FolderItem::FileIdentity& identity, const BinaryStream::SetAttribute& set) {
            ++calls;
            seen = identity;
            EXPECT_EQ(set("user.quillark.test", "marked"),
                      attributesKept ? ExtendedAttribute::Outcome::Set : ExtendedAttribute::Outcome::Unsupported);
            // Inside the hook the name must still show the old file, or nothing at all.
            if (replacing) EXPECT_EQ(scratch.ReadFile("a.pdf"), "old") << "the new file was in place before the hook";
            else EXPECT_FALSE(std::filesystem::exists(scratch.PathOf("a.pdf"))) << "the new file appeared before the hook";
        });
        ASSERT_TRUE(out->Close());
        EXPECT_EQ(calls, 1);
        // The identity passed to the hook must equal the file's identity once it is in place under
        // the name.
        EXPECT_EQ(seen, file->Identity()) << "the identity told is not the file's in place";
        if (attributesKept) {
            EXPECT_EQ(ExtendedAttribute::Get(file->PosixPath(), "user.quillark.test"), "marked");
        }
        // A second Close returns true without running the hook again.
        EXPECT_TRUE(out->Close());
        EXPECT_EQ(calls, 1) << "called again by a second Close";
    }
    quillark::test::ScratchFolder scratch;
    auto discarded = ItemIn(scratch, "b.pdf")->CreateBinaryFile("");
    ASSERT_FALSE(discarded.IsNil());
    discarded->Write("bytes");
    bool called = false;
    discarded->SetBeforeCommit([&](const FolderItem::FileIdentity&, const BinaryStream::SetAttribute&) { called = true; });
    // Discard throws the file away without calling the hook.
    discarded->Discard();
    EXPECT_FALSE(called) << "called for a file that was thrown away";
}
