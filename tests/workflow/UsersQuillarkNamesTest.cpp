// A user's file whose name starts ".quillark-" but is not of the exact form the program writes
// is the user's: a watch never renames or removes it, and takes it as input as it takes any other
// dot file.
#include <string>

#include <gtest/gtest.h>

#include "support/WorkflowRunFixture.h"

namespace quillark {
namespace {

class UsersQuillarkNamesTest : public test::WorkflowRunTest {};

TEST_F(UsersQuillarkNamesTest, AWatchLeavesThemAsTheyAreAndTakesThosePdfsAsOtherDotFiles) {
    EmptyFolders({"watch", "out"});
    WatchFolder("Delete input file");
    scratch.WriteFile("watch/.quillark-notaboot.1.2-3-notes.txt.coming", "notes");
    scratch.WriteFile("watch/.quillark-x.1.1-1-keep.pdf.coming", "keep");
    WritePdf("watch/.quillark-abc.1.2-3-report.pdf.going");
    WritePdf("watch/.quillark-notes.pdf");
    WritePdf("watch/.hidden.pdf");
    window->BevelButton2_Action();
    for (int i = 0; i < 6; ++i) Tick();
    window->BevelButton4_Action();
    EXPECT_EQ(Listing("watch"),
              ".quillark-abc.1.2-3-report.pdf.going .quillark-notaboot.1.2-3-notes.txt.coming "
              ".quillark-x.1.1-1-keep.pdf.coming");
    EXPECT_EQ(scratch.ReadFile("watch/.quillark-notaboot.1.2-3-notes.txt.coming"), "notes");
    EXPECT_EQ(Listing("out"), ".hidden.pdf .quillark-notes.pdf");
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Quillark program"), std::string::npos) << line;
}

}  // namespace
}  // namespace quillark
