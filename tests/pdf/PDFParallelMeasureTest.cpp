// Work done on the worker pool: opening's cross-reference table and page list and the writer's
// copy give the same answers and the same bytes with the pool's threads as without them, on plain
// and on damaged or odd files (each large enough that the pool is used), and a parallel measure
// settles an object only with the extent the editor's own measure finds.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/TestPdf.h"
#include "framework/files/BinaryStream.h"
#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/WorkerPool.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFParallelMeasure.h"
#include "pdf/PDFSource.h"

namespace quillark {
namespace {

using test::TestPdf;

// Enough pages that both the page list and the writer hand their measures to the pool.
constexpr int kPages = 700;

// Puts the shared pool's helpers back as they were, whatever a test limited them to.
class HelperLimit {
public:
    // The member initializer reads the pool's current helper count before the body limits it, so
    // the destructor can put back exactly that count. Tests hold one of these in a scope, so the
    // limit is lifted on any exit from that scope, including an early return from a failed ASSERT.
    explicit HelperLimit(unsigned helpers) : before_(fw::WorkerPool::Shared().Helpers()) {
        fw::WorkerPool::Shared().LimitHelpers(helpers);
    }
    ~HelperLimit() { fw::WorkerPool::Shared().LimitHelpers(before_); }

private:
    unsigned before_;
};

// Each number is written as a reference followed by a space, so results can be concatenated:
// Kids(3, 2) gives "3 0 R 4 0 R ". A count of zero or less gives an empty string.
std::string Kids(int first, int count) {
    std::string kids;
    for (int n = first; n < first + count; ++n) kids += std::to_string(n) + " 0 R ";
    return kids;
}

// A catalog 1, a page tree 2 with pages 3... each with contents after them; `page` and `contents`
// give each one's body (by page index), `tree` the tree node's.
struct Layout {
    // Default page body: a plain page whose parent is the tree node 2. Pages do not name their
    // contents here.
    std::function<std::string(int)> page = [](int) { return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"; };
    // The /Length is computed from the data, so every default stream is measured exactly. For
    // example, i = 5 gives the 27-byte data "BT /F1 12 Tf (page 5) Tj ET" and /Length 27.
    std::function<std::string(int)> contents = [](int i) {
        const std::string data = "BT /F1 12 Tf (page " + std::to_string(i) + ") Tj ET";
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // By default the tree lists every page, objects 3 to kPages + 2, once each and in order.
    std::string kids = Kids(3, kPages);
    int count = kPages;
};

// Numbers are fixed: 1 is the catalog, 2 the tree, 3 to 702 the pages and 703 to 1402 the
// contents. `extra` runs after all of these and before the section is closed, so any objects it
// adds sit in the same section.
std::string Build(const Layout& layout, std::function<void(TestPdf&)> extra = {}) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + layout.kids + "] /Count " + std::to_string(layout.count) + " >>");
    for (int i = 0; i < kPages; ++i) pdf.Object(3 + i, layout.page(i));
    for (int i = 0; i < kPages; ++i) pdf.Object(3 + kPages + i, layout.contents(i));
    if (extra) extra(pdf);
    pdf.Section("/Root 1 0 R");
    return pdf.Bytes();
}

// `what` becomes the SCOPED_TRACE label. The bytes are built by a function only when a test asks
// for them.
struct OddFile {
    const char* what;
    std::function<std::string()> bytes;
};

// Each variant keeps all kPages pages and their contents, so every file is large enough for the
// pool to be used.
const OddFile kOddFiles[] = {
    {"plain", [] { return Build(Layout()); }},
    {"stream lengths given by reference",
     [] {
         Layout layout;
         layout.contents = [](int i) {
             // Every third contents object takes its length from object 9999, and its data holds
             // "endobj". The end of the object can only be found by resolving that reference. The
             // other streams' five bytes "BT ET" match their /Length 5.
             return i % 3 == 0 ? "<< /Length 9999 0 R >>\nstream\nBT (endobj) Tj ET\nendstream"
                               : "<< /Length 5 >>\nstream\nBT ET\nendstream";
         };
         return Build(layout, [](TestPdf& pdf) { pdf.Object(9999, "16"); });
     }},
    {"a length referring to its own object",
     [] {
         Layout layout;
         // Pages at indexes 7, 57, ..., 657 (object numbers 10, 60, ..., 660) carry a stream whose
         // /Length refers to the page's own object. Resolving that length leads back to the object
         // being measured.
         layout.page = [](int i) {
             const std::string self = std::to_string(3 + i);
             return i % 50 == 7 ? "<< /Type /Page /Length " + self + " 0 R >>\nstream\nendobj in data\nendstream"
                                : std::string("<< /Type /Page >>");
         };
         return Build(layout);
     }},
    {"a table out of file order",
     [] {
         TestPdf pdf;
         pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
         pdf.Object(2, "<< /Type /Pages /Kids [" + Kids(3, kPages) + "] /Count " + std::to_string(kPages) + " >>");
         // Objects are written in descending number order, so offsets fall as numbers rise. These
         // pages also reference their contents objects.
         for (int i = kPages - 1; i >= 0; --i) pdf.Object(3 + i, "<< /Type /Page /Contents " + std::to_string(3 + kPages + i) + " 0 R >>");
         for (int i = kPages - 1; i >= 0; --i) pdf.Object(3 + kPages + i, "<< /Length 2 >>\nstream\nq Q\nendstream");
         pdf.Section("/Root 1 0 R");
         return pdf.Bytes();
     }},
    {"cycles in /Kids and nodes among the pages",
     [] {
         Layout layout;
         // The root lists itself (2), the catalog (1) and page 3 a second time, and it claims a
         // count far above the number of pages.
         layout.kids = Kids(3, 300) + "2 0 R 1 0 R " + Kids(303, kPages - 300) + "3 0 R";
         layout.count = 1000000;
         layout.page = [](int i) {
             // Page index 100 (object 103) is itself a tree node. Its kids are 3 to 402 (which
             // includes 103 itself), then 2 and 103 again. Index 400 (object 403) lists 103 and 2.
             if (i == 100) return "<< /Type /Pages /Kids [" + Kids(3, 400) + " 2 0 R 103 0 R] /Count 500 >>";
             if (i == 400) return std::string("<< /Type /Pages /Kids [103 0 R 2 0 R] /Count 2 >>");
             return std::string("<< /Type /Page >>");
         };
         return Build(layout);
     }},
    {"a page listed twice and pages counted short",
     [] {
         Layout layout;
         // Every page appears twice, so the tree lists 1400 kids while /Count says 1050.
         layout.kids = Kids(3, kPages) + Kids(3, kPages);
         layout.count = kPages + 350;
         return Build(layout);
     }},
    {"kids that are no objects or no pages",
     [] {
         Layout layout;
         // The added kids are: number 0, a number beyond every object, a negative number, "12 R"
         // with no generation, a string, and the two numbers described in the comment below.
         layout.kids = Kids(3, kPages) + "0 0 R 99999 0 R -4 0 R 12 R (x) 1405 0 R 1404 0 R";
         layout.count = kPages + 7;
         layout.page = [](int i) {
             // One page in every nine, for each of these three cases, is a font, an array, or a
             // dictionary with a string /Type and /Kids.
             if (i % 9 == 4) return std::string("<< /Type /Font >>");
             if (i % 9 == 5) return std::string("[ /Type /Page ]");
             if (i % 9 == 6) return std::string("<< /Type (Page) /Kids [3 0 R] >>");
             return std::string("<< /Type /Page >>");
         };
         // 1404 is free; 1405 is past the table's numbers.
         return Build(layout, [](TestPdf& pdf) { pdf.Free(1404); });
     }},
    {"odd headers, generations, comments and line ends",
     [] {
         Layout layout;
         // The page bodies vary with i % 7. They carry a leading comment, strings holding
         // "endobj", an early "endobj" followed by more bytes, CR line ends, an escaped
         // parenthesis inside a string, and no spaces between tokens.
         layout.page = [](int i) {
             switch (i % 7) {
                 case 0: return std::string("% a comment\n<< /Type /Page >>");
                 case 1: return std::string("<< /Type /Page /Annots [(endobj) (x)] >>");
                 case 2: return std::string("<< /Type /Page >>\nendobj\n%%trailing\n");
                 case 3: return std::string("<< /Type /Page >>\r\nendobj\r\n\r");
                 case 4: return std::string("<< /Type /Page /Note (an unclosed \\( string) >>");
                 default: return std::string("<</Type/Page>>");
             }
         };
         layout.contents = [](int i) {
             // Odd-indexed streams hold "endobj" four times under /Length 30. Even-indexed ones
             // hold three open parentheses and end in CR LF after "endstream".
             return i % 2 ? "<< /Length 30 >>\nstream\nendobj endobj endobj endobj\nendstream"
                          : "<< /Length 3 >>\nstream\n(((\nendstream\r\n";
         };
         return Build(layout, [](TestPdf& pdf) {
             // The third argument is the generation, so object 5000 is written with generation 7.
             // Object 5001's raw header has a comment between "obj" and its body.
             pdf.Object(5000, "<< /Odd true >>", 7);
             pdf.Raw("5001 0 obj % header comment\n<< >>\nendobj\n");
         });
     }},
    {"an object larger than a thread's reads",
     [] {
         Layout layout;
         layout.contents = [](int i) {
             // Only object 723 (contents index 20) is large: 300000 bytes of string come before
             // its /Length.
             if (i != 20) return std::string("<< /Length 3 >>\nstream\nq Q\nendstream");
             // The dictionary does not settle the length within the first window.
             return "<< /Pad (" + std::string(300000, 'p') + ") /Length 4 >>\nstream\nq Q \nendstream";
         };
         return Build(layout);
     }},
};

// The defaults (not opened, not written, empty lists) let a file that fails to open still be
// compared field by field.
struct Outcome {
    bool opened = false;
    std::vector<int> pages;
    std::vector<std::string> objects;
    bool written = false;
    std::string bytes;
};

// Opens the document, reads every object, edits every third page and adds an object, writes it.
Outcome OpenEditWrite(const std::string& bytes, unsigned helpers) {
    // The limit covers the whole open, edit, write and read sequence.
    const HelperLimit limit(helpers);
    Outcome outcome;
    auto doc = PDFEditor::FromBytes(bytes);
    outcome.opened = doc->fileOK;
    if (!doc->fileOK) return outcome;
    outcome.pages = doc->pagelist;
    // Every third page in list order (indexes 0, 3, 6, ...) is rotated. Only pages whose text
    // SetDictValue reports as changed are updated.
    for (std::size_t i = 0; i < doc->pagelist.size(); i += 3) {
        const int page = doc->pagelist[i];
        std::string text = doc->GetObject(page);
        if (PDFEditor::SetDictValue(text, "/Rotate", "90")) doc->UpdateObject(page, text);
    }
    // The added object gives the written file one more object than the source has.
    doc->AddObject("<< /Added true >>");
    auto out = fw::BinaryStream::InMemory();
    outcome.written = doc->WritePDFTo(*out, nullptr);
    outcome.bytes = out->Bytes();
    // Read after the write too: the extents kept then are the ones reads use.
    for (int n = 1; n <= doc->GetObjectCount(); ++n) outcome.objects.push_back(doc->GetObject(n));
    return outcome;
}

// Points object `number`'s table entry at `other`'s offset, keeping the table's width.
std::string Misplace(std::string bytes, std::int64_t offset, std::int64_t other) {
    // "%010lld" pads the offset to the ten digits a table entry uses. The twelve-byte buffers hold
    // those ten digits and the terminator.
    char from[12], to[12];
    std::snprintf(from, sizeof from, "%010lld", static_cast<long long>(offset));
    std::snprintf(to, sizeof to, "%010lld", static_cast<long long>(other));
    // Only the newest table is searched, from its last "\nxref\n" onwards.
    const std::size_t table = bytes.rfind("\nxref\n");
    const std::size_t at = bytes.find(std::string(from) + " 00000 n", table);
    // EXPECT rather than ASSERT is used because ASSERT_* can only be used in functions returning
    // void, and this one returns the bytes.
    EXPECT_NE(at, std::string::npos);
    // Only the ten offset digits are overwritten. The file keeps its length, so every other offset
    // in it stays correct.
    if (at != std::string::npos) bytes.replace(at, 10, to);
    return bytes;
}

TEST(ParallelMeasure, TheSameAnswersAndBytesWithAndWithoutThePool) {
    // Without helpers the pooled runs would match the baseline trivially, so the test is skipped.
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    std::vector<std::pair<std::string, std::string>> files;
    // Each file is built once, and the same bytes are used for the baseline and for every helper
    // count.
    for (const OddFile& file : kOddFiles) files.emplace_back(file.what, file.bytes());
    {
        // Objects in the wrong place: two pages point at other pages' bytes (they read as no
        // object), and contents at a page's (the writer refuses rather than copy those bytes).
        const std::string plain = Build(Layout());
        // The plain file is opened only to learn its objects' offsets for the misplacements below.
        auto doc = PDFEditor::FromBytes(plain);
        ASSERT_TRUE(doc->fileOK);
        // Objects 12 and 13 are pages at indexes 9 and 10, and object 9 is the page at index 6.
        // Object 502 is pointed at object 9's bytes. Later, contents object 743 is pointed at page
        // object 40.
        std::string misplaced = Misplace(plain, doc->xrefoffset[12], doc->xrefoffset[13]);
        misplaced = Misplace(misplaced, doc->xrefoffset[502], doc->xrefoffset[9]);
        files.emplace_back("pages at their neighbours' bytes", misplaced);
        files.emplace_back("contents at a page's bytes", Misplace(plain, doc->xrefoffset[3 + kPages + 40], doc->xrefoffset[40]));
    }
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        // The run with no helpers is the reference that every pooled run must match.
        const Outcome alone = OpenEditWrite(bytes, 0);
        ASSERT_TRUE(alone.opened);
        EXPECT_GT(alone.pages.size(), 1u);
        for (const unsigned helpers : {1u, 3u, 7u}) {
            SCOPED_TRACE(helpers);
            const Outcome pooled = OpenEditWrite(bytes, helpers);
            EXPECT_EQ(pooled.opened, alone.opened);
            EXPECT_EQ(pooled.pages, alone.pages);
            EXPECT_EQ(pooled.written, alone.written);
            // EXPECT_TRUE on == prints only the message on failure, not both whole files as
            // EXPECT_EQ would.
            EXPECT_TRUE(pooled.bytes == alone.bytes) << "the written files differ";
            EXPECT_TRUE(pooled.objects == alone.objects) << "objects read after writing differ";
        }
    }
}

TEST(ParallelMeasure, ASettledItemHasTheEditorsExtent) {
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    for (const OddFile& file : kOddFiles) {
        SCOPED_TRACE(file.what);
        const std::string bytes = file.bytes();
        auto doc = PDFEditor::FromBytes(bytes);
        ASSERT_TRUE(doc->fileOK);
        PDFSource source(fw::BinaryStream::FromBytes(bytes));
        // Items are indexed by number - 1, so object n is held at n - 1.
        std::vector<PDFParallelMeasure::Item> items(static_cast<std::size_t>(doc->GetObjectCount()));
        for (int n = 1; n <= doc->GetObjectCount(); ++n) {
            PDFParallelMeasure::Item& item = items[static_cast<std::size_t>(n - 1)];
            item.number = n;
            item.offset = doc->xrefoffset[static_cast<std::size_t>(n)];
            // The span runs from the entry's offset to where the editor says the object ends.
            // Items with no positive offset (free or absent) get span 0.
            item.span = item.offset > 0 ? doc->EndOffset(n) - item.offset : 0;
        }
        // The inspection sees the item's extent already: its text's length and header end.
        PDFParallelMeasure::Run(source, items, [](PDFParallelMeasure::Item& item, std::string_view text) {
            const bool seen = static_cast<std::int64_t>(text.size()) == item.extent.length;
            item.mark = static_cast<std::uint8_t>(seen ? item.extent.plainHeaderEnd & 0xFF : 0xFF);
        });
        // More than kPages items must be settled, so most of each file is measured on the pool and
        // not left to the editor.
        int settled = 0;
        for (const PDFParallelMeasure::Item& item : items) {
            if (!item.settled) continue;
            ++settled;
            // The editor's measure, through the stream, resolving references.
            PDFSource own(fw::BinaryStream::FromBytes(bytes));
            PDFObjectScanner scanner(own, [&](int m) { return doc->GetObject(m); });
            const PDFObjectScanner::Extent extent = scanner.Measure(item.offset, item.span, item.number);
            EXPECT_EQ(item.extent.length, extent.length) << item.number;
            EXPECT_EQ(item.extent.appendLineEnd, extent.appendLineEnd) << item.number;
            EXPECT_EQ(item.extent.generation, extent.generation) << item.number;
            // A settled item must be one the editor measures without damage.
            EXPECT_FALSE(extent.damaged) << item.number;
            EXPECT_EQ(item.extent.plainHeaderEnd, extent.plainHeaderEnd) << item.number;
            EXPECT_EQ(item.mark, static_cast<std::uint8_t>(extent.plainHeaderEnd & 0xFF)) << item.number;
        }
        EXPECT_GT(settled, kPages);
    }
}

TEST(ParallelMeasure, WhatOnlyTheEditorDecidesIsLeftUnsettled) {
    TestPdf pdf;
    // The data holds "endobj": the walk needs the stream's length, given by another object.
    pdf.Object(1, "<< /Length 3 0 R >>\nstream\nendobj\nendstream");
    pdf.Object(2, "<< /Pad (" + std::string(300000, 'p') + ") /Length 4 >>\nstream\nabcd\nendstream");
    pdf.Object(3, "7");
    pdf.Object(4, "<< /Plain true >>");
    pdf.Section("");
    PDFSource source(fw::BinaryStream::FromBytes(pdf.Bytes()));
    // Five items: the first four are filled in the loop, and the fifth is a copy of the fourth.
    std::vector<PDFParallelMeasure::Item> items(5);
    const std::int64_t offsets[] = {pdf.OffsetOf(1), pdf.OffsetOf(2), pdf.OffsetOf(3), pdf.OffsetOf(4)};
    for (int i = 0; i < 4; ++i) {
        items[static_cast<std::size_t>(i)].number = i + 1;
        items[static_cast<std::size_t>(i)].offset = offsets[i];
        // Each span ends at the next object's offset. Object 4's span runs to the end of the
        // source, so it includes the table and trailer.
        items[static_cast<std::size_t>(i)].span = (i < 3 ? offsets[i + 1] : source.Length()) - offsets[i];
    }
    items[4] = items[3];
    items[4].number = 5;  // the bytes are object 4's: damaged
    // Run is called here without an inspection callback.
    PDFParallelMeasure::Run(source, items);
    EXPECT_FALSE(items[0].settled);
    EXPECT_FALSE(items[1].settled);
    EXPECT_TRUE(items[2].settled);
    EXPECT_TRUE(items[3].settled);
    EXPECT_FALSE(items[4].settled);
    // Leaving items unsettled does not count as a read failure of the source.
    EXPECT_FALSE(source.ReadFailed());
}

// Written in place, the document reads its new file: the second write measures that file's
// objects, not the old ones, with the pool as without it.
TEST(ParallelMeasure, WritingInPlaceThenAgain) {
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    // The PDF file type is registered before the editor opens and writes a file in a folder.
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    Layout layout;
    layout.contents = [](int i) {
        // Lengths that differ from object to object, and line ends the writer adds to.
        const std::string data(static_cast<std::size_t>(i % 37), 'x');
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\r\n%";
    };
    const std::string bytes = Build(layout);
    std::vector<std::string> results;
    // Each helper count starts from a fresh scratch copy of the same bytes.
    for (const unsigned helpers : {0u, 7u}) {
        const HelperLimit limit(helpers);
        test::ScratchFolder scratch;
        scratch.WriteFile("doc.pdf", bytes);
        PDFEditor doc(fw::FolderItem::FromPosixPath(scratch.PathOf("doc.pdf")));
        ASSERT_TRUE(doc.fileOK);
        // Pages at even indexes are rotated. ASSERT is used because every page body in this layout
        // is a dictionary.
        for (std::size_t i = 0; i < doc.pagelist.size(); i += 2) {
            std::string text = doc.GetObject(doc.pagelist[i]);
            ASSERT_TRUE(PDFEditor::SetDictValue(text, "/Rotate", "180"));
            doc.UpdateObject(doc.pagelist[i], text);
        }
        // The in-place write is followed by reads and edits, which must come from the newly
        // written file.
        ASSERT_TRUE(doc.WritePDF(nullptr, nullptr));
        // Pages at indexes 1, 6, 11, ... are edited now. Some of them, such as 6 and 16, were
        // already rotated before the first write.
        for (std::size_t i = 1; i < doc.pagelist.size(); i += 5) {
            std::string text = doc.GetObject(doc.pagelist[i]);
            ASSERT_TRUE(PDFEditor::SetDictValue(text, "/UserUnit", "2"));
            doc.UpdateObject(doc.pagelist[i], text);
        }
        auto out = fw::BinaryStream::InMemory();
        // Only this second write is compared between the two helper counts.
        ASSERT_TRUE(doc.WritePDFTo(*out, nullptr));
        results.push_back(out->Bytes());
    }
    EXPECT_TRUE(results[0] == results[1]) << "the second writes differ";
}

// A large table is formatted on the pool a window at a time: its subsections (split by long runs
// of absent numbers, one of them across several windows) come out as without the pool, and each
// entry points at its object's header, with the object's generation.
TEST(ParallelMeasure, ALargeTableIsWrittenAlikeOnThePool) {
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    // 52000 numbers make a table long enough to span several pool windows.
    constexpr int kObjects = 52000;
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    std::map<int, int> generations;
    for (int n = 3; n <= kObjects; ++n) {
        // Absent: a run long enough to end a subsection, one too short to, and a lone number.
        if ((n >= 20000 && n < 20012) || (n >= 41000 && n < 41007) || n == 45555) continue;
        // Multiples of 9973 get generation n % 7 + 1; for example, 9973 % 7 is 5, giving
        // generation 6. Object 50000 gets 65535, and every other object gets 0.
        const int generation = n % 9973 == 0 ? n % 7 + 1 : n == 50000 ? 65535 : 0;
        generations[n] = generation;
        pdf.Object(n, std::to_string(n), generation);
    }
    pdf.Section("/Root 1 0 R");
    std::vector<std::string> written;
    for (const unsigned helpers : {0u, 7u}) {
        const HelperLimit limit(helpers);
        auto doc = PDFEditor::FromBytes(pdf.Bytes());
        ASSERT_TRUE(doc->fileOK);
        // The replacement text's header gives generation 0, which the check at the end of the test
        // sets for object 30000.
        doc->UpdateObject(30000, "30000 0 obj\r(edited)\rendobj\r");
        auto out = fw::BinaryStream::InMemory();
        ASSERT_TRUE(doc->WritePDFTo(*out, nullptr));
        written.push_back(out->Bytes());
    }
    ASSERT_TRUE(written[0] == written[1]) << "the written files differ";
    const std::string& out = written[1];
    // The written file's lines end in CR, so the table's offset follows the ten bytes
    // "startxref\r".
    std::size_t at = static_cast<std::size_t>(std::stoll(out.substr(out.rfind("startxref\r") + 10)));
    ASSERT_EQ(out.compare(at, 5, "xref\r"), 0);
    at += 5;
    std::vector<std::pair<int, int>> subsections;
    std::map<int, int> listed;  // number: generation, of the in-use entries
    // Each subsection is a "first count" line followed by count entries of twenty bytes each,
    // until "trailer" is reached.
    while (out.compare(at, 7, "trailer") != 0) {
        const std::size_t lineEnd = out.find('\r', at);
        const std::string head = out.substr(at, lineEnd - at);
        const int first = std::stoi(head), count = std::stoi(head.substr(head.find(' ') + 1));
        subsections.emplace_back(first, count);
        at = lineEnd + 1;
        for (int n = first; n < first + count; ++n, at += 20) {
            const std::string entry = out.substr(at, 20);
            // Free entries, including absent numbers inside a subsection, are skipped and not
            // listed.
            if (entry == "0000000000 65535 f \r") continue;
            // The entry must read as a ten-digit offset, a space, a five-digit generation and " n
            // \r".
            ASSERT_EQ(entry.substr(10), " " + entry.substr(11, 5) + " n \r") << n;
            const std::size_t offset = std::stoull(entry.substr(0, 10));
            const int generation = std::stoi(entry.substr(11, 5));
            const std::string header = std::to_string(n) + " " + std::to_string(generation) + " obj";
            ASSERT_EQ(out.compare(offset, header.size(), header), 0) << n;
            listed[n] = generation;
        }
    }
    // The first subsection covers 0 to 19999. The second starts at 20012 and holds 31989 entries,
    // ending at 52000.
    const std::vector<std::pair<int, int>> expected = {{0, 20000}, {20012, kObjects - 20011}};
    EXPECT_EQ(subsections, expected);
    // Objects 1, 2 and 30000 are expected at generation 0.
    generations[1] = generations[2] = 0;
    generations[30000] = 0;
    EXPECT_EQ(listed, generations);
}

// A document with `objects` numbers, its table's entries ending as `lineEnd` has them; `edit`
// may change the table's text (from "xref" to "trailer") further.
std::string LongTable(int objects, std::string_view lineEnd, const std::function<void(std::string&)>& edit = {}) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page >>");
    for (int n = 4; n <= objects; ++n) {
        // Numbers ending in 007 (7, 1007, 2007, ...) are written as free entries.
        if (n % 1000 == 7) pdf.Free(n);
        else pdf.Object(n, "<< /N " + std::to_string(n) + " >>");
    }
    pdf.Section("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    // `table` is where "xref" starts, one byte past the newline that rfind matched. `trailer` is
    // the start of the last trailer.
    const std::size_t trailer = bytes.rfind("trailer"), table = bytes.rfind("\nxref\n", trailer) + 1;
    std::string entries = bytes.substr(table, trailer - table);
    std::string changed;
    for (std::size_t at = 0; at < entries.size();) {
        const std::size_t end = entries.find('\n', at);
        const std::string line = entries.substr(at, end - at);
        // Entries are the lines of twenty bytes ending in " \n"; the others stay.
        changed += line.size() == 19 ? line.substr(0, 18) + std::string(lineEnd) : line + "\n";
        at = end + 1;
    }
    if (edit) edit(changed);
    // Only bytes from the table onwards change size. The objects' offsets stay valid, and the
    // table still starts where startxref points.
    bytes.replace(table, trailer - table, changed);
    return bytes;
}

// Replaces the entry of object `number` (whose offset the table gives as `entry`) with `with`.
void ReplaceEntry(std::string& table, std::string_view entry, std::string_view with) {
    // Only the first match is replaced.
    const std::size_t at = table.find(entry);
    EXPECT_NE(at, std::string::npos) << entry;
    if (at != std::string::npos) table.replace(at, entry.size(), with);
}

TEST(ParallelMeasure, CrossReferenceTablesReadAsLineByLine) {
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    constexpr int kObjects = 20000;  // several windows of entries, and a rest
    const std::string plain = LongTable(kObjects, " \n");
    auto probe = PDFEditor::FromBytes(plain);
    ASSERT_TRUE(probe->fileOK);
    char middle[21];
    // The text has no line end, so the cases can add their own after it. "%010lld 00000 n" is 18
    // characters, which fits the 21-byte buffer.
    std::snprintf(middle, sizeof middle, "%010lld 00000 n", static_cast<long long>(probe->xrefoffset[12345]));
    const std::string entry(middle);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"blank LF", plain},
        {"CR LF", LongTable(kObjects, "\r\n")},
        {"blank CR", LongTable(kObjects, " \r")},
        {"blank CR LF: twenty-one bytes", LongTable(kObjects, " \r\n")},
        {"one entry of nineteen bytes",
         LongTable(kObjects, "\r\n", [&](std::string& t) { ReplaceEntry(t, entry + "\r\n", entry + "\n"); })},
        {"one entry of another form",
         LongTable(kObjects, "\r\n", [&](std::string& t) { ReplaceEntry(t, entry + "\r\n", entry + "  \n"); })},
        {"one entry out of step",
         LongTable(kObjects, "\r\n", [&](std::string& t) { ReplaceEntry(t, entry, "00000x0000 00000 n"); })},
        // Entries that lead to no object: the table is damaged.
        {"one entry in use at offset 0",
         LongTable(kObjects, "\r\n", [&](std::string& t) { ReplaceEntry(t, entry, "0000000000 00000 n"); })},
        {"one entry past the end",
         LongTable(kObjects, "\r\n", [&](std::string& t) { ReplaceEntry(t, entry, "9999999999 00000 n"); })},
        {"upper-case kinds", LongTable(kObjects, " \n", [](std::string& t) {
             // `at` is moved onto the 'n' before upper-casing it, so the next search starts after
             // that entry.
             for (std::size_t at = t.find(" n \n"); at != std::string::npos; at = t.find(" n \n", at)) t[++at] = 'N';
         })},
    };
    for (const Case& file : cases) {
        SCOPED_TRACE(file.what);
        std::unique_ptr<PDFEditor> alone;
        {
            const HelperLimit limit(0);
            // The baseline is built in its own scope, so the no-helper limit is lifted before the
            // pooled runs set theirs.
            alone = PDFEditor::FromBytes(file.bytes);
        }
        // Files open unless their label starts with "one entry ", apart from the nineteen-byte
        // entry and the other form. So "out of step", "offset 0" and "past the end" must fail to
        // open.
        EXPECT_EQ(alone->fileOK, std::string_view(file.what).find("one entry ") != 0 ||
                                     std::string_view(file.what) == "one entry of nineteen bytes" ||
                                     std::string_view(file.what) == "one entry of another form");
        for (const unsigned helpers : {1u, 7u}) {
            SCOPED_TRACE(helpers);
            const HelperLimit limit(helpers);
            auto pooled = PDFEditor::FromBytes(file.bytes);
            EXPECT_EQ(pooled->fileOK, alone->fileOK);
            // Everything opening derives from the table must match the baseline, down to each
            // offset.
            EXPECT_EQ(pooled->objectCount, alone->objectCount);
            EXPECT_EQ(pooled->lowestOffset, alone->lowestOffset);
            EXPECT_EQ(pooled->pagelist, alone->pagelist);
            ASSERT_EQ(pooled->xrefoffset.size(), alone->xrefoffset.size());
            for (std::size_t n = 0; n < alone->xrefoffset.size(); ++n)
                ASSERT_EQ(pooled->xrefoffset[n], alone->xrefoffset[n]) << n;
        }
    }
}

TEST(ParallelMeasure, TheNewestSectionsEntriesStand) {
    if (fw::WorkerPool::Shared().Helpers() == 0) GTEST_SKIP() << "a machine of one core: no helpers";
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page >>");
    // The first section holds objects 1 to 11999, all old.
    for (int n = 4; n < 12000; ++n) pdf.Object(n, "<< /Old true >>");
    pdf.Section("/Root 1 0 R");
    // The newer section covers 3000 to 14999. Multiples of 3 are freed, and every other number
    // gets a new body.
    for (int n = 3000; n < 15000; ++n) {
        if (n % 3 == 0) pdf.Free(n);
        else pdf.Object(n, "<< /New true >>");
    }
    pdf.Section("/Root 1 0 R");
    std::unique_ptr<PDFEditor> alone;
    {
        const HelperLimit limit(0);
        alone = PDFEditor::FromBytes(pdf.Bytes());
    }
    // This limit stays for the rest of the test, covering only the pooled open.
    const HelperLimit limit(7);
    auto pooled = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(alone->fileOK);
    ASSERT_TRUE(pooled->fileOK);
    // 14999 is the highest number either section uses.
    EXPECT_EQ(pooled->objectCount, 14999);
    // 5000 % 3 is 2, so object 5000 has a new body in the newer section, and its offset must be
    // that section's one, not the first section's.
    EXPECT_EQ(pooled->xrefoffset[5000], pdf.OffsetOf(5000));  // the newer object
    EXPECT_EQ(pooled->xrefoffset[3001], pdf.OffsetOf(3001));
    ASSERT_EQ(pooled->xrefoffset.size(), alone->xrefoffset.size());
    for (std::size_t n = 0; n < alone->xrefoffset.size(); ++n) ASSERT_EQ(pooled->xrefoffset[n], alone->xrefoffset[n]) << n;
}

}  // namespace
}  // namespace quillark
