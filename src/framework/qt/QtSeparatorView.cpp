/*
 * Shows a Separator as a sunken QFrame line whose direction is chosen from the model's size each
 * time the geometry syncs.
 */
#include "framework/qt/QtSeparatorView.h"

#include <QFrame>

namespace fw::qt {

QtSeparatorView::QtSeparatorView(const std::shared_ptr<Separator>& separator, QtWindowView& window, QWidget* parent)
    : QtControlView(separator, window) {
    auto* line = new QFrame(parent);
    line->setFrameShadow(QFrame::Sunken);
    line->setFocusPolicy(Qt::NoFocus);
    Attach(line);
}

void QtSeparatorView::Sync(ControlAspect aspect) {
    if (aspect != ControlAspect::Geometry) return;
    auto* line = static_cast<QFrame*>(Widget());
    // A square separator, where width equals height, is drawn as a horizontal line.
    line->setFrameShape(Model().Width() >= Model().Height() ? QFrame::HLine : QFrame::VLine);
}

}  // namespace fw::qt
