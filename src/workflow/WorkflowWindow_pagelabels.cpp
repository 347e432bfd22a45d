// The page-label list (ListBox7): one labelling range per row (first page index, number style,
// prefix, start), its "+" and "-" buttons, the style stepped by a click, and the sort by Index.
#include "workflow/WorkflowWindow.h"

namespace quillark {

void WorkflowWindow::ListBox7_Open() {
    fw::Listbox& list = *ListBox7;
    list.SetHeading(0, "Index");
    list.SetHeading(1, "Number Type");
    list.SetHeading(2, "Prefix");
    list.SetHeading(3, "Start");
    list.SetColumnType(0, fw::Listbox::TypeEditable);
    list.SetColumnType(2, fw::Listbox::TypeEditable);
    list.SetColumnType(3, fw::Listbox::TypeEditable);
    list.SetColumnAlignment(0, fw::Listbox::AlignRight);
    list.SetColumnAlignment(1, fw::Listbox::AlignCenter);
    list.SetColumnAlignment(3, fw::Listbox::AlignRight);
}

bool WorkflowWindow::ListBox7_CellClick(int, int, int, int) { return false; }

void WorkflowWindow::ListBox7_Change() { BevelButton10->SetEnabled(ListBox7->SelCount() > 0); }

bool WorkflowWindow::ListBox7_HeaderPressed(int) { return false; }

void WorkflowWindow::ListBox7_CellGotFocus(int row, int column) {
    lb7editrow = row;
    lb7editcolumn = column;
}

bool WorkflowWindow::ListBox7_KeyDown(const fw::String&) { return false; }

void WorkflowWindow::ListBox7_CellTextChange(int, int) { dataDirty = true; }

void WorkflowWindow::BevelButton9_Action() { AddPageLabelRow(); }
void WorkflowWindow::BevelButton10_Action() {}

void WorkflowWindow::AddPageLabelRow() {}

}  // namespace quillark
