/*
 * Overrides the size hint so the bar's thickness is the one given at construction, while its
 * length stays the style's.
 */
#include "framework/qt/QtListboxScrollBar.h"

namespace fw::qt {

QtListboxScrollBar::QtListboxScrollBar(Qt::Orientation orientation, int thickness, QWidget* parent)
    : QScrollBar(orientation, parent), thickness_(thickness) {}

QSize QtListboxScrollBar::sizeHint() const {
    const QSize hint = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(thickness_, hint.height()) : QSize(hint.width(), thickness_);
}

}  // namespace fw::qt
