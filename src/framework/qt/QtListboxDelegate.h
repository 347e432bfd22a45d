// Paints each cell of a list from the list's own PaintCell (the owner's paint events and the
// framework's defaults), and the check box of a check-box cell with the platform's style.
#pragma once

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include "framework/ui/Listbox.h"

namespace fw::qt {

class QtListboxDelegate : public QStyledItemDelegate {
public:
    QtListboxDelegate(Listbox& list, QAbstractItemView* table) : QStyledItemDelegate(table), list_(list), table_(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints one cell at a rectangle of the viewport, `viewportWidth` wide; rows past the last one
    // are blank rows.
    static void PaintCell(Listbox& list, QPainter& painter, QWidget* widget, int row, int column, const QRect& rect,
                          int viewportWidth);
    // How far a cell at `rect` is drawn moved left to keep the end of a last column that runs
    // under the list's frame in sight.
    static int HiddenPartOfLastColumn(const Listbox& list, int column, const QRect& rect, int viewportWidth);

private:
    Listbox& list_;
    QAbstractItemView* table_;
};

}  // namespace fw::qt
