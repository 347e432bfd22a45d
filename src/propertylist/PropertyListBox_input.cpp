// PropertyListBox: clicks, pointer movement, inline editing and the long-text editor. The list
// answers the platform list's events itself; the owner hears only PropertyChanged, EditProperty
// and the events the list leaves alone (CellTextChange, KeyDown, ...).
#include "propertylist/PropertyListBox.h"

#include "propertylist/TextEditWindow.h"

namespace quillark {

int PropertyListBox::RowAtPointer(int y) const {
    if (rowHeight <= 0) return -1;
    // y counts from the list's top edge and its one-pixel border; the list has no heading.
    return (y - 1) / rowHeight + ScrollPosition();
}

void PropertyListBox::Event_MouseMove(int x, int y) {
    const int row = RowAtPointer(y);
    if (IsPropertyRow(row) && !helps[static_cast<std::size_t>(row)].empty())
        SetHelpTag(helps[static_cast<std::size_t>(row)]);
    else
        SetHelpTag(defaultHelp);
}

bool PropertyListBox::Event_MouseDown(int x, int y) {
    if (!myCMM || !Enabled()) return false;
    const int row = RowAtPointer(y);
    if (!IsPropertyRow(row)) return false;
    const int arrowLeft = Width() - RightColumnsWidth();
    const int type = TypeOf(row);
    const bool enabled = StateOf(row);
    // Both ends count: the first pixel of the ellipsis column still opens the menu.
    const bool onComboArrow = type == TypeCombo && x >= arrowLeft && x <= arrowLeft + 10;
    const bool onMenu = type == TypeMenu && x >= valColLeft && x <= arrowLeft + 10;
    if (enabled && (onComboArrow || onMenu)) {
        OpenMenu(row);
        return false;
    }
    // A disabled row takes no edits: clicks on its label and value go no further.
    return x < arrowLeft && !enabled;
}

bool PropertyListBox::Event_CellClick(int row, int column, int x, int y) {
    if (row >= static_cast<int>(types.size())) return true;
    if (column <= ValueColumn || !StateOf(row)) return false;
    const int type = TypeOf(row);
    if (column == ArrowColumn) {
        switch (type) {
        case TypeEditableText:
            EditCell(row, ArrowColumn);
            return false;
        case TypeMenu:
        case TypeCombo:
            return true;  // MouseDown opened the menu
        default:
            return false;
        }
    }
    if (column == EllipsisColumn &&
        (type == TypeReadOnlyText || type == TypeEditableText || type == TypeCombo)) {
        EditWithEditor(row);
        return true;
    }
    return false;
}

void PropertyListBox::EditWithEditor(int row) {
    // A value still being typed in place is the value: the owner and the long-text editor start
    // from it, and the in-place editor cannot close later over what the long-text editor gave.
    CommitEdit();
    const fw::String key = Cell(row, KeyColumn);
    if (EditProperty && EditProperty(key)) return;
    auto editor = fw::Window::Create<TextEditWindow>();
    editor->EditField1->SetText(Cell(row, ValueColumn));
    editor->ShowModal();
    const bool accepted = editor->editResult;
    const fw::String text = editor->EditField1->Text();
    // Each edit has a window of its own; this one is done.
    editor->Close();
    if (!accepted) return;
    SetCell(row, ValueColumn, text);
    RaisePropertyChanged(row, text);
}

void PropertyListBox::Event_CellAction(int row, int column) {
    if (row < 0 || row >= ListCount()) return;
    if (TypeOf(row) == TypeCheckBox) SetCell(row, ValueColumn, CellCheck(row, ValueColumn) ? "1" : "0");
    RaisePropertyChanged(row, Cell(row, ValueColumn));
}

void PropertyListBox::Event_CellGotFocus(int row, int column) {
    const int type = TypeOf(row);
    curEditRow = (type == TypeEditableText || type == TypeCombo) ? row : -1;
}

void PropertyListBox::Event_CellLostFocus(int row, int column) { curEditRow = -1; }

}  // namespace quillark
