// The bookmark levels (column 0 of ListBox6): outdent and indent, dragging rows with the repair
// a moment later, and the repair itself, which also sets how many indentation columns show.
#include "workflow/WorkflowWindow.h"

#include <algorithm>

#include "framework/runtime/Yield.h"

namespace quillark {

int WorkflowWindow::BookmarkLevel(int row) const {
    // The leading number of the text, 0 when there is none; huge values saturate.
    return fw::ToInteger(fw::Val(ListBox6->Cell(row, BookmarkLevelColumn)));
}

void WorkflowWindow::SetBookmarkLevel(int row, int level) {
    ListBox6->SetCell(row, BookmarkLevelColumn, fw::Str(level));
}

void WorkflowWindow::BoundByRowAbove(int row) {
    // In 64 bits: a level read as the largest integer plus one must not wrap.
    const long long above = BookmarkLevel(row - 1);
    if (above + 1 < BookmarkLevel(row)) SetBookmarkLevel(row, static_cast<int>(above + 1));
}

void WorkflowWindow::ShowIndentColumns(int deepest) {
    if (deepest <= 0) return;
    // Only 16 indentation columns exist: a deeper level (from a file) keeps the text well formed.
    deepest = std::min(deepest, MaxBookmarkLevel);
    fw::String widths = "0,";
    for (int column = 1; column <= MaxBookmarkLevel; ++column) widths += column <= deepest ? "12," : "0,";
    widths += "40,250,100,50,0,0,0,0,0,0,0";
    ListBox6->SetColumnWidths(widths);
}

void WorkflowWindow::FixBookmarkList() {
    fw::Listbox& list = *ListBox6;
    if (list.ListCount() > 0) {
        SetBookmarkLevel(0, 1);
        int deepest = 0;
        for (int row = 1; row < list.ListCount(); ++row) {
            BoundByRowAbove(row);
            deepest = std::max(deepest, BookmarkLevel(row));
            fw::Yield();
        }
        ShowIndentColumns(deepest);
    }
    list.Refresh();
}

void WorkflowWindow::BevelButton7_Action() {
    fw::Listbox& list = *ListBox6;
    int deepest = 0;
    for (int row = 1; row < list.ListCount(); ++row) {
        const int level = BookmarkLevel(row);
        if (list.Selected(row) && level > 1) SetBookmarkLevel(row, level - 1);
        // The rows below come up only as far as they must; an outdented bookmark leaves its
        // descendants where they are.
        BoundByRowAbove(row);
        deepest = std::max(deepest, BookmarkLevel(row));
        fw::Yield();
    }
    ShowIndentColumns(deepest);
    dataDirty = true;
}

void WorkflowWindow::BevelButton8_Action() {
    fw::Listbox& list = *ListBox6;
    int deepest = 0;
    for (int row = 1; row < list.ListCount(); ++row) {
        const int level = BookmarkLevel(row);
        // At most one level deeper than the row above, as that row is now.
        if (list.Selected(row) && level < MaxBookmarkLevel && level <= BookmarkLevel(row - 1))
            SetBookmarkLevel(row, level + 1);
        deepest = std::max(deepest, BookmarkLevel(row));
        fw::Yield();
    }
    ShowIndentColumns(deepest);
    dataDirty = true;
}

bool WorkflowWindow::ListBox6_DragReorderRows(int newPosition, int) {
    // The first bookmark never moves, and nothing goes above it.
    if (ListBox6->Selected(0) || newPosition == 0) return true;
    // The moved rows keep their level texts until the repair runs on their new order.
    Timer2->SetMode(fw::Timer::ModeSingle);
    dataDirty = true;
    return false;
}

void WorkflowWindow::Timer2_Action() { FixBookmarkList(); }

}  // namespace quillark
