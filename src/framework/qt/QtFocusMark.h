// The mark of the keyboard's focus on the widgets the style does not mark itself (lists, the
// disclosure triangle): shown, as the style's own, once the keyboard moved the focus in the window.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

namespace fw::qt {

class QtFocusMark {
public:
    static bool Shows(const QWidget& widget);
    // A ring in the highlight colour just inside `area`.
    static void Draw(QPainter& painter, const QWidget& widget, const QRect& area);
};

}  // namespace fw::qt
