/*
 * Paints a static text label. ShownLines caches the QtElidedLines fit for the current text, font,
 * contents box and wrap mode. paintEvent leaves the drawing to QLabel unless that fit had to
 * shorten the text.
 */
#include "framework/qt/QtStaticTextLabel.h"

#include <QPainter>
#include <QStyle>

namespace fw::qt {

const QtElidedLines::Result& QtStaticTextLabel::ShownLines() {
    const QSize box = contentsRect().size();
    const QtElidedLines::Wrap wrap = wordWrap() ? QtElidedLines::Wrap::AtWords : QtElidedLines::Wrap::AtLineEndsOnly;
    // Laid out again only when something it depends on changed: a status line is redrawn often.
    if (!fitted_ || text() != fittedText_ || font() != fittedFont_ || box != fittedBox_ || wrap != fittedWrap_) {
        fitted_ = true;
        fittedText_ = text();
        fittedFont_ = font();
        fittedBox_ = box;
        fittedWrap_ = wrap;
        lines_ = QtElidedLines::Fit(fittedText_, fittedFont_, box, wrap);
    }
    return lines_;
}

void QtStaticTextLabel::paintEvent(QPaintEvent* event) {
    const QtElidedLines::Result& shown = ShownLines();
    if (!shown.shortened) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect box = contentsRect();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    // Each line is drawn at its own top offset inside the contents rect. The label's horizontal
    // alignment is kept, but lines are always top-aligned, and the style draws them with the
    // enabled state and foreground role.
    for (const QtElidedLines::Line& line : shown.lines)
        style()->drawItemText(&painter, QRect(box.left(), box.top() + line.top, box.width(), line.height),
                              horizontal | Qt::AlignTop, palette(), isEnabled(), line.text, foregroundRole());
}

}  // namespace fw::qt
