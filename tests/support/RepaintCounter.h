// A list view that only counts the requests to draw the whole list again.
#pragma once

#include "framework/ui/ListboxView.h"

namespace quillark::test {

class RepaintCounter : public fw::ListboxView {
public:
    int repaints = 0;

    void ControlChanged(fw::ControlAspect aspect) override {
        if (aspect == fw::ControlAspect::Repaint) ++repaints;
    }
    void RowsAboutToBeInserted(int, int) override {}
    void RowsInserted() override {}
    void RowsAboutToBeRemoved(int, int) override {}
    void RowsRemoved() override {}
    void AboutToReset() override {}
    void ResetDone() override {}
    void CellsChanged(int, int) override {}
    void ColumnsChanged() override {}
    void SelectionChanged() override {}
    void EditorOpened() override {}
    void EditorClosed() override {}
    void ScrollChanged() override {}
};

}  // namespace quillark::test
