// What a backend attaches to a list it shows. Changes of the rows are bracketed (about to insert,
// inserted; about to remove, removed; about to reset, reset) so that a view keeping indexes of its
// own (Qt's item models) stays in step.
#pragma once

#include "framework/ui/ControlView.h"

namespace fw {

class ListboxView : public virtual ControlView {
public:
    virtual void RowsAboutToBeInserted(int first, int count) = 0;
    virtual void RowsInserted() = 0;
    virtual void RowsAboutToBeRemoved(int first, int count) = 0;
    virtual void RowsRemoved() = 0;
    // Rows moved or sorted, or the column count changed.
    virtual void AboutToReset() = 0;
    virtual void ResetDone() = 0;
    // Text, check, type or style of cells in these rows (-1, -1: all rows).
    virtual void CellsChanged(int firstRow, int lastRow) = 0;
    // Widths, headings, types or alignment of columns, or the row height.
    virtual void ColumnsChanged() = 0;
    virtual void SelectionChanged() = 0;
    virtual void EditorOpened() = 0;
    virtual void EditorClosed() = 0;
    virtual void ScrollChanged() = 0;
};

}  // namespace fw
