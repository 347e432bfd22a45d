#include "framework/qt/QtProgressBarView.h"

#include <QProgressBar>

namespace fw::qt {

QtProgressBarView::QtProgressBarView(const std::shared_ptr<ProgressBar>& bar, QtWindowView& window, QWidget* parent)
    : QtControlView(bar, window), bar_(*bar) {
    auto* widget = new QProgressBar(parent);
    widget->setTextVisible(false);
    widget->setFocusPolicy(Qt::NoFocus);
    Attach(widget);
}

void QtProgressBarView::Sync(ControlAspect aspect) {
    if (aspect != ControlAspect::Value) return;
    auto* widget = static_cast<QProgressBar*>(Widget());
    // A maximum of 0 shows a bar that only says "busy".
    // QProgressBar repaints at once at each visible step; the change is drawn with the window's
    // next paint instead (a redraw asked for, or the loop's next pass), since a job moves the
    // bar many times a second.
    const bool updates = widget->updatesEnabled();
    widget->setUpdatesEnabled(false);
    widget->setRange(0, std::max(0, bar_.Maximum()));
    widget->setValue(std::clamp(bar_.Value(), 0, std::max(0, bar_.Maximum())));
    widget->setUpdatesEnabled(updates);
    if (updates) widget->update();
}

}  // namespace fw::qt
