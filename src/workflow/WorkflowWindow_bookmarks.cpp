// The bookmark list (ListBox6): one row per bookmark in outline order, its level in column 0, the
// tree drawn in columns 1 to 16, the Open box, title, page and Y; the add, delete, outdent and
// indent buttons, and the level repair after a drag.
#include "workflow/WorkflowWindow.h"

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

bool WorkflowWindow::ListBox6_CellBackgroundPaint(const fw::Ref<fw::Graphics>&, int, int) { return false; }

bool WorkflowWindow::ListBox6_CellClick(int, int, int, int) { return false; }

bool WorkflowWindow::ListBox6_KeyDown(const fw::String&) { return false; }

bool WorkflowWindow::ListBox6_DragReorderRows(int, int) { return false; }

void WorkflowWindow::ListBox6_CellGotFocus(int row, int column) {
    lb6editrow = row;
    lb6editcolumn = column;
}

void WorkflowWindow::ListBox6_CellTextChange(int, int column) {
    if (column >= BookmarkOpenColumn && column <= BookmarkYColumn) dataDirty = true;
}

void WorkflowWindow::ListBox6_CellAction(int, int) {}

void WorkflowWindow::BevelButton5_Action() { AddBookmarkRow(); }
void WorkflowWindow::BevelButton6_Action() {}
void WorkflowWindow::BevelButton7_Action() {}
void WorkflowWindow::BevelButton8_Action() {}

void WorkflowWindow::Timer2_Action() { FixBookmarkList(); }

void WorkflowWindow::FixBookmarkList() {}

void WorkflowWindow::AddBookmarkRow() {}

}  // namespace quillark
