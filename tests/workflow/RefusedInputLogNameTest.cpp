// A watched input the job refuses gets ".err", and its log line names it as it was read: the
// name a user finds in the log is the one the file had when it was put into the folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

using test::TestPdf;
using test::WorkflowRunTest;

class RefusedInputLogNameTest : public WorkflowRunTest {};

// A one-page document with an object 4 of its own, whose trailer holds `trailer`.
TestPdf OnePage(const std::string& trailer) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(4, "<< /Note (four) >>");
    pdf.Section(trailer);
    return pdf;
}

// Object 4's row leads to object 3's bytes: found only when the job writes it.
std::string WithARowLeadingElsewhere() {
    const TestPdf pdf = OnePage("/Root 1 0 R");
    std::string bytes = pdf.Bytes();
    const std::string row = pdf.RowOf(4);
    bytes.replace(bytes.find(row), row.size(), pdf.RowOf(3));
    return bytes;
}

TEST_F(RefusedInputLogNameTest, ARefusedWatchedInputIsNamedInTheLogAsItWasRead) {
    const std::string refused = "could not open because of a file error. The file may be locked or not a proper PDF file. Reason: ";
    const struct {
        const char* name;
        std::string input;
        std::string line;  // how the log line begins after "<name>: "
    } cases[] = {
        {"refused when opened", "no PDF at all", refused + "it is not a PDF (no \"%PDF-\" header at its start).\n"},
        {"refused when written, its table leading an object elsewhere", WithARowLeadingElsewhere(),
         refused + "its cross-reference table is damaged (object 4 is not where the table says).\n"},
        {"refused when its output did not read back", OnePage("/Root 1 0 R /Info << /Title (t) /Brace { >>").Bytes(),
         "the output was not written: the trailer does not read back whole: "},
    };
    for (const auto& c : cases) {
        for (const std::string name : {"a.pdf", "Report 2024.PDF"}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(name);
            EmptyFolders({"watch", "out"});
            scratch.WriteFile("log.txt", "");
            window = fw::Window::Create<WorkflowWindow>();
            WatchFolder();
            window->BevelButton2_Action();
            scratch.WriteFile("watch/" + name, c.input);
            Tick();
            EXPECT_EQ(Listing("watch"), name + ".err");
            EXPECT_EQ(Listing("out"), "");
            const std::vector<std::string> log = LogLines();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ((log[0] + "\n").rfind(name + ": " + c.line, 0), 0u) << log[0];
            EXPECT_EQ(window->currunmode, 2) << "the watch goes on";
            window->BevelButton4_Action();
        }
    }
}

}  // namespace
}  // namespace quillark
