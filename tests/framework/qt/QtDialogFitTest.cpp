// Fitting a dialog to its content, as rectangles: the rows of hidden controls and of unused text
// go unless a shown control still covers them, a control that wants more room pushes what lies
// below it down, and the window's height follows.
#include "framework/qt/QtDialogFit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using fw::qt::QtDialogFit;

struct Case {
    const char* name;
    std::vector<QtDialogFit::Item> items;
    int height;
    std::vector<int> expectedTops;
    std::vector<int> expectedHeights;
    int expectedHeight;
};

TEST(QtDialogFitTest, EmptyRowsGoAndGrowingControlsPushDown) {
    const QRect icon(13, 13, 32, 32);
    const QRect text(56, 13, 390, 101);
    const QRect box(13, 116, 382, 20);
    const QRect button(329, 142, 117, 20);
    const std::vector<Case> cases = {
        {"nothing wants a change", {{icon}, {text}, {button}}, 174, {13, 13, 142}, {32, 101, 20}, 174},
        // The text needs 17 rows: 13..30; the icon keeps 13..45; 45..114 and the hidden box's
        // 116..136 go (89 rows).
        {"a short message, no check box",
         {{icon}, {text, true, 17}, {box, false}, {button}},
         174,
         {13, 13, 47, 53},
         {32, 17, 20, 20},
         85},
        {"a short message and the check box",
         {{icon}, {text, true, 17}, {box}, {button}},
         174,
         {13, 13, 47, 73},
         {32, 17, 20, 20},
         105},
        // The text grows by 49 below its box, at 114; the hidden box's 20 rows still go.
        {"a long message pushes the buttons down",
         {{icon}, {text, true, 150}, {box, false}, {button}},
         174,
         {13, 13, 165, 171},
         {32, 150, 20, 20},
         203},
        {"taller buttons, side by side, grow the window once",
         {{icon}, {text}, {button, true, 26}, {QRect(206, 142, 117, 20), true, 26}},
         174,
         {13, 13, 142, 142},
         {32, 101, 26, 26},
         180},
        {"a shown control beside a hidden one keeps its rows",
         {{QRect(10, 10, 100, 40), false}, {QRect(120, 10, 100, 40)}, {QRect(10, 60, 100, 20)}},
         100,
         {10, 10, 60},
         {40, 40, 20},
         100},
    };
    for (const Case& c : cases) {
        const QtDialogFit::Result result = QtDialogFit::Fit(c.items, c.height);
        std::vector<int> tops;
        std::vector<int> heights;
        for (const QRect& place : result.places) {
            tops.push_back(place.top());
            heights.push_back(place.height());
        }
        EXPECT_EQ(tops, c.expectedTops) << c.name;
        EXPECT_EQ(heights, c.expectedHeights) << c.name;
        EXPECT_EQ(result.height, c.expectedHeight) << c.name;
    }
}

}  // namespace
