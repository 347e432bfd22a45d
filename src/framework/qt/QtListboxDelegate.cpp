#include "framework/qt/QtListboxDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "framework/qt/QtGraphicsPainter.h"

namespace fw::qt {

// Columns as wide as the whole list (a settings list's) run under a bordered list's frame, which
// would cut off the right end of the last one, where its marks sit (an ellipsis, right-aligned
// text) and leave them touching the frame. That column is drawn moved left by the hidden part, over
// the empty end of its neighbour; a list that scrolls sideways shows the rest by scrolling instead.
int QtListboxDelegate::HiddenPartOfLastColumn(const Listbox& list, int column, const QRect& rect, int viewportWidth) {
    if (list.ScrollBarHorizontal()) return 0;
    for (int c = column + 1; c < list.ColumnCount(); ++c)
        if (list.ColumnWidth(c) > 0) return 0;
    const int hidden = rect.left() + rect.width() - viewportWidth;
    return hidden > 0 && hidden < rect.width() ? hidden : 0;
}

void QtListboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    PaintCell(list_, *painter, const_cast<QWidget*>(option.widget), index.row(), index.column(), option.rect,
              table_->viewport()->width());
}

void QtListboxDelegate::PaintCell(Listbox& list, QPainter& painter, QWidget* widget, int row, int column,
                                  const QRect& cellRect, int viewportWidth) {
    const QRect rect = cellRect.translated(-HiddenPartOfLastColumn(list, column, cellRect, viewportWidth), 0);
    const Ref<Graphics> g = list.PaintCell(row, column);
    painter.save();
    painter.setClipRect(rect);
    // As the platform's lists do, a cell's text too long for it ends in an ellipsis.
    QtGraphicsPainter::Replay(painter, *g, rect.topLeft(), QtGraphicsPainter::TextOverflow::Elide);
    if (row < list.ListCount() && list.EffectiveCellType(row, column) == Listbox::TypeCheckbox) {
        const Listbox::Rect box = list.CheckBoxBounds(row, column);
        QStyleOptionButton check;
        check.rect = QRect(rect.left() + box.left, rect.top() + box.top, box.width, box.height);
        check.state = QStyle::State_Active;
        if (list.Enabled()) check.state |= QStyle::State_Enabled;
        check.state |= list.CellCheck(row, column) ? QStyle::State_On : QStyle::State_Off;
        // The style draws the box and its tick in the palette's current colours: a disabled
        // list's box in the disabled ones.
        check.palette = widget ? widget->palette() : QApplication::palette();
        check.palette.setCurrentColorGroup(list.Enabled() ? QPalette::Active : QPalette::Disabled);
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, widget);
    }
    painter.restore();
}

}  // namespace fw::qt
