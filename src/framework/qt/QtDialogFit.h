// Fits a dialog to its content. The old toolkit's dialogs are laid out for its own fonts and
// buttons: a message text gets a box of several lines whatever its length, an unused check box
// keeps its row, and buttons are 20 pixels tall. Here each control may want another height (a
// text the height of its wrapped lines, a push button the style's height); the rows that hidden
// controls and unused text leave empty are taken out, the controls below move up or down, and
// the window's height follows.
#pragma once

#include <QRect>
#include <vector>

namespace fw::qt {

class QtDialogFit {
public:
    struct Item {
        QRect place;           // where the program put it, in the window's content
        bool shown = true;
        int wantedHeight = -1;  // -1: its own height
    };
    struct Result {
        std::vector<QRect> places;  // one per item, in the same order
        int height = 0;             // of the window's content
    };

    static Result Fit(const std::vector<Item>& items, int contentHeight);
};

}  // namespace fw::qt
