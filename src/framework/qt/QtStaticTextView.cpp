#include "framework/qt/QtStaticTextView.h"

#include <algorithm>

#include "framework/qt/QtStaticTextLabel.h"

namespace fw::qt {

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
        label->setText(text);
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
