/*
 * Decides whether a self-painted widget shows the keyboard focus ring and draws that ring. The
 * ring shows only when the widget has focus and its window has Qt::WA_KeyboardFocusChange.
 */
#include "framework/qt/QtFocusMark.h"

#include <QPen>

namespace fw::qt {

bool QtFocusMark::Shows(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void QtFocusMark::Draw(QPainter& painter, const QWidget& widget, const QRect& area) {
    // save/restore gives the caller back its pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widget.palette().color(QPalette::Highlight), 2));
    painter.drawRect(area.adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace fw::qt
