#include "framework/qt/QtElidedLines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace fw::qt {

namespace {

const QChar kEllipsis(0x2026);

// The text of one laid-out line without the break that ends it.
QString LineText(const QString& text, const QTextLine& line) {
    QString part = text.mid(line.textStart(), line.textLength());
    while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace())) part.chop(1);
    return part;
}

// `text` cut to `width`, ending in the ellipsis whether or not it was cut.
QString EndingInEllipsis(const QString& text, const QFontMetrics& metrics, int width) {
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width - metrics.horizontalAdvance(kEllipsis));
    return cut.endsWith(kEllipsis) ? cut : cut + kEllipsis;
}

}  // namespace

QtElidedLines::Result QtElidedLines::Fit(const QString& text, const QFont& font, QSize box, Wrap wrap) {
    // As QPainter::drawText lays out a label's plain text: line ends as line separators, the
    // font's leading between lines, each line on a whole pixel.
    QString laidOut = text;
    laidOut.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(wrap == Wrap::AtWords ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const QFontMetrics metrics(font);
    const qreal leading = metrics.leading();
    const int width = std::max(1, box.width());

    Result result;
    std::vector<QTextLine> lines;
    layout.beginLayout();
    qreal y = -leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.push_back(line);
    }
    layout.endLayout();

    // The lines whose whole height is inside the box; the first one in any case.
    std::size_t shown = 0;
    while (shown < lines.size() &&
           (shown == 0 || lines[shown].position().y() + lines[shown].height() <= box.height() + 0.01))
        ++shown;
    result.shortened = shown < lines.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const QTextLine& line = lines[i];
        Line out{LineText(laidOut, line), static_cast<int>(line.position().y()), static_cast<int>(std::ceil(line.height()))};
        if (i + 1 == shown && shown < lines.size()) {
            // The last line shown stands for the rest of its paragraph: as much of it as fits,
            // and the sign. Lines the text itself ends are not run together.
            const qsizetype end = laidOut.indexOf(QChar::LineSeparator, line.textStart());
            const QString rest = laidOut.mid(line.textStart(), end < 0 ? -1 : end - line.textStart());
            out.text = EndingInEllipsis(rest.trimmed(), metrics, width);
        } else if (line.naturalTextWidth() > width) {
            out.text = metrics.elidedText(out.text, Qt::ElideRight, width);
            result.shortened = true;
        }
        result.lines.push_back(std::move(out));
    }
    return result;
}

}  // namespace fw::qt
