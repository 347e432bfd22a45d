// Listbox: clicks, keys, dragging and the inline cell editor.
#include "framework/ui/Listbox.h"

#include <algorithm>

#include "framework/ui/KeyCodes.h"
#include "framework/ui/ListboxView.h"
#include "framework/ui/Window.h"

namespace fw {

using namespace keys;

// ---- Clicks -----------------------------------------------------------------------------------

void Listbox::UserMouseDown(int x, int y, InputModifiers modifiers, int clickCount) {
    if (!AcceptsInput()) return;  // a disabled list takes no clicks
    auto keep = shared_from_this();
    if (auto* window = WindowPointer(); window && !HasFocus()) window->SetFocusControl(this);
    pendingSelectRow_ = -1;
    if (hasHeading_ && y >= (border_ ? 1 : 0) && y < RowsTop()) {
        const int column = ColumnAt(x);
        if (column >= 0) UserHeaderClick(column);
        return;
    }
    if (Event_MouseDown(x, y) || !IsLive()) return;
    const int row = RowAt(y);
    const int column = ColumnAt(x);
    if (row < 0 || row >= ListCount() || column < 0) {
        // The blank area: an open edit ends and the selection goes.
        if (activeCell_) CommitEdit();
        if (!requiresSelection_) SetListIndex(-1);
        return;
    }
    const Rect cell = CellBounds(row, column);
    if (Event_CellClick(row, column, x - cell.left, y - cell.top) || !IsLive()) return;
    if (row >= ListCount()) return;  // the handler removed rows
    if (activeCell_ && (editRow_ != row || editColumn_ != column)) CommitEdit();
    if (row >= ListCount()) return;
    SelectForClick(row, modifiers);
    const int type = EffectiveCellType(row, column);
    if (type == TypeCheckbox) {
        const Rect box = CheckBoxBounds(row, column);
        const int cx = x - cell.left;
        const int cy = y - cell.top;
        if (cx >= box.left - 2 && cx < box.left + box.width + 2 && cy >= box.top - 2 && cy < box.top + box.height + 2) {
            SetCellCheck(row, column, !CellCheck(row, column));
            if (IsLive()) Event_CellAction(row, column);
        }
    } else if (type == TypeEditable && clickCount == 1) {
        if (!(activeCell_ && editRow_ == row && editColumn_ == column)) EditCell(row, column);
    }
    if (clickCount >= 2 && IsLive()) Event_DoubleClick();
}

void Listbox::SelectForClick(int row, InputModifiers modifiers) {
    if (selectionType_ == SelectionMultiple && (modifiers.control || modifiers.shift)) {
        bool changed = false;
        if (modifiers.shift && anchorRow_ >= 0 && anchorRow_ < ListCount()) {
            const int from = std::min(anchorRow_, row);
            const int to = std::max(anchorRow_, row);
            for (int i = 0; i < ListCount(); ++i) changed |= SetSelectedQuietly(i, i >= from && i <= to);
        } else {
            changed = SetSelectedQuietly(row, !Selected(row));
            anchorRow_ = row;
        }
        SelectionChangedBy(changed);
        return;
    }
    if (selectionType_ == SelectionMultiple && Selected(row) && SelCount() > 1) {
        // The press may start a drag of the whole selection; a plain release selects the row alone.
        pendingSelectRow_ = row;
        anchorRow_ = row;
        return;
    }
    SetListIndex(row);
}

void Listbox::UserMouseUp(int x, int y) {
    if (!IsLive()) return;
    if (pendingSelectRow_ >= 0) {
        const int row = pendingSelectRow_;
        pendingSelectRow_ = -1;
        if (row < ListCount()) SetListIndex(row);
    }
    Event_MouseUp(x, y);
}

void Listbox::UserMouseMove(int x, int y) {
    if (!IsLive()) return;
    Event_MouseMove(x, y);
}

void Listbox::UserHeaderClick(int column) {
    if (!AcceptsInput() || column < 0 || column >= columnCount_) return;
    auto keep = shared_from_this();
    if (Event_HeaderPressed(column) || !IsLive()) return;
    // The list's own handling: sort by the column, the other way round on a second press.
    if (sortedColumn_ == column) SetColumnSortDirection(column, -ColumnSortDirection(column));
    else SetSortedColumn(column);
    if (Event_SortColumn(column) || !IsLive()) return;
    Sort();
}

void Listbox::UserClickCell(int row, int column, InputModifiers modifiers) {
    const Rect cell = CellBounds(row, column);
    // Right of a check box, so that a plain click does not toggle it.
    const int x = cell.left + std::max(cell.width / 2, std::min(cell.width - 1, 24));
    const int y = cell.top + cell.height / 2;
    UserMouseDown(x, y, modifiers, 1);
    UserMouseUp(x, y);
}

void Listbox::UserDoubleClickCell(int row, int column) {
    const Rect cell = CellBounds(row, column);
    const int x = cell.left + std::max(cell.width / 2, std::min(cell.width - 1, 24));
    const int y = cell.top + cell.height / 2;
    UserMouseDown(x, y, {}, 1);
    UserMouseUp(x, y);
    UserMouseDown(x, y, {}, 2);
    UserMouseUp(x, y);
}

void Listbox::UserClickCheckBox(int row, int column) {
    const Rect cell = CellBounds(row, column);
    const Rect box = CheckBoxBounds(row, column);
    const int x = cell.left + box.left + box.width / 2;
    const int y = cell.top + box.top + box.height / 2;
    UserMouseDown(x, y, {}, 1);
    UserMouseUp(x, y);
}

// ---- Dragging ---------------------------------------------------------------------------------

bool Listbox::UserDragRows(int newPosition) {
    pendingSelectRow_ = -1;
    if (!AcceptsInput() || !enableDragReorder_) return false;
    std::vector<int> selected;
    for (int i = 0; i < ListCount(); ++i)
        if (Selected(i)) selected.push_back(i);
    if (selected.empty()) return false;
    newPosition = std::clamp(newPosition, 0, ListCount());
    auto keep = shared_from_this();
    // This list is flat: no row is a parent.
    if (Event_DragReorderRows(newPosition, -1) || !IsLive()) return false;
    MoveRows(selected, newPosition);
    return true;
}

// ---- Keys -------------------------------------------------------------------------------------

bool Listbox::UserKey(std::string_view key) {
    if (!AcceptsInput() || key.empty()) return false;
    auto keep = shared_from_this();
    if (activeCell_) return EditorKey(key);
    const int code = Asc(key);
    // Outside an edit Tab and Shift+Tab move the focus on, as from any control: a KeyDown handler
    // that opens the next cell after an edit must not keep the keyboard in the list.
    if (key.size() == 1 && (code == kTab || code == kBackTab)) return false;
    if (Event_KeyDown(String(key)) || !IsLive()) return true;
    if (code == kUp || code == kDown) {
        // The list's own handling: the next or previous row becomes the selection.
        int row = ListIndex();
        row = row < 0 ? (code == kDown ? 0 : ListCount() - 1) : row + (code == kDown ? 1 : -1);
        if (row >= 0 && row < ListCount()) {
            SetListIndex(row);
            ScrollToShow(row);
        }
        return true;
    }
    return false;
}

bool Listbox::EditorKey(std::string_view key) {
    const int code = Asc(key);
    if (code == kReturn || code == kEnter || code == kTab) {
        // The edit ends first; then the list's KeyDown may open the next cell, which stays open.
        CommitEdit();
        if (IsLive()) Event_KeyDown(String(key));
        return true;
    }
    if (code == kEscape) {
        CancelEdit();
        return true;
    }
    if (code == kBackTab) {
        CommitEdit();
        return true;
    }
    Ref<EditField> editor = activeCell_;
    editor->UserKey(key);
    return true;
}

void Listbox::UserType(std::string_view keys) {
    for (std::size_t i = 0; i < keys.size();) {
        const std::size_t n = static_cast<std::size_t>(std::max(1, LenB(fw::Left(keys.substr(i), 1))));
        UserKey(keys.substr(i, n));
        i += n;
    }
}

void Listbox::ScrollToShow(int row) {
    // The last row that fits may show only in part: it does not count as shown.
    const int fullyShown = std::max(1, VisibleRowCount() - 1);
    if (row < scrollPosition_) SetScrollPosition(row);
    else if (row >= scrollPosition_ + fullyShown) SetScrollPosition(row - fullyShown + 1);
}

// ---- The cell editor --------------------------------------------------------------------------

void Listbox::EditCell(int row, int column) {
    if (!ValidCell(row, column)) return;
    auto keep = shared_from_this();
    if (activeCell_) {
        if (editRow_ == row && editColumn_ == column) {
            activeCell_->SelectAll();
            return;
        }
        CommitEdit();
        if (!ValidCell(row, column)) return;
    }
    // A row appended below the shown ones (a list's "+") must not be edited out of sight.
    ScrollToShow(row);
    auto editor = MakeRef<EditField>();
    editor->AttachToWindow(WindowHandle());
    editor->SetTextFont(TextFont());
    editor->SetTextSize(TextSize());
    editor->SetBold(CellBold(row, column));
    // The text stays where the cell showed it.
    const int alignment = CellAlignment(row, column);
    editor->SetAlignment(alignment == AlignDefault ? ColumnAlignment(column) : alignment);
    editor->SetText(Cell(row, column));
    editor->SelectAll();
    editor->SetLeft(Left() + ColumnLeft(column));
    editor->SetTop(Top() + RowTop(row));
    editor->SetWidth(ColumnWidth(column));
    editor->SetHeight(RowHeight());
    // Every change of the editor's text is a change of the cell's text for the owner.
    std::weak_ptr<Listbox> self = std::static_pointer_cast<Listbox>(shared_from_this());
    editor->TextChange = [self, editorHandle = std::weak_ptr<EditField>(editor.Shared())] {
        auto list = self.lock();
        auto edited = editorHandle.lock();
        if (!list || !edited || list->activeCell_.Get() != edited.get()) return;
        list->Event_CellTextChange(list->editRow_, list->editColumn_);
    };
    activeCell_ = editor;
    editRow_ = row;
    editColumn_ = column;
    if (auto* window = WindowPointer(); window && !HasFocus()) window->SetFocusControl(this);
    if (auto* view = ListView()) view->EditorOpened();
    if (IsLive()) Event_CellGotFocus(row, column);
}

void Listbox::CommitEdit() { CloseEditor(EditEnd::Commit); }

void Listbox::CancelEdit() { CloseEditor(EditEnd::Cancel); }

void Listbox::CloseEditor(EditEnd end) {
    if (!activeCell_) return;
    auto keep = shared_from_this();
    Ref<EditField> editor = activeCell_;
    const int row = editRow_;
    const int column = editColumn_;
    activeCell_ = nullptr;
    editRow_ = editColumn_ = -1;
    if (auto* view = ListView()) view->EditorClosed();
    if (end == EditEnd::Commit && ValidCell(row, column)) {
        SetCell(row, column, editor->Text());
        if (IsLive()) Event_CellAction(row, column);
    }
    if (IsLive()) Event_CellLostFocus(row, column);
}

void Listbox::FocusChanged(bool hasFocus) {
    // Moving the focus elsewhere ends an edit, keeping its text.
    if (!hasFocus && activeCell_) CommitEdit();
}

}  // namespace fw
