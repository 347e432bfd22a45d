// The document-information list (ListBox1): the nine standard keys, keys the user adds, their
// values typed in place or in the long-text editor, and its "+" and "-" buttons.
#include "workflow/WorkflowWindow.h"

#include "framework/runtime/Yield.h"
#include "propertylist/TextEditWindow.h"
#include "shared/StandardDialog.h"
#include "workflow/AddInfoDialog.h"

namespace quillark {

namespace {

// Column 0 shows the key's label, column 1 holds its value and is the only column edited in place,
// column 2 keeps the key's one-letter type, and column 3 shows the "..." cell that opens the
// long-text editor.
constexpr int kLabelColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kEditorColumn = 3;
// Rows 0 to 8 are the nine standard keys, one per entry of kStandardKeys. Every row above 8 is a
// key the user added, so this value must stay one less than the table's length.
constexpr int kLastStandardRow = 8;

// One standard key: the label shown in the label column and the one-letter type kept in the type
// column.
struct StandardKey {
    const char* label;
    const char* type;
};
constexpr StandardKey kStandardKeys[] = {
    {"Title:", "s"},   {"Author:", "s"},       {"Subject:", "s"}, {"Keywords:", "s"}, {"Creator:", "s"},
    {"Producer:", "s"}, {"CreationDate:", "d"}, {"ModDate:", "d"}, {"Trapped:", "n"},
};

}  // namespace

void WorkflowWindow::ListBox1_Open() {
    fw::Listbox& list = *ListBox1;
    list.SetColumnAlignment(kLabelColumn, fw::Listbox::AlignRight);
    list.SetColumnType(kValueColumn, fw::Listbox::TypeEditable);
    // Rows are added in table order, so row i is kStandardKeys[i]. The loop below depends on that.
    for (const StandardKey& key : kStandardKeys) list.AddRow(key.label);
    for (int row = 0; row <= kLastStandardRow; ++row) {
        list.SetCell(row, kTypeColumn, kStandardKeys[row].type);
        list.SetCell(row, kEditorColumn, "...");
    }
}

bool WorkflowWindow::ListBox1_CellClick(int row, int column, int, int) {
    if (column == kEditorColumn) {
        // A value still being typed in place is the value the editor starts from; left open, the
        // in-place editor would close later over what the long-text editor gave.
        ListBox1->CommitEdit();
        auto editor = fw::Window::Create<TextEditWindow>();
        editor->EditField1->SetText(ListBox1->Cell(row, kValueColumn));
        editor->ShowModalWithin(fw::Ref<fw::Window>(shared_from_this()));
        // A cancelled editor leaves both the cell and dataDirty as they were.
        if (editor->editResult) {
            ListBox1->SetCell(row, kValueColumn, editor->EditField1->Text());
            dataDirty = true;
        }
        editor->Close();
    }
    return false;
}

void WorkflowWindow::ListBox1_DoubleClick() {
    fw::Listbox& list = *ListBox1;
    if (list.SelCount() == 1) {
        const int row = list.ListIndex();
        if (row <= kLastStandardRow) return;  // the standard keys keep their names and types
        auto dialog = fw::Window::Create<AddInfoDialog>();
        // The dialog gets the type letter followed by the label, so "s" and "Foo:" go in as
        // "sFoo:". The answer is split the same way below: Left gives the one-character type, and
        // Mid from position 2 gives the label.
        const fw::String answer = dialog->DoDialog(list.Cell(row, kTypeColumn) + list.Cell(row, kLabelColumn));
        // An empty answer means the dialog was cancelled, and the row stays unchanged.
        if (answer.empty()) return;
        list.SetCell(row, kLabelColumn, fw::Mid(answer, 2));
        list.SetCell(row, kTypeColumn, fw::Left(answer, 1));
        dataDirty = true;
    } else if (list.SelCount() == 0) {
        BevelButton1_Action();
    }
}

// Any value committed in place counts as an unsaved change.
void WorkflowWindow::ListBox1_CellAction(int, int) { dataDirty = true; }

void WorkflowWindow::ListBox1_Change() {
    fw::Listbox& list = *ListBox1;
    // The standard keys are never selected, so "-" can only reach added keys.
    for (int row = 0; row <= kLastStandardRow && row < list.ListCount(); ++row)
        if (list.Selected(row)) list.SetSelected(row, false);
    if (currunmode < RunModeWatching) {
        BevelButton1->SetEnabled(true);
        // The standard rows were just deselected, so this count covers added keys only.
        BevelButton3->SetEnabled(list.SelCount() > 0);
    }
}

void WorkflowWindow::BevelButton1_Action() {
    auto dialog = fw::Window::Create<AddInfoDialog>();
    const fw::String answer = dialog->DoDialog("");
    if (answer.empty()) return;
    fw::Listbox& list = *ListBox1;
    list.AddRow(fw::Mid(answer, 2));
    // AddRow appended the row, so LastIndex is the row it just made.
    list.SetCell(list.LastIndex(), kTypeColumn, fw::Left(answer, 1));
    list.SetCell(list.LastIndex(), kEditorColumn, "...");
    dataDirty = true;
}

void WorkflowWindow::BevelButton3_Action() {
    fw::Listbox& list = *ListBox1;
    if (list.SelCount() == 0) return;
    auto question = fw::Window::Create<StandardDialog>();
    const int answer = question->DoDialog(
        "Confirm Delete",
        "Delete selected dictionary keys? (This does not delete the keys from processed files; keys not "
        "appearing here are ignored in processed files).",
        "Delete", "Cancel", "", 1);
    // Only the first button, "Delete", goes on; any other answer leaves the list as it is.
    if (answer != 1) return;
    // The index moves on only when nothing was removed, because RemoveRow shifts the next row into
    // the same index. With rows 9 and 10 selected, row 9 goes, the old row 10 becomes row 9, and
    // it is checked again on the next pass. ListCount is read again on each pass.
    for (int row = 0; row < list.ListCount();) {
        if (list.Selected(row)) {
            list.RemoveRow(row);
            dataDirty = true;
        } else {
            ++row;
        }
        // Yields after every row, removed or not, while the loop keeps going.
        fw::Yield();
    }
}

}  // namespace quillark
