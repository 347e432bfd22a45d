// End to end on real files: a workflow built in a window, saved, loaded into another window and
// run over a folder tree and on a watched folder that files are copied into while it runs. Every
// output is checked with qpdf and pdfinfo.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/JobFixture.h"
#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunCommand;

// The value of one "Name:   value" line of pdfinfo's report.
std::string Field(const std::string& report, const std::string& name) {
    // Prepending a newline lets a field on the report's first line match the same "\nName:" search
    // as every later one, and a name cannot match the tail of a longer name because a newline must
    // come just before it.
    const std::string info = "\n" + report;
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return "";
    // Skips the newline, the name and the colon. For "Title:  Run" the search finds index 0 of
    // "\nTitle:  Run", from is 0 + 5 + 2 = 7, the two blanks move it to 9, and substr returns
    // "Run".
    std::size_t from = at + name.size() + 2;
    while (from < info.size() && info[from] == ' ') ++from;
    // On the last line find returns npos, so the length is huge and substr clamps it to the rest
    // of the string.
    return info.substr(from, info.find('\n', from) - from);
}

// The example PDFs are read from the source tree, one folder up from the tests' source directory,
// and are only ever copied into the scratch folder.
const std::string kExamples = std::string(QUILLARK_TEST_SOURCE_DIR) + "/../examples/pdfs";

class EndToEndTest : public test::WorkflowRunTest {
protected:
    // A workflow in a window of its own, saved, then loaded into the window the test runs.
    void BuildSaveAndLoad(const std::string& afterproc, const std::string& afterfldr) {
        // The author window is set up, saved and closed before the window under test exists, so
        // the test runs only what came back through the saved file.
        auto author = fw::Window::Create<WorkflowWindow>();
        author->SetTitle("untitled");
        // With loadmode on, the panel settings below go in as a file read sets them; as the panel
        // tests show, no folder dialog, notice or forced "Delete input file" interrupts them.
        author->loadmode = true;
        author->sourcePath = Colon(scratch.PathOf("watch"), true);
        author->destPath = Colon(scratch.PathOf("out"), true);
        author->inputDisposition = Colon(scratch.PathOf("done"), true);
        author->ListBox2->SetProperty("inputtype", "Watching folder");
        author->ListBox2->SetProperty("outputtype", "Destination folder");
        author->ListBox2->SetBooleanProperty("recursefldr", true);
        author->ListBox2->SetBooleanProperty("hierfldr", true);
        author->ListBox2->SetProperty("afterproc", afterproc);
        // An empty pattern leaves the row's own value in place.
        if (!afterfldr.empty()) author->ListBox2->SetProperty("afterfldr", afterfldr);
        author->ListBox2->SetProperty("outputname", "$f-out.pdf");
        // loadmode goes off before the other panels are filled.
        author->loadmode = false;
        author->ListBox1->SetCell(0, 1, "Run of $f");
        author->ListBox3->SetProperty("pagemode", "Outlines");
        author->ListBox4->SetProperty("pagerot", "90");
        author->ListBox6->AddRow("1");
        author->ListBox6->SetCell(0, WorkflowWindow::BookmarkTitleColumn, "First page");
        author->ListBox6->SetCell(0, WorkflowWindow::BookmarkPageColumn, "1");
        author->ListBox6->SetCell(0, WorkflowWindow::BookmarkYColumn, "null");
        author->ListBox7->AddRow(std::vector<fw::String>{"0", "roman (iv)", "", "1"});
        fw::Ref<fw::FolderItem> file = Item("e2e.pwf");
        ASSERT_TRUE(author->SaveWorkflow(file));
        author->CloseWithoutAsking();

        window = fw::Window::Create<WorkflowWindow>();
        ASSERT_TRUE(window->LoadWorkflow(Item("e2e.pwf")));
        // 1 is also the run mode the folder run below expects back, the one its assertion calls
        // ready.
        EXPECT_EQ(window->currunmode, 1);
    }
    void Copy(const std::string& example, const std::string& to) const {
        // Some inputs go into nested folders, so the parents are made first. copy_file with
        // default options fails if the target already exists, and the first test avoids that by
        // emptying the folders in each round.
        fs::create_directories(fs::path(scratch.PathOf(to)).parent_path());
        fs::copy_file(kExamples + "/" + example, scratch.PathOf(to));
    }
    // qpdf passes the file, and pdfinfo sees the workflow's title and rotation.
    void ExpectEdited(const std::string& relative, const std::string& stem) const {
        SCOPED_TRACE(relative);
        const std::string path = scratch.PathOf(relative);
        ASSERT_TRUE(fs::exists(path));
        // A non-zero status from qpdf's check fails the test and prints its report.
        const test::CommandResult check = RunCommand("qpdf --check " + Quoted(path));
        EXPECT_EQ(check.status, 0) << check.out;
        const std::string info = RunCommand("pdfinfo " + Quoted(path)).out;
        EXPECT_EQ(Field(info, "Title"), "Run of " + stem) << info;
        // Both values come from the workflow saved in BuildSaveAndLoad: the info title "Run of $f"
        // filled with the input's stem, and a 90-degree page rotation.
        EXPECT_EQ(Field(info, "Page rot"), "90") << info;
    }
};

TEST_F(EndToEndTest, ASavedWorkflowRunsOverAFolderTreeAndDisposesOfItsInputs) {
    for (const char* afterproc : {"Rename input file", "Move input file", "Delete input file"}) {
        SCOPED_TRACE(afterproc);
        for (const char* folder : {"in", "out", "done"}) {
            // Each disposal starts from empty in, out and done folders, because the previous round
            // renamed, moved or deleted its inputs and wrote outputs.
            fs::remove_all(scratch.PathOf(folder));
            fs::create_directories(scratch.PathOf(folder));
        }
        // Only renaming gets a pattern. For the other disposals the empty string leaves afterfldr
        // untouched.
        BuildSaveAndLoad(afterproc, fw::Equals(afterproc, "Rename input file") ? "$f.old" : "");
        Copy("Annual Report.pdf", "in/Annual Report.pdf");
        Copy("Field Notes.pdf", "in/notes/Field Notes.pdf");
        Copy("Field Notes.pdf", "in/notes/deeper/Copy.pdf");
        // A non-PDF among the inputs is left in place and is not counted, so the count below stays
        // at three.
        scratch.WriteFile("in/notes/readme.txt", "not a PDF");
        session.User().AnswerFileDialog("Process Folder", Item("in"));
        window->_FileProcessFolder_Action();

        ExpectEdited("out/Annual Report-out.pdf", "Annual Report");
        ExpectEdited("out/notes/Field Notes-out.pdf", "Field Notes");
        ExpectEdited("out/notes/deeper/Copy-out.pdf", "Copy");
        EXPECT_EQ(window->curDocCount, 3);
        EXPECT_EQ(window->currunmode, 1) << "a watching workflow is ready after a folder run";
        if (fw::Equals(afterproc, "Rename input file")) {
            // Renamed inputs stay in their folders and take the "$f.old" pattern, so "Annual
            // Report.pdf" becomes "Annual Report.old".
            EXPECT_EQ(Listing("in"), "Annual Report.old notes notes/Field Notes.old notes/deeper notes/deeper/Copy.old notes/readme.txt");
        } else if (fw::Equals(afterproc, "Move input file")) {
            EXPECT_EQ(Listing("in"), "notes notes/deeper notes/readme.txt");
            // Moving flattens the tree: inputs from notes and notes/deeper all land directly in
            // done.
            EXPECT_EQ(Listing("done"), "Annual Report.pdf Copy.pdf Field Notes.pdf");
        } else {
            EXPECT_EQ(Listing("in"), "notes notes/deeper notes/readme.txt");
        }
        // The streamed message is evaluated only when the check fails, so front() is read only
        // from a list that has lines.
        EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    }
}

TEST_F(EndToEndTest, TheWorkflowWatchesAFolderThatFilesAreCopiedIntoWhileItRuns) {
    BuildSaveAndLoad("Do nothing with input file", "");
    window->BevelButton2_Action();
    // 2 is the mode BevelButton2_Action enters for the watch.
    ASSERT_EQ(window->currunmode, 2);

    // A copy in progress: a quarter of the file more at every poll, closed once it is all there.
    std::ifstream in(kExamples + "/Annual Report.pdf", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Adding one keeps the step above zero for a file under four bytes and caps the chunks at
    // four. For 1002 bytes the step is 251, giving chunks at 0, 251, 502 and 753; a step of 250
    // would leave a fifth chunk of two bytes.
    const std::size_t quarter = whole.size() / 4 + 1;
    std::ofstream copy(scratch.PathOf("watch/Annual Report.pdf"), std::ios::binary);
    for (std::size_t from = 0; from < whole.size(); from += quarter) {
        copy << whole.substr(from, quarter) << std::flush;
        // Two polls pass after each chunk while the file is still growing, and nothing may be
        // written for it.
        for (int i = 0; i < 2; ++i) Tick();
        EXPECT_FALSE(fs::exists(scratch.PathOf("out/Annual Report-out.pdf"))) << "taken while still being written";
    }
    // Four more polls pass with every byte written but the stream still open, and the file must
    // still not be taken.
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_FALSE(fs::exists(scratch.PathOf("out/Annual Report-out.pdf"))) << "taken before its copy closed it";
    copy.close();
    Copy("Field Notes.pdf", "watch/sub/Field Notes.pdf");
    // Eight polls after the close give both inputs time to be taken, the second one from a
    // subfolder.
    for (int i = 0; i < 8; ++i) Tick();

    ExpectEdited("out/Annual Report-out.pdf", "Annual Report");
    ExpectEdited("out/sub/Field Notes-out.pdf", "Field Notes");
    // Even with "Do nothing with input file", the expected listing shows each watched input with a
    // ".done" suffix.
    EXPECT_EQ(Listing("watch"), "Annual Report.pdf.done sub sub/Field Notes.pdf.done");
    EXPECT_EQ(window->currunmode, 2);
    EXPECT_EQ(window->curDocCount, 2);
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace quillark
