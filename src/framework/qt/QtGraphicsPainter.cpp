/*
 * Replays a Graphics object's recorded calls onto a QPainter in order, shifted by an origin; each
 * call brings its own colour and coordinates. A call whose coordinate count does not fit its
 * operation is skipped, and a rectangle without positive width and height draws nothing. Text can
 * be elided at the graphics' right edge, and pictures come through QtPictureCache. The three alert
 * icons are drawn from fixed shapes in a 32 by 32 pixel box at a given top-left point.
 */
#include "framework/qt/QtGraphicsPainter.h"

#include <QPainterPath>
#include <QPolygon>

#include "framework/qt/QtFonts.h"
#include "framework/qt/QtPictureCache.h"

namespace fw::qt {

namespace {
// Takes only red, green and blue, so every colour drawn is opaque.
QColor ToQColor(Color c) { return QColor(c.red, c.green, c.blue); }
}  // namespace

void QtGraphicsPainter::Replay(QPainter& painter, const Graphics& graphics, QPoint origin, TextOverflow overflow) {
    // The translate is undone by the restore at the end, so the caller's painter is unchanged.
    painter.save();
    painter.translate(origin);
    for (const Graphics::Call& call : graphics.Calls()) {
        const QColor color = ToQColor(call.color);
        const auto& c = call.coords;
        switch (call.op) {
        case Graphics::Op::FillRect:
            // The coordinates are x, y, width and height.
            if (c.size() == 4 && c[2] > 0 && c[3] > 0) painter.fillRect(QRect(c[0], c[1], c[2], c[3]), color);
            break;
        case Graphics::Op::DrawRect:
            if (c.size() == 4 && c[2] > 0 && c[3] > 0) {
                painter.setPen(QPen(color, 1));
                painter.setBrush(Qt::NoBrush);
                // A 1-pixel outline of a rectangle one pixel smaller covers exactly width by
                // height pixels: (0,0,10,5) outlines columns 0 to 9 and rows 0 to 4.
                painter.drawRect(QRect(c[0], c[1], c[2] - 1, c[3] - 1));
            }
            break;
        case Graphics::Op::DrawLine:
            if (c.size() == 4) {
                painter.setPen(QPen(color, 1));
                // The coordinates are the two end points: x1, y1, x2, y2.
                painter.drawLine(c[0], c[1], c[2], c[3]);
            }
            break;
        case Graphics::Op::FillPolygon: {
            QPolygon polygon;
            // Coordinates are read in x,y pairs, and an odd coordinate at the end is ignored.
            for (std::size_t i = 0; i + 1 < c.size(); i += 2) polygon << QPoint(c[i], c[i + 1]);
            if (polygon.size() >= 2) {
                painter.setPen(QPen(color, 1));  // the edges belong to the filled shape
                painter.setBrush(color);
                painter.drawPolygon(polygon);
            }
            break;
        }
        case Graphics::Op::DrawString: {
            if (c.size() != 2) break;
            painter.setPen(color);
            // The font is built for each call from that call's family, size and styles.
            const QFont font = QtFonts::FontFor(call.textFont, call.textSize, call.bold, call.italic, call.underline);
            painter.setFont(font);
            QString text = QString::fromUtf8(call.text.data(), static_cast<qsizetype>(call.text.size()));
            // Text that starts inside and runs past the right edge ends in an ellipsis rather
            // than in half a letter; text that starts left of the edge is only clipped.
            const int room = graphics.Width() - c[0];
            // Text is shortened only when it does not wrap, starts at or right of x 0, and has
            // room left. With Width 200 and x 150, room is 50, and text wider than 50 pixels is
            // cut to 50 with an ellipsis.
            if (overflow == TextOverflow::Elide && call.wrapWidth <= 0 && c[0] >= 0 && room > 0) {
                const QFontMetrics metrics(font);
                if (metrics.horizontalAdvance(text) > room) text = metrics.elidedText(text, Qt::ElideRight, room);
            }
            if (call.wrapWidth > 0) {
                // c[1] is the baseline, but wrapped text is laid out from its top, so the box
                // begins one ascent higher. A height of 100000 leaves the lines unbounded below.
                const int ascent = QFontMetrics(font).ascent();
                painter.drawText(QRect(c[0], c[1] - ascent, call.wrapWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
            } else {
                // Single-line text is drawn with its baseline at the point.
                painter.drawText(QPoint(c[0], c[1]), text);
            }
            break;
        }
        case Graphics::Op::DrawPicture:
            if (c.size() == 2 && call.picture) {
                const QPixmap pixmap = QtPictureCache::Pixmap(*call.picture);
                // A picture the cache cannot turn into a pixmap draws nothing.
                if (!pixmap.isNull()) painter.drawPixmap(c[0], c[1], pixmap);
            }
            break;
        case Graphics::Op::DrawCautionIcon:
        case Graphics::Op::DrawNoteIcon:
        case Graphics::Op::DrawStopIcon:
            // The icon's top-left corner is the call's point.
            if (c.size() == 2) DrawAlertIcon(painter, call.op, QPoint(c[0], c[1]));
            break;
        }
    }
    painter.restore();
}

void QtGraphicsPainter::DrawAlertIcon(QPainter& painter, Graphics::Op icon, QPoint topLeft) {
    painter.save();
    // Antialiasing is on only for the icon; the restore at the end turns it back.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(topLeft);
    QFont font = painter.font();
    font.setBold(true);
    // A 20-pixel bold font is used for the mark inside the icon.
    font.setPixelSize(20);
    painter.setFont(font);
    if (icon == Graphics::Op::DrawCautionIcon) {
        // A yellow warning triangle with an exclamation mark.
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(31, 29);
        triangle.lineTo(1, 29);
        triangle.closeSubpath();
        painter.setPen(QPen(QColor(120, 90, 0), 1.5));
        painter.setBrush(QColor(255, 204, 0));
        painter.drawPath(triangle);
        painter.setPen(Qt::black);
        // The mark is centred in the box from y 8 to y 30, the wide lower part of the triangle.
        painter.drawText(QRect(0, 8, 32, 22), Qt::AlignCenter, QStringLiteral("!"));
    } else if (icon == Graphics::Op::DrawNoteIcon) {
        // A blue speech bubble with an "i".
        painter.setPen(QPen(QColor(20, 60, 140), 1.5));
        painter.setBrush(QColor(70, 130, 220));
        painter.drawEllipse(QRectF(2, 2, 28, 24));
        QPainterPath tail;
        // The tail leaves the bubble's lower left and closes back onto it.
        tail.moveTo(8, 22);
        tail.lineTo(6, 31);
        tail.lineTo(16, 25);
        tail.closeSubpath();
        painter.drawPath(tail);
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 2, 28, 24), Qt::AlignCenter, QStringLiteral("i"));
    } else {
        // A red octagon with a white bar: stop.
        QPolygonF octagon;
        // The eight corners go clockwise from the top left; the straight edges span 10 to 22 and 1
        // to 31 on a 32-pixel square.
        for (const auto& p : {QPointF(10, 1), QPointF(22, 1), QPointF(31, 10), QPointF(31, 22), QPointF(22, 31),
                              QPointF(10, 31), QPointF(1, 22), QPointF(1, 10)})
            octagon << p;
        painter.setPen(QPen(QColor(110, 0, 0), 1.5));
        painter.setBrush(QColor(210, 30, 30));
        painter.drawPolygon(octagon);
        // The bar is 18 by 5 pixels, centred on (16,16).
        painter.fillRect(QRectF(7, 13.5, 18, 5), Qt::white);
    }
    painter.restore();
}

}  // namespace fw::qt
