/*
 * Shows a Canvas model through a private QWidget. On each paint it draws the model's backdrop
 * picture at the origin, then replays the Graphics that the model's PaintContents returns. Sync
 * only schedules a repaint when the picture or style changes.
 */
#include "framework/qt/QtCanvasView.h"

#include <QPainter>
#include <QWidget>

#include "framework/runtime/PaintGuard.h"
#include "framework/qt/QtGraphicsPainter.h"
#include "framework/qt/QtPictureCache.h"

namespace fw::qt {

namespace {
class CanvasWidget : public QWidget {
public:
    CanvasWidget(Canvas& model, QWidget* parent) : QWidget(parent), model_(model) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Marks a paint as running, so Repaint requests made during it become update() calls
        // rather than immediate repaints.
        const PaintGuard painting;
        QPainter painter(this);
        if (auto backdrop = model_.Backdrop()) {
            const QPixmap pixmap = QtPictureCache::Pixmap(*backdrop);
            // A null pixmap is skipped, and only the contents are drawn.
            if (!pixmap.isNull()) painter.drawPixmap(0, 0, pixmap);
        }
        const Ref<Graphics> g = model_.PaintContents();
        QtGraphicsPainter::Replay(painter, *g, QPoint(0, 0));
    }

private:
    Canvas& model_;
};
}  // namespace

QtCanvasView::QtCanvasView(const std::shared_ptr<Canvas>& canvas, QtWindowView& window, QWidget* parent)
    : QtControlView(canvas, window) {
    auto* widget = new CanvasWidget(*canvas, parent);
    widget->setFocusPolicy(Qt::NoFocus);
    Attach(widget);
}

void QtCanvasView::Sync(ControlAspect aspect) {
    if (aspect == ControlAspect::Picture || aspect == ControlAspect::Style) Widget()->update();
}

}  // namespace fw::qt
