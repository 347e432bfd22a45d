/*
 * Draws a progress wheel of 12 spokes set 30 degrees apart. The shading steps one spoke every 80
 * ms, so a full turn takes 960 ms. The timer runs only while the widget is shown.
 */
#include "framework/qt/QtProgressWheelView.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace fw::qt {

namespace {
class WheelWidget : public QWidget {
public:
    explicit WheelWidget(QWidget* parent) : QWidget(parent) {
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double radius = std::min(width(), height()) / 2.0;
        painter.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            // Shades run from 60 to 225. For example, with step_ 3, spoke 3 is darkest (60) and
            // spoke 2 is lightest (60 + 11·15 = 225).
            const int shade = 60 + ((i + 12 - step_) % 12) * 15;
            painter.setPen(QPen(QColor(shade, shade, shade), std::max(1.0, radius / 5), Qt::SolidLine, Qt::RoundCap));
            // Each spoke runs from 45% to 90% of the radius. The rotation that follows brings the
            // 12 spokes back to 360 degrees.
            painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
            painter.rotate(30);
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};
}  // namespace

QtProgressWheelView::QtProgressWheelView(const std::shared_ptr<ProgressWheel>& wheel, QtWindowView& window,
                                         QWidget* parent)
    : QtControlView(wheel, window) {
    auto* widget = new WheelWidget(parent);
    widget->setFocusPolicy(Qt::NoFocus);
    Attach(widget);
}

}  // namespace fw::qt
