#include "framework/qt/QtListboxHeader.h"

#include <QPainter>
#include <QStyleOption>

namespace fw::qt {

QtListboxHeader::QtListboxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void QtListboxHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    // The label's own box (margins and sort arrow taken off) is the room the text has.
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, label.width());
    option.textElideMode = Qt::ElideNone;
    const QPointF brushOrigin = painter->brushOrigin();
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(brushOrigin);
}

}  // namespace fw::qt
