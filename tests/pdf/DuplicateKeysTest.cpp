// A dictionary may give a key more than once; other readers take the last entry, so every reader
// here does too: the lookups (walked, remembered, several keys at once, the quick ones that answer
// only when sure), the update chain, the page tree. An edit leaves the key once, with its new value.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestPdf.h"
#include "pdf/PDFDictEditor.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

using test::TestPdf;

// The raw value after the key's own entry, as the value readers find it; "" when absent.
std::string RawValue(std::string_view text, std::string_view key) {
    const std::size_t after = PDFValueReader::AfterKey(text, key);
    return after == PDFDictEntries::npos ? "" : std::string(PDFLexer::ScanValue(text, after).Raw(text));
}

std::string Show(const std::optional<std::string_view>& value) {
    return value ? "\"" + std::string(*value) + "\"" : "nothing";
}

struct LookupCase {
    const char* name;
    std::string text;  // an object's text: "n 0 obj", a dictionary, "endobj"
    std::string key;
    std::string value;  // the raw value of the key's last own entry
};

const std::string kLongString = "(" + std::string(5000, 'x') + ")";  // past what the lookups remember

const LookupCase kLookupCases[] = {
    {"twice", "3 0 obj\n<< /A 1 /A 2 >>\nendobj\n", "/A", "2"},
    {"thrice among others", "3 0 obj\n<< /A 1 /B 2 /A [3] /C 4 /A (x) >>\nendobj\n", "/A", "(x)"},
    {"a page's type", "3 0 obj\n<< /Type /Pages /Parent 2 0 R /Type /Page >>\nendobj\n", "/Type", "/Page"},
    {"a node's type", "3 0 obj\n<< /Type /Page /Kids [4 0 R] /Count 1 /Type /Pages >>\nendobj\n", "/Type", "/Pages"},
    {"the later one escaped", "3 0 obj\n<< /Title (a) /Ti#74le (b) >>\nendobj\n", "/Title", "(b)"},
    {"the earlier one escaped", "3 0 obj\n<< /Ti#74le (a) /Title (b) >>\nendobj\n", "/Title", "(b)"},
    {"a comment before the later one", "3 0 obj\n<< /A 1 %c\n/A 2 >>\nendobj\n", "/A", "2"},
    {"a string between them", "3 0 obj\n<< /A 1 /S (/A 3) /A 2 >>\nendobj\n", "/A", "2"},
    {"nested keys are not the own ones", "3 0 obj\n<< /A 1 /D << /A 2 >> /E [/A 3] >>\nendobj\n", "/A", "1"},
    {"the later one in a nested dictionary after it", "3 0 obj\n<< /A /X /D << /A /Y >> >>\nendobj\n", "/A", "/X"},
    {"a name value that reads as the key", "3 0 obj\n<< /A /A /B 1 /A 2 >>\nendobj\n", "/A", "2"},
    {"far apart in a long dictionary", "3 0 obj\n<< /A 1 /S " + kLongString + " /A 2 >>\nendobj\n", "/A", "2"},
    {"both past a long string", "3 0 obj\n<< /S " + kLongString + " /A 1 /A 2 >>\nendobj\n", "/A", "2"},
    {"a box given twice", "3 0 obj\n<< /MediaBox [0 0 10 10] /MediaBox [0 0 612 792] >>\nendobj\n", "/MediaBox",
     "[0 0 612 792]"},
};

constexpr PDFPlainDictionary::Machine kMachines[] = {PDFPlainDictionary::Machine::Portable,
                                                     PDFPlainDictionary::Machine::Baseline,
                                                     PDFPlainDictionary::Machine::Widest};

// Each lookup reads the last own entry: the walk with and without the value, the remembered walk
// asked again, several keys at once, and the value readers.
TEST(DuplicateKeys, EveryLookupReadsTheLastOwnEntry) {
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        const std::size_t lastKeyEnd = [&] {
            std::vector<PDFDictEntries::Entry> all;
            PDFDictEntries::FindAll(text, c.key, all);
            return all.empty() ? PDFDictEntries::npos : all.back().keyEnd;
        }();
        for (int round = 0; round < 2; ++round) {  // walked anew, then remembered
            if (round == 0) PDFDictEntries::ForgetWalked();
            const PDFDictEntries::Lookup found = PDFDictEntries::Find(text, c.key);
            ASSERT_TRUE(found.entry.Found());
            EXPECT_EQ(found.entry.keyEnd, lastKeyEnd);
            EXPECT_EQ(PDFLexer::TrimPDFWS(text.substr(found.entry.keyEnd, found.entry.valueEnd - found.entry.keyEnd)),
                      c.value);
            EXPECT_EQ(PDFDictEntries::Find(text, c.key, PDFDictEntries::Extent::KeyOnly).entry.keyEnd, lastKeyEnd);
        }
        const std::string_view keys[] = {"/B", c.key, "/Type", "/Z"};
        std::size_t after[std::size(keys)];
        PDFDictEntries::ForgetWalked();
        PDFValueReader::AfterKeys(text, keys, after);
        EXPECT_EQ(after[1], lastKeyEnd);
        EXPECT_EQ(PDFValueReader::AfterKey(text, c.key), lastKeyEnd);
        EXPECT_EQ(RawValue(text, c.key), c.value);
    }
}

// The quick lookups answer with the last own entry or leave the answer to the walk.
TEST(DuplicateKeys, QuickLookupsAnswerTheLastOrNothing) {
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.name);
        if (c.key.find('#') != std::string::npos) continue;
        const auto plain = PDFPlainDictionary::ValueSpan(c.text, c.key);
        EXPECT_TRUE(!plain || *plain == c.value) << "gave " << Show(plain);
        for (const auto machine : kMachines) {
            for (std::size_t shift = 0; shift < 32; ++shift) {
                std::string text = c.text;
                text.insert(text.find("<<") + 2, shift, ' ');
                const auto quick = PDFPlainDictionary::QuickValueSpan(text, c.key, machine);
                ASSERT_TRUE(!quick || *quick == c.value)
                    << "machine " << static_cast<int>(machine) << ", shift " << shift << ": gave " << Show(quick);
            }
        }
    }
}

struct EditCase {
    const char* name;
    std::string text;
    std::string key;
    std::string value;
    std::string result;
};

// A set leaves one entry of the key, with the new value, where readers found the last one; a
// delete leaves none. The editor and a batch of edits give the same.
TEST(DuplicateKeys, AnEditLeavesTheKeyOnce) {
    const EditCase cases[] = {
        {"twice", "<< /A 1 /A 2 >>", "/A", "9", "<<  /A 9  >>"},
        {"thrice among others", "<< /A 1 /B 2 /A [3] /C 4 /A (x) >>", "/A", "9", "<<  /B 2  /C 4 /A 9  >>"},
        {"the earlier one escaped", "<< /Ti#74le (a) /Title (b) >>", "/Title", "(N)", "<<  /Title (N)  >>"},
        {"the later one escaped", "<< /Title (a) /Ti#74le (b) >>", "/Title", "(N)", "<<  /Ti#74le (N)  >>"},
        {"nested ones stay", "<< /A 1 /D << /A 2 >> /A 3 >>", "/A", "9", "<<  /D << /A 2 >> /A 9  >>"},
        {"a dictionary value", "<< /VP << /A 1 >> /B 2 /VP << /C 3 >> >>", "/VP", "<< /D 4 >>",
         "<<  /B 2 /VP << /D 4 >>  >>"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = c.text;
        EXPECT_TRUE(PDFDictEditor::SetDictValue(edited, c.key, c.value));
        EXPECT_EQ(edited, c.result);
        std::string batched = c.text;
        {
            PDFDictEdits edits(batched);
            EXPECT_TRUE(edits.Set(c.key, c.value));
        }
        EXPECT_EQ(batched, c.result);
        std::vector<PDFDictEntries::Entry> all;
        PDFDictEntries::ForgetWalked();
        PDFDictEntries::FindAll(edited, c.key, all);
        EXPECT_EQ(all.size(), 1u);
        EXPECT_EQ(RawValue(edited, c.key), c.value);
    }
    // A renamed key is the entry readers see; the earlier ones of its old name go with it.
    std::string renamed = "<< /A 1 /B 2 /A 3 >>";
    EXPECT_TRUE(PDFDictEditor::UpdateDictKeyValue(renamed, "/A", "/C", "9"));
    EXPECT_EQ(renamed, "<<  /B 2  /C 9  >>");
}

// An update whose trailer names a section that is not there before the one that is: the chain
// goes on from the last /Prev, and the document's objects of both sections are read.
TEST(DuplicateKeys, TheChainFollowsTheLastPrev) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Section("/Root 1 0 R");
    pdf.Object(4, "(four)");
    pdf.Section("/Root 1 0 R /Prev 999999");  // TestPdf adds the real /Prev after these
    const auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(doc->fileOK);
    EXPECT_EQ(doc->pagelist, (std::vector<int>{3}));
    EXPECT_NE(doc->GetObject(4).find("(four)"), std::string::npos);
}

// The page tree as every reader walks it: the catalog's last /Pages, a node's last /Kids and
// /Count, the last /Type of each node and page, also where many kids are read together.
TEST(DuplicateKeys, ThePageTreeReadsTheLastEntries) {
    const auto pagesOf = [](const std::string& catalog, const std::string& tree, const std::string& page,
                            int pages = 2) {
        TestPdf pdf;
        pdf.Object(1, catalog);
        std::string kids;
        for (int k = 0; k < pages; ++k) kids += std::to_string(3 + k) + " 0 R ";
        std::string node = tree;
        for (std::string::size_type at; (at = node.find("{kids}")) != std::string::npos;) node.replace(at, 6, kids);
        pdf.Object(2, node);
        for (int k = 0; k < pages; ++k) pdf.Object(3 + k, page);
        pdf.Object(3 + pages, "<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.Section("/Root 1 0 R");
        const auto doc = PDFEditor::FromBytes(pdf.Bytes());
        EXPECT_TRUE(doc->fileOK);
        return doc->GetPageCount();
    };
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string tree = "<< /Type /Pages /Kids [{kids}] /Count 2 >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R >>";
    const struct {
        const char* name;
        int pages;
        std::string catalog, tree, page;
        int tree_pages = 2;
    } cases[] = {
        {"kids and count given twice", 2, catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Kids [{kids}] /Count 2 >>",
         page},
        {"an earlier count that says more", 1, catalog, "<< /Type /Pages /Kids [{kids}] /Count 2 /Count 1 >>", page},
        {"the catalog's earlier tree empty", 2, "<< /Type /Catalog /Pages 5 0 R /Pages 2 0 R >>", tree, page},
        {"the catalog's later tree empty", 0, "<< /Type /Catalog /Pages 2 0 R /Pages 5 0 R >>", tree, page},
        {"pages whose last type is /Page", 2, catalog, tree, "<< /Type /Pages /Parent 2 0 R /Type /Page >>"},
        {"pages whose last type is another", 0, catalog, tree, "<< /Type /Page /Parent 2 0 R /Type /Annot >>"},
        {"a node whose last type is /Pages", 2, catalog, "<< /Type /Page /Kids [{kids}] /Count 2 /Type /Pages >>",
         page},
        {"many kids read together", 64, catalog,
         "<< /Type /Pages /Kids [3 0 R] /Count 1 /Kids [{kids}] /Count 64 >>",
         "<< /Type /Annot /Parent 2 0 R /Type /Page >>", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pagesOf(c.catalog, c.tree, c.page, c.tree_pages), c.pages);
    }
}

}  // namespace
}  // namespace quillark
