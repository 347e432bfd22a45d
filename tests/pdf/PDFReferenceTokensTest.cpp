// The references an object's bytes name, read by the token rules: what counts as one, where an
// object's text ends, and the numbers a document's new objects keep clear of.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/FolderItem.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFReferenceTokens.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"

namespace quillark {
namespace {

std::vector<int> References(std::string_view text) {
    std::vector<int> found;
    PDFReferenceTokens::ForEach(text, [&](int number) { found.push_back(number); });
    return found;
}

TEST(ReferenceTokens, WhatCountsAsAReference) {
    const struct {
        std::string_view text;
        std::vector<int> found;
    } cases[] = {
        {"", {}},
        {"<< /A 12 0 R >>", {12}},
        {"<</A 5 0 R>>", {5}},
        {"[1 0 R 7 0 R 3 0 R]", {1, 7, 3}},
        {"12\r\n0\tR/Next", {12}},
        {"00012 00 R", {12}},
        {"8388607 0 R", {8388607}},
        {"8388608 0 R", {}},  // past the format's limit
        {"99999999999999999999 0 R", {}},
        {"0 0 R", {}},
        {"/A 12 0 Rx", {}},
        {"x12 0 R", {}},
        {"-12 0 R", {}},
        {"+12 0 R", {}},
        {"12.0 0 R", {}},
        {"12 -0 R", {}},
        {"12 0 obj", {}},
        {"12 R", {}},
        {"120R", {}},
        {"/12 0 R", {}},
        {"[12] 0 R", {}},
        {"<<12 0>> R", {}},
        // Strings, hex strings and comments hold no references, and set tokens apart.
        {"(12 0 R)", {}},
        {"(a\\) 12 0 R)", {}},
        {"(a (12 0 R) b)", {}},
        {"(50%) 7 0 R", {7}},
        {"<31 32 20 30 20 52> 7 0 R", {7}},
        {"6 (x) 0 R", {}},
        {"% 6 0 R\n7 0 R", {7}},
        {"6 %c\n0 R", {6}},
        {"6%a\r%b\r\n0%c\rR/X", {6}},
        {"6 %c 0 R", {}},
        // An object's text ends at its "endobj", or where its stream data begins.
        {"4 0 obj [5 0 R] endobj 6 0 R", {5}},
        {"4 0 obj << /Length 9 0 R >> stream\n 7 0 R \nendstream endobj", {9}},
        {"4 0 obj << /A 5 0 R >> xref 0 1 trailer << /Root 6 0 R >>", {5}},
        {"4 0 obj (endobj) 5 0 R endobj", {5}},
        // A string left open to the end: every reference its bytes may hold counts.
        {"4 0 obj << /A (open 5 0 R /B 6 0 R >>", {5, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(References(c.text), c.found) << c.text;
}

// A reference's tokens set apart by tens of mebibytes of blanks are read as three tokens, in
// windows: new objects are numbered past it.
TEST(ReferenceTokens, AReferenceSetApartByTensOfMebibytesIsDecided) {
    test::ScratchFolder scratch;
    test::TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(3, "<< /Far 90" + std::string(20 << 20, ' ') + "0 R >>");
    pdf.Section("/Root 1 0 R");
    scratch.WriteFile("far.pdf", pdf.Bytes());
    PDFEditor editor(fw::FolderItem::FromPosixPath(scratch.PathOf("far.pdf")));
    ASSERT_TRUE(editor.fileOK);
    EXPECT_EQ(editor.AddObject("<< >>"), 91);
}

// New numbers must clear every number the file's objects name: a file that can no longer be read
// whole (cut short since it was opened) names numbers nobody knows, and no new object is numbered.
TEST(ReferenceTokens, NoNewObjectIsNumberedWhenTheFileCannotBeReadWhole) {
    test::ScratchFolder scratch;
    test::TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(3, "<< /Padding (" + std::string(300'000, 'x') + ") /Far 90 0 R >>");
    pdf.Object(4, "<< /Info 3 0 R >>");
    pdf.Section("/Root 1 0 R /Info 3 0 R");
    const std::string bytes = pdf.Bytes();
    scratch.WriteFile("whole.pdf", bytes);
    scratch.WriteFile("cut.pdf", bytes);
    PDFEditor whole(fw::FolderItem::FromPosixPath(scratch.PathOf("whole.pdf")));
    PDFEditor cut(fw::FolderItem::FromPosixPath(scratch.PathOf("cut.pdf")));
    ASSERT_TRUE(whole.fileOK && cut.fileOK);
    std::filesystem::resize_file(scratch.PathOf("cut.pdf"), 1000);
    EXPECT_EQ(whole.AddObject("<< >>"), 91);
    EXPECT_FALSE(whole.numbersUnknown);
    EXPECT_EQ(cut.AddObject("<< >>"), 0);
    EXPECT_TRUE(cut.numbersUnknown);
    EXPECT_FALSE(cut.noNumberFree);
    // What could not be read may name any object.
    EXPECT_TRUE(cut.SourceRefersTo(2));
}

// Text that reads like a reference to the highest number names none, and leaves the numbers free;
// a reference in the trailer's kept entries counts.
TEST(ReferenceTokens, NewNumbersClearRealReferencesOnly) {
    const struct {
        const char* name;
        std::string object;
        std::string trailer;
        int added;
    } cases[] = {
        {"a string", "<< /Producer (see 8388607 0 R) >>", "", 4},
        {"a string near the limit", "<< /Producer (see 8388000 0 R) >>", "", 4},
        {"stream data", "<< /Length 11 >>\nstream\n8388000 0 R\nendstream", "", 4},
        {"a comment", "<< /A 1 %8388000 0 R\n>>", "", 4},
        {"a reference", "<< /A 40 0 R >>", "", 41},
        {"a trailer entry kept as it is", "<< >>", " /Custom [50 0 R]", 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.Object(3, c.object);
        pdf.Section("/Root 1 0 R" + c.trailer);
        auto doc = PDFEditor::FromBytes(pdf.Bytes());
        ASSERT_TRUE(doc->fileOK);
        EXPECT_EQ(doc->AddObject("<< >>"), c.added);
    }
}

}  // namespace
}  // namespace quillark
