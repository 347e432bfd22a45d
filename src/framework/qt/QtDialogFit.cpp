/*
 * Computes new places for a dialog's controls when the dialog is fitted to its content. Rows
 * covered only by hidden controls, or by the unused lower part of a shrinking control, are
 * removed, and every top shifts up by the number of rows removed above it. Each shown control that
 * wants more height then pushes everything at or below its bottom down by its growth. The result
 * holds one rect per item, in item order, and the new content height.
 */
#include "framework/qt/QtDialogFit.h"

#include <algorithm>
#include <map>

namespace fw::qt {

QtDialogFit::Result QtDialogFit::Fit(const std::vector<Item>& items, int contentHeight) {
    // The extent covers both the content height and the lowest control bottom, so no row index
    // falls outside the vectors.
    int extent = std::max(0, contentHeight);
    for (const Item& item : items) extent = std::max(extent, item.place.top() + item.place.height());
    auto row = [extent](int y) { return std::clamp(y, 0, extent); };

    // Rows left empty by hidden controls and unused text go, unless a shown control keeps them.
    std::vector<char> freed(static_cast<std::size_t>(extent), 0);
    std::vector<char> kept(static_cast<std::size_t>(extent), 0);
    auto mark = [&](std::vector<char>& rows, int from, int to) {
        // Ranges are clamped into 0..extent; an empty or inverted range marks nothing.
        for (int y = row(from); y < row(to); ++y) rows[static_cast<std::size_t>(y)] = 1;
    };
    for (const Item& item : items) {
        const int top = item.place.top();
        const int bottom = top + item.place.height();
        if (!item.shown) {
            mark(freed, top, bottom);
            continue;
        }
        // A shown control 30 high that wants 20 frees rows top+20..top+30 and keeps top..top+20. A
        // wanted height of -1 means no wish.
        const bool shrinks = item.wantedHeight >= 0 && item.wantedHeight < item.place.height();
        if (shrinks) mark(freed, top + item.wantedHeight, bottom);
        mark(kept, top, shrinks ? top + item.wantedHeight : bottom);
    }
    std::vector<int> removedAbove(static_cast<std::size_t>(extent) + 1, 0);
    for (int y = 0; y < extent; ++y) {
        // A row goes only if it is freed and no shown control keeps it, so a hidden control
        // overlapping a shown one loses only the rows the shown one does not cover.
        const bool removed = freed[static_cast<std::size_t>(y)] && !kept[static_cast<std::size_t>(y)];
        removedAbove[static_cast<std::size_t>(y) + 1] = removedAbove[static_cast<std::size_t>(y)] + (removed ? 1 : 0);
    }
    // removedAbove is a prefix count: with rows 10..19 removed, y=25 moves to 15.
    auto moved = [&](int y) { return y - removedAbove[static_cast<std::size_t>(row(y))]; };

    // Controls that want more room get it below themselves: what lies lower moves down.
    Result result;
    std::map<int, int> grownAt;  // row of the new layout -> rows added there
    for (const Item& item : items) {
        result.places.push_back(QRect(item.place.left(), moved(item.place.top()), item.place.width(),
                                      item.wantedHeight >= 0 ? item.wantedHeight : item.place.height()));
        if (item.shown && item.wantedHeight > item.place.height()) {
            // Growth is keyed at the control's old height below its moved top. Several controls
            // ending on the same row share the largest growth, not the sum.
            int& growth = grownAt[moved(item.place.top()) + item.place.height()];
            growth = std::max(growth, item.wantedHeight - item.place.height());
        }
    }
    auto grownAbove = [&](int y) {
        int rows = 0;
        for (const auto& [at, growth] : grownAt)
            if (at <= y) rows += growth;
        return rows;
    };
    for (QRect& place : result.places) place.moveTop(place.top() + grownAbove(place.top()));
    // The content height is moved and grown like any row, so the dialog shrinks and grows with its
    // controls.
    const int height = moved(std::max(0, contentHeight));
    result.height = height + grownAbove(height);
    return result;
}

}  // namespace fw::qt
