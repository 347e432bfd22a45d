// A list of rows and columns: texts, check-box and editable cells, per-cell bold, alignment and
// borders, headings, multiple selection, sorting as text, drag-reordering of the selected rows,
// an inline cell editor, and owner-painted cells. Rows and columns count from 0.
//
// Column widths come from one text, kept as given: comma-separated pixels ("0,12,40"),
// percentages of the list's inner width ("30%,65%,0%,5%"), "*" shares of what is left, or
// nothing, which shares what is left equally. A width of 0 hides the column (its cells keep their
// data). Extra entries are ignored, missing ones share what is left.
//
// A click raises MouseDown (x, y from the list's top-left corner); unless that answers True,
// CellClick for the cell under the pointer (x, y from the cell's corner); unless that answers True
// too, the list does its own handling: it commits an open edit elsewhere, selects the row, toggles
// a check box hit on its box (then CellAction), or opens the editor of an editable cell. An
// editor stays open while MouseDown and CellClick run. Closing an editor commits its text, raises
// CellAction, then CellLostFocus; every closing raises CellLostFocus. Return and Tab typed in an
// editor commit it and then reach KeyDown, whose handler may open the next cell; outside an edit
// Tab and Shift+Tab never reach KeyDown: they move the focus on.
//
// Setting Selected or ListIndex from code raises Change when the selection changes; setting
// CellCheck raises nothing. Out-of-range cells read "" (or false) and ignore writes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ui/EditField.h"
#include "framework/graphics/Graphics.h"
#include "framework/ui/InputModifiers.h"
#include "framework/ui/RectControl.h"

namespace fw {

class ListboxView;

class Listbox : public RectControl {
public:
    static constexpr int TypeDefault = 0;   // a cell's type: its column's
    static constexpr int TypeNormal = 1;
    static constexpr int TypeCheckbox = 2;
    static constexpr int TypeEditable = 3;

    static constexpr int AlignDefault = 0;  // a cell's alignment: its column's
    static constexpr int AlignLeft = 1;
    static constexpr int AlignCenter = 2;
    static constexpr int AlignRight = 3;

    static constexpr int BorderDefault = 0;
    static constexpr int BorderNone = 1;
    static constexpr int BorderThinDotted = 2;
    static constexpr int BorderThinSolid = 3;
    static constexpr int BorderThick = 4;
    static constexpr int BorderDouble = 5;

    static constexpr int SelectionSingle = 0;
    static constexpr int SelectionMultiple = 1;

    static constexpr int SortAscending = 1;
    static constexpr int SortDescending = -1;

    struct Rect {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    Listbox();
    ~Listbox() override;
    ControlKind Kind() const override { return ControlKind::Listbox; }

    // ---- Columns
    int ColumnCount() const { return columnCount_; }
    void SetColumnCount(int count);
    const String& ColumnWidths() const { return columnWidths_; }
    void SetColumnWidths(std::string_view widths);
    int ColumnWidth(int column) const;  // pixels; 0 for a hidden column
    int ColumnLeft(int column) const;   // from the list's left edge
    int ColumnType(int column) const;
    void SetColumnType(int column, int type);
    int ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, int alignment);
    bool HasHeading() const { return hasHeading_; }
    void SetHasHeading(bool on);
    String Heading(int column) const;
    void SetHeading(int column, std::string_view text);
    int ColumnSortDirection(int column) const;
    void SetColumnSortDirection(int column, int direction);
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column);
    // Orders the rows by the sorted column's texts, ignoring ASCII case; equal texts keep their
    // order. Selection and every cell move with their rows.
    void Sort();

    // ---- Rows and cells
    int ListCount() const { return static_cast<int>(rows_.size()); }
    int LastIndex() const { return lastIndex_; }
    // Changes whenever a row is added, removed or moved or a cell's text changes: a reader that
    // asks for the same texts again and again (a job, once per page) reads them again only then.
    std::uint64_t TextRevision() const { return textRevision_; }
    void AddRow(std::string_view firstCell);
    void AddRow(const std::vector<String>& cells);
    void InsertRow(int row, std::string_view firstCell);
    void RemoveRow(int row);
    void DeleteAllRows();
    String Cell(int row, int column) const { return CellText(row, column); }
    // The stored text itself, for readers that only look at it: valid until the list next
    // changes (or anything that may change it runs, a yield included).
    const String& CellText(int row, int column) const {
        const CellData* cell = FindCell(row, column);
        return cell ? cell->text : kNoText;
    }
    void SetCell(int row, int column, std::string_view text);
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);
    int CellType(int row, int column) const;  // as set; TypeDefault means the column's
    void SetCellType(int row, int column, int type);
    int EffectiveCellType(int row, int column) const;
    bool CellBold(int row, int column) const;
    void SetCellBold(int row, int column, bool bold);
    int CellAlignment(int row, int column) const;
    void SetCellAlignment(int row, int column, int alignment);
    int CellBorderTop(int row, int column) const;
    int CellBorderBottom(int row, int column) const;
    int CellBorderLeft(int row, int column) const;
    int CellBorderRight(int row, int column) const;
    void SetCellBorderTop(int row, int column, int border);
    void SetCellBorderBottom(int row, int column, int border);
    void SetCellBorderLeft(int row, int column, int border);
    void SetCellBorderRight(int row, int column, int border);
    // Moves the rows (given in any order) so that they follow each other, in their old order,
    // before the row that is now at `newPosition` (ListCount for the end).
    void MoveRows(const std::vector<int>& rows, int newPosition);

    // ---- Selection
    int SelectionType() const { return selectionType_; }
    void SetSelectionType(int type);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    int SelCount() const;
    int ListIndex() const;  // the first selected row, -1 when none
    void SetListIndex(int row);  // selects only that row; -1 deselects all

    // ---- Appearance and scrolling
    int DefaultRowHeight() const { return defaultRowHeight_; }  // -1: from the text size
    void SetDefaultRowHeight(int height);
    int RowHeight() const;
    int HeadingHeight() const;  // 0 without headings
    // The design property: whether the list has a vertical scroll bar at all.
    bool ScrollBarVertical() const { return scrollBarVertical_; }
    void SetScrollBarVertical(bool on);
    // Whether it shows now: it hides while every row fits, and the columns then take its room.
    bool VerticalScrollBarShown() const;
    static constexpr int ScrollBarWidth = 16;
    bool ScrollBarHorizontal() const { return scrollBarHorizontal_; }
    void SetScrollBarHorizontal(bool on);
    bool HasBorder() const { return border_; }
    int GridLinesHorizontal() const { return gridLinesHorizontal_; }
    int GridLinesVertical() const { return gridLinesVertical_; }
    bool EnableDrag() const { return enableDrag_; }
    void SetEnableDrag(bool on) { enableDrag_ = on; }
    bool EnableDragReorder() const { return enableDragReorder_; }
    void SetEnableDragReorder(bool on) { enableDragReorder_ = on; }
    bool UseFocusRing() const { return useFocusRing_; }
    void SetUseFocusRing(bool on) { useFocusRing_ = on; }
    bool ColumnsResizable() const { return columnsResizable_; }
    bool RequiresSelection() const { return requiresSelection_; }
    // The first row shown.
    int ScrollPosition() const { return scrollPosition_; }
    void SetScrollPosition(int row);
    // Rows that fit in the list, the last one perhaps in part.
    int VisibleRowCount() const;

    // ---- Editing
    // Opens the inline editor on the cell, whatever its type, with its whole text selected.
    void EditCell(int row, int column);
    // The open editor, or nil.
    Ref<EditField> ActiveCell() const { return activeCell_; }
    int EditRow() const { return editRow_; }
    int EditColumn() const { return editColumn_; }
    // Closes the editor, keeping its text (CellAction, then CellLostFocus).
    void CommitEdit();
    // Closes the editor, dropping its text (CellLostFocus only).
    void CancelEdit();

    // ---- Geometry (pixels from the list's top-left corner)
    int RowTop(int row) const;  // may lie outside the list when scrolled away
    int RowsTop() const;        // where the first shown row starts
    // The row at y, which may be past the last row (for the blank area); -1 above the rows.
    int RowAt(int y) const;
    int ColumnAt(int x) const;  // -1 outside the columns
    Rect CellBounds(int row, int column) const;
    Rect CheckBoxBounds(int row, int column) const;  // within the cell

    // ---- Painting
    // Everything drawn for one cell, the owner's paint events included, in the cell's
    // coordinates. `row` may be past the last row: the blank area below the rows is painted
    // row by row as well. The check box of a check-box cell is drawn by the backend. A disabled
    // list shows a selection, one its owner fills in the system highlight too, in the disabled
    // highlight.
    Ref<Graphics> PaintCell(int row, int column);
    // Where the cell's text starts (its baseline), as handed to CellTextPaint.
    void TextPosition(int row, int column, int& x, int& y) const;

    // ---- Events
    Event<bool(int x, int y)> MouseDown;
    Event<void(int x, int y)> MouseUp;
    Event<void(int x, int y)> MouseMove;
    Event<bool(int row, int column, int x, int y)> CellClick;
    Event<void()> DoubleClick;
    Event<void(int row, int column)> CellAction;
    Event<void(int row, int column)> CellGotFocus;
    Event<void(int row, int column)> CellLostFocus;
    Event<void(int row, int column)> CellTextChange;
    Event<bool(const Ref<Graphics>& g, int row, int column)> CellBackgroundPaint;
    Event<bool(const Ref<Graphics>& g, int row, int column, int x, int y)> CellTextPaint;
    Event<bool(int column)> HeaderPressed;
    Event<bool(int column)> SortColumn;
    Event<bool(const String& key)> KeyDown;
    Event<bool(int newPosition, int parentRow)> DragReorderRows;
    Event<void()> Change;

    // ---- User input (backends and the scripted user)
    // A press at x, y; clickCount 2 for the second press of a double click.
    void UserMouseDown(int x, int y, InputModifiers modifiers = {}, int clickCount = 1);
    void UserMouseUp(int x, int y);
    void UserMouseMove(int x, int y);
    void UserHeaderClick(int column);
    bool UserKey(std::string_view key) override;
    bool TakesKeyboardFocus() const override { return true; }
    bool TakesTyping() const override { return true; }
    // The user dropped the selected rows before row `newPosition` (ListCount: at the end).
    // True when the rows moved.
    bool UserDragRows(int newPosition);
    // The user scrolled the view.
    void UserScrolled(int firstRow);
    // A click at the middle of a cell, or on its check box.
    void UserClickCell(int row, int column, InputModifiers modifiers = {});
    void UserDoubleClickCell(int row, int column);
    void UserClickCheckBox(int row, int column);
    // Types into the open editor (or into the list when none is open), key by key.
    void UserType(std::string_view keys);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    void FocusChanged(bool hasFocus) override;
    void FocusRequested() override { CommitEdit(); }
    void WindowClosed() override;

protected:
    // The list's own handling of its events; by default each goes to the owner's handler.
    virtual bool Event_MouseDown(int x, int y) { return MouseDown(x, y); }
    virtual void Event_MouseUp(int x, int y) { MouseUp(x, y); }
    virtual void Event_MouseMove(int x, int y) { MouseMove(x, y); }
    virtual bool Event_CellClick(int row, int column, int x, int y) { return CellClick(row, column, x, y); }
    virtual void Event_DoubleClick() { DoubleClick(); }
    virtual void Event_CellAction(int row, int column) { CellAction(row, column); }
    virtual void Event_CellGotFocus(int row, int column) { CellGotFocus(row, column); }
    virtual void Event_CellLostFocus(int row, int column) { CellLostFocus(row, column); }
    virtual void Event_CellTextChange(int row, int column) { CellTextChange(row, column); }
    virtual bool Event_CellBackgroundPaint(const Ref<Graphics>& g, int row, int column) {
        return CellBackgroundPaint(g, row, column);
    }
    virtual bool Event_CellTextPaint(const Ref<Graphics>& g, int row, int column, int x, int y) {
        return CellTextPaint(g, row, column, x, y);
    }
    virtual bool Event_HeaderPressed(int column) { return HeaderPressed(column); }
    virtual bool Event_SortColumn(int column) { return SortColumn(column); }
    virtual bool Event_KeyDown(const String& key) { return KeyDown(key); }
    virtual bool Event_DragReorderRows(int newPosition, int parentRow) {
        return DragReorderRows(newPosition, parentRow);
    }
    virtual void Event_Change() { Change(); }

private:
    struct CellData {
        String text;
        int type = TypeDefault;
        bool check = false;
        bool bold = false;
        int alignment = AlignDefault;
        int borderTop = BorderDefault;
        int borderBottom = BorderDefault;
        int borderLeft = BorderDefault;
        int borderRight = BorderDefault;
    };
    struct Row {
        std::vector<CellData> cells;
        bool selected = false;
    };
    struct Column {
        int type = TypeNormal;
        int alignment = AlignDefault;
        String heading;
        int sortDirection = SortAscending;
    };

    static const String kNoText;
    bool ValidCell(int row, int column) const {
        return row >= 0 && row < ListCount() && column >= 0 && column < columnCount_;
    }
    const CellData* FindCell(int row, int column) const {
        if (!ValidCell(row, column)) return nullptr;
        const Row& r = rows_[static_cast<std::size_t>(row)];
        if (column >= static_cast<int>(r.cells.size())) return nullptr;
        return &r.cells[static_cast<std::size_t>(column)];
    }
    CellData* EditableCell(int row, int column);
    Column& ColumnAtIndex(int column);
    ListboxView* ListView() const;
    void CellChanged(int row);
    void ComputeWidths() const;
    void SelectionChangedBy(bool changed);
    bool SetSelectedQuietly(int row, bool selected);
    void SelectForClick(int row, InputModifiers modifiers);
    enum class EditEnd { Commit, Cancel };
    void CloseEditor(EditEnd end);
    // Scrolls so that the row shows whole.
    void ScrollToShow(int row);
    bool EditorKey(std::string_view key);

    int columnCount_ = 1;
    String columnWidths_;
    // Pixel widths, worked out again when the text, the column count or the list's size changed.
    mutable std::vector<int> widths_;
    mutable bool widthsValid_ = false;
    mutable int widthsForWidth_ = -1;
    mutable bool widthsForScrollBar_ = false;
    std::vector<Column> columns_;
    bool hasHeading_ = false;
    int sortedColumn_ = -1;

    std::vector<Row> rows_;
    std::uint64_t textRevision_ = 0;
    int lastIndex_ = -1;
    int selectionType_ = SelectionSingle;
    int anchorRow_ = -1;
    int pendingSelectRow_ = -1;  // a press on a selected row selects it alone only on release

    int defaultRowHeight_ = -1;
    bool scrollBarVertical_ = true;
    bool scrollBarHorizontal_ = false;
    bool border_ = true;
    int gridLinesHorizontal_ = 0;
    int gridLinesVertical_ = 0;
    bool enableDrag_ = false;
    bool enableDragReorder_ = false;
    bool useFocusRing_ = true;
    bool columnsResizable_ = false;
    bool requiresSelection_ = false;
    int scrollPosition_ = 0;

    Ref<EditField> activeCell_;
    int editRow_ = -1;
    int editColumn_ = -1;
};

}  // namespace fw
