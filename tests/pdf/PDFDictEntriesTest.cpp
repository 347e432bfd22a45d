// Lookups share one walk of a text, and the editor's edits continue that walk from the edited
// entry: whatever the edits, every lookup must give what a walk of the edited text from its start
// gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/PDFDictEditor.h"
#include "pdf/PDFDictEntries.h"

namespace quillark {
namespace {

using Edit = std::function<void(std::string&)>;

const std::vector<std::string> kProbes = {"/A", "/B", "/C", "/D", "/N", "/Type", "/Rotate", "/X", "/V"};

// Every probe's lookup, with and without its value, and the closing, as one comparable text.
std::string AllLookups(const std::string& text) {
    std::string out;
    for (const std::string& key : kProbes) {
        for (auto extent : {PDFDictEntries::Extent::KeyOnly, PDFDictEntries::Extent::WithValue}) {
            const PDFDictEntries::Lookup l = PDFDictEntries::Find(text, key, extent);
            out += key + ":" + std::to_string(l.entry.keyStart) + "," + std::to_string(l.entry.keyEnd) + "," +
                   std::to_string(l.entry.valueEnd) + "," + std::to_string(l.closing) + "," +
                   std::to_string(l.ranOut) + " ";
        }
    }
    return out + "closing:" + std::to_string(PDFDictEntries::Closing(text));
}

Edit Set(std::string key, std::string value) {
    return [=](std::string& t) { PDFDictEditor::SetDictValue(t, key, value); };
}
Edit Delete(std::string key) {
    return [=](std::string& t) { PDFDictEditor::DeleteDictKey(t, key); };
}
Edit Rename(std::string from, std::string to, std::string value) {
    return [=](std::string& t) { PDFDictEditor::UpdateDictKeyValue(t, from, to, value); };
}

TEST(DictEntries, LookupsAfterEditsAgreeWithAFreshWalk) {
    const std::vector<std::string> starts = {
        "<< /A 1 /B [ 2 ] /C << /A 3 >> /D (x >> y) >>",
        "4 0 obj\n<< /Type /Page /Resources << /Font << /F 1 0 R >> >> /Rotate 0 >>\nendobj",
        "/A 1 /B 2",                                 // no dictionary: the top level's own keys
        "/A 1 %c\n<< /B 2 >>",                       // top-level keys, then a dictionary after a comment
        "<< /A 1 %note\n /B 2 >>",                   // a comment ends a value
        "<< /A >>",                                  // a key without a value
        "<< /A 1 /B << /C 2 >>",                     // never closes
        "<< /Length 3 >>\nstream\n/A 1\nendstream",  // stream data is nobody's keys
        "<< /Ti#74le (t) /A 1 >>",
        "<< /A 1 </B 2 /C 3>>",  // a "<" that ends a value may open a string once the key after it goes
    };
    const std::vector<std::vector<Edit>> scripts = {
        {Set("/A", "9"), Set("/N", "[ 0 0 1 1 ]"), Set("/Rotate", "90"), Delete("/B"), Set("/N", "<< /S /R >>")},
        {Delete("/A"), Delete("/D"), Set("/A", "(a)"), Set("/X", "1")},
        {Set("/B", "/V /X"), Set("/C", "1 %c\n"), Set("/A", "2"), Delete("/V")},  // values that hold keys or comments
        {Rename("/A", "/V", "1"), Rename("/B", "7", "8"), Set("/D", ">>"), Set("/C", "<<")},
        {Delete("/Type"), Set("/Type", "/Page"), Set("/Title", "(u)"), Delete("/Title")},
        {Delete("/B"), Delete("/C")},
    };
    for (const std::string& start : starts) {
        for (std::size_t s = 0; s < scripts.size(); ++s) {
            std::string text = start;
            for (std::size_t step = 0; step < scripts[s].size(); ++step) {
                AllLookups(text);  // the walk of the text before the edit is the one remembered
                scripts[s][step](text);
                const std::string shared = AllLookups(text);
                PDFDictEntries::ForgetWalked();
                EXPECT_EQ(shared, AllLookups(text)) << "start: " << start << "\nscript " << s << " step " << step
                                                    << "\ntext: " << text;
            }
        }
    }
}

}  // namespace
}  // namespace quillark
