// The page-label list: new rows, the number style stepped by clicks, Return and Tab moving the
// cell editor (also from a cell that no longer exists), the text sort of the Index column,
// deleting after the question, and what marks the workflow changed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/ListKeyCase.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

using test::ExpectKeyCase;
using test::ListKeyCase;

class PageLabelListTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    // Members initialise in declaration order, so session exists before this reference to its user
    // is taken, and window exists before list is bound below.
    fw::ScriptedUser& user = session.User();
    test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    // ListBox7 is the page-label list, so every test drives its rows, cells and editor through
    // this reference.
    fw::Listbox& list = *window->ListBox7;

    // Every test starts on the page-label page, chosen from the popup menu as a user would.
    PageLabelListTest() { window->PopupMenu2->UserChoose(WorkflowWindow::PagePageLabels); }

    // Rows as a workflow file leaves them: the given Index texts, decimal, no prefix, start 1.
    void SetIndexes(const std::vector<std::string>& indexes) {
        list.DeleteAllRows();
        for (const std::string& index : indexes) {
            list.AddRow(index);
            list.SetCell(list.LastIndex(), 1, "Decimal (123)");
            list.SetCell(list.LastIndex(), 3, "1");
        }
        // Clearing the flag after filling means a test sees only the changes that its own steps
        // cause.
        window->dataDirty = false;
    }
    std::string Column(int column) const {
        std::string text;
        // Cells are joined with commas and no leading comma; for example rows "2", "10" and "9"
        // give "2,10,9", and an empty list gives "".
        for (int row = 0; row < list.ListCount(); ++row) text += (row ? "," : "") + list.Cell(row, column);
        return text;
    }
    std::vector<std::string> RowText(int row) const {
        return {list.Cell(row, 0), list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3)};
    }
};

TEST_F(PageLabelListTest, PlusAppendsADecimalRangeWithItsIndexSelectedForTyping) {
    window->BevelButton9->UserPress();
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(RowText(0), (std::vector<std::string>{"???", "Decimal (123)", "", "1"}));
    ASSERT_TRUE(list.ActiveCell());
    EXPECT_EQ(list.EditRow(), 0);
    EXPECT_EQ(list.EditColumn(), 0);
    EXPECT_EQ(list.ActiveCell()->SelText(), "???");
    EXPECT_TRUE(window->dataDirty);
    // The "\r" is Return, which both commits the typed "4" and, in the last row, appends a row.
    list.UserType("4\r");
    EXPECT_EQ(list.Cell(0, 0), "4") << "typing replaces the placeholder";
    EXPECT_EQ(list.ListCount(), 2) << "Return in the last row adds a row";
}

TEST_F(PageLabelListTest, ClicksStepTheNumberStyleRoundAndEachMarksAChange) {
    SetIndexes({"0", "4"});
    // Six clicks go from Decimal through the other five styles and back to Decimal.
    const std::vector<std::string> expected = {"ROMAN (III)", "roman (iv)", "LETTERS (AA)", "letters (ab)", "None",
                                               "Decimal (123)"};
    for (const std::string& style : expected) {
        window->dataDirty = false;
        list.UserClickCell(1, 1);
        EXPECT_EQ(list.Cell(1, 1), style);
        EXPECT_TRUE(window->dataDirty) << style;
    }
    EXPECT_FALSE(list.ActiveCell()) << "the style cell never opens an editor";
    EXPECT_EQ(list.Cell(0, 1), "Decimal (123)") << "only the clicked row steps";

    struct TextCase {
        const char* before;
        const char* after;
    };
    // The match ignores case, so "decimal (123)" steps to ROMAN and "NONE" to Decimal; unknown or
    // empty text stays as it is, yet the click still marks a change.
    for (const TextCase& c : std::vector<TextCase>{{"decimal (123)", "ROMAN (III)"},
                                                   {"NONE", "Decimal (123)"},
                                                   {"Roman (IV)", "LETTERS (AA)"},
                                                   {"", ""},
                                                   {"Hebrew", "Hebrew"}}) {
        SCOPED_TRACE(c.before);
        list.SetCell(0, 1, c.before);
        window->dataDirty = false;
        list.UserClickCell(0, 1);
        EXPECT_EQ(list.Cell(0, 1), c.after);
        EXPECT_TRUE(window->dataDirty);
    }

    window->dataDirty = false;
    // Column 2 is Prefix, which opens an editor without marking a change.
    list.UserClickCell(0, 2);
    EXPECT_TRUE(list.ActiveCell()) << "other columns edit as usual";
    EXPECT_FALSE(window->dataDirty);
}

TEST_F(PageLabelListTest, ReturnAndTabActOnTheRecordedCell) {
    // Key 9 is Tab and 13 is Return. Row 6 lies beyond the three rows, standing for a recorded
    // cell whose row was deleted, and -1 means that no editor opens.
    const std::vector<ListKeyCase> cases = {
        {"Tab in Index skips Number Type", 0, 0, 9, true, 3, 0, 2},
        {"Tab in Prefix opens Start", 1, 2, 9, true, 3, 1, 3},
        {"Tab in Start opens the next Index", 0, 3, 9, true, 3, 1, 0},
        {"Tab in Start of the last row adds a row", 2, 3, 9, true, 4, 3, 0},
        {"Return in the last row adds a row", 2, 2, 13, false, 4, 3, 0},
        {"Return in another row opens the next Index", 0, 2, 13, false, 3, 1, 0},
        {"Tab in Number Type does nothing", 1, 1, 9, false, 3, -1, -1},
        {"another key does nothing", 1, 0, 'x', false, 3, -1, -1},
        {"Return after the recorded row was deleted opens nothing", 6, 0, 13, false, 3, -1, -1},
        {"Tab in a deleted Index opens nothing", 6, 0, 9, true, 3, -1, -1},
        {"Tab in a deleted Start opens nothing", 6, 3, 9, true, 3, -1, -1},
    };
    for (const ListKeyCase& c : cases) {
        SetIndexes({"0", "4", "9"});
        // The recorded cell is written directly rather than reached by clicking, so it can point
        // at rows that do not exist.
        window->lb7editrow = c.row;
        window->lb7editcolumn = c.column;
        ExpectKeyCase(list, c, [&](const fw::String& key) { return window->ListBox7_KeyDown(key); });
    }

    SetIndexes({});
    // With a recorded Start in row 0 and no rows at all, neither Return nor Tab may add a row.
    for (int key : {13, 9}) {
        window->lb7editrow = 0;
        window->lb7editcolumn = 3;
        window->ListBox7_KeyDown(fw::Chr(key));
        EXPECT_EQ(list.ListCount(), 0) << "an empty list with a remembered cell stays empty";
    }
}

TEST_F(PageLabelListTest, APersonFillsRangesWithTab) {
    window->BevelButton9->UserPress();
    // Tab from Index skips Number Type to Prefix, and Tab from Start in the last row appends a row
    // and opens its Index.
    list.UserType("0\tFront-\t1\t");
    // The empty step between the two Tabs leaves Prefix blank, and the final Tab appends a third
    // row.
    list.UserType("4\t\t3\t");
    // Key 27 is Escape, which closes the editor and leaves the third row with its placeholder.
    list.UserKey(fw::Chr(27));
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(RowText(0), (std::vector<std::string>{"0", "Decimal (123)", "Front-", "1"}));
    EXPECT_EQ(RowText(1), (std::vector<std::string>{"4", "Decimal (123)", "", "3"}));
    EXPECT_EQ(RowText(2), (std::vector<std::string>{"???", "Decimal (123)", "", "1"}));
}

TEST_F(PageLabelListTest, OnlyTheIndexHeadingSortsAndAlwaysAscendingAsText) {
    SetIndexes({"2", "10", "9"});
    list.SetCell(0, 2, "two");
    // Clicks on headings 1 to 3 neither reorder the rows nor mark a change.
    for (int column : {1, 2, 3}) list.UserHeaderClick(column);
    EXPECT_EQ(Column(0), "2,10,9");
    EXPECT_FALSE(window->dataDirty);

    list.UserHeaderClick(0);
    // The sort compares text, so "10" comes before "2", which comes before "9".
    EXPECT_EQ(Column(0), "10,2,9");
    EXPECT_EQ(Column(2), ",two,") << "the whole row moves";
    EXPECT_TRUE(window->dataDirty);
    list.UserHeaderClick(0);
    EXPECT_EQ(Column(0), "10,2,9") << "a second press sorts ascending again";
    EXPECT_EQ(list.ColumnSortDirection(0), fw::Listbox::SortAscending);
}

TEST_F(PageLabelListTest, MinusDeletesTheSelectedRowsAfterOK) {
    SetIndexes({"0", "1", "2", "3"});
    // The minus button follows the selection and is disabled while no row is selected.
    EXPECT_FALSE(window->BevelButton10->Enabled());
    list.SetSelected(1, true);
    list.SetSelected(2, true);
    EXPECT_TRUE(window->BevelButton10->Enabled());

    // The first press is answered Cancel and the second is closed without a choice; the list, its
    // selection and the dirty flag must all be unchanged.
    user.AnswerModal("Delete Page Labels?", "Cancel");
    window->BevelButton10->UserPress();
    user.CloseModal("Delete Page Labels?");
    window->BevelButton10->UserPress();
    EXPECT_EQ(Column(0), "0,1,2,3");
    EXPECT_EQ(list.SelCount(), 2);
    EXPECT_TRUE(window->BevelButton10->Enabled());
    EXPECT_FALSE(window->dataDirty);
    // The last transcript entry is the most recent question, and its texts are checked for the
    // warning line.
    const auto& asked = user.Transcript().back();
    EXPECT_EQ(asked.title, "Delete Page Labels?");
    EXPECT_NE(std::find(asked.texts.begin(), asked.texts.end(), "The selected page labels will be removed from the list. "),
              asked.texts.end());

    user.AnswerModal("Delete Page Labels?", "OK");
    window->BevelButton10->UserPress();
    // After OK the selected rows 1 and 2 go, and with them the selection, so the button turns off.
    EXPECT_EQ(Column(0), "0,3");
    EXPECT_FALSE(window->BevelButton10->Enabled());
    EXPECT_TRUE(window->dataDirty);

    list.SetSelected(0, true);
    EXPECT_TRUE(window->BevelButton10->Enabled());
    list.SetSelected(0, false);
    EXPECT_FALSE(window->BevelButton10->Enabled());
}

TEST_F(PageLabelListTest, ADraggedRangeIsAChangeAndTheListStaysOnDuringAJob) {
    SetIndexes({"0", "4", "9"});
    // Even while a job is processing, the list stays enabled for editing.
    window->SetRunMode(WorkflowWindow::RunModeProcessing);
    EXPECT_TRUE(list.Enabled());
    list.SetSelected(2, true);
    ASSERT_TRUE(list.UserDragRows(0));
    // Dragging the selected row 2 to position 0 moves "9" ahead of "0" and "4".
    EXPECT_EQ(Column(0), "9,0,4");
    EXPECT_TRUE(window->dataDirty);
}

}  // namespace
}  // namespace quillark
