// The references a text names, found without lexing it (where one too many costs nothing): what
// counts as one, and pieces of a longer text read apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PDFReferenceScan.h"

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
        // Comments set tokens apart as white space does.
        {"6 %c\n0 R", 6},
        {"6 0 %c\nR", 6},
        {"6%a\r%b\r\n0%c\rR/X", 6},
        {"6 %c >> ] startxref\r\n0 R", 6},
        {"6 %c 0 R", 0},           // within the comment's line: a comment's words
        // A "%" may be a string's byte: the reading without comments counts too.
        {"(50%) 7 0 R", 7},
        {"% 6\n0 R", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(PDFReferenceScan::Highest(c.text), c.highest) << c.text;
}

// A text read in two pieces, cut at every place, finds what the whole text finds: what a piece
// cannot decide alone is read again over the bytes before it.
TEST(ReferenceScan, PiecesCutAnywhereFindWhatTheWholeFinds) {
    const std::string texts[] = {
        "<< /A 12 %c\r\n  0 %d\n R /B 7 0 R >>",
        "<< /Dangling 6" + std::string(80, ' ') + "0 R >>",
        "[1234 0 R 99 0 R]",
        "/Resources 12 0 R",
    };
    for (const std::string& text : texts) {
        const int whole = PDFReferenceScan::Highest(text);
        EXPECT_GT(whole, 0) << text;
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::vector<std::size_t> first, second;
            int highest = std::max(
                PDFReferenceScan::HighestInPiece(std::string_view(text).substr(0, cut), {true, cut == text.size()}, &first),
                PDFReferenceScan::HighestInPiece(std::string_view(text).substr(cut), {cut == 0, true}, &second));
            for (std::size_t& at : second) at += cut;
            first.insert(first.end(), second.begin(), second.end());
            for (const std::size_t at : first) highest = std::max(highest, PDFReferenceScan::NumberBefore(text, at));
            EXPECT_EQ(highest, whole) << text << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace quillark
