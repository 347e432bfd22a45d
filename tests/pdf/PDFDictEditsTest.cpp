// A batch of dictionary edits must leave the text, and answer each call, exactly as the same
// calls made one after another with the editor do, whatever the dictionary and the edits; and the
// lookups after it must agree with a fresh walk of the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/PDFDictEditor.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFDictEntries.h"

namespace quillark {
namespace {

struct Call {
    bool deletes;
    std::string key;
    std::string value;
};

Call Set(std::string key, std::string value) { return {false, std::move(key), std::move(value)}; }
Call Delete(std::string key) { return {true, std::move(key), {}}; }

struct Outcome {
    std::string text;
    std::string answers;
};

Outcome OneByOne(const std::string& start, const std::vector<Call>& calls) {
    Outcome out{start, {}};
    for (const Call& call : calls) {
        const bool ok = call.deletes ? PDFDictEditor::DeleteDictKey(out.text, call.key)
                                     : PDFDictEditor::SetDictValue(out.text, call.key, call.value);
        out.answers += ok ? '1' : '0';
    }
    return out;
}

// The batch, applied after the calls numbered in `applyAfter` too (it is used again after).
Outcome Batched(const std::string& start, const std::vector<Call>& calls, std::size_t applyAfter = SIZE_MAX) {
    Outcome out{start, {}};
    PDFDictEdits edits(out.text);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        const bool ok = call.deletes ? edits.Delete(call.key) : edits.Set(call.key, call.value);
        out.answers += ok ? '1' : '0';
        if (i == applyAfter) edits.Apply();
    }
    edits.Apply();
    return out;
}

std::string Lookups(const std::string& text) {
    std::string out;
    for (const char* key : {"/A", "/B", "/C", "/N", "/Rotate", "/Trans", "/X", "/Type"}) {
        const PDFDictEntries::Lookup l = PDFDictEntries::Find(text, key);
        out += std::to_string(l.entry.keyStart) + "," + std::to_string(l.entry.keyEnd) + "," +
               std::to_string(l.entry.valueEnd) + "," + std::to_string(l.closing) + "," + std::to_string(l.ranOut) + " ";
    }
    return out;
}

const std::vector<std::string> kDictionaries = {
    "4 0 obj\n<< /Type /Page /MediaBox [ 0 0 595 842 ] /Parent 2 0 R /Rotate 0 >>\nendobj",
    "<</A 1/B(x)/C<ab>/N<</E 2>>/X[1 2]/Rotate 90>>",     // nothing between tokens
    "<< /N << /S (>>) >> /A [ (]) <<>> ] /B (a\\)>>) >>",  // strings holding closers
    "<< /A <ab>>>",                                        // a hex string just before the ">>"
    "<< /A /B /C 1 >>",                                    // a name as a value
    "<< /A 1 0 R /B 2 >>",
    "<< >>",
    "<<>>",
    "<< /A 1 /A 2 /B 3 >>",           // a key repeated
    "<< /Ti#74le (t) /A 1 >>",        // an escaped key
    "<< /A 1 /Titl#65 2 >>",          // an escaped key after the one edited
    "<< /A 1 %c\n /B 2 >>",           // a comment between entries
    "<< %c\n/A 1 >>",                 // a comment first
    "<< /A 1 /B 2 %c\n>>",            // a comment last
    "<< /A 1 2 3 /B 2 >>",            // a value of several tokens
    "<< /A 1 </B 2 /C 3>>",           // a "<" that ends a value may open a string once the key after it goes
    "<< /A </B 2 >>",                 // a value that is an unclosed hex string
    "<< /A >>",                       // a key without a value
    "<< /A 1 /B << /C 2 >>",          // never closes
    "<< /A (open >>",                 // a string that never closes
    "<< 1 /A 2 >>",                   // a token before the first key
    "<<< /A 1 >>",                    // a "<" before the first key
    "/A 1 /B 2",                      // no dictionary: the top level's own keys
    "/A 1 %c\n<< /B 2 >>",            // top-level keys, then a dictionary
    "<< /A 1 >>\nstream\n/B 2\nendstream",
    "<< /A 1 0 R 5 /B 2 >>",          // a reference and one more token
    "<< /A 1 0 obj /B 2 >>",          // three tokens that are not a reference
    "<< /A 1 /B 2 >> << /C 3 >>",     // a second dictionary after the own one
    std::string("<< /A 1\r\n/B\t2\f/C\0" "3 >>", 21),  // every kind of white space
    "<< /A 1 /Pad (" + std::string(5000, 'x') + ") /B 2 >>",  // too long to be remembered
};

const std::vector<std::vector<Call>> kSequences = {
    {Set("/A", "9"), Set("/N", "[ 0 0 1 1 ]"), Set("/Rotate", "90"), Delete("/B"), Set("/M", "<< /S /R >>")},
    {Delete("/A"), Delete("/C"), Set("/X", "(x)"), Set("/Y", "1")},
    {Delete("/B"), Delete("/A"), Delete("/X"), Delete("/Rotate"), Delete("/N")},  // everything, out of order
    {Set("/CropBox", " [ 0 0 595 842 ] "), Set("/Rotate", "90"), Delete("/Dur"),
     Set("/Trans", "<< /Type /Trans\r/S /Dissolve\r>>\r")},  // the page pass
    {Set("/B", "/V /X"), Set("/A", "2")},                    // a value that holds a key
    {Set("/C", "1 %c\n"), Set("/A", "3")},                    // a value with a comment
    {Set("/A", "1"), Set("/A", "2")},                         // a key edited twice
    {Set("/N", "1"), Delete("/N"), Set("/N", "2")},
    {Delete("/Q"), Set("/Q", "1"), Delete("/Q")},
    {Delete("/A"), Set("/A", "5")},
    {Set("/Title", "(v)"), Set("/Ti#74le", "(u)")},
    {Set("/Ti#74le", "(u)"), Set("/B", "3")},
    {Set("A", "1"), Set("/B", "1")},    // a key that is not a name
    {Set("/A /X", "1"), Set("/X", "2")},  // a key of two names
    {Set("/A", ""), Set("/B", "1")},    // no value
    {Set("/A", "  "), Set("/B", "1")},  // blanks only
    {Set("/A", "<"), Delete("/B")},     // an unclosed hex string
    {Set("/A", "<ab"), Set("/B", "1")},
    {Set("/A", "("), Set("/B", "1")},
    {Set("/A", "<< /X 1"), Set("/B", "1")},
    {Set("/A", "[ 1"), Set("/B", "1")},
    {Set("/A", ">>"), Set("/B", "1")},
    {Set("/A", "1>"), Set("/B", "1")},
    {Set("/A", "1 0 R"), Set("/B", "[ 1 ] 2"), Set("/C", "3")},
    {Set("/A", "<>"), Set("/B", "<<>>"), Set("/C", "()"), Set("/X", "[]")},
    {Set("/A", "(a) "), Set("/N", "\r<< /P (>>) >>\r"), Delete("/C")},
    {Delete("/A"), Set("/B", "/Name"), Set("/Z", "/Z")},
};

TEST(DictEdits, BatchEqualsTheCallsOneByOne) {
    for (const std::string& start : kDictionaries) {
        for (std::size_t s = 0; s < kSequences.size(); ++s) {
            const std::vector<Call>& calls = kSequences[s];
            for (std::size_t applyAfter : {SIZE_MAX, std::size_t{0}, std::size_t{1}}) {
                PDFDictEntries::ForgetWalked();
                const Outcome expected = OneByOne(start, calls);
                // The walk the batch starts from is the remembered one, as in the page pass.
                PDFDictEntries::ForgetWalked();
                Lookups(start);
                const Outcome got = Batched(start, calls, applyAfter);
                EXPECT_EQ(expected.text, got.text) << "start: " << start << "\nsequence " << s << " apply after " << applyAfter;
                EXPECT_EQ(expected.answers, got.answers) << "start: " << start << "\nsequence " << s;
                const std::string shared = Lookups(got.text);
                PDFDictEntries::ForgetWalked();
                EXPECT_EQ(shared, Lookups(got.text)) << "start: " << start << "\nsequence " << s << "\ntext: " << got.text;
            }
        }
    }
}

TEST(DictEdits, DestructionAppliesWhatIsPending) {
    std::string text = "<< /A 1 >>";
    {
        PDFDictEdits edits(text);
        EXPECT_TRUE(edits.Set("/A", "2"));
        EXPECT_TRUE(edits.Set("/B", "3"));
        EXPECT_EQ(text, "<< /A 1 >>");  // recorded, not yet written
    }
    EXPECT_EQ(text, "<< /A 2   /B 3 >>");
}

// Only dictionaries whose every entry is plain are batched; the others fall back to the editor,
// which the comparison above cannot tell apart, so the verdicts are checked here.
TEST(DictEdits, PlainDictionaries) {
    const struct {
        std::string text;
        bool plain;
    } cases[] = {
        {"4 0 obj\n<< /Type /Page /MediaBox [ 0 0 595 842 ] /Parent 2 0 R /Rotate 0 >>\nendobj", true},
        {"<</A 1/B(x)/C<ab>/N<</E 2>>/X[1 2]/Rotate 90>>", true},
        {"<< /A /B /C 1 >>", true},
        {"<<>>", true},
        {"<< /A 1 /A 2 >>", true},  // repeated keys are refused per edit, not for the dictionary
        {"<< /Ti#74le (t) /A 1 >>", false},
        {"<< /A 1 %c\n /B 2 >>", false},
        {"<< %c\n/A 1 >>", false},
        {"<< /A 1 2 3 /B 2 >>", false},
        {"<< /A 1 </B 2 /C 3>>", false},
        {"<< /A </B 2 >>", false},
        {"<< /A >>", false},
        {"<< /A 1 /B << /C 2 >>", false},
        {"<< 1 /A 2 >>", false},
        {"/A 1 /B 2", false},
        {"/A 1 %c\n<< /B 2 >>", false},
        {"<< /A 1 0 R 5 /B 2 >>", false},
        {"<< /A 1 0 r /B 2 >>", true},       // the reference's "R" in either case
        {"<< /A 1 0 Rx /B 2 >>", false},
        {"<< /A [ 1 >> ] /B 2 >>", true},    // a closer of the other kind inside an array
        {"<< /A (x) /B <ab> /C [ (]) ] >>", true},
        {"<< /A 1 /Pad (" + std::string(5000, 'x') + ") >>", false},
    };
    std::vector<PDFDictEntries::Entry> entries;
    std::size_t closing = 0;
    for (const auto& c : cases) {
        PDFDictEntries::ForgetWalked();
        EXPECT_EQ(PDFDictEntries::PlainEntries(c.text, entries, closing), c.plain) << c.text;
    }
    for (const char* value : {"1", " [ 0 0 1 1 ] ", "<< /S (>>) >>\r", "(a\\)b)", "<ab>", "1 0 R", "/N", "true", "/",
                              "<<>>", "[]", "<< /Type /Trans\r/S /R\r>>\r", "[ [ 1 ] ]"})
        EXPECT_TRUE(PDFDictEntries::IsPlainValue(value)) << value;
    for (const char* value : {"", " ", "/V /X", "1 2", "<", "<ab", "(", "[", "<<", ">>", "1>", "%c\n1", "1 %c", "1 0 obj", "[ ( ]",
                              "<< /A >> >>", "<<>>>", "[ 1 ] ]", "1/A", "/A/B", "{ 1"})
        EXPECT_FALSE(PDFDictEntries::IsPlainValue(value)) << value;
}

}  // namespace
}  // namespace quillark
