// The bookmark list's editing: new rows, Return and Tab moving the cell editor (also from a cell
// that no longer exists), deleting after the question, the tree drawn in the indentation columns,
// headings that never sort, and what marks the workflow changed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/SystemColors.h"
#include "support/BookmarkListFixture.h"
#include "support/ListKeyCase.h"

namespace quillark {
namespace {

using test::ExpectKeyCase;
using test::ListKeyCase;

// Column indices of the bookmark list, given short names for the case tables.
constexpr int kOpen = WorkflowWindow::BookmarkOpenColumn;
constexpr int kTitle = WorkflowWindow::BookmarkTitleColumn;
constexpr int kPage = WorkflowWindow::BookmarkPageColumn;
constexpr int kY = WorkflowWindow::BookmarkYColumn;

class BookmarkListTest : public test::BookmarkListFixture {
protected:
    // A row as text: level, the Open box as open or closed, title, page and Y.
    std::vector<std::string> RowText(int row) const {
        return {list.Cell(row, 0), list.CellCheck(row, kOpen) ? "open" : "closed", list.Cell(row, kTitle),
                list.Cell(row, kPage), list.Cell(row, kY)};
    }
};

TEST_F(BookmarkListTest, PlusAppendsARowLikeTheLastWithItsTitleOpenForTyping) {
    // On an empty list the new row takes defaults: level 1, Open checked, title Untitled, page 1
    // and Y null.
    window->BevelButton5->UserPress();
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(RowText(0), (std::vector<std::string>{"1", "open", "Untitled", "1", "null"}));
    ASSERT_TRUE(list.ActiveCell());
    EXPECT_EQ(list.EditRow(), 0);
    EXPECT_EQ(list.EditColumn(), kTitle);
    EXPECT_EQ(list.ActiveCell()->SelText(), "Untitled");
    EXPECT_TRUE(window->dataDirty);

    // The last row, row 2, is level 3 with its Open box unchecked while only row 1 is checked, so
    // the appended row shows the last row's settings, not those of the selected row 0.
    SetLevels({"1", "2", "3"});
    list.SetCellCheck(1, kOpen, true);
    list.SetSelected(0, true);
    window->BevelButton5->UserPress();
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(RowText(3), (std::vector<std::string>{"3", "closed", "Untitled", "1", "null"}))
        << "appended at the end, whatever is selected, with the last row's level and Open box";
    EXPECT_EQ(list.EditRow(), 3);
    EXPECT_TRUE(window->dataDirty);
}

TEST_F(BookmarkListTest, ReturnAndTabActOnTheRecordedCell) {
    // As the names say, 13 is Return and 9 is Tab; 5 or 6 is the row count expected afterwards,
    // and -1, -1 means no cell opens.
    const std::vector<ListKeyCase> cases = {
        {"Return in Page opens the next Title", 2, kPage, 13, false, 5, 3, kTitle},
        {"Return in the Open column opens the next Title", 1, kOpen, 13, false, 5, 2, kTitle},
        {"Return in the last row adds a row", 4, kTitle, 13, false, 6, 5, kTitle},
        {"Tab in Title opens Page", 1, kTitle, 9, true, 5, 1, kPage},
        {"Tab in Page opens Y", 1, kPage, 9, true, 5, 1, kY},
        {"Tab in Y opens the next Title", 1, kY, 9, true, 5, 2, kTitle},
        {"Tab in Y of the last row adds a row", 4, kY, 9, true, 6, 5, kTitle},
        {"Tab in the Open column does nothing", 1, kOpen, 9, false, 5, -1, -1},
        {"Tab before any cell had the focus does nothing", 0, 0, 9, false, 5, -1, -1},
        {"another key does nothing", 1, kTitle, 'a', false, 5, -1, -1},
        {"Return after the recorded row was deleted opens nothing", 7, kTitle, 13, false, 5, -1, -1},
        {"Tab in a deleted Title opens nothing", 7, kTitle, 9, true, 5, -1, -1},
        {"Tab in a deleted Y opens nothing", 7, kY, 9, true, 5, -1, -1},
        {"Return just past the last row opens nothing", 5, kY, 13, false, 5, -1, -1},
    };
    for (const ListKeyCase& c : cases) {
        SetLevels({"1", "2", "2", "1", "1"});
        // The remembered cell is set directly; row 7, or row 5 on a list of five, lies past the
        // last row, as after a deletion.
        window->lb6editrow = c.row;
        window->lb6editcolumn = c.column;
        ExpectKeyCase(list, c, [&](const fw::String& key) { return window->ListBox6_KeyDown(key); });
    }

    // On an empty list even row 0 is past the end, so neither key adds a row.
    SetLevels({});
    for (int key : {13, 9}) {
        window->lb6editrow = 0;
        window->lb6editcolumn = kY;
        window->ListBox6_KeyDown(fw::Chr(key));
        EXPECT_EQ(list.ListCount(), 0) << "an empty list with a remembered cell stays empty";
    }
}

TEST_F(BookmarkListTest, APersonTypesTitlesWithReturnAndTab) {
    window->BevelButton5->UserPress();
    // Return in the last row's Title adds a row and opens its Title.
    list.UserType("Introduction\r");
    // Tab goes from Title to Page to Y, and from the last row's Y on to a new row's Title.
    list.UserType("Part A\t3\t700\t");
    list.UserType("Part B");
    // Escape, key 27, closes the editor without keeping "Part B", so the third title stays
    // Untitled.
    list.UserKey(fw::Chr(27));
    EXPECT_EQ(Titles(), "Introduction,Part A,Untitled");
    EXPECT_EQ(Column(kPage), "1,3,1");
    EXPECT_EQ(Column(kY), "null,700,null");
    EXPECT_EQ(Levels(), "1,1,1");
    EXPECT_FALSE(list.ActiveCell());

    // The remembered cell is row 2's Title; once that row is gone, Return opens nothing.
    list.SetSelected(2, true);
    // The answer is queued before the press that asks the question.
    user.AnswerModal("Delete Bookmarks?", "OK");
    window->BevelButton6->UserPress();
    ASSERT_EQ(list.ListCount(), 2);
    // The remembered row stays 2, which is now one past the last row.
    EXPECT_EQ(window->lb6editrow, 2);
    list.UserKey(fw::Chr(13));
    list.UserKey(fw::Chr(9));
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_FALSE(list.ActiveCell());
}

// Tab and Shift+Tab on a list that is not editing move the focus on, as on any control: the cell
// the last edit left (or none yet) is not opened, and no row is added.
TEST_F(BookmarkListTest, TabOnAListThatIsNotEditingMovesTheFocusOn) {
    window->Show();
    // "\x19" is what the Shift+Tab cases send.
    const struct {
        const char* name;
        int page;
        const char* key;
    } cases[] = {
        {"bookmarks after an edit, Tab", WorkflowWindow::PageBookmarks, "\t"},
        {"bookmarks after an edit, Shift+Tab", WorkflowWindow::PageBookmarks, "\x19"},
        {"empty page labels, Tab", WorkflowWindow::PagePageLabels, "\t"},
        {"empty page labels, Shift+Tab", WorkflowWindow::PagePageLabels, "\x19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->PopupMenu2->UserChoose(c.page);
        fw::Listbox& shown = c.page == WorkflowWindow::PageBookmarks ? list : *window->ListBox7;
        // Only the bookmark list gets an edit first, typed and then closed with Escape, so it has
        // a remembered cell that Tab must not reopen.
        if (&shown == &list) {
            SetLevels({});
            window->BevelButton5->UserPress();
            list.UserType("Intro\t3");
            list.UserKey(fw::Chr(27));
            ASSERT_FALSE(list.ActiveCell());
        }
        shown.SetFocus();
        const int rows = shown.ListCount();
        fw::ScriptedUser::TypeKeys(*window, c.key);
        EXPECT_FALSE(shown.ActiveCell()) << "a cell was opened";
        EXPECT_EQ(shown.ListCount(), rows);
        EXPECT_FALSE(shown.HasFocus()) << "the focus stayed on the list";
    }
}

TEST_F(BookmarkListTest, MinusDeletesExactlyTheSelectedRowsAfterOK) {
    SetLevels({"1", "2", "3", "2"});
    Select({1, 3});
    EXPECT_TRUE(window->BevelButton6->Enabled());
    // Answering Cancel, then closing the question without an answer: neither press removes a row
    // or marks the workflow changed.
    user.AnswerModal("Delete Bookmarks?", "Cancel");
    window->BevelButton6->UserPress();
    user.CloseModal("Delete Bookmarks?");
    window->BevelButton6->UserPress();
    EXPECT_EQ(Titles(), "B0,B1,B2,B3");
    EXPECT_FALSE(window->dataDirty);
    EXPECT_TRUE(window->BevelButton6->Enabled());
    const auto& asked = user.Transcript().back();
    EXPECT_EQ(asked.title, "Delete Bookmarks?");
    EXPECT_NE(std::find(asked.texts.begin(), asked.texts.end(), "The selected bookmarks will be removed from the list. "),
              asked.texts.end());

    // With OK, rows 1 and 3 go; B2 at level 3 then sits under B0 at level 1 and is repaired to 2,
    // and with no row left selected the minus button turns off.
    user.AnswerModal("Delete Bookmarks?", "OK");
    window->BevelButton6->UserPress();
    EXPECT_EQ(Titles(), "B0,B2");
    EXPECT_EQ(Levels(), "1,2") << "the child of a deleted bookmark comes up to its new neighbour";
    EXPECT_FALSE(window->BevelButton6->Enabled());
    EXPECT_TRUE(window->dataDirty);
}

TEST_F(BookmarkListTest, TheTreeIsDrawnInTheIndentationColumns) {
    SetLevels({"1", "2", "2"});
    list.SetCellCheck(1, kOpen, true);
    list.SetSelected(2, true);
    const fw::Color black = fw::RGB(0, 0, 0);

    // Row 1 is level 2 and open: column 1 stays blank, column 2 holds its triangle, and columns 3
    // to 16 each hold one horizontal line across the cell at y 6.
    EXPECT_TRUE(Drawn(1, 1).empty()) << "columns below the level stay blank";
    auto triangle = Drawn(1, 2);
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(triangle[0].op, fw::Graphics::Op::FillPolygon);
    EXPECT_EQ(triangle[0].coords, (std::vector<int>{1, 1, 11, 1, 6, 11})) << "open: pointing down";
    EXPECT_EQ(triangle[0].color, black);
    for (int column = 3; column <= 16; ++column) {
        auto line = Drawn(1, column);
        ASSERT_EQ(line.size(), 1u) << column;
        EXPECT_EQ(line[0].op, fw::Graphics::Op::DrawLine);
        EXPECT_EQ(line[0].coords, (std::vector<int>{-1, 6, 12, 6}));
    }
    for (int column : {kOpen, kTitle, 0}) EXPECT_TRUE(Drawn(1, column).empty()) << column;

    // A selected, closed row: the highlight over the whole cell first, then the tree.
    auto selected = Drawn(2, 2);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].op, fw::Graphics::Op::FillRect);
    EXPECT_EQ(selected[0].color, fw::HighlightColor());
    EXPECT_EQ(selected[0].coords, (std::vector<int>{-1, -1, list.ColumnWidth(2) + 2, list.RowHeight() + 2}));
    EXPECT_EQ(selected[1].coords, (std::vector<int>{1, 1, 1, 11, 11, 6})) << "closed: pointing right";
    auto selectedTitle = Drawn(2, kTitle);
    ASSERT_EQ(selectedTitle.size(), 1u) << "the only highlight is the one the window draws";

    EXPECT_TRUE(list.PaintCell(3, 2)->Calls().empty()) << "nothing below the last row";
}

TEST_F(BookmarkListTest, EditsMarkTheWorkflowChangedButHeadingsNeverSort) {
    // Header clicks on Title and Page leave the order Zeta, B1, Alpha and do not mark the workflow
    // changed.
    SetLevels({"1", "1", "1"});
    list.SetCell(0, kTitle, "Zeta");
    list.SetCell(2, kTitle, "Alpha");
    list.UserHeaderClick(kTitle);
    list.UserHeaderClick(kPage);
    EXPECT_EQ(Titles(), "Zeta,B1,Alpha");
    EXPECT_FALSE(window->dataDirty);

    list.UserClickCheckBox(1, kOpen);
    EXPECT_TRUE(list.CellCheck(1, kOpen));
    EXPECT_TRUE(window->dataDirty) << "the Open box is part of the outline";

    window->dataDirty = false;
    // Opening the Page editor must not mark a change; the first typed character must.
    list.UserClickCell(1, kPage);
    ASSERT_TRUE(list.ActiveCell());
    EXPECT_FALSE(window->dataDirty) << "opening an editor is no change";
    list.UserType("4");
    EXPECT_TRUE(window->dataDirty) << "from the first keystroke";
}

}  // namespace
}  // namespace quillark
