#include "framework/qt/QtPushButtonView.h"

#include <QPushButton>

namespace fw::qt {

QtPushButtonView::QtPushButtonView(const std::shared_ptr<PushButton>& button, QtWindowView& window, QWidget* parent)
    : QtControlView(button, window), button_(*button) {
    auto* widget = new QPushButton(parent);
    widget->setAutoDefault(false);
    widget->setFocusPolicy(Qt::NoFocus);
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

}  // namespace fw::qt
