#include "framework/qt/QtListboxHeader.h"

#include <QPainter>
#include <QStyleOption>

namespace fw::qt {

QtListboxHeader::QtListboxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void QtListboxHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    // Past the last column the style leaves the window's flat fill: an empty heading instead.
    const int end = length() - offset();
    if (end >= viewport()->width()) return;
    QPainter painter(viewport());
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    option.rect = QRect(end, 0, viewport()->width() - end, viewport()->height());
    option.position = QStyleOptionHeader::End;
    option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
}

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
