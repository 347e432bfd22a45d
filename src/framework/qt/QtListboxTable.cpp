/*
 * Sets up a QTableView as a display only for a Listbox and paints what Qt does not: blank rows
 * past the last row, a drop line during a row drag, and the focus mark. Qt's own selection,
 * editing and drag handling are switched off, because QtListboxView routes input to the list
 * instead. The drop position is set from outside through SetDropPosition and drawn on the next
 * paint.
 */
#include "framework/qt/QtListboxTable.h"

#include <QHeaderView>
#include <QPainter>

#include "framework/runtime/PaintGuard.h"
#include "framework/qt/QtFocusMark.h"
#include "framework/qt/QtListboxDelegate.h"
#include "framework/qt/QtListboxHeader.h"
#include "framework/qt/QtListboxScrollBar.h"

namespace fw::qt {

QtListboxTable::QtListboxTable(Listbox& list, QWidget* parent) : QTableView(parent), list_(list) {
    setHorizontalHeader(new QtListboxHeader(this));
    setVerticalScrollBar(new QtListboxScrollBar(Qt::Vertical, Listbox::ScrollBarWidth, this));
    setHorizontalScrollBar(new QtListboxScrollBar(Qt::Horizontal, Listbox::ScrollBarWidth, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Rows scroll a whole row at a time, so the vertical bar's value is a row index, as the list's
    // ScrollPosition is; columns scroll by pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // A minimum of 1 lets rows be as short as the list's RowHeight asks.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Width 0 hides a column; the last visible one must not stretch over the hidden ones.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    viewport()->setMouseTracking(true);
}

// Repaints only when the line actually moves, so mouse moves inside one row cause no repaint.
void QtListboxTable::SetDropPosition(int position) {
    if (position == dropPosition_) return;
    dropPosition_ = position;
    viewport()->update();
}

void QtListboxTable::paintEvent(QPaintEvent* event) {
    // Held for the whole paint, so code that checks PaintGuard::Active, such as the view's
    // repaint-now path, does not start a paint inside this one.
    const PaintGuard painting;
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    const int rowHeight = list_.RowHeight();
    const int count = list_.ListCount();
    // Blank rows begin just below the last row: with rows 20 high and the last row at 180, they
    // begin at 200; with no rows, at the top.
    int y = count > 0 ? rowViewportPosition(count - 1) + rowHeight : 0;
    // With the last row above the viewport, y starts at the bottom and the loop draws no blank
    // rows.
    if (count > 0 && rowViewportPosition(count - 1) < 0) y = viewport()->height();  // scrolled past
    // Row numbers past ListCount are passed on, and PaintCell draws them as blank rows; a zero row
    // height stops the loop.
    for (int row = count; y < viewport()->height() && rowHeight > 0; ++row, y += rowHeight) {
        for (int column = 0; column < list_.ColumnCount(); ++column) {
            if (isColumnHidden(column)) continue;
            const QRect rect(columnViewportPosition(column), y, columnWidth(column), rowHeight);
            QtListboxDelegate::PaintCell(list_, painter, viewport(), row, column, rect, viewport()->width());
        }
    }
    if (dropPosition_ >= 0) {
        // A position past the rows puts the line under the last row; the 2-pixel line starts one
        // pixel above the boundary, clamped at 0.
        const int lineY = dropPosition_ < count ? rowViewportPosition(dropPosition_)
                                                : (count > 0 ? rowViewportPosition(count - 1) + rowHeight : 0);
        painter.fillRect(QRect(0, std::max(0, lineY - 1), viewport()->width(), 2), palette().color(QPalette::Highlight));
    }
    if (QtFocusMark::Shows(*this)) QtFocusMark::Draw(painter, *this, viewport()->rect());
}

void QtListboxTable::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Repaints so the focus mark appears or goes with the focus; focusOutEvent below does the
    // same.
    viewport()->update();
}

void QtListboxTable::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

}  // namespace fw::qt
