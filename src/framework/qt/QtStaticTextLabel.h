// The label of a static text. While its text fits, it draws itself as QLabel does; otherwise it
// draws the lines that fit, shortened with "…" (see QtElidedLines). Its text stays whole, so its
// size hints still measure all of it.
#pragma once

#include <QFont>
#include <QLabel>

#include "framework/qt/QtElidedLines.h"

namespace fw::qt {

class QtStaticTextLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The lines as the label draws them in its present box and font.
    const QtElidedLines::Result& ShownLines();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fittedText_;
    QFont fittedFont_;
    QSize fittedBox_;
    QtElidedLines::Wrap fittedWrap_ = QtElidedLines::Wrap::AtLineEndsOnly;
    bool fitted_ = false;
    QtElidedLines::Result lines_;
};

}  // namespace fw::qt
