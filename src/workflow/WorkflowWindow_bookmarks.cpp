// The bookmark list (ListBox6): one row per bookmark in outline order, its level in column 0, the
// tree drawn in columns 1 to 16, the Open box, title, page and Y; Return and Tab moving the cell
// editor, and the add and delete buttons. Level changes are in _bookmarklevels.cpp.
#include "workflow/WorkflowWindow.h"

#include <algorithm>

#include "framework/graphics/SystemColors.h"
#include "framework/runtime/Yield.h"
#include "framework/ui/KeyCodes.h"
#include "shared/StandardDialog.h"

namespace quillark {

void WorkflowWindow::ListBox6_Open() {
    fw::Listbox& list = *ListBox6;
    for (int column = 1; column <= MaxBookmarkLevel; ++column) list.SetHeading(column, fw::Str(column));
    list.SetHeading(BookmarkOpenColumn, "Open");
    list.SetHeading(BookmarkTitleColumn, "Title");
    list.SetHeading(BookmarkPageColumn, "Page");
    list.SetHeading(BookmarkYColumn, "Y");
    list.SetColumnType(BookmarkOpenColumn, fw::Listbox::TypeCheckbox);
    list.SetColumnType(BookmarkTitleColumn, fw::Listbox::TypeEditable);
    list.SetColumnType(BookmarkPageColumn, fw::Listbox::TypeEditable);
    list.SetColumnType(BookmarkYColumn, fw::Listbox::TypeEditable);
    list.SetColumnAlignment(BookmarkPageColumn, fw::Listbox::AlignRight);
    list.SetColumnAlignment(BookmarkYColumn, fw::Listbox::AlignRight);
}

void WorkflowWindow::ListBox6_Change() {
    // While a job may write the outline (run modes 2 and 3) the buttons stay off.
    if (currunmode >= RunModeWatching) return;
    const bool selected = ListBox6->SelCount() > 0;
    BevelButton6->SetEnabled(selected);
    BevelButton7->SetEnabled(selected);
    BevelButton8->SetEnabled(selected);
}

// Row order is outline order: a heading never sorts the list.
bool WorkflowWindow::ListBox6_HeaderPressed(int) { return true; }

bool WorkflowWindow::ListBox6_CellBackgroundPaint(const fw::Ref<fw::Graphics>& g, int row, int column) {
    const fw::Listbox& list = *ListBox6;
    if (row < 0 || row >= list.ListCount()) return true;
    if (list.Selected(row)) {
        g->SetForeColor(fw::HighlightColor());
        g->FillRect(-1, -1, g->Width() + 2, g->Height() + 2);
    }
    // A level past the last indentation column (only a workflow file can give one) is shown in
    // the last column rather than not at all.
    const int level = std::min(BookmarkLevel(row), MaxBookmarkLevel);
    g->SetForeColor(fw::RGB(0, 0, 0));
    if (column == level) {
        if (list.CellCheck(row, BookmarkOpenColumn)) g->FillPolygon({0, 1, 1, 11, 1, 6, 11});
        else g->FillPolygon({0, 1, 1, 1, 11, 11, 6});
    } else if (column > level && column < BookmarkOpenColumn) {
        g->DrawLine(-1, 6, 12, 6);
    }
    return true;
}

bool WorkflowWindow::ListBox6_CellClick(int, int, int, int) { return false; }

bool WorkflowWindow::ListBox6_KeyDown(const fw::String& key) {
    const int code = fw::Asc(key);
    const fw::Listbox& list = *ListBox6;
    // The recorded cell may be gone (rows deleted since); then the next row does not exist either
    // and nothing opens.
    const bool lastRow = lb6editrow == list.ListCount() - 1;
    auto nextRowOrNewRow = [&] {
        if (lastRow) AddBookmarkRow();
        else ListBox6->EditCell(lb6editrow + 1, BookmarkTitleColumn);
    };
    if (code == fw::keys::kReturn) {
        nextRowOrNewRow();
        return false;
    }
    if (code == fw::keys::kTab) {
        if (lb6editcolumn == BookmarkTitleColumn || lb6editcolumn == BookmarkPageColumn) {
            ListBox6->EditCell(lb6editrow, lb6editcolumn + 1);
            return true;
        }
        if (lb6editcolumn == BookmarkYColumn) {
            nextRowOrNewRow();
            return true;
        }
    }
    return false;
}

void WorkflowWindow::ListBox6_CellGotFocus(int row, int column) {
    lb6editrow = row;
    lb6editcolumn = column;
}

void WorkflowWindow::ListBox6_CellTextChange(int, int column) {
    if (column >= BookmarkOpenColumn && column <= BookmarkYColumn) dataDirty = true;
}

// Ticking or clearing an Open box changes what the outline shows: it is an edit of the workflow.
void WorkflowWindow::ListBox6_CellAction(int, int column) {
    if (column == BookmarkOpenColumn) dataDirty = true;
}

void WorkflowWindow::BevelButton5_Action() { AddBookmarkRow(); }

bool WorkflowWindow::RemoveSelectedRows(fw::Listbox& list, const char* title, const char* message) {
    if (StandardDialog::Instance()->DoDialog(title, message, "OK", "Cancel", "", 1) != 1) return false;
    for (int row = 0; row < list.ListCount();) {
        if (list.Selected(row)) list.RemoveRow(row);
        else ++row;
        fw::Yield();
    }
    dataDirty = true;
    return true;
}

void WorkflowWindow::BevelButton6_Action() {
    if (!RemoveSelectedRows(*ListBox6, "Delete Bookmarks?", "The selected bookmarks will be removed from the list. "))
        return;
    FixBookmarkList();
    BevelButton6->SetEnabled(false);
}

void WorkflowWindow::AddBookmarkRow() {
    fw::Listbox& list = *ListBox6;
    list.AddRow("");
    const int row = list.LastIndex();
    if (row == 0) {
        list.SetCell(row, BookmarkLevelColumn, "1");
        list.SetCellCheck(row, BookmarkOpenColumn, true);
    } else {
        // The level of the row above keeps the list valid, so no repair is needed.
        list.SetCell(row, BookmarkLevelColumn, list.Cell(row - 1, BookmarkLevelColumn));
        list.SetCellCheck(row, BookmarkOpenColumn, list.CellCheck(row - 1, BookmarkOpenColumn));
    }
    list.SetCell(row, BookmarkTitleColumn, "Untitled");
    list.SetCell(row, BookmarkPageColumn, "1");
    list.SetCell(row, BookmarkYColumn, "null");
    list.EditCell(row, BookmarkTitleColumn);
    dataDirty = true;
}

}  // namespace quillark
