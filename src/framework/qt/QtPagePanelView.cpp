/*
 * Gives a page panel a plain QWidget as its widget; it takes no keyboard focus and shows nothing
 * of its own.
 */
#include "framework/qt/QtPagePanelView.h"

#include <QWidget>

namespace fw::qt {

QtPagePanelView::QtPagePanelView(const std::shared_ptr<PagePanel>& panel, QtWindowView& window, QWidget* parent)
    : QtControlView(panel, window) {
    auto* widget = new QWidget(parent);
    widget->setFocusPolicy(Qt::NoFocus);
    Attach(widget);
}

}  // namespace fw::qt
