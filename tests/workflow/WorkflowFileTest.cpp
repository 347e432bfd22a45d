// Workflow files: what the writer puts out byte for byte, what each keyword does when read, the
// reader's two questions, line ends, and saving's failure paths.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/Timer.h"
#include "framework/ui/Screen.h"
#include "shared/CommonLib.h"
#include "support/WorkflowRunFixture.h"
#include "workflow/WorkflowFileReader.h"
#include "workflow/WorkflowFileWriter.h"

namespace quillark {
namespace {

using test::WorkflowRunTest;

// Reads a golden file whole and in binary mode, so the writer's line ends are compared byte for
// byte. If the file cannot be opened, the stream is in a failed state and the result is an empty
// string, so the comparison fails instead of throwing.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(QUILLARK_TEST_SOURCE_DIR) + "/workflow/golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixture whose constructor gives the shared `window` a known title ("untitled") and position (40,
// 60). Each test therefore starts from the same window state, and the byte-for-byte tests compare
// against one fixed output.
class WorkflowFileTest : public WorkflowRunTest {
protected:
    WorkflowFileTest() {
        window->SetTitle("untitled");
        window->SetLeft(40);
        window->SetTop(60);
    }
    // Saves the window to a file in the scratch folder and returns its bytes.
    std::string Saved(const fw::Ref<WorkflowWindow>& w, const std::string& name = "saved.pwf") {
        // `Item` names a file in the scratch folder. `EXPECT_TRUE` does not stop the test, so a
        // failed save still returns whatever bytes are on disk, and the caller's comparison shows
        // the difference.
        fw::Ref<fw::FolderItem> file = Item(name);
        EXPECT_TRUE(w->SaveWorkflow(file));
        return scratch.ReadFile(name);
    }
    // A new window loaded from these bytes; the result of LoadWorkflow in `result`.
    fw::Ref<WorkflowWindow> Loaded(const std::string& bytes, bool* result = nullptr,
                                   const std::string& name = "loaded.pwf") {
        // The bytes go to disk first, because `LoadWorkflow` takes a file item, not text. The new
        // window's title "Workflow" lets later checks see whether loading replaced the title with
        // the file's name.
        scratch.WriteFile(name, bytes);
        auto w = fw::Window::Create<WorkflowWindow>();
        w->SetTitle("Workflow");
        const bool ok = w->LoadWorkflow(Item(name));
        // With a `result` pointer the caller judges success, as the header and question tests
        // need. Without one, loading must succeed.
        if (result) *result = ok;
        else EXPECT_TRUE(ok);
        // `loadmode` must be cleared after every load, whether it succeeded, was refused or was
        // stopped by a No.
        EXPECT_FALSE(w->loadmode);
        return w;
    }
    static void AddBookmark(WorkflowWindow& w, const char* level, bool open, const char* page, const char* y,
                            const char* title) {
        // Fills a bookmark row straight into the list, bypassing the "+" button and the cell
        // editors. Only the named column constants decide where each value lands.
        fw::Listbox& list = *w.ListBox6;
        list.AddRow("");
        const int row = list.LastIndex();
        list.SetCell(row, WorkflowWindow::BookmarkLevelColumn, level);
        list.SetCellCheck(row, WorkflowWindow::BookmarkOpenColumn, open);
        list.SetCell(row, WorkflowWindow::BookmarkPageColumn, page);
        list.SetCell(row, WorkflowWindow::BookmarkYColumn, y);
        list.SetCell(row, WorkflowWindow::BookmarkTitleColumn, title);
    }
    static void AddPageLabel(WorkflowWindow& w, const char* index, const char* style, const char* start,
                             const char* prefix) {
        // The index is the row's first cell. The parameters come as style, start, prefix, but
        // prefix goes to column 2 and start to column 3, so the argument order is not the column
        // order.
        fw::Listbox& list = *w.ListBox7;
        list.AddRow(index);
        const int row = list.LastIndex();
        list.SetCell(row, 1, style);
        list.SetCell(row, 2, prefix);
        list.SetCell(row, 3, start);
    }
};

TEST_F(WorkflowFileTest, ANewWindowIsWrittenByteForByte) {
    // Saving a fresh window must match the golden file exactly. The save also renames the window
    // after the file, records it in `myFile`, clears `dataDirty` and stamps the Mac type and
    // creator codes checked below.
    const std::string bytes = Saved(window);
    EXPECT_EQ(bytes, Golden("new-window.pwf"));
    EXPECT_EQ(window->Title(), "saved.pwf");
    EXPECT_EQ(window->myFile->Name(), "saved.pwf");
    EXPECT_FALSE(window->dataDirty);
    EXPECT_EQ(Item("saved.pwf")->MacType(), "Pwfl");
    EXPECT_EQ(Item("saved.pwf")->MacCreator(), "LmFo");
}

TEST_F(WorkflowFileTest, TheWorkedExampleIsWrittenByteForByte) {
    // Level 2, open, page 5, no Y position ("null") and a title with a blank, plus a Roman page
    // label starting at 1 with prefix "A-".
    AddBookmark(*window, "2", true, "5", "null", "Chapter one");
    AddPageLabel(*window, "1", "ROMAN (III)", "1", "A-");
    EXPECT_EQ(Saved(window), Golden("worked-example.pwf"));
}

TEST_F(WorkflowFileTest, WritingWhatWasReadGivesTheSameBytes) {
    // `Colon(..., true)` turns scratch paths into the folder-path form that `sourcePath`,
    // `destPath` and `inputDisposition` hold. These three fields are set directly rather than
    // through `Configure`.
    window->sourcePath = Colon(scratch.PathOf("watch"), true);
    window->destPath = Colon(scratch.PathOf("out"), true);
    window->inputDisposition = Colon(scratch.PathOf("done"), true);
    Configure({{"inputtype", "Watching folder"}, {"outputtype", "Destination folder"}, {"autorun", "1"},
               {"afterproc", "Move input file"}, {"recursefldr", "1"}, {"hierfldr", "1"},
               {"outputname", "$F-$i = x"}, {"pagemode", "Fullscreen"}, {"nonfsmode", "Thumbs"},
               {"hidetb", "1"}, {"centwin", "1"}, {"openact", "1"}, {"oapage", "3"}, {"oadest", "XYZ"},
               {"oaparam", "0 792 null"}, {"mbox", "0 0 612 792"}, {"pagerot", "90"}, {"transtype", "Wipe"},
               {"dur", "2"}, {"transdur", "1.5"}});
    // The doubled inner blank and the trailing blank must come back unchanged, because the first
    // pass below requires the second save to equal the first byte for byte.
    window->ListBox1->SetCell(0, 1, "Quarterly  report ");
    // A user key row with all four cells: key with colon, value, type letter and the "..." marker
    // that rows read from the file also get.
    window->ListBox1->AddRow(std::vector<fw::String>{"Dept:", "Sales", "n", "..."});
    AddBookmark(*window, "1", false, " 1 ", "null", "  Intro  ");
    AddBookmark(*window, "2", true, "2", "700", "Part = one");
    AddPageLabel(*window, "0", "Decimal (123)", "1", "");
    AddPageLabel(*window, "4", "", "5", "App ");
    // List index 5 of the panel menu is written as the `OpenPanel` line.
    window->PopupMenu2->SetListIndex(5);
    // A position on the screen: one off it is brought onto the screen when read.
    window->SetLeft(30);
    // A collapsed details area is written as a `HideDetails` line.
    window->DisclosureTriangle1->SetValue(false);
    const std::string first = Saved(window, "first.pwf");
    // The rows of a file whose transitions are the legacy "None" read and write alike too, and
    // so do menu settings given no value (the menus keep their choices).
    for (const std::string& bytes :
         {first, std::string("Quillark\nTransitions=None\nHideDetails\n"),
          std::string("Quillark\nPageMode=\nPageLayout=\nInputType=\nTransitions=Wipe\nMotion=odd\nMotion=\n")}) {
        // Each input is loaded, saved, loaded again and saved again; the two saves must agree.
        // Only the window's own output must also survive the first pass unchanged. The legacy and
        // empty-value inputs need only settle after one save, since their own text is not what the
        // writer produces.
        auto again = Loaded(bytes);
        const std::string second = Saved(again, "second.pwf");
        auto third = Loaded(second);
        EXPECT_EQ(Saved(third, "third.pwf"), second);
        if (bytes == first) {
            EXPECT_EQ(second, first);
        }
    }
}

TEST_F(WorkflowFileTest, LineEndsInsideValuesAreWrittenAsBlanks) {
    // Each kind of line end becomes one blank, and "\r\n" counts as a single line end. For
    // example, "one\r\ntwo\nthree\rfour" is written as "one two three four", not with two blanks
    // after "one".
    window->ListBox1->SetCell(0, 1, "one\r\ntwo\nthree\rfour");
    const std::string bytes = Saved(window);
    EXPECT_NE(bytes.find("\nInfoDictKey=Title s one two three four\n"), std::string::npos) << bytes;
    auto loaded = Loaded(bytes);
    EXPECT_EQ(loaded->ListBox1->Cell(0, 1), "one two three four");

    // In a list's field before the last, the blank that a line end becomes stays in its field.
    auto w = fw::Window::Create<WorkflowWindow>();
    w->SetTitle("untitled");
    // The line end inside the page field turns into a blank. The field still keeps "=$P - 1"
    // whole, and the title "T" after it stays in its own column instead of taking the tail of the
    // page.
    AddBookmark(*w, "1", true, "=$P\n- 1", "null", "T");
    auto again = Loaded(Saved(w));
    ASSERT_EQ(again->ListBox6->ListCount(), 1);
    EXPECT_EQ(again->ListBox6->Cell(0, WorkflowWindow::BookmarkPageColumn), "=$P - 1");
    EXPECT_EQ(again->ListBox6->Cell(0, WorkflowWindow::BookmarkTitleColumn), "T");
}

// What a person types into the bookmark and page-label lists comes back from the saved file as
// typed; lines of files written before read as they always did, and come back alike once saved.
TEST_F(WorkflowFileTest, WhatIsTypedInTheListsComesBackFromTheFile) {
    // The last four old-line cases show how the old format split on blanks. "Bookmark=1 1 =$P - 1
    // null Untitled" gives level 1 and open 1, then page "=$P", Y "-", and the rest, "1 null
    // Untitled", as the title. Quotes in an old line are kept as part of the cells. An unknown
    // style letter ("Q") leaves the style empty, and everything after the start becomes the prefix
    // ("y z").
    enum class List { Bookmarks, PageLabels };
    struct Case {
        const char* name;
        List list;
        const char* oldLine;  // nullptr: the cells are typed
        // Bookmarks: title, page, Y. Page labels: index, prefix, start, and the style shown.
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"an expression with blanks as page", List::Bookmarks, nullptr, {"Untitled", "=$P - 1", "null"}},
        {"blanks around and inside", List::Bookmarks, nullptr, {"  Intro  ", " 5 ", "0 700"}},
        {"quotes", List::Bookmarks, nullptr, {"\"Quoted\" \"\"", "=Val(\"3\")", "\""}},
        {"empty cells", List::Bookmarks, nullptr, {"", "", ""}},
        {"a page label added and left", List::PageLabels, nullptr, {"???", "", "1", "Decimal (123)"}},
        {"an expression as prefix", List::PageLabels, nullptr, {"4", "=\"App \" & \"x\"", "2", "Decimal (123)"}},
        {"blanks everywhere", List::PageLabels, nullptr, {" 1 2 ", "  ", " 3", "Decimal (123)"}},
        {"an empty index and start", List::PageLabels, nullptr, {"", "x", "", "Decimal (123)"}},
        {"old bookmark", List::Bookmarks, "Bookmark=1 1 5 null Chapter one", {"Chapter one", "5", "null"}},
        {"old bookmark, empty page", List::Bookmarks, "Bookmark=1 0  null  Two blanks ", {" Two blanks ", "", "null"}},
        {"old bookmark, quoted page", List::Bookmarks, "Bookmark=1 1 \"5\" \"n\" \"T\"", {"\"T\"", "\"5\"", "\"n\""}},
        {"old bookmark cut short", List::Bookmarks, "Bookmark=1 1 =$P - 1 null Untitled", {"1 null Untitled", "=$P", "-"}},
        {"old page label, empty prefix", List::PageLabels, "Pagelabel=0 D 1 ", {"0", "", "1", "Decimal (123)"}},
        {"old page label, unknown style", List::PageLabels, "Pagelabel=2 Q 3 y z", {"2", "y z", "3", ""}},
        {"old page label, quoted index", List::PageLabels, "Pagelabel=\"1\" R \"1\" \"A\"", {"\"1\"", "\"A\"", "\"1\"", "ROMAN (III)"}},
    };
    // Returns the cells in each `Case`'s `cells` order. It returns an empty vector unless the list
    // holds exactly one row, so an extra or missing row fails the comparison instead of reading a
    // wrong row.
    auto cellsOf = [](WorkflowWindow& w, List list) {
        std::vector<std::string> cells;
        if (list == List::Bookmarks) {
            fw::Listbox& l = *w.ListBox6;
            if (l.ListCount() != 1) return cells;
            for (int column : {WorkflowWindow::BookmarkTitleColumn, WorkflowWindow::BookmarkPageColumn,
                               WorkflowWindow::BookmarkYColumn})
                cells.push_back(l.Cell(0, column));
        } else {
            fw::Listbox& l = *w.ListBox7;
            if (l.ListCount() != 1) return cells;
            // Columns 0, 2, 3, 1 give index, prefix, start, and then the style shown, matching the
            // page-label order in `Case`.
            for (int column : {0, 2, 3, 1}) cells.push_back(l.Cell(0, column));
        }
        return cells;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Ref<WorkflowWindow> first;
        if (c.oldLine) {
            // An old line is loaded under the bare header, so only that one row reaches the list.
            first = Loaded(std::string("Quillark\n") + c.oldLine + "\n");
        } else {
            first = fw::Window::Create<WorkflowWindow>();
            first->SetTitle("untitled");
            fw::Listbox& list = c.list == List::Bookmarks ? *first->ListBox6 : *first->ListBox7;
            // The page holding the list is chosen the way a person would, then its "+" button is
            // pressed to add a row and open the first cell's editor.
            first->PopupMenu2->UserChoose(c.list == List::Bookmarks ? WorkflowWindow::PageBookmarks
                                                                   : WorkflowWindow::PagePageLabels);
            (c.list == List::Bookmarks ? first->BevelButton5 : first->BevelButton9)->UserPress();
            // "+" opens the first cell's editor with its text selected; Tab goes on to the next.
            for (std::size_t i = 0; i < 3; ++i) {
                if (i > 0) list.UserType("\t");
                if (c.cells[i] == "???") continue;
                // A cell that should end up empty gets a backspace, which deletes the text the
                // editor has selected. Only three cells are typed; a page label's fourth expected
                // value is the style the new row shows without being touched.
                list.UserType(c.cells[i].empty() ? std::string("\x08") : c.cells[i]);
            }
            // Commits the last cell's edit so its text is in the list before it is read and saved.
            list.CommitEdit();
        }
        EXPECT_EQ(cellsOf(*first, c.list), c.cells) << "before saving";
        const std::string bytes = Saved(first);
        auto again = Loaded(bytes);
        // The saved bytes are attached to a failure, so the line that lost a cell can be seen.
        EXPECT_EQ(cellsOf(*again, c.list), c.cells) << bytes;
    }
    // The line of the first case, as a person or a script reads it.
    auto w = fw::Window::Create<WorkflowWindow>();
    w->SetTitle("untitled");
    AddBookmark(*w, "1", true, "=$P - 1", "null", "Untitled");
    // The writer quotes every bookmark field, so the blanks inside "=$P - 1" no longer split it
    // the way the old unquoted form did.
    EXPECT_NE(Saved(w).find("\nBookmark=\"1\" \"1\" \"=$P - 1\" \"null\" \"Untitled\"\n"), std::string::npos);
}

TEST_F(WorkflowFileTest, TheWriterFollowsItsConditions) {
    struct Case {
        const char* name;
        std::function<void(WorkflowWindow&)> setup;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The returned setup ignores the window it is given and calls the fixture's `Configure`. The
    // loop puts each new window into `window` before it calls a setup.
    auto set = [this](std::vector<std::pair<std::string, std::string>> settings) {
        return [this, settings](WorkflowWindow&) { Configure(settings); };
    };
    // Each `present` text starts with "\n", so it matches only at the start of a line. `absent`
    // texts must not appear anywhere in the output.
    const std::vector<Case> cases = {
        {"defaults", [](WorkflowWindow&) {},
         {"\nSource=\n", "\nDestination=\n", "\nLeaveSource\n", "\nRotate=Don't Change\n",
          "\nTransitions=Don't Change\nDuration=", "\nOpenPanel=0\n"},
         {"HideToolbar", "RunWorkflow", "OpenAction", "HideDetails", "Bookmark=", "InfoDictKey="}},
        {"rename", set({{"afterproc", "Rename input file"}, {"afterfldr", "$f.old"}}),
         {"\nRenameSource\nRenameAs=$f.old\n"}, {"LeaveSource", "MoveTo"}},
        {"delete", set({{"afterproc", "Delete input file"}}), {"\nDeleteSource\n"}, {"LeaveSource"}},
        {"mirroring without subfolders", set({{"recursefldr", "0"}, {"hierfldr", "1"}}), {},
         {"ProcessSubfolders", "RecreateSubfolders"}},
        {"non-full-screen mode only with full screen", set({{"pagemode", "Thumbs"}, {"nonfsmode", "Outlines"}}),
         {"\nPageMode=Thumbs\n"}, {"NonFullScreenMode"}},
        {"autorun without a watched folder", set({{"autorun", "1"}}), {}, {"RunWorkflow"}},
        {"open action values stay unwritten unticked", set({{"oapage", "4"}, {"oaparam", "1"}}), {},
         {"OpenActionPage"}},
        {"open action ticked writes all three", set({{"openact", "1"}}),
         {"\nOpenActionPage=\nOpenActionSetting=Fit\nOpenActionParam=\n"}, {}},
        {"legacy None in any case", set({{"transtype", "nOnE"}}), {"\nTransitions=None\nOpenPanel=0\n"},
         {"Duration="}},
        {"None (Remove) is an ordinary type", set({{"transtype", "None (Remove)"}}),
         {"\nTransitions=None (Remove)\nDuration="}, {}},
        {"a page label added and not edited shows its empty prefix",
         [](WorkflowWindow& w) { AddPageLabel(w, "???", "Decimal (123)", "1", ""); },
         {"\nPagelabel=\"???\" \"D\" \"1\" \"\"\n"}, {}},
        {"an unknown page-label style keeps the fields apart",
         [](WorkflowWindow& w) { AddPageLabel(w, "3", "", "2", "x"); }, {"\nPagelabel=3 ? 2 x\n"}, {}},
        {"a bookmark without a title is kept",
         [](WorkflowWindow& w) { AddBookmark(w, "1", false, "1", "null", ""); }, {"\nBookmark=\"1\" \"0\" \"1\" \"null\" \"\"\n"}, {}},
        {"a user key", [](WorkflowWindow& w) { w.ListBox1->AddRow(std::vector<fw::String>{"Dept:", "Sales", "n", "..."}); },
         {"\nInfoDictKey=Dept n Sales\n"}, {}},
        {"a collapsed details area", [](WorkflowWindow& w) { w.DisclosureTriangle1->SetValue(false); },
         {"\nHideDetails\nInputType="}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so no setting from an earlier case shows up in this case's
        // output.
        window = fw::Window::Create<WorkflowWindow>();
        window->SetTitle("untitled");
        c.setup(*window);
        const std::string bytes = Saved(window);
        for (const std::string& text : c.present)
            EXPECT_NE(bytes.find(text), std::string::npos) << "missing " << text << " in\n" << bytes;
        for (const std::string& text : c.absent) EXPECT_EQ(bytes.find(text), std::string::npos) << text;
    }
}

TEST_F(WorkflowFileTest, EveryKeywordHasItsEffect) {
    const std::string watch = Colon(scratch.PathOf("watch"), true);
    const std::string moved = Colon(scratch.PathOf("moved"), true);
    struct Case {
        std::string lines;
        std::function<void(WorkflowWindow&)> check;
    };
    // Reads a setting of the input/output list (`ListBox2`) by its property key.
    auto io = [](WorkflowWindow& w, const char* key) { return w.ListBox2->GetProperty(key); };
    const std::vector<Case> cases = {
        {"Source=", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.sourcePath, "");
             EXPECT_EQ(io(w, "inputtype"), "Choosing manually");
             EXPECT_EQ(io(w, "watchfldr"), "(none selected)");
             EXPECT_EQ(w.currunmode, 0);
         }},
        {"Source=" + watch, [&](WorkflowWindow& w) {
             EXPECT_EQ(w.sourcePath, watch);
             EXPECT_EQ(io(w, "inputtype"), "Watching folder");
             EXPECT_EQ(io(w, "watchfldr"), "The " + CommonLib::GetFriendlyPathName(watch));
             EXPECT_EQ(w.currunmode, 1);
             EXPECT_EQ(io(w, "afterproc"), "Do nothing with input file") << "nothing forced while loading";
         }},
        {"Source=" + watch + "\nInputType=Choosing manually", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.sourcePath, watch);
             EXPECT_EQ(io(w, "inputtype"), "Choosing manually");
             EXPECT_EQ(w.currunmode, 0);
         }},
        {"Destination=" + watch, [&](WorkflowWindow& w) {
             EXPECT_EQ(w.destPath, watch);
             EXPECT_EQ(io(w, "outputtype"), "Destination folder");
             EXPECT_EQ(io(w, "outputfldr"), "The " + CommonLib::GetFriendlyPathName(watch));
         }},
        {"Destination=", [&](WorkflowWindow& w) { EXPECT_EQ(io(w, "outputtype"), "Ask for each file"); }},
        {"OutputAs=$F = $i", [&](WorkflowWindow& w) { EXPECT_EQ(io(w, "outputname"), "$F = $i"); }},
        {"DeleteSource", [&](WorkflowWindow& w) { EXPECT_EQ(io(w, "afterproc"), "Delete input file"); }},
        {"RenameSource", [&](WorkflowWindow& w) {
             EXPECT_EQ(io(w, "afterproc"), "Rename input file");
             EXPECT_EQ(io(w, "afterfldr"), "$f.done");
         }},
        {"RenameSource\nRenameAs=$f.old", [&](WorkflowWindow& w) { EXPECT_EQ(io(w, "afterfldr"), "$f.old"); }},
        {"MoveSource\nMoveTo=" + moved, [&](WorkflowWindow& w) {
             EXPECT_EQ(io(w, "afterproc"), "Move input file");
             EXPECT_EQ(w.inputDisposition, moved);
             EXPECT_EQ(io(w, "afterfldr"), "The " + CommonLib::GetFriendlyPathName(moved));
         }},
        {"MoveTo=", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.inputDisposition, "");
             EXPECT_EQ(io(w, "afterfldr"), "The " + CommonLib::GetFriendlyPathName(""));
         }},
        {"DeleteSource\nLeaveSource", [&](WorkflowWindow& w) { EXPECT_EQ(io(w, "afterproc"), "Do nothing with input file"); }},
        {"ProcessSubfolders\nRecreateSubfolders", [&](WorkflowWindow& w) {
             EXPECT_TRUE(w.ListBox2->GetBooleanProperty("recursefldr"));
             EXPECT_TRUE(w.ListBox2->GetBooleanProperty("hierfldr"));
         }},
        {"pagemode=Outlines=x", [&](WorkflowWindow& w) { EXPECT_EQ(w.ListBox3->GetProperty("pagemode"), "Outlines=x"); }},
        {"PageMode", [&](WorkflowWindow& w) { EXPECT_EQ(w.ListBox3->GetProperty("pagemode"), "PageMode"); }},
        {"NonFullScreenMode=Thumbs\nPageLayout=1 Column", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox3->GetProperty("nonfsmode"), "Thumbs");
             EXPECT_EQ(w.ListBox3->GetProperty("pagelayout"), "1 Column");
         }},
        {"HideToolbar=0\nHideMenubar\nHideWindowUserInterface\nFitPageToWindow\nCenterWindow",
         [&](WorkflowWindow& w) {
             for (const char* key : {"hidetb", "hidemb", "hidewui", "fitwin", "centwin"})
                 EXPECT_TRUE(w.ListBox3->GetBooleanProperty(key)) << key;
         }},
        {"OpenActionPage=3\nOpenActionSetting=XYZ\nOpenActionParam=0 792 null", [&](WorkflowWindow& w) {
             EXPECT_TRUE(w.ListBox3->GetBooleanProperty("openact"));
             EXPECT_EQ(w.ListBox3->GetProperty("oapage"), "3");
             EXPECT_EQ(w.ListBox3->GetProperty("oadest"), "XYZ");
             EXPECT_EQ(w.ListBox3->GetProperty("oaparam"), "0 792 null");
         }},
        {"InfoDictKey=title s Quarterly report\nInfoDictKey=Dept n Sales\nInfoDictKey=Dept n Other",
         [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox1->Cell(0, 1), "Quarterly report");
             EXPECT_EQ(w.ListBox1->Cell(0, 2), "s");
             ASSERT_EQ(w.ListBox1->ListCount(), 11);
             EXPECT_EQ(w.ListBox1->Cell(9, 0), "Dept:");
             EXPECT_EQ(w.ListBox1->Cell(9, 1), "Sales");
             EXPECT_EQ(w.ListBox1->Cell(9, 2), "n");
             EXPECT_EQ(w.ListBox1->Cell(9, 3), "...");
             EXPECT_EQ(w.ListBox1->Cell(10, 1), "Other");
         }},
        {"InfoDictKey=Author s A\nInfoDictKey=Author s B\nInfoDictKey=Title",
         [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox1->Cell(1, 1), "B");
             EXPECT_EQ(w.ListBox1->Cell(0, 1), "");
             EXPECT_EQ(w.ListBox1->ListCount(), 9);
         }},
        {"MediaBox=0 0 612 792\nCropBox=1\nBleedBox=2\nTrimBox=3\nArtBox=4\nRotate=180", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox4->GetProperty("mbox"), "0 0 612 792");
             EXPECT_EQ(w.ListBox4->GetProperty("cbox"), "1");
             EXPECT_EQ(w.ListBox4->GetProperty("bbox"), "2");
             EXPECT_EQ(w.ListBox4->GetProperty("tbox"), "3");
             EXPECT_EQ(w.ListBox4->GetProperty("abox"), "4");
             EXPECT_EQ(w.ListBox4->GetProperty("pagerot"), "180");
         }},
        // A menu given no value keeps its choice: an empty rotation would fail every job.
        {"Rotate=", [&](WorkflowWindow& w) { EXPECT_EQ(w.ListBox4->GetProperty("pagerot"), "Don't Change"); }},
        {"Rotate=90\nRotate=", [&](WorkflowWindow& w) { EXPECT_EQ(w.ListBox4->GetProperty("pagerot"), "90"); }},
        {"OpenActionPage=2\nOpenActionSetting=", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox3->GetProperty("oadest"), "Fit");
         }},
        {"Transitions=None", [&](WorkflowWindow& w) { EXPECT_EQ(w.ListBox5->GetProperty("transtype"), "None"); }},
        {"Transitions=Split\nDuration=2\nDimension=Vertical\nMotion=Outward\nDirection=90\nTransDuration=1.5",
         [&](WorkflowWindow& w) {
             EXPECT_EQ(w.ListBox5->GetProperty("transtype"), "Split");
             EXPECT_EQ(w.ListBox5->GetProperty("dur"), "2");
             EXPECT_EQ(w.ListBox5->GetProperty("dim"), "Vertical");
             EXPECT_EQ(w.ListBox5->GetProperty("mot"), "Outward");
             EXPECT_EQ(w.ListBox5->GetProperty("dir"), "90");
             EXPECT_EQ(w.ListBox5->GetProperty("transdur"), "1.5");
         }},
        {"Bookmark=1 1 5 null Chapter one\nBookmark=1 0  null  Two blanks ", [&](WorkflowWindow& w) {
             fw::Listbox& list = *w.ListBox6;
             ASSERT_EQ(list.ListCount(), 2);
             EXPECT_EQ(list.Cell(0, WorkflowWindow::BookmarkLevelColumn), "1");
             EXPECT_TRUE(list.CellCheck(0, WorkflowWindow::BookmarkOpenColumn));
             EXPECT_EQ(list.Cell(0, WorkflowWindow::BookmarkPageColumn), "5");
             EXPECT_EQ(list.Cell(0, WorkflowWindow::BookmarkYColumn), "null");
             EXPECT_EQ(list.Cell(0, WorkflowWindow::BookmarkTitleColumn), "Chapter one");
             EXPECT_FALSE(list.CellCheck(1, WorkflowWindow::BookmarkOpenColumn));
             EXPECT_EQ(list.Cell(1, WorkflowWindow::BookmarkPageColumn), "");
             EXPECT_EQ(list.Cell(1, WorkflowWindow::BookmarkYColumn), "null");
             EXPECT_EQ(list.Cell(1, WorkflowWindow::BookmarkTitleColumn), " Two blanks ");
         }},
        {"Bookmark=3", [&](WorkflowWindow& w) {
             ASSERT_EQ(w.ListBox6->ListCount(), 1);
             EXPECT_FALSE(w.ListBox6->CellCheck(0, WorkflowWindow::BookmarkOpenColumn));
             EXPECT_EQ(w.ListBox6->Cell(0, WorkflowWindow::BookmarkTitleColumn), "");
         }},
        {"Pagelabel=1 R 1 A-\nPagelabel=0 D 1 \nPagelabel=2 Q 3 x\nPagelabel=5 b 1 y z", [&](WorkflowWindow& w) {
             fw::Listbox& list = *w.ListBox7;
             ASSERT_EQ(list.ListCount(), 4);
             EXPECT_EQ(list.Cell(0, 0), "1");
             EXPECT_EQ(list.Cell(0, 1), "ROMAN (III)");
             EXPECT_EQ(list.Cell(0, 3), "1");
             EXPECT_EQ(list.Cell(0, 2), "A-");
             EXPECT_EQ(list.Cell(1, 1), "Decimal (123)");
             EXPECT_EQ(list.Cell(1, 3), "1") << "a blank at the end splits like any other";
             EXPECT_EQ(list.Cell(1, 2), "");
             EXPECT_EQ(list.Cell(2, 1), "");
             EXPECT_EQ(list.Cell(3, 1), "letters (ab)");
             EXPECT_EQ(list.Cell(3, 2), "y z");
         }},
        {"OpenPanel=5", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.PopupMenu2->ListIndex(), 5);
             EXPECT_EQ(w.tabpanel1->Value(), 5);
         }},
        {"OpenPanel=99\nOpenPanel=-3", [&](WorkflowWindow& w) { EXPECT_EQ(w.tabpanel1->Value(), 0); }},
        // Positions saved on a larger screen, or typed, still open the window on this one.
        {"WindowX=-20\nWindowY=99999999999999999999", [&](WorkflowWindow& w) {
             EXPECT_TRUE(w.Visible());
             EXPECT_EQ(w.Left(), fw::MainScreen().AvailableLeft);
             EXPECT_EQ(w.Top(), fw::MainScreen().AvailableTop + fw::MainScreen().AvailableHeight - w.Height())
                 << "saturated, not wrapped, then within the screen";
         }},
        {"WindowX=3000\nWindowY=-400", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.Left(), fw::MainScreen().AvailableLeft + fw::MainScreen().AvailableWidth - w.Width());
             EXPECT_EQ(w.Top(), fw::MainScreen().AvailableTop);
         }},
        {"WindowY=700\nHideDetails", [&](WorkflowWindow& w) {
             // The height used here is the folded window's, since `HideDetails` is read before the
             // window is placed. The `ASSERT` first checks that the screen is tall enough for the
             // check to mean anything.
             ASSERT_LE(700 + w.Height(), fw::MainScreen().AvailableTop + fw::MainScreen().AvailableHeight);
             EXPECT_EQ(w.Top(), 700) << "kept where the folded window fits";
         }},
        {"WindowX=150\nWindowY=90", [&](WorkflowWindow& w) {
             EXPECT_EQ(w.Left(), 150);
             EXPECT_EQ(w.Top(), 90);
         }},
        {"WindowX=left", [&](WorkflowWindow& w) { EXPECT_EQ(w.Left(), 0); }},
        {"HideDetails", [&](WorkflowWindow& w) {
             EXPECT_TRUE(w.Visible());
             EXPECT_FALSE(w.DisclosureTriangle1->Value());
             EXPECT_EQ(w.Height(), w.minWinHeight);
         }},
        {"UseUnchangedInfoEntries=1", [&](WorkflowWindow&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        auto w = Loaded("Quillark\n" + c.lines + "\n");
        // No scripted answer was queued for these cases, and none may be left over.
        EXPECT_EQ(session.User().PendingModalAnswers(), 0);
        c.check(*w);
        EXPECT_EQ(w->Title(), "loaded.pwf");
        EXPECT_EQ(w->myFile->Name(), "loaded.pwf");
    }
}

// The title bar and menu bar above a window placed from its file stay on the screen, also when
// the window is taller than the screen.
TEST_F(WorkflowFileTest, APositionFromTheFileKeepsTheWindowsBarsOnTheScreen) {
    // The main screen is replaced for each case below, and this copy is put back once the loop
    // ends.
    const fw::Screen saved = fw::MainScreen();
    struct Case {
        const char* lines;
        int screenHeight;
        int top;
    };
    // The top can be no higher than `AvailableTop` plus `WindowBarsHeight`, 24 + 30 = 54. On a
    // screen 800 high, -300 and 24 rise to 54, while 54 and 120 are kept. On a screen only 200
    // high both -300 and 600 end at 54, because keeping the bars visible wins over fitting the
    // bottom edge.
    const Case cases[] = {
        {"WindowY=-300", 800, 54},
        {"WindowY=24", 800, 54},
        {"WindowY=54", 800, 54},
        {"WindowY=120", 800, 120},
        {"WindowY=-300", 200, 54},
        {"WindowY=600", 200, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines) + " on a screen " + std::to_string(c.screenHeight) + " high");
        fw::Screen screen;
        screen.AvailableTop = 24;
        screen.AvailableHeight = c.screenHeight;
        screen.WindowBarsHeight = 30;
        fw::SetMainScreen(screen);
        auto w = Loaded(std::string("Quillark\n") + c.lines + "\n");
        EXPECT_EQ(w->Top(), c.top);
        // The window is closed so the next case's window is placed on its own screen, without this
        // one.
        w->Close();
    }
    fw::SetMainScreen(saved);
}

TEST_F(WorkflowFileTest, AWatchedFolderWithRunWorkflowStartsWatchingWhenLoaded) {
    const std::string watch = Colon(scratch.PathOf("watch"), true);
    // `RunWorkflow` together with a watched folder puts the window in `currunmode` 2 and starts
    // `Timer1` repeating right after the load.
    auto running = Loaded("Quillark\nSource=" + watch + "\nRunWorkflow\nInputType=Watching folder\n");
    EXPECT_EQ(running->currunmode, 2);
    EXPECT_EQ(running->Timer1->Mode(), fw::Timer::ModeMultiple);
    WritePdf("watch/a.pdf");
    running->destPath = Colon(scratch.PathOf("out"), true);
    running->ListBox2->SetProperty("outputtype", "Destination folder");
    // Two timer ticks are given before the copy into "out" is expected.
    Tick();
    Tick();
    EXPECT_TRUE(Exists("out/a.pdf"));

    // Without `RunWorkflow` the same folder only makes the window ready (`currunmode` 1), and the
    // timer stays off.
    auto ready = Loaded("Quillark\nSource=" + watch + "\nInputType=Watching folder\n");
    EXPECT_EQ(ready->currunmode, 1);
    EXPECT_EQ(ready->Timer1->Mode(), fw::Timer::ModeOff);
}

TEST_F(WorkflowFileTest, HeaderVariantsAndTheTwoQuestions) {
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> answers;  // title, button
        bool result;
        std::string outputName;  // what outputname holds afterwards
    };
    // The header is matched without regard to case, and three names are accepted. "Quillark " with
    // a trailing blank is not accepted and raises the format question, as does an empty file.
    // After a No, loading returns false and `outputname` keeps its default "$F".
    const std::vector<Case> cases = {
        {"QUILLARK\nOutputAs=a\n", {}, true, "a"},
        {"lumenfolio\nOutputAs=a\n", {}, true, "a"},
        {"Lumen Folio\nOutputAs=a\n", {}, true, "a"},
        {"Quillark \nOutputAs=a\n", {{"Incorrect File Format", "Yes"}}, true, "a"},
        {"Something else\nOutputAs=a\n", {{"Incorrect File Format", "No"}}, false, "$F"},
        {"", {{"Incorrect File Format", "Yes"}}, true, "$F"},
        {"Quillark\nFoo=1\nOutputAs=a\nBar\n\n", {{"Unknown Keyword", "Yes"}}, true, "a"},
        {"Quillark\nFoo=1\nOutputAs=a\n", {{"Unknown Keyword", "No"}}, false, "$F"},
        {"Quillark\nHideToolbar \nOutputAs=a\n", {{"Unknown Keyword", "Yes"}}, true, "a"},
        {"Quillark\n\nOutputAs=a\n", {{"Unknown Keyword", "Yes"}}, true, "a"},
        {"Quillark\nTRANSDURATIONX=1\nOutputAs=a\n", {{"Unknown Keyword", "Yes"}}, true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Clears queued answers and the transcript left from the previous case.
        session.User().Reset();
        for (const auto& [title, button] : c.answers) session.User().AnswerModal(title, button);
        bool result = false;
        auto w = Loaded(c.bytes, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(session.User().PendingModalAnswers(), 0) << "each question asked once";
        EXPECT_EQ(w->ListBox2->GetProperty("outputname"), c.outputName);
        EXPECT_EQ(w->Title(), "loaded.pwf") << "the end steps run after a No too";
        EXPECT_EQ(w->currunmode, 0);
    }
    // The messages name the file and the keyword in capitals.
    std::vector<fw::String> texts;
    session.User().Reset();
    // The handler copies every text shown so far, including the open dialog's, then presses Yes so
    // loading goes on.
    session.User().AnswerModal("Unknown Keyword", [&](fw::Window& dialog) {
        for (const auto& shown : session.User().Transcript())
            for (const auto& text : shown.texts) texts.push_back(text);
        fw::ScriptedUser::Press(dialog, "Yes");
    });
    Loaded("Quillark\nfoo=1\n");
    bool named = false;
    for (const auto& text : texts)
        if (text.find("The file 'loaded.pwf' contains an unknown keyword ('FOO') and may be the wrong type.") == 0)
            named = true;
    EXPECT_TRUE(named);
}

TEST_F(WorkflowFileTest, LineEndsAndAByteOrderMarkReadAlike) {
    // The last line ends in a blank before the line end. Its start cell must read exactly "1", so
    // a "\r" from a CR or CRLF ending must not stay in the field.
    const std::vector<std::string> lines = {"Quillark", "OutputAs=a b", "HideToolbar", "Bookmark=1 1 2 null T",
                                            "Pagelabel=0 D 1 "};
    for (const std::string ending : {"\n", "\r", "\r\n"}) {
        for (bool mark : {false, true}) {
            SCOPED_TRACE(std::string(mark ? "BOM, " : "") + (ending == "\n" ? "LF" : ending == "\r" ? "CR" : "CRLF"));
            // The UTF-8 byte order mark must be skipped, or the header would not match and the
            // format question would be asked.
            std::string bytes = mark ? "\xEF\xBB\xBF" : "";
            for (const std::string& line : lines) bytes += line + ending;
            auto w = Loaded(bytes);
            EXPECT_EQ(session.User().PendingModalAnswers(), 0);
            EXPECT_EQ(w->ListBox2->GetProperty("outputname"), "a b");
            EXPECT_TRUE(w->ListBox3->GetBooleanProperty("hidetb"));
            EXPECT_EQ(w->ListBox6->ListCount(), 1);
            ASSERT_EQ(w->ListBox7->ListCount(), 1);
            EXPECT_EQ(w->ListBox7->Cell(0, 3), "1");
        }
    }
}

TEST_F(WorkflowFileTest, AMissingOrUnreadableFileIsRefusedQuietly) {
    auto w = fw::Window::Create<WorkflowWindow>();
    w->SetTitle("Workflow");
    // A null item, a missing file and a folder are all refused with false. The title stays
    // "Workflow" and `loadmode` is cleared.
    EXPECT_FALSE(w->LoadWorkflow(nullptr));
    EXPECT_FALSE(w->LoadWorkflow(Item("missing.pwf")));
    EXPECT_FALSE(w->LoadWorkflow(Item("in")));  // a folder
    EXPECT_EQ(w->Title(), "Workflow");
    EXPECT_FALSE(w->loadmode);
}

// A name typed without an extension is saved with ".pwf", so the Open dialog shows the file; a
// name with an extension of its own keeps it.
TEST_F(WorkflowFileTest, SaveAndSaveAsAddTheWorkflowExtensionToANameWithoutOne) {
    struct Case {
        const char* typed;
        const char* written;
    };
    const std::vector<Case> cases = {{"plain", "plain.pwf"}, {"two words", "two words.pwf"},
                                     {"kept.pwf", "kept.pwf"}, {"other.wf", "other.wf"}};
    for (const bool saveAs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(saveAs ? "Save As " : "Save ") + c.typed);
            auto w = fw::Window::Create<WorkflowWindow>();
            w->SetTitle("untitled");
            // The save dialog is answered with the name as typed, without an extension.
            session.User().AnswerFileDialog("Save Workflow", Item(c.typed));
            if (saveAs) w->_FileSaveAs_Action();
            else w->_FileSave_Action();
            EXPECT_EQ(session.User().PendingModalAnswers(), 0);
            EXPECT_EQ(w->Title(), c.written);
            EXPECT_TRUE(Exists(c.written));
            if (std::string(c.typed) != c.written) {
                EXPECT_FALSE(Exists(c.typed));
            }
            // The written file is removed so the Save As pass starts with the same empty scratch
            // folder as the Save pass did.
            std::filesystem::remove(scratch.PathOf(c.written));
            w->CloseWithoutAsking();
        }
    }
}

// A file that is not a workflow, opened after both questions were answered Yes, is never
// replaced by a save: the window asks for a name as an untitled one does.
TEST_F(WorkflowFileTest, AWindowLoadedFromAFileThatIsNoWorkflowAsksForANameWhenSaved) {
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n%%EOF\n";
    // Both questions are answered Yes: the PDF's first line fails the header check, and its other
    // lines are unknown keywords.
    session.User().AnswerModal("Incorrect File Format", "Yes");
    session.User().AnswerModal("Unknown Keyword", "Yes");
    auto w = Loaded(pdf, nullptr, "x.pdf");
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    EXPECT_EQ(w->Title(), "x.pdf");
    // The window shows the file's name, but `myFile` stays empty, so a plain Save must ask for a
    // name instead of writing over the PDF.
    EXPECT_FALSE(w->myFile);
    session.User().AnswerFileDialog("Save Workflow", Item("x"));
    w->_FileSave_Action();
    EXPECT_EQ(scratch.ReadFile("x.pdf"), pdf);
    // `rfind(..., 0)` checks only the start, so the new file must begin with the header line.
    EXPECT_EQ(scratch.ReadFile("x.pwf").rfind("Quillark\n", 0), 0u);
    EXPECT_EQ(w->Title(), "x.pwf");
    // A workflow file with a keyword this version does not know is still a workflow file.
    session.User().AnswerModal("Unknown Keyword", "Yes");
    auto newer = Loaded("Quillark\nLaterKeyword=1\n", nullptr, "newer.pwf");
    // A file with the right header but an unknown keyword still sets `myFile`, so Save writes back
    // to it without a dialog. The unknown keyword is not kept in the new output.
    ASSERT_TRUE(newer->myFile);
    newer->_FileSave_Action();
    EXPECT_EQ(scratch.ReadFile("newer.pwf").find("LaterKeyword"), std::string::npos);
}

TEST_F(WorkflowFileTest, ACancelledSaveDialogChangesNothing) {
    window->dataDirty = true;
    // A null answer stands for Cancel in the save dialog. An empty `file` makes `SaveWorkflow` ask
    // for a name.
    session.User().AnswerFileDialog("Save Workflow", nullptr);
    fw::Ref<fw::FolderItem> file;
    EXPECT_FALSE(window->SaveWorkflow(file));
    EXPECT_FALSE(file);
    EXPECT_EQ(window->Title(), "untitled");
    EXPECT_TRUE(window->dataDirty);
    EXPECT_FALSE(window->myFile);
}

TEST_F(WorkflowFileTest, AFailedSaveIsReportedAndKeepsTheOldFileAndTheWindowAsTheyWere) {
    std::filesystem::create_directories(scratch.PathOf("locked"));
    scratch.WriteFile("locked/old.pwf", "Quillark\nOutputAs=old\n");
    // Removing the owner's write right on the folder makes creating or replacing a file in it fail
    // for an ordinary user.
    std::filesystem::permissions(scratch.PathOf("locked"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A user whose rights ignore permission bits could still write, so the test is skipped rather
    // than giving a false pass.
    if (::access(scratch.PathOf("locked").c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    window->dataDirty = true;
    session.User().AnswerModal("Workflow Not Saved", "OK");
    fw::Ref<fw::FolderItem> file = Item("locked/old.pwf");
    EXPECT_FALSE(window->SaveWorkflow(file));
    // The write right is given back right after the save, before the checks, so the folder is
    // writable again whatever the checks find.
    std::filesystem::permissions(scratch.PathOf("locked"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    // The old file keeps its exact bytes, and the window keeps its title, dirty flag and lack of a
    // file.
    EXPECT_EQ(scratch.ReadFile("locked/old.pwf"), "Quillark\nOutputAs=old\n");
    EXPECT_EQ(window->Title(), "untitled");
    EXPECT_TRUE(window->dataDirty);
    EXPECT_FALSE(window->myFile);
}

TEST_F(WorkflowFileTest, ASaveThatCannotTakeThePlaceOfWhatIsThereFailsAndLeavesIt) {
    // A folder stands where the file would go: the new file is written beside it and cannot be
    // renamed over it, whatever the rights of the user.
    std::filesystem::create_directories(scratch.PathOf("Taken.pwf/inside"));
    window->dataDirty = true;
    session.User().AnswerModal("Workflow Not Saved", "OK");
    fw::Ref<fw::FolderItem> file = Item("Taken.pwf");
    EXPECT_FALSE(window->SaveWorkflow(file));
    EXPECT_EQ(session.User().PendingModalAnswers(), 0) << "the failure was reported";
    EXPECT_TRUE(std::filesystem::is_directory(scratch.PathOf("Taken.pwf/inside")));
    // The listing shows only the folder and the scratch folder's own entries, so no temporary file
    // from the failed replacement is left beside it.
    EXPECT_EQ(Listing("."), "Taken.pwf Taken.pwf/inside in out watch") << "no partial file left";
    EXPECT_EQ(window->Title(), "untitled");
    EXPECT_TRUE(window->dataDirty);
    EXPECT_FALSE(window->myFile);
}

TEST_F(WorkflowFileTest, AHostileFileLoadsBoundedAndQuickly) {
    // 8u << 20 is 8,388,608 characters of value, followed by one million `Bookmark` lines in two
    // alternating forms. The reserve assumes 16 bytes per line; the second form is 17 bytes, so
    // the string may still grow once.
    std::string bytes = "Quillark\nOutputAs=" + std::string(8u << 20, 'x') + "\n";
    bytes.reserve(bytes.size() + 1'000'000 * 16);
    for (int i = 0; i < 1'000'000; ++i) bytes += i % 2 ? "Bookmark=2 1 1 \n" : "Bookmark=9 0 1 n\n";
    auto w = Loaded(bytes);
    // The list stops at `WorkflowFileReader::MaxListRows` rows, yet the long `OutputAs` value is
    // kept whole.
    EXPECT_EQ(w->ListBox6->ListCount(), WorkflowFileReader::MaxListRows);
    EXPECT_EQ(w->ListBox2->GetProperty("outputname").size(), 8u << 20);
    // The row limit is logged once for the file, not once for each line past the limit.
    int overflowLines = 0;
    for (const std::string& line : LogLines())
        if (line.find("loaded.pwf: holds more than") != std::string::npos) ++overflowLines;
    EXPECT_EQ(overflowLines, 1);
}

}  // namespace
}  // namespace quillark
