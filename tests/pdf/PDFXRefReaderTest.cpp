// Reading the trailers of cross-reference sections: each is one dictionary whose end the token
// rules find (what strings and comments hold counts for nothing), read whole or refused with the
// reason, never cut; each entry the reader takes is one value read by the same rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestPdf.h"
#include "framework/files/BinaryStream.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFOpenFailure.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {
namespace {

using test::TestPdf;

std::unique_ptr<PDFEditor> Open(const std::string& bytes) { return PDFEditor::FromBytes(bytes); }

// Two pages, an information and an encryption dictionary in an older section; the newest section
// writes the information dictionary anew, and every entry of its trailer (its /Prev last) follows
// `before`: a trailer cut inside `before` loses them all, and with /Prev the pages.
std::string UpdateWhoseTrailerBegins(const std::string& before) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(5, "<< /Title (Old) >>");
    pdf.Object(6, "<< /Filter /Standard /V 1 /R 2 /O (o) /U (u) /P -4 >>");
    pdf.Section("/Root 1 0 R");
    pdf.Object(5, "<< /Title (New) >>");
    pdf.Section(before + " /Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [<01><02>] /Custom (kept)");
    return pdf.Bytes();
}

void ExpectWholeTrailer(const PDFEditor& doc) {
    ASSERT_TRUE(doc.fileOK) << DescribeOpenFailure(doc.openFailure);
    EXPECT_EQ(doc.rootObjID, 1);
    EXPECT_EQ(doc.infoObjID, 5);
    EXPECT_TRUE(doc.encrypted);
    EXPECT_EQ(doc.encryptObjID, 6);
    EXPECT_EQ(doc.fileIDArray, "[<01><02>]");
    // Unknown keys are kept: the last of them is /Custom.
    EXPECT_TRUE(doc.trailerEntries.ends_with("/Custom (kept)\r")) << doc.trailerEntries.substr(0, 200);
    EXPECT_EQ(doc.pagelist, (std::vector<int>{3, 4}));
}

// Text between a trailer's "<<" and its entries that holds what a text search takes for its end:
// "startxref" in any case, ">>", brackets, in strings and comments.
TEST(Trailer, IsOneValueWhateverItsStringsAndCommentsHold) {
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"a string holding startxref", "/X (startxref)"},
        {"a string holding STARTXREF", "/X (StartXRef 12)"},
        {"a comment holding startxref", "% startxref\n"},
        {"a comment holding >> and startxref, CR-ended", "% >> startxref\r"},
        {"a string holding >> and an escaped parenthesis", "/X (a >> \\) startxref)"},
        {"nested strings, dictionaries and arrays", "/X [(a (startxref) b) << /Y (>>) /Z <41 42> >>]"},
        {"a hex string with blanks and line ends", "/X <73 74\n61 72>"},
        {"a string of 900 KiB", "/X (" + std::string(900 << 10, 'a') + " startxref)"},
        {"a comment of 200 KiB", "%" + std::string(200 << 10, 'b') + "startxref\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWholeTrailer(*Open(UpdateWhoseTrailerBegins(c.before)));
    }
}

// A document larger than a stream window (64 KiB) is not held whole: its trailer is read a window
// at a time (4 KiB, then each twice as long). Every bracket and string end that can fall on a
// window's edge falls on one for some of these paddings.
TEST(Trailer, EndsWhereItEndsWhereverTheWindowsEdgesFall) {
    std::string run = "/A [";
    while (run.size() < (150u << 10)) run += "<</B<41 42>>>[(x\\)>>startxref)] % >>\r\n";
    run += "]";
    for (int pad = 0; pad < 48; ++pad) {
        SCOPED_TRACE(pad);
        ExpectWholeTrailer(*Open(UpdateWhoseTrailerBegins(std::string(static_cast<std::size_t>(pad), ' ') + run)));
    }
}

// The trailer, from the end of its keyword to its dictionary's ">>": the bytes `pdf` has there.
std::size_t TrailerBytes(const std::string& pdf) {
    const std::size_t keyword = pdf.rfind("trailer") + 7;
    return pdf.rfind(">>\nstartxref") + 2 - keyword;
}

TEST(Trailer, LargerThanTheCapIsRefusedNeverCut) {
    constexpr std::size_t kCap = PDFXRefReader::kMaxTrailerBytes;
    // A string that makes the trailer exactly `size` bytes.
    auto ofSize = [](std::size_t size) {
        const std::size_t without = TrailerBytes(UpdateWhoseTrailerBegins("/X ()"));
        return UpdateWhoseTrailerBegins("/X (" + std::string(size - without, 'a') + ")");
    };
    ASSERT_EQ(TrailerBytes(ofSize(kCap)), kCap);
    ExpectWholeTrailer(*Open(ofSize(kCap)));
    for (const std::size_t size : {kCap + 1, kCap + 2, 3 * kCap}) {
        SCOPED_TRACE(size);
        const auto doc = Open(ofSize(size));
        EXPECT_FALSE(doc->fileOK);
        EXPECT_EQ(doc->openFailure, PDFOpenFailure::TrailerTooLarge);
    }
    EXPECT_EQ(DescribeOpenFailure(PDFOpenFailure::TrailerTooLarge),
              "its trailer is larger than 1 MiB, which this program cannot read");
    // An older section's trailer too.
    TestPdf older;
    older.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    older.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    older.Section("/Root 1 0 R /X (" + std::string(kCap, 'a') + ")");
    older.Object(3, "(three)");
    older.Section("/Root 1 0 R");
    EXPECT_EQ(Open(older.Bytes())->openFailure, PDFOpenFailure::TrailerTooLarge);
}

// A trailer whose dictionary does not close, or that has none, cannot be read as one value.
TEST(Trailer, ThatDoesNotCloseOrIsNoDictionaryIsRefused) {
    const std::string simple = TestPdf::Simple();
    auto with = [&](const std::string& from, const std::string& to) {
        std::string bytes = simple;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a string open to the end of the file", with("/Root 1 0 R", "/Root 1 0 R /X (open")},
        {"a nested dictionary open to the end", with("/Root 1 0 R", "/Root 1 0 R /X << /Y 1")},
        {"entries without a dictionary", with("trailer\n<<", "trailer\n  ")},
        {"a token before the dictionary", with("trailer\n<<", "trailer\n1 <<")},
        {"nothing after the keyword", with("trailer\n<<", "trailer\nstartxref\n0\n%%EOF\n<<")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Open(c.bytes);
        EXPECT_FALSE(doc->fileOK);
        EXPECT_EQ(doc->openFailure, PDFOpenFailure::DamagedCrossReference) << DescribeOpenFailure(doc->openFailure);
    }
    // White space and comments before the dictionary are what they are anywhere.
    EXPECT_TRUE(Open(with("trailer\n<<", "trailer % c\n\r\n %d\r<<"))->fileOK);
}

// Sections whose trailers lie inside one another's strings: each trailer runs to the end of the
// nest, so reading each whole reads the nest again and again. The reading is bounded: such a
// file is refused once its trailers together pass a cap far above any real file's.
TEST(Trailer, TrailersReadAgainAndAgainAreBounded) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    const std::int64_t oldest = pdf.Section("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    constexpr int kNested = 4000;
    // Each section: "xref", no subsection, its trailer, whose string holds the next section.
    const std::string head = "xref\ntrailer<</Root 1 0 R/Prev ", tail = "/S(";
    const std::size_t unitSize = head.size() + 8 + tail.size();  // offsets padded to 8 digits
    const auto first = static_cast<std::int64_t>(bytes.size());
    for (int k = 0; k < kNested; ++k) {
        const std::int64_t next = k + 1 < kNested ? first + static_cast<std::int64_t>((k + 1) * unitSize) : oldest;
        std::string prev = std::to_string(next);
        prev = std::string(8 - prev.size(), '0') + prev;
        bytes += head + prev + tail;
    }
    for (int k = 0; k < kNested; ++k) bytes += ")>>";
    bytes += "\nstartxref\n" + std::to_string(first) + "\n%%EOF\n";
    const auto doc = Open(bytes);
    EXPECT_FALSE(doc->fileOK);
    EXPECT_EQ(doc->openFailure, PDFOpenFailure::TrailersTooLarge);
    EXPECT_EQ(DescribeOpenFailure(PDFOpenFailure::TrailersTooLarge),
              "its trailers together are larger than 64 MiB, which this program cannot read");
    // The same nest but shallow reads whole.
    std::string shallow = pdf.Bytes();
    const auto start = static_cast<std::int64_t>(shallow.size());
    shallow += "xref\ntrailer<</Root 1 0 R/Prev " + std::to_string(oldest) + "/S(xref\ntrailer<</Prev 0/S()>>)>>";
    shallow += "\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    EXPECT_TRUE(Open(shallow)->fileOK) << DescribeOpenFailure(Open(shallow)->openFailure);
}

// A trailer of a hundred thousand entries (under the cap) is read in one walk: keys the program
// does not know are kept, the last of each name in the first one's place.
TEST(Trailer, ManyEntriesAreReadInOneWalk) {
    std::string entries;
    for (int k = 0; k < 100000; ++k) entries += "/K" + std::to_string(k) + " 1 ";
    const auto doc = Open(UpdateWhoseTrailerBegins(entries + "/K7 2 /K#37 3"));
    ExpectWholeTrailer(*doc);
    EXPECT_EQ(doc->trailerEntries.substr(0, 16), "/K0 1\r/K1 1\r/K2 ");
    EXPECT_NE(doc->trailerEntries.find("/K6 1\r/K#37 3\r/K8 1\r"), std::string::npos);
    EXPECT_EQ(doc->trailerEntries.find("/K7 "), std::string::npos);
}

// One section with object 5 an information dictionary and 6 an encryption dictionary, whose
// trailer holds `entries`, read by the cross-reference reader alone.
struct Read {
    bool ok;
    PDFOpenFailure failure;
    PDFTrailerValues trailer;
};
Read ReadTrailerOf(const std::string& entries) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(5, "<< /Title (T) >>");
    pdf.Object(6, "<< /Filter /Standard >>");
    const std::int64_t section = pdf.Section(entries);
    std::string bytes = pdf.Bytes();
    // TestPdf writes /Size first: the cases say theirs.
    bytes.replace(bytes.rfind("<< /Size 7 "), 11, "<<         ");
    PDFSource source(fw::BinaryStream::FromBytes(bytes));
    PDFXRefReader reader(source);
    const bool ok = reader.Read(section);
    return {ok, reader.Failure(), reader.Trailer()};
}

// Each entry is one value by the token rules: a comment between its tokens is white space, and
// a token that only begins as the value should (1x) is another value.
TEST(Trailer, EachEntryIsOneValueByTheTokenRules) {
    const struct {
        const char* name;
        std::string entries;
        int root;
        int info;
        std::string infoDict;
        bool encrypted;
        int encrypt;
        std::string id;
        std::int64_t size;
    } cases[] = {
        {"plain", "/Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [<01><02>] /Size 7", 1, 5, "", true, 6, "[<01><02>]", 7},
        {"comments before each value", "/Root % c\n1 0 R /Info %c\r5 0 R /Encrypt %c\r\n6 0 R /ID %c\n[<01><02>] /Size %c\n7",
         1, 5, "", true, 6, "[<01><02>]", 7},
        {"comments between a reference's tokens", "/Root 1 %c\n0 %c\nR /Info 5%c\n0%c\nR /ID 8 %c\n0 R", 1, 5, "",
         false, 0, "8 0 R", 0},
        {"direct dictionaries after comments", "/Root 1 0 R /Info %c\n<< /Title (T) >> /Encrypt %c\n<< /V 1 >>", 1, 0,
         "<< /Title (T) >>", true, 0, "", 0},
        {"values with letters after their digits", "/Root 1x 0 R /Info 5 0x R /Size 7x", 0, 0, "", false, 0, "", 0},
        {"numbers that are no references", "/Root 1 /Info 5 /Size 7.0", 0, 0, "", false, 0, "", 0},
        {"strings that read like values", "/Root (1 0 R) /Info (5 0 R) /Size (7)", 0, 0, "", false, 0, "", 0},
        {"a comment where the value is, and nothing after it", "/Size 7 /Root %c\n", 0, 0, "", false, 0, "", 7},
        {"null values", "/Root 1 0 R /Info null /Encrypt null /ID null", 1, 0, "", false, 0, "", 0},
        {"keys inside strings and nested dictionaries", "/X (/Root 9 0 R) /Y << /Info 5 0 R >> /Root 1 0 R", 1, 0,
         "", false, 0, "", 0},
        {"of a key given twice, the last", "/Root 9 0 R /Root 1 0 R", 1, 0, "", false, 0, "", 0},
        {"information by reference, then in place", "/Root 1 0 R /Info 5 0 R /Info << /Keywords (k) >>", 1, 0,
         "<< /Keywords (k) >>", false, 0, "", 0},
        {"information in place, then by reference", "/Root 1 0 R /Info << /Keywords (k) >> /Info 5 0 R", 1, 5, "",
         false, 0, "", 0},
        {"a size given twice", "/Size 3 /Root 1 0 R /Size 7", 1, 0, "", false, 0, "", 7},
        {"an identifier given twice", "/ID [<01><01>] /Root 1 0 R /ID [<02><03>]", 1, 0, "", false, 0, "[<02><03>]", 0},
        {"encryption named last", "/Encrypt null /Root 1 0 R /Encrypt 6 0 R", 1, 0, "", true, 6, "", 0},
        {"encryption undone last", "/Encrypt 6 0 R /Root 1 0 R /Encrypt null", 1, 0, "", false, 0, "", 0},
        {"an identifier that is no array, and one with no value", "/Root 1 0 R /ID (12) /ID", 1, 0, "", false, 0, "", 0},
        {"a key with no value", "/Root 1 0 R /Size", 1, 0, "", false, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadTrailerOf(c.entries);
        ASSERT_TRUE(read.ok) << DescribeOpenFailure(read.failure);
        EXPECT_EQ(read.trailer.rootObjID, c.root);
        EXPECT_EQ(read.trailer.infoObjID, c.info);
        EXPECT_EQ(read.trailer.infoDict, c.infoDict);
        EXPECT_EQ(read.trailer.encrypted, c.encrypted);
        EXPECT_EQ(read.trailer.encryptObjID, c.encrypt);
        EXPECT_EQ(read.trailer.fileIDArray, c.id);
        EXPECT_EQ(read.trailer.size, c.size);
    }
    // An /Encrypt that is neither a dictionary nor a reference leaves the document's encryption
    // unknown: written as if plain it would be unreadable.
    for (const char* value : {"6x 0 R", "6", "(6 0 R)", "%c\n"}) {
        SCOPED_TRACE(value);
        const Read read = ReadTrailerOf(std::string("/Root 1 0 R /Encrypt ") + value);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.failure, PDFOpenFailure::DamagedCrossReference);
    }
}

// /XRefStm sends part of the table to a stream: refused, wherever it is the trailer's own key,
// and only there.
TEST(Trailer, XRefStmIsTheTrailersOwnKey) {
    for (const char* entries : {"/Root 1 0 R /XRefStm 9", "/Root 1 0 R /XRefStm %c\n9"}) {
        SCOPED_TRACE(entries);
        const Read read = ReadTrailerOf(entries);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.failure, PDFOpenFailure::HybridCrossReference);
    }
    for (const char* entries : {"/Root 1 0 R /X (/XRefStm 9)", "/Root 1 0 R /X << /XRefStm 9 >>",
                                "/Root 1 0 R % /XRefStm 9\n", "/Root 1 0 R /XRefStm null"}) {
        SCOPED_TRACE(entries);
        EXPECT_TRUE(ReadTrailerOf(entries).ok);
    }
}

// /Prev is one integer, whatever white space and comments come before or after it: anything else
// names no section, and the sections before it would be lost, so the file is refused.
TEST(Trailer, PrevIsOneIntegerByTheTokenRules) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    const std::string first = std::to_string(pdf.Section("/Root 1 0 R"));
    pdf.Object(4, "(four)");
    const std::string second = std::to_string(pdf.Section("/Root 1 0 R"));
    pdf.Object(5, "(five)");
    const std::string third = std::to_string(pdf.Section("/Root 1 0 R"));
    const std::string sound = pdf.Bytes();
    // The newest trailer's /Prev, or the older one's (the bytes after it keep their offsets: only
    // the newest section's start is named after it).
    auto newest = [&](const std::string& value) {
        std::string bytes = sound;
        const std::string was = "/Prev " + second + " >>";
        bytes.replace(bytes.rfind(was), was.size(), "/Prev " + value + " >>");
        return bytes;
    };
    auto older = [&](const std::string& value) {
        std::string bytes = sound;
        const std::string was = "/Prev " + first + " >>", now = "/Prev " + value + " >>";
        bytes.replace(bytes.find(was), was.size(), now);
        // The newest section moved with the change: the file's last startxref names it.
        const std::string newestAt = "startxref\n" + std::to_string(std::stoll(third) + static_cast<std::int64_t>(now.size()) -
                                                                  static_cast<std::int64_t>(was.size())) + "\n";
        bytes.replace(bytes.rfind("startxref\n"), bytes.size(), newestAt + "%%EOF\n");
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"newest: a comment before it", newest("% note\n" + second), true},
        {"newest: a comment holding digits before it", newest("%12\r" + second), true},
        {"newest: a comment after it", newest(second + " % 1234\n"), true},
        {"newest: on its own line", newest("\r\n" + second), true},
        {"newest: a plus sign", newest("+" + second), true},
        {"newest: leading zeros", newest("000" + second), true},
        {"newest: a letter after its digits", newest(second + "x"), false},
        {"newest: a fraction", newest(second + ".0"), false},
        {"newest: a reference", newest(second + " 0 R"), false},
        {"newest: a string", newest("(" + second + ")"), false},
        {"newest: more digits than a number holds", newest(std::string(30, '9')), false},
        {"older: a comment before it", older("%c\n" + first), true},
        {"older: a letter after its digits", older(first + "x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bytes, sound);
        const auto doc = Open(c.bytes);
        EXPECT_EQ(doc->fileOK, c.read) << DescribeOpenFailure(doc->openFailure);
        if (c.read) EXPECT_EQ(doc->pagelist, std::vector<int>{3});
        else EXPECT_EQ(doc->openFailure, PDFOpenFailure::BrokenUpdateChain);
    }
}

// The ends of a section as other readers take them: comment and empty lines before "trailer"
// (and between subsections), any white space or comment between "startxref" and its number,
// "%%EOF" on the number's line. `from` is replaced by `to`: its first place, or for "startxref"
// its last.
std::string SimpleWith(const std::string& from, const std::string& to) {
    std::string bytes = TestPdf::Simple(2);
    const std::size_t at = from.starts_with("startxref") ? bytes.rfind(from) : bytes.find(from);
    bytes.replace(at, from.size(), to);
    return bytes;
}

// "startxref", the number and what follows it, in place of the file's own.
std::string EndingIn(const std::string& ending) {
    std::string bytes = TestPdf::Simple(2);
    const std::size_t keyword = bytes.rfind("startxref");
    const std::string number = std::to_string(std::stoll(bytes.substr(keyword + 10)));
    std::string tail = ending;
    tail.replace(tail.find("N"), 1, number);
    return bytes.replace(keyword, std::string::npos, tail);
}

TEST(SectionEnds, LenientWhereOtherReadersAre) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a comment line between the last row and trailer", SimpleWith("\ntrailer\n", "\n% made by hand\ntrailer\n")},
        {"comment and empty lines of every line end", SimpleWith("\ntrailer\n", "\n\r\n%a\r%b\r\n\n  % c trailer\n\ttrailer\n")},
        {"a comment line before the first subsection", SimpleWith("xref\n", "xref\n% rows follow\n")},
        {"startxref, LF CR, the number", EndingIn("startxref\n\rN\n%%EOF\n")},
        {"startxref and its number on one line", EndingIn("startxref N\n%%EOF\n")},
        {"white space of every kind before the number", EndingIn("startxref\r\r\t\f" + std::string(1, '\0') + " \n\nN\r\n%%EOF")},
        {"a comment between startxref and its number", EndingIn("startxref % the table\nN\n%%EOF\n")},
        {"%%EOF right after the number", EndingIn("startxref\nN%%EOF\n")},
        {"%%EOF after a blank on the number's line", EndingIn("startxref\nN %%EOF")},
        {"no line end anywhere after startxref", EndingIn("startxref N")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Open(c.bytes);
        EXPECT_TRUE(doc->fileOK) << DescribeOpenFailure(doc->openFailure);
        EXPECT_EQ(doc->rootObjID, 1);
        EXPECT_EQ(doc->pagelist, (std::vector<int>{3, 4}));
    }
}

// What no reader can take stays refused, and hostile lengths are bounded.
TEST(SectionEnds, WhatIsTrulyBrokenStaysRefused) {
    const struct {
        const char* name;
        std::string bytes;
        PDFOpenFailure failure;
    } cases[] = {
        {"a line of text between the rows and trailer", SimpleWith("\ntrailer\n", "\nmade by hand\ntrailer\n"),
         PDFOpenFailure::DamagedCrossReference},
        {"a comment line but no trailer", SimpleWith("\ntrailer\n", "\n% trailer\n"), PDFOpenFailure::DamagedCrossReference},
        {"startxref without a number", EndingIn("startxref\n%%EOF N\n"), PDFOpenFailure::NoCrossReference},
        {"a letter after the number", EndingIn("startxref\nNx\n%%EOF\n"), PDFOpenFailure::NoCrossReference},
        {"the number in a string", EndingIn("startxref\n(N)\n%%EOF\n"), PDFOpenFailure::NoCrossReference},
        {"the number in a comment", EndingIn("startxref\n%N\n%%EOF\n"), PDFOpenFailure::NoCrossReference},
        {"a fraction", EndingIn("startxref\nN.0\n%%EOF\n"), PDFOpenFailure::NoCrossReference},
        {"the number after eight megabytes of blanks",
         EndingIn("startxref" + std::string(8 << 20, ' ') + "N\n%%EOF\n"), PDFOpenFailure::NoCrossReference},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = Open(c.bytes);
        EXPECT_FALSE(doc->fileOK);
        EXPECT_EQ(doc->openFailure, c.failure) << DescribeOpenFailure(doc->openFailure);
    }
    // A million comment lines before "trailer" are read line by line, once.
    std::string many;
    for (int k = 0; k < 1000000; ++k) many += "%c\n";
    EXPECT_TRUE(Open(SimpleWith("\ntrailer\n", "\n" + many + "trailer\n"))->fileOK);
}

}  // namespace
}  // namespace quillark
