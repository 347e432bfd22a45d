/*
 * Binds a BevelButton model to a QToolButton. A click goes to the model and then re-reads its
 * value, and Sync writes the caption, icon and checkable state back into the widget. Sync runs
 * inside the base's Updating scope, so the clicked handler ignores changes the view makes itself.
 */
#include "framework/qt/QtBevelButtonView.h"

#include <QToolButton>

#include "framework/qt/QtPictureCache.h"

namespace fw::qt {

QtBevelButtonView::QtBevelButtonView(const std::shared_ptr<BevelButton>& button, QtWindowView& window, QWidget* parent)
    : QtControlView(button, window), button_(*button) {
    auto* widget = new QToolButton(parent);
    widget->setFocusPolicy(Qt::TabFocus);  // in the Tab chain; a click leaves the focus where it is
    widget->setAutoRaise(false);
    connect(widget, &QToolButton::clicked, this, [this] {
        // Skips clicks raised while the view is writing model state into the widget.
        if (updating_) return;
        button_.UserPress();
        // Re-reads the value after the press, so the widget shows what the model kept rather than
        // what Qt toggled.
        ControlChanged(ControlAspect::Value);
    });
    Attach(widget);
}

void QtBevelButtonView::Sync(ControlAspect aspect) {
    auto* widget = static_cast<QToolButton*>(Widget());
    switch (aspect) {
    case ControlAspect::Text:
    // Text and picture share one branch because the button style depends on both: no icon gives
    // text only, an icon with an empty caption gives icon only, and both give text under the icon.
    case ControlAspect::Picture: {
        widget->setText(QString::fromStdString(button_.Caption()));
        auto icon = button_.Icon();
        if (icon) {
            const QPixmap pixmap = QtPictureCache::Pixmap(*icon);
            widget->setIcon(QIcon(pixmap));
            // The icon size follows the pixmap, so the picture is drawn at its own size.
            widget->setIconSize(pixmap.size());
        } else {
            widget->setIcon(QIcon());
        }
        widget->setToolButtonStyle(!icon ? Qt::ToolButtonTextOnly
                                         : (button_.Caption().empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon));
        break;
    }
    case ControlAspect::Style:
    case ControlAspect::Value:
        // Any nonzero button type makes the button checkable; type 0 stays a plain press button.
        widget->setCheckable(button_.ButtonType() != 0);
        widget->setChecked(button_.Value());
        break;
    default:
        break;
    }
}

}  // namespace fw::qt
