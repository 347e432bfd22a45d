// The lines of a static text that show in its box. The text is laid out as a label draws it
// (broken at its line ends, and at word boundaries when it wraps); a line wider than the box is
// cut short with "…", and when lines are left out for want of height, the last line shown ends
// in "…" too, so that a text that does not fit never loses a line without a sign.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <vector>

namespace fw::qt {

class QtElidedLines {
public:
    struct Line {
        QString text;
        int top = 0;  // from the box's top
        int height = 0;
    };
    struct Result {
        std::vector<Line> lines;  // at least one, even when the box is lower than a line
        bool shortened = false;   // false: the whole text fits as the label would draw it
    };

    enum class Wrap { AtLineEndsOnly, AtWords };

    static Result Fit(const QString& text, const QFont& font, QSize box, Wrap wrap);
};

}  // namespace fw::qt
