#include "framework/qt/QtListboxDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "framework/qt/QtGraphicsPainter.h"

namespace fw::qt {

void QtListboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    PaintCell(list_, *painter, const_cast<QWidget*>(option.widget), index.row(), index.column(), option.rect);
}

void QtListboxDelegate::PaintCell(Listbox& list, QPainter& painter, QWidget* widget, int row, int column,
                                  const QRect& rect) {
    const Ref<Graphics> g = list.PaintCell(row, column);
    painter.save();
    painter.setClipRect(rect);
    QtGraphicsPainter::Replay(painter, *g, rect.topLeft());
    if (row < list.ListCount() && list.EffectiveCellType(row, column) == Listbox::TypeCheckbox) {
        const Listbox::Rect box = list.CheckBoxBounds(row, column);
        QStyleOptionButton check;
        check.rect = QRect(rect.left() + box.left, rect.top() + box.top, box.width, box.height);
        check.state = QStyle::State_Active;
        if (list.Enabled()) check.state |= QStyle::State_Enabled;
        check.state |= list.CellCheck(row, column) ? QStyle::State_On : QStyle::State_Off;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, widget);
    }
    painter.restore();
}

}  // namespace fw::qt
