/*
 * Shows a PopupMenu as a QComboBox. The user's choices go to the model, and Sync copies the
 * model's list and index back into the widget.
 */
#include "framework/qt/QtPopupMenuView.h"

#include <QComboBox>

namespace fw::qt {

QtPopupMenuView::QtPopupMenuView(const std::shared_ptr<PopupMenu>& menu, QtWindowView& window, QWidget* parent)
    : QtControlView(menu, window), menu_(*menu) {
    auto* combo = new QComboBox(parent);
    combo->setFocusPolicy(Qt::TabFocus);  // in the Tab chain; a click leaves the focus where it is
    // activated fires only on a user's choice, not on setCurrentIndex; updating_ also drops
    // anything raised while the view is writing to the combo.
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (updating_) return;
        menu_.UserChoose(index);
        ControlChanged(ControlAspect::Value);
    });
    Attach(combo);
}

void QtPopupMenuView::Sync(ControlAspect aspect) {
    auto* combo = static_cast<QComboBox*>(Widget());
    if (aspect == ControlAspect::Items) {
        // The whole list is rebuilt and the model's index is set again, since clear leaves no
        // selection.
        combo->clear();
        for (int i = 0; i < menu_.ListCount(); ++i) combo->addItem(QString::fromStdString(menu_.List(i)));
        combo->setCurrentIndex(menu_.ListIndex());
    } else if (aspect == ControlAspect::Value) {
        combo->setCurrentIndex(menu_.ListIndex());
    }
}

}  // namespace fw::qt
