// The references a document's bytes name, found without lexing them: what counts as one, a
// reference split between two pieces of bytes, and the objects a measure walks (stream data left
// out) however small its reading window.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFSource.h"

namespace quillark {
namespace {

TEST(ReferenceScan, WhatCountsAsAReference) {
    const struct {
        std::string_view text;
        int highest;
    } cases[] = {
        {"", 0},
        {"<< /A 12 0 R >>", 12},
        {"<</A 5 0 R>>", 5},
        {"[1 0 R 7 0 R 3 0 R]", 7},
        {"12\r\n0\tR/Next", 12},
        {"00012 00 R", 12},
        {"12 0 R", 12},
        {"8388607 0 R", 8388607},
        {"8388608 0 R", 0},        // past the format's limit
        {"99999999999 0 R", 0},
        {"/A 12 0 Rx", 0},         // "Rx" is another token
        {"x12 0 R", 0},            // so is "x12"
        {"-12 0 R", 0},
        {"12.0 0 R", 0},
        {"12 -0 R", 0},
        {"12 0 obj", 0},
        {"12 R", 0},
        {"120R", 0},
        {"(12 0 R)", 12},          // strings are not told apart: one too many costs nothing
    };
    for (const auto& c : cases) EXPECT_EQ(PDFReferenceScan::Highest(c.text), c.highest) << c.text;
}

TEST(ReferenceScan, AReferenceSplitBetweenPiecesIsFound) {
    const std::string text = "<< /Kids [3 0 R 123 0 R] /Parent 45 0 R >>";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        for (std::size_t second = cut; second <= text.size(); second += 7) {
            PDFReferenceScan scan;
            scan.Feed(std::string_view(text).substr(0, cut));
            scan.Feed(std::string_view(text).substr(cut, second - cut));
            scan.Feed(std::string_view(text).substr(second));
            EXPECT_EQ(scan.Highest(), 123) << cut << " " << second;
        }
    }
    // Bytes skipped between two pieces (stream data) join nothing.
    PDFReferenceScan broken;
    broken.Feed("/A 77 0");
    broken.Break();
    broken.Feed(" R");
    EXPECT_EQ(broken.Highest(), 0);
}

TEST(ReferenceScan, AMeasureNotesTheReferencesOutsideStreamData) {
    const std::string padding(100'000, 'x');
    const struct {
        const char* name;
        std::string text;
        int highest;
    } cases[] = {
        {"a plain dictionary", "4 0 obj\n<< /A 9 0 R /B [7 0 R] >>\nendobj\n", 9},
        {"a line end after endobj", "4 0 obj\r\n<< /A 9 0 R >>\r\nendobj\r\n", 9},
        {"stream data is left out", "4 0 obj\r\n<< /Length 7 /A 5 0 R >>\r\nstream\r\n88 0 R\rendstream\r\nendobj\r\n",
         5},
        {"the word in a string before the data",
         "4 0 obj\n<< /T (x stream\n) /A 6 0 R /Length 3 >>\nstream\nabc\nendstream\nendobj\n", 6},
        {"the word in a name before the data",
         "4 0 obj\n<< /Upstream\n5 0 R /A 6 0 R /Length 3 >>\nstream\nabc\nendstream\nendobj\n", 6},
        {"after the stream", "4 0 obj\r\n<< /Length 7 >>\r\nstream\r\n88 0 R\rendstream 6 0 R\r\nendobj\r\n", 6},
        {"a long dictionary", "4 0 obj\r\n<< /P (" + padding + ") /Q 33 0 R >>\r\nendobj\r\n", 33},
        {"a long array", "4 0 obj\r\n[ (" + padding + ") 34 0 R ]\r\nendobj\r\n", 34},
        {"a long string before", "4 0 obj\r\n<< /P (" + padding + ") >> 35 0 R\r\nendobj\r\n", 35},
        {"none", "4 0 obj\r\n<< /Length 3 >>\r\nstream\r\n1 R\rendstream\r\nendobj\r\n", 0},
    };
    for (const auto& c : cases) {
        PDFSource source(fw::BinaryStream::FromBytes(c.text));
        PDFObjectScanner scanner(source, [](int) { return fw::String(); });
        scanner.NoteReferences(true);
        for (std::size_t window : {3, 13, 64, 4096, 1 << 20}) {
            scanner.SetInitialWindow(window);
            const PDFObjectScanner::Extent extent = scanner.Measure(0, static_cast<std::int64_t>(c.text.size()), 4);
            EXPECT_EQ(extent.highestReference, c.highest) << c.name << ", window " << window;
        }
    }
}

}  // namespace
}  // namespace quillark
