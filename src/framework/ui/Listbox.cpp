/*
 * Implements the list's data: columns, rows and cells, selection, sorting, moving and form
 * attributes. Each change updates rows_ or columns_ and tells the ListboxView, when there is one,
 * through paired calls (AboutToReset/ResetDone, RowsAboutToBeInserted/RowsInserted,
 * RowsAboutToBeRemoved/RowsRemoved) or single ones (CellsChanged, ColumnsChanged). A row holds
 * only as many cells as have been written, and readers give defaults past them. Changes to rows
 * bump textRevision_ and keep editRow_, anchorRow_, lastIndex_ and scrollPosition_ in step.
 * Selection changes go through SelectionChangedBy, which raises Change.
 */
#include "framework/ui/Listbox.h"

#include <algorithm>

#include "framework/ui/ListboxView.h"
#include "framework/ui/Window.h"

namespace fw {

// One column entry to match columnCount_ starting at 1.
Listbox::Listbox() { columns_.resize(1); }

Listbox::~Listbox() = default;

// Null when no view is attached or it is another kind, so every notification below checks it
// first.
ListboxView* Listbox::ListView() const { return dynamic_cast<ListboxView*>(View()); }

// ---- Columns ----------------------------------------------------------------------------------

void Listbox::SetColumnCount(int count) {
    // For example, 0 becomes 1 and 300 becomes 256. An editor in a column that is going away is
    // committed before the view resets.
    count = std::clamp(count, 1, 256);
    if (count == columnCount_) return;
    if (activeCell_ && editColumn_ >= count) CommitEdit();
    ListboxView* view = ListView();
    if (view) view->AboutToReset();
    columnCount_ = count;
    // columns_ only grows, so lowering the count keeps the headings and types of the higher
    // columns for when the count rises again.
    if (static_cast<int>(columns_.size()) < count) columns_.resize(static_cast<std::size_t>(count));
    widthsValid_ = false;
    if (view) view->ResetDone();
}

void Listbox::SetColumnWidths(std::string_view widths) {
    columnWidths_ = String(widths);
    widthsValid_ = false;
    if (auto* view = ListView()) view->ColumnsChanged();
}

// Grows columns_ on demand; the setters check against columnCount_ before calling it.
Listbox::Column& Listbox::ColumnAtIndex(int column) {
    if (static_cast<int>(columns_.size()) <= column) columns_.resize(static_cast<std::size_t>(column) + 1);
    return columns_[static_cast<std::size_t>(column)];
}

// Readers check against columns_.size(), not columnCount_, so a column above the current count
// still reports what was stored for it.
int Listbox::ColumnType(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return TypeNormal;
    return columns_[static_cast<std::size_t>(column)].type;
}

void Listbox::SetColumnType(int column, int type) {
    if (column < 0 || column >= columnCount_) return;
    // A column cannot be TypeDefault: 0 is clamped to TypeNormal, because a cell's TypeDefault
    // falls back to its column's type.
    ColumnAtIndex(column).type = std::clamp(type, TypeNormal, TypeEditable);
    if (auto* view = ListView()) view->CellsChanged(-1, -1);
}

int Listbox::ColumnAlignment(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return AlignDefault;
    return columns_[static_cast<std::size_t>(column)].alignment;
}

void Listbox::SetColumnAlignment(int column, int alignment) {
    if (column < 0 || column >= columnCount_) return;
    ColumnAtIndex(column).alignment = alignment;
    if (auto* view = ListView()) view->CellsChanged(-1, -1);
}

void Listbox::SetHasHeading(bool on) {
    hasHeading_ = on;
    if (auto* view = ListView()) view->ColumnsChanged();
}

String Listbox::Heading(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    return columns_[static_cast<std::size_t>(column)].heading;
}

void Listbox::SetHeading(int column, std::string_view text) {
    if (column == -1) {
        // -1 sets every heading from one tab-separated text.
        const String all(text);
        // Fields count from 1, so column c takes field c + 1.
        for (int c = 0; c < columnCount_; ++c) ColumnAtIndex(c).heading = NthField(all, "\t", c + 1);
    } else {
        if (column < 0 || column >= columnCount_) return;
        ColumnAtIndex(column).heading = String(text);
    }
    if (auto* view = ListView()) view->ColumnsChanged();
}

int Listbox::ColumnSortDirection(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return SortAscending;
    return columns_[static_cast<std::size_t>(column)].sortDirection;
}

void Listbox::SetColumnSortDirection(int column, int direction) {
    if (column < 0 || column >= columnCount_) return;
    // Any negative direction means descending; 0 or positive means ascending.
    ColumnAtIndex(column).sortDirection = direction < 0 ? SortDescending : SortAscending;
    if (auto* view = ListView()) view->ColumnsChanged();
}

void Listbox::SetSortedColumn(int column) {
    // An out-of-range column becomes -1, which makes Sort do nothing.
    sortedColumn_ = (column >= 0 && column < columnCount_) ? column : -1;
    if (auto* view = ListView()) view->ColumnsChanged();
}

void Listbox::Sort() {
    if (sortedColumn_ < 0 || rows_.size() < 2) return;
    // The editor is committed first because editRow_ would name a different row after the reorder.
    if (activeCell_) CommitEdit();
    const int column = sortedColumn_;
    const bool descending = ColumnSortDirection(column) == SortDescending;
    ListboxView* view = ListView();
    if (view) view->AboutToReset();
    // A row with fewer stored cells than the column sorts as empty text; the static empty string
    // keeps the returned reference valid.
    auto textOf = [column](const Row& row) -> const String& {
        static const String empty;
        return column < static_cast<int>(row.cells.size()) ? row.cells[static_cast<std::size_t>(column)].text : empty;
    };
    ++textRevision_;
    // stable_sort keeps rows with equal texts in their order. Descending flips the test, so "b"
    // comes before "a".
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const int order = Compare(textOf(a), textOf(b));
        return descending ? order > 0 : order < 0;
    });
    lastIndex_ = std::min(lastIndex_, ListCount() - 1);
    if (view) view->ResetDone();
}

// ---- Rows and cells ---------------------------------------------------------------------------

const String Listbox::kNoText;

// Writing column 3 of a row that stores one cell adds cells 1 to 3 with their defaults; an invalid
// row or column gives null.
Listbox::CellData* Listbox::EditableCell(int row, int column) {
    if (!ValidCell(row, column)) return nullptr;
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(r.cells.size())) r.cells.resize(static_cast<std::size_t>(column) + 1);
    return &r.cells[static_cast<std::size_t>(column)];
}

void Listbox::CellChanged(int row) {
    if (auto* view = ListView()) view->CellsChanged(row, row);
}

void Listbox::AddRow(std::string_view firstCell) { InsertRow(ListCount(), firstCell); }

void Listbox::AddRow(const std::vector<String>& cells) {
    // An empty vector adds a row with an empty first cell. The other cells go through SetCell on
    // lastIndex_, which InsertRow has just set to the new row.
    InsertRow(ListCount(), cells.empty() ? std::string_view() : std::string_view(cells[0]));
    for (std::size_t c = 1; c < cells.size(); ++c) SetCell(lastIndex_, static_cast<int>(c), cells[c]);
}

void Listbox::InsertRow(int row, std::string_view firstCell) {
    // A position past the end appends, which is how AddRow uses ListCount().
    row = std::clamp(row, 0, ListCount());
    ListboxView* view = ListView();
    if (view) view->RowsAboutToBeInserted(row, 1);
    Row newRow;
    newRow.cells.resize(1);
    newRow.cells[0].text = String(firstCell);
    rows_.insert(rows_.begin() + row, std::move(newRow));
    ++textRevision_;
    lastIndex_ = row;
    // The edited row and the anchor at or below the insert point move down one, so they keep
    // naming the same rows.
    if (activeCell_ && editRow_ >= row) ++editRow_;
    if (anchorRow_ >= row) ++anchorRow_;
    if (view) view->RowsInserted();
}

void Listbox::RemoveRow(int row) {
    if (row < 0 || row >= ListCount()) return;
    // CancelEdit raises CellLostFocus, whose handler may change the rows, so the index is checked
    // again afterwards.
    if (activeCell_ && editRow_ == row) CancelEdit();
    if (row >= ListCount()) return;  // the editor's handlers may have removed it already
    ListboxView* view = ListView();
    if (view) view->RowsAboutToBeRemoved(row, 1);
    // Remembered so that Change is raised only when a selected row goes.
    const bool wasSelected = rows_[static_cast<std::size_t>(row)].selected;
    rows_.erase(rows_.begin() + row);
    ++textRevision_;
    if (activeCell_ && editRow_ > row) --editRow_;
    // An anchor on the removed row is forgotten; an anchor below it moves up one.
    if (anchorRow_ == row) anchorRow_ = -1;
    else if (anchorRow_ > row) --anchorRow_;
    // On an empty list lastIndex_ becomes -1 and the scroll position becomes 0.
    lastIndex_ = std::min(lastIndex_, ListCount() - 1);
    scrollPosition_ = std::clamp(scrollPosition_, 0, std::max(0, ListCount() - 1));
    if (view) view->RowsRemoved();
    SelectionChangedBy(wasSelected);
}

void Listbox::DeleteAllRows() {
    // The editor is cancelled even when there are no rows, before the early return.
    if (activeCell_) CancelEdit();
    if (rows_.empty()) return;
    const bool hadSelection = SelCount() > 0;
    ListboxView* view = ListView();
    if (view) view->AboutToReset();
    rows_.clear();
    ++textRevision_;
    lastIndex_ = -1;
    anchorRow_ = -1;
    scrollPosition_ = 0;
    if (view) view->ResetDone();
    SelectionChangedBy(hadSelection);
}

void Listbox::SetCell(int row, int column, std::string_view text) {
    CellData* cell = EditableCell(row, column);
    // An unchanged text returns early: no revision bump and no repaint.
    if (!cell || cell->text == text) return;
    cell->text = String(text);
    ++textRevision_;
    CellChanged(row);
}

bool Listbox::CellCheck(int row, int column) const {
    const CellData* cell = FindCell(row, column);
    return cell && cell->check;
}

void Listbox::SetCellCheck(int row, int column, bool checked) {
    CellData* cell = EditableCell(row, column);
    // A check change only repaints the row; it raises no Change.
    if (!cell || cell->check == checked) return;
    cell->check = checked;
    CellChanged(row);
}

int Listbox::CellType(int row, int column) const {
    const CellData* cell = FindCell(row, column);
    return cell ? cell->type : TypeDefault;
}

void Listbox::SetCellType(int row, int column, int type) {
    CellData* cell = EditableCell(row, column);
    if (!cell) return;
    // Unlike a column, a cell may hold TypeDefault (0).
    cell->type = std::clamp(type, TypeDefault, TypeEditable);
    CellChanged(row);
}

int Listbox::EffectiveCellType(int row, int column) const {
    const int type = CellType(row, column);
    // For example, a cell left at TypeDefault in a TypeCheckbox column answers TypeCheckbox.
    return type != TypeDefault ? type : ColumnType(column);
}

bool Listbox::CellBold(int row, int column) const {
    const CellData* cell = FindCell(row, column);
    return cell && cell->bold;
}

void Listbox::SetCellBold(int row, int column, bool bold) {
    CellData* cell = EditableCell(row, column);
    if (!cell || cell->bold == bold) return;
    cell->bold = bold;
    CellChanged(row);
}

int Listbox::CellAlignment(int row, int column) const {
    const CellData* cell = FindCell(row, column);
    return cell ? cell->alignment : AlignDefault;
}

void Listbox::SetCellAlignment(int row, int column, int alignment) {
    CellData* cell = EditableCell(row, column);
    if (!cell) return;
    cell->alignment = alignment;
    CellChanged(row);
}

// Defines a getter and a setter for each border side. The getter answers BorderDefault for a cell
// that was never stored.
#define QUILLARK_LISTBOX_BORDER(Side, field)                                      \
    int Listbox::CellBorder##Side(int row, int column) const {                    \
        const CellData* cell = FindCell(row, column);                             \
        return cell ? cell->field : BorderDefault;                                \
    }                                                                             \
    void Listbox::SetCellBorder##Side(int row, int column, int border) {          \
        CellData* cell = EditableCell(row, column);                               \
        if (!cell) return;                                                        \
        cell->field = border;                                                     \
        CellChanged(row);                                                         \
    }
QUILLARK_LISTBOX_BORDER(Top, borderTop)
QUILLARK_LISTBOX_BORDER(Bottom, borderBottom)
QUILLARK_LISTBOX_BORDER(Left, borderLeft)
QUILLARK_LISTBOX_BORDER(Right, borderRight)
#undef QUILLARK_LISTBOX_BORDER

void Listbox::MoveRows(const std::vector<int>& rows, int newPosition) {
    // Out-of-range rows are dropped, and the rest are sorted and made unique: {5, 2, 5, -1}
    // becomes {2, 5}.
    std::vector<int> moving;
    for (int row : rows)
        if (row >= 0 && row < ListCount()) moving.push_back(row);
    std::sort(moving.begin(), moving.end());
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    if (moving.empty()) return;
    newPosition = std::clamp(newPosition, 0, ListCount());
    // The editor is committed before any row moves.
    if (activeCell_) CommitEdit();
    ListboxView* view = ListView();
    if (view) view->AboutToReset();
    std::vector<Row> block;
    std::vector<Row> rest;
    int before = 0;  // moving rows above the drop position
    for (int i = 0; i < ListCount(); ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        if (std::binary_search(moving.begin(), moving.end(), i)) {
            block.push_back(std::move(row));
            if (i < newPosition) ++before;
        } else {
            rest.push_back(std::move(row));
        }
    }
    // With rows 0 to 5, moving {1, 3} to position 4 counts before = 2 and leaves rest = 0, 2, 4,
    // 5. Inserting at 2 gives 0, 2, 1, 3, 4, 5, so the block lands just before old row 4.
    const int insertAt = newPosition - before;
    rest.insert(rest.begin() + insertAt, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    rows_ = std::move(rest);
    ++textRevision_;
    // Row indexes have changed, so the anchor is cleared; selection flags travel inside each Row.
    anchorRow_ = -1;
    if (view) view->ResetDone();
}

// ---- Selection --------------------------------------------------------------------------------

void Listbox::SetSelectionType(int type) {
    // Any value other than SelectionMultiple gives single selection.
    selectionType_ = type == SelectionMultiple ? SelectionMultiple : SelectionSingle;
}

bool Listbox::Selected(int row) const {
    return row >= 0 && row < ListCount() && rows_[static_cast<std::size_t>(row)].selected;
}

bool Listbox::SetSelectedQuietly(int row, bool selected) {
    if (row < 0 || row >= ListCount()) return false;
    Row& r = rows_[static_cast<std::size_t>(row)];
    if (r.selected == selected) return false;
    bool changed = true;
    // In single selection, selecting a row first clears every other row.
    if (selected && selectionType_ == SelectionSingle) {
        for (auto& other : rows_) other.selected = false;
    }
    r.selected = selected;
    return changed;
}

void Listbox::SetSelected(int row, bool selected) {
    SelectionChangedBy(SetSelectedQuietly(row, selected));
}

int Listbox::SelCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; }));
}

int Listbox::ListIndex() const {
    for (int i = 0; i < ListCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

// Selects only the given row. -1 or any out-of-range row deselects every row, and only a valid row
// becomes the anchor.
void Listbox::SetListIndex(int row) {
    bool changed = false;
    for (int i = 0; i < ListCount(); ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        const bool want = i == row;
        if (r.selected != want) {
            r.selected = want;
            changed = true;
        }
    }
    if (row >= 0 && row < ListCount()) anchorRow_ = row;
    SelectionChangedBy(changed);
}

void Listbox::SelectionChangedBy(bool changed) {
    if (!changed) return;
    if (auto* view = ListView()) view->SelectionChanged();
    // The view is notified on every change, but Change is raised only while IsLive answers true.
    if (IsLive()) Event_Change();
}

// ---- Appearance -------------------------------------------------------------------------------

void Listbox::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    if (auto* view = ListView()) view->ColumnsChanged();
}

void Listbox::SetScrollBarVertical(bool on) {
    scrollBarVertical_ = on;
    widthsValid_ = false;
    if (auto* view = ListView()) view->ColumnsChanged();
}

void Listbox::SetScrollBarHorizontal(bool on) {
    scrollBarHorizontal_ = on;
    if (auto* view = ListView()) view->ColumnsChanged();
}

void Listbox::SetScrollPosition(int row) {
    const int last = std::max(0, ListCount() - 1);
    // Clamped to the rows: on an empty list the scroll position is 0. An unchanged position sends
    // no ScrollChanged.
    row = std::clamp(row, 0, last);
    if (row == scrollPosition_) return;
    scrollPosition_ = row;
    if (auto* view = ListView()) view->ScrollChanged();
}

void Listbox::UserScrolled(int firstRow) {
    // Only records the position, with no ScrollChanged, because the view already shows it.
    scrollPosition_ = std::clamp(firstRow, 0, std::max(0, ListCount() - 1));
}

bool Listbox::ApplyAttribute(std::string_view name, const FormValue& value) {
    // Answers true for names handled here; any other name goes to RectControl. Attributes apply in
    // form order, so HasHeading and ColumnCount must come before InitialValue: SetHeading(-1)
    // fills only columnCount_ headings, and SetCell ignores columns past the count.
    if (Equals(name, "ColumnCount")) SetColumnCount(value.AsInteger());
    else if (Equals(name, "ColumnWidths")) SetColumnWidths(value.AsText());
    else if (Equals(name, "HasHeading")) SetHasHeading(value.AsBoolean());
    else if (Equals(name, "InitialValue")) {
        // Rows separated by carriage returns, cells by tabs; headings first when shown.
        const String text = value.AsText();
        const int lines = text.empty() ? 0 : CountFields(text, "\r");
        for (int i = 1; i <= lines; ++i) {
            const String line = NthField(text, "\r", i);
            if (i == lines && line.empty()) break;
            if (i == 1 && hasHeading_) {
                SetHeading(-1, line);
                continue;
            }
            std::vector<String> cells;
            for (int c = 1, n = CountFields(line, "\t"); c <= n; ++c) cells.push_back(NthField(line, "\t", c));
            AddRow(cells);
        }
    } else if (Equals(name, "SelectionType")) SetSelectionType(value.AsInteger());
    else if (Equals(name, "DefaultRowHeight")) SetDefaultRowHeight(value.AsInteger());
    else if (Equals(name, "ScrollBarVertical") || Equals(name, "ScrollbarVertical")) SetScrollBarVertical(value.AsBoolean());
    else if (Equals(name, "ScrollBarHorizontal") || Equals(name, "ScrollbarHorizontal")) SetScrollBarHorizontal(value.AsBoolean());
    else if (Equals(name, "Border")) border_ = value.AsBoolean();
    else if (Equals(name, "GridLinesHorizontal")) gridLinesHorizontal_ = value.AsInteger();
    else if (Equals(name, "GridLinesVertical")) gridLinesVertical_ = value.AsInteger();
    else if (Equals(name, "EnableDrag")) SetEnableDrag(value.AsBoolean());
    else if (Equals(name, "EnableDragReorder")) SetEnableDragReorder(value.AsBoolean());
    else if (Equals(name, "UseFocusRing")) SetUseFocusRing(value.AsBoolean());
    else if (Equals(name, "ColumnsResizable")) columnsResizable_ = value.AsBoolean();
    else if (Equals(name, "RequiresSelection")) requiresSelection_ = value.AsBoolean();
    else if (Equals(name, "Hierarchical") || Equals(name, "AutoHideScrollbars") || Equals(name, "DataField") ||
             Equals(name, "DataSource") || Equals(name, "AutoDeactivate") || Equals(name, "_ScrollWidth") ||
             Equals(name, "_ScrollOffset") || Equals(name, "ShowDropIndicator")) {
        // The old toolkit's settings; this list is never hierarchical and hides its scroll bars
        // when they are not needed.
    } else return RectControl::ApplyAttribute(name, value);
    return true;
}

void Listbox::WindowClosed() {
    // The editor is dropped without CommitEdit or CancelEdit, so no CellAction or CellLostFocus is
    // raised.
    activeCell_ = nullptr;
    editRow_ = editColumn_ = -1;
    RectControl::WindowClosed();
}

}  // namespace fw
