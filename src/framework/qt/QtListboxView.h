// A list shown as a QtListboxTable over a QtListboxModel. Mouse presses, moves and releases on
// the table's viewport and the keys typed into it go to the list's model, which does the clicking,
// selecting, checking, editing and sorting; a drag of selected rows is followed here and handed
// to the list as one drop. The cell editor is a QLineEdit over the cell, bound to the list's
// ActiveCell, its text aligned and placed as the cell draws it.
#pragma once

#include <QPointer>

#include "framework/ui/Listbox.h"
#include "framework/ui/ListboxView.h"
#include "framework/qt/QtControlView.h"

#include <QLineEdit>

namespace fw::qt {

class QtListboxModel;
class QtListboxTable;

class QtListboxView : public QtControlView, public ListboxView {
public:
    QtListboxView(const std::shared_ptr<Listbox>& list, QtWindowView& window, QWidget* parent);
    ~QtListboxView() override;

    QtListboxTable* Table() const { return table_; }
    QLineEdit* Editor() const { return editor_; }
    // Where a point of the table widget lies in the list's own coordinates.
    QPoint ToList(QPoint viewportPoint) const;

    void ControlChanged(ControlAspect aspect) override { QtControlView::ControlChanged(aspect); }
    void RowsAboutToBeInserted(int first, int count) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int count) override;
    void RowsRemoved() override;
    void AboutToReset() override;
    void ResetDone() override;
    void CellsChanged(int firstRow, int lastRow) override;
    void ColumnsChanged() override;
    void SelectionChanged() override;
    void EditorOpened() override;
    void EditorClosed() override;
    void ScrollChanged() override;

protected:
    void Sync(ControlAspect aspect) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditorBinding;

    bool ViewportEvent(QEvent* event);
    bool TableKey(QKeyEvent* event);
    bool EditorKey(QKeyEvent* event);
    void ApplyColumns();
    // The sort arrow on the column the list sorts by, or none.
    void ShowSortState();
    void FollowScrollBar();
    void PlaceEditor();
    int DropPositionAt(int listY) const;

    Listbox& list_;
    QtListboxTable* table_ = nullptr;
    QtListboxModel* model_ = nullptr;
    QPointer<QLineEdit> editor_;
    std::unique_ptr<EditorBinding> editorBinding_;
    bool scrollBarShown_ = false;
    bool dragCandidate_ = false;
    bool dragging_ = false;
    QPoint pressPoint_;
};

}  // namespace fw::qt
