/*
 * Shows a DisclosureTriangle model as a button that paints its own triangle and reads the model on
 * every paint, so the drawing has no state of its own. A click goes to the model's UserToggle and
 * then repaints. Sync repaints only when the value or style changes.
 */
#include "framework/qt/QtDisclosureTriangleView.h"

#include <QAbstractButton>
#include <QPainter>

#include "framework/qt/QtFocusMark.h"

namespace fw::qt {

namespace {
class TriangleButton : public QAbstractButton {
public:
    // The button keeps only a reference to the model, so the model must outlive it.
    TriangleButton(DisclosureTriangle& model, QWidget* parent) : QAbstractButton(parent), model_(model) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? QColor(70, 70, 70) : QColor(170, 170, 170));
        const double w = width();
        const double h = height();
        QPolygonF triangle;
        // Open: points down, with its base a quarter of the way down. For a 12×12 button the
        // points are (1,3), (11,3) and (6,11). Closed with Facing 1: points left. Any other
        // Facing: points right.
        if (model_.Value()) {
            triangle << QPointF(1, h * 0.25) << QPointF(w - 1, h * 0.25) << QPointF(w / 2, h - 1);
        } else if (model_.Facing() == 1) {
            triangle << QPointF(w * 0.75, 1) << QPointF(w * 0.75, h - 1) << QPointF(1, h / 2);
        } else {
            triangle << QPointF(w * 0.25, 1) << QPointF(w * 0.25, h - 1) << QPointF(w - 1, h / 2);
        }
        painter.drawPolygon(triangle);
        // The ring appears only when the widget has focus and the keyboard has moved the focus in
        // this window.
        if (QtFocusMark::Shows(*this)) QtFocusMark::Draw(painter, *this, rect());
    }
    void focusInEvent(QFocusEvent* event) override {
        QAbstractButton::focusInEvent(event);
        // Repaints so that the focus ring appears at once.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QAbstractButton::focusOutEvent(event);
        // Repaints so that the focus ring goes away.
        update();
    }

private:
    DisclosureTriangle& model_;
};
}  // namespace

QtDisclosureTriangleView::QtDisclosureTriangleView(const std::shared_ptr<DisclosureTriangle>& triangle,
                                                   QtWindowView& window, QWidget* parent)
    : QtControlView(triangle, window) {
    auto* button = new TriangleButton(*triangle, parent);
    button->setFocusPolicy(Qt::TabFocus);  // in the Tab chain; a click leaves the focus where it is
    DisclosureTriangle* model = triangle.get();
    connect(button, &QAbstractButton::clicked, this, [this, model] {
        // A click that arrives while the view is syncing is not sent back to the model.
        if (updating_) return;
        model->UserToggle();
        Widget()->update();
    });
    Attach(button);
}

void QtDisclosureTriangleView::Sync(ControlAspect aspect) {
    // Only the value and the style change what is painted.
    if (aspect == ControlAspect::Value || aspect == ControlAspect::Style) Widget()->update();
}

}  // namespace fw::qt
