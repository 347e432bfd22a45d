// The table view that shows a list. Beyond QTableView it paints the blank rows below the last
// row (the list raises its background paint event for them too) and the drop line while rows are
// dragged, and the keyboard's focus once Tab brought it. It has no selection or editing of its
// own: the list does both.
#pragma once

#include <QTableView>

#include "framework/ui/Listbox.h"

namespace fw::qt {

class QtListboxTable : public QTableView {
public:
    QtListboxTable(Listbox& list, QWidget* parent);

    // -1 when no drag is under way; otherwise the row before which the rows would drop.
    void SetDropPosition(int position);
    int DropPosition() const { return dropPosition_; }
    // Brings the scroll bars' ranges up to the rows now in the model at once; Qt otherwise
    // updates them later, and a scroll to a row just added would stop short of it.
    void UpdateScrollRanges() { updateGeometries(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Listbox& list_;
    int dropPosition_ = -1;
};

}  // namespace fw::qt
