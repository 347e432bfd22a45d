// The page-label list (ListBox7): one labelling range per row (first page index, number style,
// prefix, start), its "+" and "-" buttons, the style stepped by a click, Return and Tab moving the
// cell editor, and the sort by Index.
#include "workflow/WorkflowWindow.h"

#include <array>

#include "framework/runtime/Yield.h"
#include "framework/ui/KeyCodes.h"
#include "shared/StandardDialog.h"

namespace quillark {

namespace {

constexpr int kIndexColumn = 0;
constexpr int kStyleColumn = 1;
constexpr int kPrefixColumn = 2;
constexpr int kStartColumn = 3;

// In the order a click steps through them; they differ in more than case, since texts compare
// without it.
constexpr std::array<const char*, 6> kStyles = {"Decimal (123)", "ROMAN (III)",  "roman (iv)",
                                                "LETTERS (AA)",  "letters (ab)", "None"};

}  // namespace

void WorkflowWindow::ListBox7_Open() {
    fw::Listbox& list = *ListBox7;
    list.SetHeading(kIndexColumn, "Index");
    list.SetHeading(kStyleColumn, "Number Type");
    list.SetHeading(kPrefixColumn, "Prefix");
    list.SetHeading(kStartColumn, "Start");
    list.SetColumnType(kIndexColumn, fw::Listbox::TypeEditable);
    list.SetColumnType(kPrefixColumn, fw::Listbox::TypeEditable);
    list.SetColumnType(kStartColumn, fw::Listbox::TypeEditable);
    list.SetColumnAlignment(kIndexColumn, fw::Listbox::AlignRight);
    list.SetColumnAlignment(kStyleColumn, fw::Listbox::AlignCenter);
    list.SetColumnAlignment(kStartColumn, fw::Listbox::AlignRight);
}

bool WorkflowWindow::ListBox7_CellClick(int row, int column, int, int) {
    if (column != kStyleColumn) return false;
    fw::Listbox& list = *ListBox7;
    const fw::String style = list.Cell(row, column);
    for (std::size_t i = 0; i < kStyles.size(); ++i) {
        if (fw::Equals(style, kStyles[i])) {
            list.SetCell(row, column, kStyles[(i + 1) % kStyles.size()]);
            break;
        }
    }
    dataDirty = true;
    return true;
}

void WorkflowWindow::ListBox7_Change() { BevelButton10->SetEnabled(ListBox7->SelCount() > 0); }

bool WorkflowWindow::ListBox7_HeaderPressed(int column) {
    // Only Index sorts, always ascending and as text.
    if (column == kIndexColumn) {
        fw::Listbox& list = *ListBox7;
        list.SetColumnSortDirection(kIndexColumn, fw::Listbox::SortAscending);
        list.SetSortedColumn(kIndexColumn);
        list.Sort();
        dataDirty = true;
    }
    return true;
}

void WorkflowWindow::ListBox7_CellGotFocus(int row, int column) {
    lb7editrow = row;
    lb7editcolumn = column;
}

bool WorkflowWindow::ListBox7_KeyDown(const fw::String& key) {
    const int code = fw::Asc(key);
    // The recorded cell may be gone (rows deleted since); then the next row does not exist either
    // and nothing opens.
    auto nextRowOrNewRow = [&] {
        if (lb7editrow == ListBox7->ListCount() - 1) AddPageLabelRow();
        else ListBox7->EditCell(lb7editrow + 1, kIndexColumn);
    };
    if (code == fw::keys::kReturn) {
        nextRowOrNewRow();
        return false;
    }
    if (code != fw::keys::kTab) return false;
    switch (lb7editcolumn) {
    case kIndexColumn: ListBox7->EditCell(lb7editrow, kPrefixColumn); return true;
    case kPrefixColumn: ListBox7->EditCell(lb7editrow, kStartColumn); return true;
    case kStartColumn: nextRowOrNewRow(); return true;
    default: return false;
    }
}

void WorkflowWindow::ListBox7_CellTextChange(int, int) { dataDirty = true; }

// The list moves the rows itself; the new order is a change of the workflow.
bool WorkflowWindow::ListBox7_DragReorderRows(int, int) {
    dataDirty = true;
    return false;
}

void WorkflowWindow::BevelButton9_Action() { AddPageLabelRow(); }

void WorkflowWindow::BevelButton10_Action() {
    if (!RemoveSelectedRows(*ListBox7, "Delete Page Labels?",
                            "The selected page labels will be removed from the list. "))
        return;
    BevelButton10->SetEnabled(false);
}

void WorkflowWindow::AddPageLabelRow() {
    fw::Listbox& list = *ListBox7;
    list.AddRow("???");
    const int row = list.LastIndex();
    list.SetCell(row, kStyleColumn, kStyles[0]);
    list.SetCell(row, kPrefixColumn, "");
    list.SetCell(row, kStartColumn, "1");
    // The editor opens with its whole text selected, so typing replaces "???".
    list.EditCell(row, kIndexColumn);
    dataDirty = true;
}

}  // namespace quillark
