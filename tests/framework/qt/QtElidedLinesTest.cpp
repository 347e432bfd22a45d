// The lines of a static text that show in its box: wrapped text that fits is left whole; a line
// wider than the box, and the last line shown when lines are left out for height, end in "…";
// nothing drawn reaches past the box. Sizes are taken from the font, so any font will do.
#include "framework/qt/QtElidedLines.h"

#include <QFontMetrics>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/QtTestSupport.h"

namespace {

using fw::qt::QtElidedLines;
using Wrap = QtElidedLines::Wrap;

const QChar kEllipsis(0x2026);

TEST(QtElidedLinesTest, ALineThatDoesNotFitEndsInAnEllipsis) {
    quillark::test::TestApplication();
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int lines2 = 2 * metrics.lineSpacing();
    const int wide = metrics.horizontalAdvance("alpha beta gamma delta") + 40;
    const int twoWords = metrics.horizontalAdvance("alpha beta") + 4;
    const int oneWord = metrics.horizontalAdvance("alpha") + 4;

    struct Case {
        const char* name;
        QString text;
        Wrap wrap;
        QSize box;
        bool shortened;
        // Each line as shown; one that ends in "…" stands for a prefix of it cut short there.
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        {"one line that fits", "Status: Ready", Wrap::AtWords, {wide, lines2}, false, {"Status: Ready"}},
        {"wrapped lines that fit", "alpha beta gamma", Wrap::AtWords, {twoWords, lines2}, false, {"alpha beta", "gamma"}},
        {"a third line left out: the second stands for the rest", "alpha beta gamma delta", Wrap::AtWords,
         {oneWord + metrics.horizontalAdvance("be"), lines2}, true, {"alpha", "beta gamma delta…"}},
        {"a word wider than the box", "alpha Quarterly-reports-of-the-north", Wrap::AtWords, {twoWords, lines2}, true,
         {"alpha", "Quarterly-reports-of-the-north…"}},
        {"line ends kept, a line too wide", "alpha\nbeta gamma delta", Wrap::AtLineEndsOnly, {twoWords, lines2}, true,
         {"alpha", "beta gamma delta…"}},
        {"short lines left out still leave a sign", "alpha\nbeta\ngamma", Wrap::AtLineEndsOnly, {wide, lines2}, true,
         {"alpha", "beta…"}},
        {"a box lower than a line shows the first line", "alpha beta gamma", Wrap::AtWords, {twoWords, 3}, true,
         {"alpha beta gamma…"}},
        {"one line in a box lower than itself is whole", "alpha", Wrap::AtWords, {wide, 3}, false, {"alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QtElidedLines::Result result = QtElidedLines::Fit(c.text, font, c.box, c.wrap);
        EXPECT_EQ(result.shortened, c.shortened);
        ASSERT_EQ(result.lines.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const QString& got = result.lines[i].text;
            const QString& expected = c.expected[i];
            if (expected.endsWith(kEllipsis)) {
                EXPECT_TRUE(got.endsWith(kEllipsis) && expected.startsWith(got.chopped(1)))
                    << "got \"" << got.toStdString() << "\", expected a start of \"" << expected.toStdString() << "\"";
            } else {
                EXPECT_EQ(got.toStdString(), expected.toStdString());
            }
            EXPECT_LE(metrics.horizontalAdvance(got), c.box.width()) << got.toStdString();
            if (result.lines.size() > 1) {
                EXPECT_LE(result.lines[i].top + result.lines[i].height, c.box.height());
            }
            if (i > 0) {
                EXPECT_GT(result.lines[i].top, result.lines[i - 1].top);
            }
        }
    }
}

}  // namespace
