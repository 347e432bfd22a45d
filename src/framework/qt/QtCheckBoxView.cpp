#include "framework/qt/QtCheckBoxView.h"

#include <QCheckBox>

namespace fw::qt {

QtCheckBoxView::QtCheckBoxView(const std::shared_ptr<CheckBox>& box, QtWindowView& window, QWidget* parent)
    : QtControlView(box, window), box_(*box) {
    auto* widget = new QCheckBox(parent);
    widget->setFocusPolicy(Qt::TabFocus);  // in the Tab chain; a click leaves the focus where it is
    connect(widget, &QCheckBox::clicked, this, [this] {
        if (updating_) return;
        box_.UserToggle();
        ControlChanged(ControlAspect::Value);  // the model may have refused the click
    });
    Attach(widget);
}

void QtCheckBoxView::Sync(ControlAspect aspect) {
    auto* widget = static_cast<QCheckBox*>(Widget());
    if (aspect == ControlAspect::Text) widget->setText(QString::fromStdString(box_.Caption()));
    else if (aspect == ControlAspect::Value) widget->setChecked(box_.Value());
}

}  // namespace fw::qt
