#include "framework/qt/QtStaticTextView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "framework/qt/QtStaticTextLabel.h"

namespace fw::qt {

namespace {

// A label wraps only where a line may break, so a run of characters wider than the label (a long
// name, bytes shown as U+FFFD) would run out of it. Such a run gets a zero-width space between its
// characters and breaks where the line ends; runs that fit keep their words whole.
QString BreakOverlongRuns(const QString& text, const QFontMetrics& metrics, int width) {
    QString shown;
    qsizetype runStart = 0;
    auto addRun = [&](qsizetype end) {
        const QString run = text.mid(runStart, end - runStart);
        if (metrics.horizontalAdvance(run) <= width) {
            shown += run;
            return;
        }
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
        qsizetype from = 0;
        for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
            if (from > 0) shown += QChar(0x200B);
            shown += run.mid(from, to - from);
            from = to;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSpace()) continue;
        addRun(i);
        shown += text[i];
        runStart = i + 1;
    }
    addRun(text.size());
    return shown;
}

}  // namespace

QtStaticTextView::QtStaticTextView(const std::shared_ptr<StaticText>& text, QtWindowView& window, QWidget* parent)
    : QtControlView(text, window), text_(*text) {
    auto* label = new QtStaticTextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    Attach(label);
}

void QtStaticTextView::Sync(ControlAspect aspect) {
    auto* label = static_cast<QLabel*>(Widget());
    if (aspect == ControlAspect::Text) {
        // Line ends of any platform show as line breaks.
        QString text = QString::fromUtf8(text_.Text().data(), static_cast<qsizetype>(text_.Text().size()));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
        if (text_.Multiline()) text = BreakOverlongRuns(text, label->fontMetrics(), text_.Width());
        label->setText(text);
    } else if (aspect == ControlAspect::Font || aspect == ControlAspect::Geometry) {
        // Where a long run breaks depends on the font and the width.
        if (text_.Multiline()) Sync(ControlAspect::Text);
    } else if (aspect == ControlAspect::Style) {
        label->setWordWrap(text_.Multiline());
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (text_.TextAlign() == StaticText::Alignment::Center) horizontal = Qt::AlignHCenter;
        else if (text_.TextAlign() == StaticText::Alignment::Right) horizontal = Qt::AlignRight;
        label->setAlignment(horizontal | Qt::AlignTop);
        const Color c = text_.TextColor();
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
        label->setPalette(palette);
    }
}

int QtStaticTextView::FittedHeight() const {
    // A text of several lines needs the height of its wrapped lines, at least one line.
    if (!text_.Multiline()) return -1;
    const auto* label = static_cast<const QLabel*>(Widget());
    if (!label) return -1;
    return std::max(label->heightForWidth(text_.Width()), label->fontMetrics().height());
}

}  // namespace fw::qt
