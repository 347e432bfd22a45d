#include "framework/qt/QtPushButtonView.h"

#include <QPushButton>
#include <algorithm>

namespace fw::qt {

QtPushButtonView::QtPushButtonView(const std::shared_ptr<PushButton>& button, QtWindowView& window, QWidget* parent)
    : QtControlView(button, window), button_(*button) {
    auto* widget = new QPushButton(parent);
    widget->setAutoDefault(false);
    widget->setFocusPolicy(Qt::TabFocus);  // in the Tab chain; a click leaves the focus where it is
    connect(widget, &QPushButton::clicked, this, [this] {
        if (!updating_) button_.UserPress();
    });
    Attach(widget);
}

void QtPushButtonView::Sync(ControlAspect aspect) {
    auto* widget = static_cast<QPushButton*>(Widget());
    if (aspect == ControlAspect::Text) widget->setText(QString::fromStdString(button_.Caption()));
    else if (aspect == ControlAspect::Style) widget->setDefault(button_.Default());
}

int QtPushButtonView::FittedHeight() const {
    // At least the style's own height, so that the bevel and the caption have their room.
    const QWidget* widget = Widget();
    return widget ? std::max(button_.Height(), widget->sizeHint().height()) : -1;
}

}  // namespace fw::qt
