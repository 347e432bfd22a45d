// The list control: column widths, the click pipeline and True results that stop the list's own
// handling, the inline editor, check boxes, selection, sorting, drag-reordering and painting.
#include "framework/ui/Listbox.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/SystemColors.h"
#include "framework/ui/UiBackend.h"
#include "framework/ui/Window.h"
#include "framework/headless/HeadlessSession.h"

namespace {

// Each test gets a fresh window with one 481-by-275 list of four columns, with multiple selection
// and drag reordering on. Percent widths apply to the width inside the border. With no scroll bar,
// column 1 gets 45% of 479, kept as 215.
class ListboxTest : public ::testing::Test {
protected:
    ListboxTest() {
        window = fw::Window::Create();
        list = window->AddControl<fw::Listbox>(
            "ListBox7", {{"Left", 8}, {"Top", 99}, {"Width", 481}, {"Height", 275}, {"ColumnCount", 4},
                         {"ColumnWidths", "15%,45%,25%,15%"}, {"HasHeading", false}, {"SelectionType", 1},
                         {"EnableDragReorder", true}, {"DefaultRowHeight", -1}, {"ScrollBarVertical", true}});
    }

    // Fills the list with rows whose first cells are the given texts.
    void Fill(std::vector<std::string> first) {
        for (const auto& text : first) {
            list->AddRow(text);
            // Each further cell gets the row's text, "." and the column number, so row "a" holds
            // "a.1", "a.2" and "a.3". LastIndex is the row AddRow just added. Later checks such as
            // Cell(1, 3) == "2.3" rely on this pattern.
            for (int c = 1; c < list->ColumnCount(); ++c) list->SetCell(list->LastIndex(), c, text + "." + std::to_string(c));
        }
    }

    std::string Column0() const {
        std::string texts;
        // Joins column 0 of every row with commas, the form that the sort and drag tests compare.
        for (int r = 0; r < list->ListCount(); ++r) texts += (r ? "," : "") + list->Cell(r, 0);
        return texts;
    }

    // session is declared first, so it is built before the constructor body creates the window.
    // Members are destroyed in reverse order, so it goes only after list and window are released.
    fw::HeadlessSession session;
    fw::Ref<fw::Window> window;
    fw::Ref<fw::Listbox> list;
};

TEST_F(ListboxTest, ColumnWidthTextsGivePixelWidthsAndZeroHidesAColumn) {
    struct Case {
        int columns;
        const char* widths;
        int listWidth;
        std::vector<int> expected;
    };
    // Inner width: the list's width less its border (2) and the vertical scroll bar (16), which
    // shows because the rows do not fit.
    Fill(std::vector<std::string>(40, "row"));
    // Forty rows keep the scroll bar shown at every width the cases set. The inner width is
    // therefore listWidth less 18: 218 gives 200, and 499 gives 481.
    ASSERT_TRUE(list->VerticalScrollBarShown());
    // A percentage applies to the inner width (30% of 200 is 60), and a plain number is pixels.
    // "*" entries and missing entries share the room the fixed entries leave, by weight: "50,2*,*"
    // leaves 150, split 2:1 into 100 and 50. An unreadable entry is 0, an empty list shares the
    // width equally, and 150% is capped at 200. In the 499 case the five widths add up to exactly
    // 481.
    const std::vector<Case> cases = {
        {4, "30%,65%,0%,5%", 218, {60, 130, 0, 10}},
        {5, "0,231,230,10,10", 499, {0, 231, 230, 10, 10}},
        {2, "", 218, {100, 100}},
        {3, "50,*", 218, {50, 75, 75}},           // missing entries share what is left
        {3, "50,2*,*", 218, {50, 100, 50}},
        {2, "40,60,70,80", 218, {40, 60}},         // extra entries are ignored
        {2, " 40 , 20% ", 218, {40, 40}},
        {2, "0,0", 218, {0, 0}},
        {2, "abc,", 218, {0, 200}},                // an unreadable entry reads as 0
        {1, "150%", 218, {200}},                   // at most the whole width
    };
    for (const Case& c : cases) {
        list->SetWidth(c.listWidth);
        list->SetColumnCount(c.columns);
        list->SetColumnWidths(c.widths);
        // ColumnWidths returns the string as it was set, spaces and unreadable entries included;
        // only ColumnWidth gives the computed pixels.
        EXPECT_EQ(list->ColumnWidths(), c.widths) << "kept as given";
        std::vector<int> got;
        for (int col = 0; col < c.columns; ++col) got.push_back(list->ColumnWidth(col));
        EXPECT_EQ(got, c.expected) << "\"" << c.widths << "\" at width " << c.listWidth;
    }
}

TEST_F(ListboxTest, ColumnsTakeTheScrollBarsRoomWhileEveryRowFits) {
    // 481 wide: 479 inside the border, 463 beside a shown scroll bar.
    auto lastColumnRight = [&] { return list->ColumnLeft(3) + list->ColumnWidth(3); };
    // Two rows fit, so no bar shows and column 1 is 45% of 479 = 215.55, kept as 215. With 22 rows
    // the bar shows, and the same share of 463 gives 208. The last column must end by pixel 464:
    // the left border plus 463.
    Fill({"a", "b"});
    EXPECT_FALSE(list->VerticalScrollBarShown());
    EXPECT_EQ(list->ColumnWidth(1), 215);
    Fill(std::vector<std::string>(20, "more"));
    EXPECT_TRUE(list->VerticalScrollBarShown()) << list->ListCount() << " rows of " << list->RowHeight();
    EXPECT_EQ(list->ColumnWidth(1), 208);
    EXPECT_LE(lastColumnRight(), 1 + 463);
    // Deleting every row hides the bar again and the columns regain its room. With
    // ScrollBarVertical off, overflowing rows never bring the bar back.
    list->DeleteAllRows();
    EXPECT_FALSE(list->VerticalScrollBarShown());
    EXPECT_EQ(list->ColumnWidth(1), 215);
    list->SetScrollBarVertical(false);
    Fill(std::vector<std::string>(40, "many"));
    EXPECT_FALSE(list->VerticalScrollBarShown()) << "a list without a scroll bar never shows one";
}

TEST_F(ListboxTest, BookmarkWidthsHideTheIndentAndDataColumnsButKeepTheirCells) {
    list->SetColumnCount(28);
    // Only column 1 (12) and columns 17 to 20 (40, 250, 100, 50) have room. Column 17 starts at
    // 13, the left border 1 plus column 1's 12, so x 18 is 5 pixels into it. Column 24 has width 0
    // yet keeps its cell text.
    list->SetColumnWidths("0,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0");
    list->AddRow("1");
    list->SetCell(0, 24, "kept");
    EXPECT_EQ(list->ColumnWidth(0), 0);
    EXPECT_EQ(list->ColumnWidth(1), 12);
    EXPECT_EQ(list->ColumnWidth(18), 250);
    EXPECT_EQ(list->ColumnLeft(17), 1 + 12);
    EXPECT_EQ(list->ColumnAt(1 + 12 + 5), 17) << "hidden columns take no room";
    EXPECT_EQ(list->Cell(0, 24), "kept");
}

TEST_F(ListboxTest, TrueFromMouseDownOrCellClickEndsTheClickThere) {
    Fill({"a", "b"});
    std::vector<std::string> events;
    bool swallowMouseDown = true;
    list->MouseDown = [&](int x, int y) {
        events.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y));
        return swallowMouseDown;
    };
    list->CellClick = [&](int row, int column, int, int) {
        events.push_back("CellClick " + std::to_string(row) + "," + std::to_string(column));
        return true;
    };
    int changes = 0;
    list->Change = [&] { ++changes; };
    // The pipeline stops at the first handler that returns True. Here MouseDown returns True, so
    // CellClick never runs and nothing is selected.
    list->UserClickCell(1, 1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(list->SelCount(), 0);
    swallowMouseDown = false;
    // MouseDown now returns False, so CellClick runs. Its True prevents both the selection and
    // Change.
    list->UserClickCell(1, 1);
    EXPECT_EQ(events.back(), "CellClick 1,1");
    EXPECT_EQ(list->SelCount(), 0) << "CellClick answered True: no selection";
    EXPECT_EQ(changes, 0);

    list->CellClick = nullptr;
    // With no CellClick handler the click selects row 1 and raises Change once.
    list->UserClickCell(1, 1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(changes, 1);
    // A point below the last row hits no cell: no CellClick, and the selection goes.
    events.clear();
    // y 250 lies below the two rows of the 275-pixel list. MouseDown still runs, and returns
    // False, but no cell is hit and the selection is cleared.
    list->UserMouseDown(20, 250);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ListboxTest, MouseDownCoordinatesAreFromTheListsCornerAndCellClickFromTheCells) {
    Fill({"a", "b", "c"});
    int downX = -1, downY = -1, cellRow = -1, cellX = -1, cellY = -1;
    list->MouseDown = [&](int x, int y) {
        downX = x;
        downY = y;
        return false;
    };
    list->CellClick = [&](int row, int, int x, int y) {
        cellRow = row;
        cellX = x;
        cellY = y;
        return true;
    };
    const int rowHeight = list->RowHeight();
    // y is the top border 1, plus rows 0 and 1, plus 4 pixels into row 2. MouseDown receives list
    // coordinates as they are. CellClick receives them relative to the cell: x 10 less column 0's
    // left edge 1 gives 9, and y gives 4.
    list->UserMouseDown(10, 1 + 2 * rowHeight + 4);
    EXPECT_EQ(downX, 10);
    EXPECT_EQ(downY, 1 + 2 * rowHeight + 4);
    EXPECT_EQ(cellRow, 2);
    EXPECT_EQ(cellX, 9);
    EXPECT_EQ(cellY, 4);
    // After scrolling by one row, the same 4-pixel offset into the first shown row hits row 1.
    list->SetScrollPosition(1);
    list->UserMouseDown(10, 1 + 4);
    EXPECT_EQ(cellRow, 1) << "rows count from the first one shown";
}

TEST_F(ListboxTest, EditingRaisesFocusTextChangeActionAndLostFocusInOrder) {
    Fill({"1", "2"});
    list->SetColumnType(2, fw::Listbox::TypeEditable);
    std::vector<std::string> events;
    auto log = [&](const char* name) {
        return [&events, name](int row, int column) {
            events.push_back(std::string(name) + " " + std::to_string(row) + "," + std::to_string(column));
        };
    };
    list->CellGotFocus = log("got");
    list->CellTextChange = log("text");
    list->CellAction = log("action");
    list->CellLostFocus = log("lost");
    // Clicking an editable cell opens an editor with the whole text "1.2" selected (3 characters)
    // and raises CellGotFocus.
    list->UserClickCell(0, 2);
    ASSERT_FALSE(list->ActiveCell().IsNil());
    EXPECT_EQ(list->ActiveCell()->SelLength(), 3) << "the whole text is selected";
    // Each typed character raises CellTextChange, twice for "ab", while the cell still holds its
    // old text.
    list->UserType("ab");
    EXPECT_EQ(list->Cell(0, 2), "1.2") << "the cell takes the text only when the edit ends";
    // Escape closes the editor with CellLostFocus but no CellAction, and the cell keeps "1.2".
    list->UserKey("\x1b");  // Escape drops the edit
    EXPECT_EQ(list->Cell(0, 2), "1.2");
    list->UserClickCell(0, 2);
    // "x" replaces the selected text. Moving the focus then raises CellAction and CellLostFocus,
    // and the cell becomes "x".
    list->UserType("x");
    window->ControlNamed<fw::Listbox>("ListBox7")->SetFocus();  // saving first commits an open edit
    EXPECT_EQ(list->Cell(0, 2), "x");
    EXPECT_TRUE(list->ActiveCell().IsNil());
    const std::vector<std::string> expected = {"got 0,2",  "text 0,2", "text 0,2",   "lost 0,2", "got 0,2",
                                               "text 0,2", "action 0,2", "lost 0,2"};
    EXPECT_EQ(events, expected);
}

// The editor takes its cell's alignment, the cell's own before its column's, so that the text
// does not jump when editing starts and ends.
TEST_F(ListboxTest, AnEditorTakesItsCellsAlignment) {
    Fill({"1"});
    const struct {
        const char* name;
        int column;
        int cell;
        int expected;
    } cases[] = {
        {"neither set", fw::Listbox::AlignDefault, fw::Listbox::AlignDefault, fw::Listbox::AlignDefault},
        {"the column's", fw::Listbox::AlignRight, fw::Listbox::AlignDefault, fw::Listbox::AlignRight},
        {"the cell's over the column's", fw::Listbox::AlignRight, fw::Listbox::AlignCenter, fw::Listbox::AlignCenter},
        {"a left cell in a right column", fw::Listbox::AlignRight, fw::Listbox::AlignLeft, fw::Listbox::AlignLeft},
    };
    for (const auto& c : cases) {
        list->SetColumnAlignment(2, c.column);
        list->SetCellAlignment(0, 2, c.cell);
        // Each case sets both alignments before EditCell opens a new editor, and CancelEdit closes
        // it so the next case reads fresh values. A cell's AlignDefault defers to the column,
        // while an explicit AlignLeft beats a right-aligned column.
        list->EditCell(0, 2);
        ASSERT_FALSE(list->ActiveCell().IsNil()) << c.name;
        EXPECT_EQ(list->ActiveCell()->Alignment(), c.expected) << c.name;
        list->CancelEdit();
    }
}

TEST_F(ListboxTest, ReturnCommitsThenReachesKeyDownWhoseNewEditorStaysOpen) {
    Fill({"1", "2"});
    std::vector<std::string> events;
    list->CellAction = [&](int row, int) { events.push_back("action " + std::to_string(row)); };
    list->CellLostFocus = [&](int row, int) { events.push_back("lost " + std::to_string(row)); };
    list->KeyDown = [&](const fw::String& key) {
        events.push_back("key " + std::to_string(fw::Asc(key)));
        list->EditCell(1, 0);  // the next row's cell
        return false;
    };
    list->EditCell(0, 0);
    // "9" replaces the whole text. Return commits row 0 (CellAction, then CellLostFocus) before
    // KeyDown sees code 13. The editor that KeyDown opens on row 1 is not closed by that same key.
    list->UserType("9\r");
    EXPECT_EQ(list->Cell(0, 0), "9");
    ASSERT_FALSE(list->ActiveCell().IsNil());
    EXPECT_EQ(list->EditRow(), 1) << "an editor opened by KeyDown is not closed by the key";
    const std::vector<std::string> expected = {"action 0", "lost 0", "key 13"};
    EXPECT_EQ(events, expected);
    // Every close raises CellLostFocus, so ActiveCell is never nil while the owner thinks an
    // edit is open.
    list->RemoveRow(1);
    EXPECT_EQ(events.back(), "lost 1");
    EXPECT_TRUE(list->ActiveCell().IsNil());
}

TEST_F(ListboxTest, MouseDownSeesTheOpenEditorAndATrueClickLeavesItOpen) {
    Fill({"1", "2"});
    list->EditCell(0, 2);
    bool editorOpenInMouseDown = false;
    list->MouseDown = [&](int, int) {
        editorOpenInMouseDown = !list->ActiveCell().IsNil();
        return true;
    };
    // MouseDown runs while the editor on (0, 2) is still open. Its True stops the click before the
    // edit is committed.
    list->UserClickCell(0, 3);
    EXPECT_TRUE(editorOpenInMouseDown);
    EXPECT_FALSE(list->ActiveCell().IsNil());
    list->MouseDown = nullptr;
    // With no handler, a click on another row commits the edit and closes the editor.
    list->UserClickCell(1, 3);
    EXPECT_TRUE(list->ActiveCell().IsNil()) << "a plain click elsewhere commits the edit";
}

TEST_F(ListboxTest, CheckBoxCellsToggleOnTheirBoxOnlyAndSettingThemRaisesNothing) {
    Fill({"1", "2"});
    list->SetColumnType(1, fw::Listbox::TypeCheckbox);
    int actions = 0;
    list->CellAction = [&](int, int) { ++actions; };
    // SetCellCheck from code raises no CellAction. The user's click on the box toggles the mark
    // (true to false) and raises CellAction once. The mark and the text are stored apart.
    list->SetCellCheck(0, 1, true);
    EXPECT_EQ(actions, 0);
    list->UserClickCheckBox(0, 1);
    EXPECT_FALSE(list->CellCheck(0, 1));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(list->Cell(0, 1), "1.1") << "the text is independent of the mark";
    list->UserClickCell(0, 1);
    EXPECT_FALSE(list->CellCheck(0, 1)) << "a click beside the box only selects";
    // After row 1's cell is made normal, a click where the box would be does nothing, and the
    // check stays false.
    list->SetCellType(1, 1, fw::Listbox::TypeNormal);
    list->UserClickCheckBox(1, 1);
    EXPECT_FALSE(list->CellCheck(1, 1)) << "a cell's own type overrides its column's";
}

TEST_F(ListboxTest, SelectionWithModifiersAndFromCode) {
    Fill({"a", "b", "c", "d"});
    int changes = 0;
    list->Change = [&] { ++changes; };
    // A plain click on row 0 and a shift click on row 2 select rows 0 to 2. A control click then
    // takes row 1 out. Each of the three clicks raises Change.
    list->UserClickCell(0, 0);
    list->UserClickCell(2, 0, {.shift = true});
    EXPECT_EQ(list->SelCount(), 3);
    list->UserClickCell(1, 0, {.control = true});
    EXPECT_FALSE(list->Selected(1));
    EXPECT_EQ(changes, 3);
    // SetSelected raises Change only when the row's state actually changes.
    list->SetSelected(3, true);
    EXPECT_EQ(changes, 4) << "selection set from code raises Change";
    list->SetSelected(3, true);
    EXPECT_EQ(changes, 4) << "but only when it changes";
    EXPECT_EQ(list->ListIndex(), 0);
    list->SetSelectionType(fw::Listbox::SelectionSingle);
    // Under single selection, selecting row 1 leaves it as the only selected row.
    list->SetSelected(1, true);
    EXPECT_EQ(list->SelCount(), 1);
    // Out of range: reads give nothing, writes are ignored.
    EXPECT_FALSE(list->Selected(99));
    // Out-of-range writes are dropped without effect, as the reads that follow show.
    list->SetSelected(-1, true);
    list->SetCell(99, 0, "x");
    list->SetCell(0, 99, "x");
    EXPECT_EQ(list->Cell(99, 0), "");
    EXPECT_FALSE(list->CellCheck(0, 99));
}

TEST_F(ListboxTest, ChangeHandlerMayDeselectWithinItsOwnChange) {
    Fill({"Title", "Author", "added"});
    int calls = 0;
    list->Change = [&] {
        ++calls;
        for (int r = 0; r < 2; ++r) list->SetSelected(r, false);  // standard rows never stay selected
    };
    // The click selects row 0 and raises Change (call 1). The handler deselects row 0, which
    // raises Change again (call 2). Rows 0 and 1 are then already clear, so call 2 changes nothing
    // and no third call follows.
    list->UserClickCell(0, 0);
    EXPECT_EQ(list->SelCount(), 0);
    EXPECT_EQ(calls, 2) << "the handler's own change raises Change once more, and that ends it";
}

TEST_F(ListboxTest, HeaderPressSortsAsTextUnlessAHandlerSaysHandled) {
    Fill({"10", "2", "9", "b", "B", "a"});
    list->SetSelected(1, true);
    bool handled = true;
    // HeaderPressed returning True leaves the order as it is.
    list->HeaderPressed = [&](int) { return handled; };
    list->UserHeaderClick(0);
    EXPECT_EQ(Column0(), "10,2,9,b,B,a");
    handled = false;
    // Ascending text order ignoring case: '1' < '2' < '9' < 'a' < 'b'. "b" and "B" compare equal
    // and keep their order, b then B. Row "2" stays at index 1, still selected and with its own
    // cells.
    list->UserHeaderClick(0);
    EXPECT_EQ(Column0(), "10,2,9,a,b,B") << "text order ignoring case; equal texts keep their order";
    EXPECT_TRUE(list->Selected(1)) << "the selection moves with its row";
    EXPECT_EQ(list->Cell(1, 3), "2.3") << "every cell moves with its row";
    // The second press sorts descending, still with b before B.
    list->UserHeaderClick(0);
    EXPECT_EQ(Column0(), "b,B,a,9,2,10") << "a second press sorts the other way";
    // A SortColumn handler returning True also blocks the sort.
    list->SortColumn = [](int) { return true; };
    list->UserHeaderClick(0);
    EXPECT_EQ(Column0(), "b,B,a,9,2,10");

    list->SetColumnSortDirection(0, fw::Listbox::SortAscending);
    list->SetSortedColumn(0);
    // From code, Sort uses the sorted column and its direction, set ascending here, and reorders
    // the descending rows.
    list->Sort();
    EXPECT_EQ(Column0(), "10,2,9,a,b,B");
}

TEST_F(ListboxTest, DraggingMovesTheSelectedRowsUnlessRefused) {
    Fill({"a", "b", "c", "d", "e"});
    list->SetCell(1, 3, "hidden data");
    list->SetSelected(1, true);
    list->SetSelected(3, true);
    int position = -1;
    bool refuse = true;
    // DragReorderRows receives the drop position and -1 as the parent row. True refuses the drag:
    // the rows stay and UserDragRows returns False.
    list->DragReorderRows = [&](int newPosition, int parentRow) {
        position = newPosition;
        EXPECT_EQ(parentRow, -1);
        return refuse;
    };
    EXPECT_FALSE(list->UserDragRows(5));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(Column0(), "a,b,c,d,e");
    refuse = false;
    // Position 5 counts the rows before the move, so it is the end. b and d leave and are appended
    // in order, giving a,c,e,b,d. They stay selected at rows 3 and 4, cells included.
    EXPECT_TRUE(list->UserDragRows(5));
    EXPECT_EQ(Column0(), "a,c,e,b,d");
    EXPECT_EQ(list->Cell(3, 3), "hidden data");
    EXPECT_TRUE(list->Selected(3) && list->Selected(4));
    // Position 1 falls between a and c of the current order, so b and d land there.
    EXPECT_TRUE(list->UserDragRows(1));
    EXPECT_EQ(Column0(), "a,b,d,c,e") << "the position counts rows before the move";
    EXPECT_TRUE(list->UserDragRows(0));
    EXPECT_EQ(Column0(), "b,d,a,c,e");
    list->SetEnableDragReorder(false);
    EXPECT_FALSE(list->UserDragRows(5));
}

TEST_F(ListboxTest, APressOnASelectedRowKeepsTheSelectionForADrag) {
    Fill({"a", "b", "c"});
    list->SetSelected(0, true);
    list->SetSelected(1, true);
    const auto cell = list->CellBounds(1, 1);
    // Pressing inside an already selected row keeps both selected rows for a drag. Position 3 is
    // the end of the three rows, so a and b follow c.
    list->UserMouseDown(cell.left + 5, cell.top + 5);
    EXPECT_EQ(list->SelCount(), 2);
    list->UserDragRows(3);
    EXPECT_EQ(Column0(), "c,a,b");
    // Row 2 now holds b. A click without a drag selects it alone.
    list->UserClickCell(2, 1);
    EXPECT_EQ(list->SelCount(), 1) << "a plain click without a drag selects the row alone";
}

TEST_F(ListboxTest, DisabledListTakesNoUserInputButCodeMayChangeIt) {
    Fill({"a", "b"});
    list->SetEnabled(false);
    int downs = 0;
    list->MouseDown = [&](int, int) { return ++downs, false; };
    // While disabled, MouseDown never runs, the click selects nothing, the header press does not
    // sort and the drag returns False. SetCell from code still works.
    list->UserClickCell(0, 0);
    list->UserHeaderClick(0);
    EXPECT_FALSE(list->UserDragRows(0));
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(list->SelCount(), 0);
    list->SetCell(0, 0, "set by a job");
    EXPECT_EQ(list->Cell(0, 0), "set by a job");
}

TEST_F(ListboxTest, PaintingRecordsTheOwnersDrawingAndTheDefaults) {
    Fill({"a", "b"});
    list->SetCellBold(0, 1, true);
    list->SetCellBorderTop(0, 1, fw::Listbox::BorderThinSolid);
    list->SetSelected(1, true);

    // Without handlers: the selection highlight and the text.
    auto plain = list->PaintCell(1, 1);
    // Without handlers a selected cell records exactly two calls: the highlight fill, then the
    // text. The graphics object is the size of the cell: column width by row height.
    ASSERT_EQ(plain->Calls().size(), 2u);
    EXPECT_EQ(plain->Calls()[0].op, fw::Graphics::Op::FillRect);
    EXPECT_EQ(plain->Calls()[0].color, fw::HighlightColor());
    EXPECT_EQ(plain->Calls()[1].op, fw::Graphics::Op::DrawString);
    EXPECT_EQ(plain->Calls()[1].text, "b.1");
    EXPECT_EQ(plain->Width(), list->ColumnWidth(1));
    EXPECT_EQ(plain->Height(), list->RowHeight());

    std::vector<int> paintedRows;
    // Returning True claims the background. The handler also logs each row it is asked to paint.
    list->CellBackgroundPaint = [&](const fw::Ref<fw::Graphics>& g, int row, int column) {
        paintedRows.push_back(row);
        g->SetForeColor(fw::RGB(0, 0, 0));
        g->FillPolygon({0, 1, 1, 11, 1, 6, 11});
        return true;
    };
    bool boldSeen = false;
    int textX = -1, textY = -1;
    // The text painter sees the cell's bold setting and the text origin. x 3 is the left margin
    // for left-aligned text.
    list->CellTextPaint = [&](const fw::Ref<fw::Graphics>& g, int, int, int x, int y) {
        boldSeen = g->Bold();
        textX = x;
        textY = y;
        g->DrawString("mine", x, y);
        return true;
    };
    auto owned = list->PaintCell(0, 1);
    EXPECT_TRUE(boldSeen) << "the cell's bold reaches the text painter";
    EXPECT_EQ(textX, 3);
    EXPECT_GT(textY, 0);
    // Three calls: the owner's polygon, "mine", then the top border line, which the list draws
    // after both handlers. The recorded coordinates are the given list without its first entry.
    ASSERT_EQ(owned->Calls().size(), 3u);
    EXPECT_EQ(owned->Calls()[0].coords, (std::vector<int>{1, 1, 11, 1, 6, 11}));
    EXPECT_EQ(owned->Calls()[1].text, "mine");
    EXPECT_EQ(owned->Calls()[2].op, fw::Graphics::Op::DrawLine) << "the top border comes last";

    // On the selected row the owner's True background replaces the highlight fill.
    auto selected = list->PaintCell(1, 1);
    EXPECT_NE(selected->Calls()[0].op, fw::Graphics::Op::FillRect) << "True: no selection highlight";
    // Row 5 lies past the two rows but is still painted. The background handler runs, and there is
    // no text, so only the polygon is recorded.
    auto blank = list->PaintCell(5, 1);
    EXPECT_EQ(paintedRows.back(), 5) << "rows past the last are painted too";
    EXPECT_EQ(blank->Calls().size(), 1u) << "with no text of their own";

    list->SetColumnAlignment(2, fw::Listbox::AlignRight);
    list->CellTextPaint = [&](const fw::Ref<fw::Graphics>&, int, int, int x, int) {
        textX = x;
        return false;
    };
    // The handler records the text origin for right-aligned text and draws nothing.
    list->PaintCell(0, 2);
    EXPECT_GT(textX, list->ColumnWidth(2) / 2) << "right-aligned text starts right of the middle";
}

// Right-aligned and centred texts too wide for their cells start at the left margin (past a
// check box), as left-aligned ones do: their ends, not their first letters, run out of the cell.
TEST_F(ListboxTest, TextTooWideForItsCellStartsAtTheMarginWhateverItsAlignment) {
    Fill({"a"});
    const int width = list->ColumnWidth(1);
    const std::string shortText = "abc";
    // The ASSERT confirms that this string measures wider than the cell; otherwise the long cases
    // would test nothing.
    const std::string longText(static_cast<std::size_t>(width), 'w');
    const fw::FontSpec font{list->TextFont(), list->EffectiveTextSize()};
    const int shortWidth = fw::UiBackend::Current().TextWidth(font, shortText);
    ASSERT_GT(fw::UiBackend::Current().TextWidth(font, longText), width);
    // Left text starts at the 3-pixel margin. Right text starts at width - 3 - text width. Centred
    // text starts at 3 plus half of that free room: in a 215-pixel column, a text measuring 20
    // gives 192 for right and 3 + 96 = 99 for centred. Text wider than the cell starts at 3 in
    // every alignment, and a check box moves that start to 3 + 12 + 4 = 19.
    const struct {
        const char* name;
        int alignment;
        int type;
        const std::string& text;
        int expected;
    } cases[] = {
        {"short, left", fw::Listbox::AlignLeft, fw::Listbox::TypeNormal, shortText, 3},
        {"short, right", fw::Listbox::AlignRight, fw::Listbox::TypeNormal, shortText, width - 3 - shortWidth},
        {"short, centred", fw::Listbox::AlignCenter, fw::Listbox::TypeNormal, shortText, 3 + (width - 3 - shortWidth) / 2},
        {"long, left", fw::Listbox::AlignLeft, fw::Listbox::TypeNormal, longText, 3},
        {"long, right", fw::Listbox::AlignRight, fw::Listbox::TypeNormal, longText, 3},
        {"long, centred", fw::Listbox::AlignCenter, fw::Listbox::TypeNormal, longText, 3},
        {"long, right, beside a check box", fw::Listbox::AlignRight, fw::Listbox::TypeCheckbox, longText, 3 + 12 + 4},
    };
    for (const auto& c : cases) {
        list->SetCell(0, 1, c.text);
        list->SetCellAlignment(0, 1, c.alignment);
        list->SetCellType(0, 1, c.type);
        int x = -1;
        int y = -1;
        // TextPosition writes the origin through its reference parameters. The -1 seeds make a
        // missing write fail.
        list->TextPosition(0, 1, x, y);
        EXPECT_EQ(x, c.expected) << c.name;
    }
}

// A disabled list shows the selection in the disabled highlight, the owner's fill of the system
// highlight included, with the disabled highlighted-text colour on it.
TEST_F(ListboxTest, TextOnTheHighlightTakesTheHighlightedTextColourAndADisabledListsTheDisabledOnes) {
    // The current system colours are kept so the end can restore them; SetSystemColors would
    // otherwise change them for every later test.
    const fw::SystemColorSet saved{fw::TextColor(),      fw::HighlightColor(), fw::HighlightedTextColor(),
                                   fw::DarkTingeColor(), fw::FillColor(),      fw::DisabledHighlightColor(),
                                   fw::DisabledHighlightedTextColor()};
    fw::SystemColorSet colors = saved;
    colors.text = fw::RGB(10, 10, 10);
    colors.highlight = fw::RGB(40, 100, 200);
    colors.highlightedText = fw::RGB(250, 250, 250);
    colors.disabledHighlight = fw::RGB(145, 145, 145);
    colors.disabledHighlightedText = fw::RGB(240, 240, 240);
    fw::SetSystemColors(colors);
    // The text colour's hue and saturation at value 0.5: the colour the disabled list uses for
    // text off the highlight.
    const fw::Color dimmedText = fw::HSV(colors.text.Hue(), colors.text.Saturation(), 0.5);
    // No case draws in this colour, so finding it after the scan means no FillRect or no
    // DrawString was recorded.
    const fw::Color noFill = fw::RGB(1, 2, 3);
    Fill({"a", "b"});
    list->SetSelected(0, true);
    // Fills one pixel past every edge in the system highlight and claims the background.
    auto ownerHighlight = [](const fw::Ref<fw::Graphics>& g) {
        g->SetForeColor(fw::HighlightColor());
        g->FillRect(-1, -1, g->Width() + 2, g->Height() + 2);
        return true;
    };
    auto ownerWhite = [](const fw::Ref<fw::Graphics>& g) {
        g->SetForeColor(fw::RGB(255, 255, 255));
        g->FillRect(0, 0, g->Width(), g->Height());
        return true;
    };
    struct Case {
        const char* name;
        std::function<bool(const fw::Ref<fw::Graphics>&)> background;  // nullptr: no handler
        int row;
        bool enabled;
        fw::Color fill;  // the first filled rectangle's colour
        fw::Color text;
    };
    // An owner fill in the system highlight counts as the highlight. The text takes the
    // highlighted-text colour, and when disabled the recorded fill is disabledHighlight. Any other
    // owner fill leaves the ordinary text colour, dimmed when disabled.
    const std::vector<Case> cases = {
        {"the list's own highlight", nullptr, 0, true, colors.highlight, colors.highlightedText},
        {"an unselected row", nullptr, 1, true, noFill, colors.text},
        {"the owner fills the system highlight", ownerHighlight, 0, true, colors.highlight, colors.highlightedText},
        {"the owner draws a background of its own", ownerWhite, 0, true, fw::RGB(255, 255, 255), colors.text},
        {"disabled: the list's own highlight", nullptr, 0, false, colors.disabledHighlight, colors.disabledHighlightedText},
        {"disabled: an unselected row", nullptr, 1, false, noFill, dimmedText},
        {"disabled: the owner fills the system highlight", ownerHighlight, 0, false, colors.disabledHighlight,
         colors.disabledHighlightedText},
        {"disabled: the owner draws a background of its own", ownerWhite, 0, false, fw::RGB(255, 255, 255), dimmedText},
    };
    for (const Case& c : cases) {
        // The handler forwards to this case's function; nullptr removes the handler, so the list
        // paints its own background.
        if (c.background) list->CellBackgroundPaint = [&](const fw::Ref<fw::Graphics>& g, int, int) { return c.background(g); };
        else list->CellBackgroundPaint = nullptr;
        list->SetEnabled(c.enabled);
        const auto g = list->PaintCell(c.row, 1);
        fw::Color fill = noFill;
        fw::Color text = noFill;
        // Keeps the colour of the first FillRect and of the last DrawString.
        for (const auto& call : g->Calls()) {
            if (call.op == fw::Graphics::Op::FillRect && fill == noFill) fill = call.color;
            if (call.op == fw::Graphics::Op::DrawString) text = call.color;
        }
        EXPECT_EQ(fill, c.fill) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    // Puts back the colours captured at the start.
    fw::SetSystemColors(saved);
}

TEST_F(ListboxTest, TheTextRevisionMovesWithEveryChangeOfRowsOrTextsAndOnlyThen) {
    Fill({"b", "a", "c"});
    const struct {
        const char* name;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"a cell's text", [&] { list->SetCell(0, 1, "new"); }, true},
        {"the same text again", [&] { list->SetCell(0, 1, "new"); }, false},
        {"a check box", [&] { list->SetCellCheck(0, 2, true); }, false},
        {"the selection", [&] { list->SetListIndex(1); }, false},
        {"a row added", [&] { list->AddRow("d"); }, true},
        {"a row inserted", [&] { list->InsertRow(0, "e"); }, true},
        {"a row removed", [&] { list->RemoveRow(0); }, true},
        {"rows moved", [&] { list->MoveRows({2}, 0); }, true},
        {"rows sorted", [&] { list->SetSortedColumn(0); list->Sort(); }, true},
        {"all rows deleted", [&] { list->DeleteAllRows(); }, true},
    };
    // The cases run in order, each on the rows the previous one left. TextRevision must change
    // after any change of rows or text. It must stay put after an identical text, a check mark or
    // a selection change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = list->TextRevision();
        c.change();
        EXPECT_EQ(list->TextRevision() != before, c.moves);
    }
}

TEST_F(ListboxTest, RowsAddedAndRemovedKeepLastIndexAndTheEditorInStep) {
    Fill({"a", "b", "c"});
    EXPECT_EQ(list->LastIndex(), 2);
    // LastIndex follows the row just inserted, 0 here, not the final row.
    list->InsertRow(0, "z");
    EXPECT_EQ(list->LastIndex(), 0);
    list->EditCell(3, 1);
    // The editor sits on "c" at row 3. Removing row 0 moves both the row and its editor to row 2.
    list->RemoveRow(0);
    EXPECT_EQ(list->EditRow(), 2) << "the editor follows its row";
    // DeleteAllRows closes the editor, empties the list and resets LastIndex to -1.
    list->DeleteAllRows();
    EXPECT_TRUE(list->ActiveCell().IsNil());
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
}

TEST_F(ListboxTest, ArrowKeysMoveTheSelectionUnlessKeyDownTakesThem) {
    Fill({"a", "b", "c"});
    list->SetSelectionType(fw::Listbox::SelectionSingle);
    list->SetFocus();
    // Keys sent to the window reach the focused list. With nothing selected, the first key selects
    // row 0 and the second moves to row 1.
    window->UserKey("\x1f");
    EXPECT_EQ(list->ListIndex(), 0);
    window->UserKey("\x1f");
    EXPECT_EQ(list->ListIndex(), 1);
    // A KeyDown handler returning True takes the key, so the selection stays on row 1.
    list->KeyDown = [](const fw::String&) { return true; };
    window->UserKey("\x1e");
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(ListboxTest, AnEditorOpenedOutOfSightScrollsItsRowIntoView) {
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i) rows.push_back("r" + std::to_string(i));
    Fill(rows);
    const int shown = list->VisibleRowCount();
    ASSERT_LT(shown, 40);
    // Opening an editor on the last row scrolls until its whole cell lies between RowsTop and the
    // list's height. The editor's Top is in window coordinates: the list's Top plus the cell's top
    // inside the list.
    list->EditCell(39, 2);
    EXPECT_GT(list->ScrollPosition(), 0);
    const fw::Listbox::Rect cell = list->CellBounds(39, 2);
    EXPECT_GE(cell.top, list->RowsTop());
    EXPECT_LE(cell.top + cell.height, list->Height()) << "the whole row shows";
    EXPECT_EQ(list->ActiveCell()->Top(), list->Top() + cell.top) << "the editor sits on its cell";

    const int position = list->ScrollPosition();
    // Row position + 1 is already in view, so nothing scrolls. Row 2 lies above the first shown
    // row, so the list scrolls to make it the first shown, position 2.
    list->EditCell(position + 1, 0);
    EXPECT_EQ(list->ScrollPosition(), position) << "a row in sight does not scroll";
    list->EditCell(2, 0);
    EXPECT_EQ(list->ScrollPosition(), 2);
}

}  // namespace
