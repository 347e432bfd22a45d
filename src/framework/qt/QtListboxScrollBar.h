// A list's scroll bar, as wide as the room the list's model leaves for it, so that the columns
// the model lays out end exactly where the bar begins whatever the style's own width.
#pragma once

#include <QScrollBar>

namespace fw::qt {

class QtListboxScrollBar : public QScrollBar {
public:
    QtListboxScrollBar(Qt::Orientation orientation, int thickness, QWidget* parent);

    QSize sizeHint() const override;

private:
    int thickness_;
};

}  // namespace fw::qt
