// The README's table of workflow-file lines agrees with the program: every keyword in it is one
// the reader knows, and every line the writer puts out has its keyword in the table.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/WorkflowRunFixture.h"
#include "workflow/WorkflowFileReader.h"
#include "workflow/WorkflowFileWriter.h"

namespace quillark {
namespace {

// The keywords quoted in the first cell of each row of the README's "Workflow files" table, with
// their "=" where they take a value.
std::vector<std::string> TableKeywords() {
    // The README is read whole; if the macro's path does not open, the string is empty, no
    // keywords are found, and the size check in the test below fails with its "not found" message.
    std::ifstream in(QUILLARK_README, std::ios::binary);
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> keywords;
    // The newlines on both sides match only a line that is exactly this heading, not text that
    // merely contains it.
    const std::size_t start = readme.find("\n### Workflow files\n");
    if (start == std::string::npos) return keywords;
    // The table ends at the next line starting with "#", the next heading; with none, end is npos
    // and rows are read to the end of the file.
    const std::size_t end = readme.find("\n#", start + 1);
    bool heading = true;
    // Each row is a line starting with "|"; stepping from line + 1 finds the next row, and the
    // loop stops at the first one past the end.
    for (std::size_t line = readme.find("\n|", start); line < end; line = readme.find("\n|", line + 1)) {
        const std::size_t next = readme.find('\n', line + 1);
        const std::string text = readme.substr(line + 1, next - line - 1);
        // The "---" separator row names no keyword.
        if (text.find("---") != std::string::npos) continue;
        // The first remaining row is the column headings, skipped once.
        if (heading) {
            heading = false;
            continue;
        }
        // The first cell lies between the row's leading "|" and the next one.
        const std::string first = text.substr(1, text.find('|', 1) - 1);
        // Each pair of backquotes gives one keyword, so a cell can quote several; an unmatched
        // backquote ends the cell.
        for (std::size_t open = first.find('`'); open != std::string::npos; open = first.find('`', open + 1)) {
            const std::size_t close = first.find('`', open + 1);
            if (close == std::string::npos) break;
            keywords.push_back(first.substr(open + 1, close - open - 1));
            open = close;
        }
    }
    return keywords;
}

class ReadmeWorkflowFileTest : public test::WorkflowRunTest {};

TEST_F(ReadmeWorkflowFileTest, EveryKeywordInTheTableIsReadAndEveryWrittenLineIsInIt) {
    const std::vector<std::string> keywords = TableKeywords();
    // A renamed heading would give 0 keywords, so a count above 40 shows the table was found.
    ASSERT_GT(keywords.size(), 40u) << "the table was not found";

    std::set<std::string> unknown;
    for (const std::string& keyword : keywords) {
        // A fresh window for each keyword keeps one line's effect from reaching the next.
        auto w = fw::Window::Create<WorkflowWindow>();
        w->loadmode = true;  // as when a file is read: no folder is asked for
        // The reader hands each line it does not know to this callback, which records it and lets
        // reading go on.
        WorkflowFileReader reader(*w, [&](WorkflowFileReader::Question, const fw::String& asked) {
            unknown.insert(asked);
            return true;
        });
        // A keyword taking a value gets one, so "pagemode=" is read as "pagemode=1"; others are
        // read as they stand.
        reader.ApplyLine(keyword.back() == '=' ? keyword + "1" : keyword);
        reader.FinishBookmarks();
        w->loadmode = false;
        w->CloseWithoutAsking();
    }
    // Gtest builds the message only on failure, so the set is never dereferenced while empty.
    EXPECT_TRUE(unknown.empty()) << "not known to the reader: " << *unknown.begin();

    // Between them these windows write every kind of line.
    std::vector<std::vector<std::pair<std::string, std::string>>> settings = {
        {{"afterproc", "Rename input file"}, {"recursefldr", "1"}, {"hierfldr", "1"}, {"pagemode", "Fullscreen"},
         {"hidetb", "1"}, {"hidemb", "1"}, {"hidewui", "1"}, {"fitwin", "1"}, {"centwin", "1"}, {"openact", "1"},
         {"mbox", "1"}, {"cbox", "1"}, {"bbox", "1"}, {"tbox", "1"}, {"abox", "1"}, {"transtype", "Wipe"}},
        {{"afterproc", "Move input file"}, {"transtype", "None"}},
        {{"afterproc", "Delete input file"}},
        {},
    };
    // Each written line is reduced to its keyword as the table quotes it, e.g. "afterproc=Move
    // input file" to "afterproc=".
    std::set<std::string> written;
    for (const auto& setting : settings) {
        window = fw::Window::Create<WorkflowWindow>();
        window->sourcePath = Colon(scratch.PathOf("watch"), true);
        Configure(setting);
        window->ListBox2->SetProperty("autorun", "1");
        window->ListBox1->SetCell(0, 1, "Title");
        window->ListBox6->AddRow(std::vector<fw::String>{"1"});
        window->ListBox7->AddRow("0");
        window->DisclosureTriangle1->SetValue(false);
        // The four windows differ only in their settings, so their lines together cover both
        // values of each choice.
        for (const fw::String& line : WorkflowFileWriter(*window).Lines()) {
            const std::size_t equals = line.find('=');
            written.insert(equals == fw::String::npos ? line : line.substr(0, equals + 1));
        }
    }
    // The "Quillark" line is not one of the table's keywords, so it is left out of the check.
    written.erase("Quillark");
    std::set<std::string> inTable;
    for (const std::string& keyword : keywords) inTable.insert(keyword);
    for (const std::string& keyword : written) EXPECT_TRUE(inTable.count(keyword)) << keyword << " is not in the table";
    // With every written keyword in the table, this size makes exactly one table keyword the one
    // never written.
    EXPECT_EQ(written.size(), inTable.size() - 1) << "all but UseUnchangedInfoEntries are written";
}

}  // namespace
}  // namespace quillark
